// ADictionary's property-list reading and writing, over streams and XML data.
#include "foundation/ADictionary.h"

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The top level read from a property list, held by this function until it is known to be
// a dictionary.
ADictionary Adopt(CFPropertyListRef read) {
    // The owner releases the object when this function ends, on the throw below as well as on
    // return. The returned handle needs a reference of its own to outlast that.
    CF_auto_ptr<CFPropertyListRef> owner(read);
    // A property list may hold an array, string or other type at its top level. The type is
    // checked before the cast, which would otherwise pass such an object off as a dictionary.
    if (CFGetTypeID(read) != CFDictionaryGetTypeID()) throw AQWBadParameterException();
    // The cast away from const selects the constructor that shares the object; a plain
    // CFDictionaryRef would select the one that makes a mutable copy. It holds only because both
    // readers ask for mutable containers.
    return ADictionary(const_cast<CFMutableDictionaryRef>(
        static_cast<CFDictionaryRef>(read)));
}

}  // namespace

AutoResource<CFDataRef> ADictionary::GetXML() const {
    if (fDictionary == nullptr) throw AQWNotReadyException();
    CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, fDictionary);
    // Null here means the dictionary holds something a property list cannot express, such as a key
    // that is not a string.
    if (data == nullptr) throw AQWBadParameterException();
    return AutoResource<CFDataRef>(data);
}

ADictionary ADictionary::FromXML(CFDataRef data) {
    if (data == nullptr) throw AQWBadParameterException();
    CFStringRef error = nullptr;
    CFPropertyListRef read = CFPropertyListCreateFromXMLData(
        kCFAllocatorDefault, data, kCFPropertyListMutableContainersAndLeaves, &error);
    // The error text comes with a reference, so it is released before the null test can throw.
    // Success is judged by the result alone.
    if (error != nullptr) CFRelease(error);
    if (read == nullptr) throw AQWBadParameterException();
    return Adopt(read);
}

ADictionary ADictionary::FromPropertyList(CFDataRef data) {
    if (data == nullptr) throw AQWBadParameterException();
    // The stream reads the caller's bytes in place, and kCFAllocatorNull keeps it from freeing
    // them. It is closed before the function returns, so data need only live through the call.
    CF_auto_ptr<CFReadStreamRef> stream(CFReadStreamCreateWithBytesNoCopy(
        kCFAllocatorDefault, CFDataGetBytePtr(data), CFDataGetLength(data), kCFAllocatorNull));
    if (!stream || !CFReadStreamOpen(stream.get())) throw AQWBadParameterException();
    CFStringRef error = nullptr;
    // Length 0 reads to the end of the stream, and the null format pointer means the detected
    // format is not reported, so XML and binary input are both taken.
    CFPropertyListRef read =
        CFPropertyListCreateFromStream(kCFAllocatorDefault, stream.get(), 0,
                                       kCFPropertyListMutableContainersAndLeaves, nullptr, &error);
    if (error != nullptr) CFRelease(error);
    CFReadStreamClose(stream.get());
    if (read == nullptr) throw AQWBadParameterException();
    return Adopt(read);
}

AutoResource<CFDataRef> ADictionary::GetPropertyList(CFPropertyListFormat format) const {
    if (fDictionary == nullptr) throw AQWNotReadyException();
    CF_auto_ptr<CFWriteStreamRef> stream(
        CFWriteStreamCreateWithAllocatedBuffers(kCFAllocatorDefault, kCFAllocatorDefault));
    if (!stream || !CFWriteStreamOpen(stream.get())) throw AQWInternalException();
    CFStringRef error = nullptr;
    const CFIndex written = CFPropertyListWriteToStream(fDictionary, stream.get(), format, &error);
    if (error != nullptr) CFRelease(error);
    // A count of 0 bytes marks failure. The stream is closed by hand on this path too, since the
    // throw skips the close below.
    if (written == 0) {
        CFWriteStreamClose(stream.get());
        throw AQWBadParameterException();
    }
    // Fetches the buffers gathered so far as one data object, before the stream is closed. The
    // copy carries a reference that passes into the returned AutoResource.
    CFTypeRef bytes = CFWriteStreamCopyProperty(stream.get(), kCFStreamPropertyDataWritten);
    CFWriteStreamClose(stream.get());
    if (bytes == nullptr) throw AQWInternalException();
    return AutoResource<CFDataRef>(static_cast<CFDataRef>(bytes));
}

}  // namespace com_qw_dropwell_util_2_3_3
