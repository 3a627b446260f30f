// Property-list bytes read directly and through a stream, written back in both formats and
// read again: what was read once must read back equal, and the XML bytes we write must be
// those libplist writes for the content it reads from them (in either form we wrote).
#include <CoreFoundation/CoreFoundation.h>
#include <plist/plist.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

using qwfuzz::Owned;

bool HoldsDateOutsideXML(CFPropertyListRef plist) {
    const CFTypeID type = CFGetTypeID(plist);
    if (type == CFDateGetTypeID()) {
        const double at = CFDateGetAbsoluteTime(static_cast<CFDateRef>(plist));
        return at < -63113904000.0 || at >= 252423993600.0;  // 0001-01-01, 10000-01-01
    }
    if (type == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(plist);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            if (HoldsDateOutsideXML(CFArrayGetValueAtIndex(array, i))) return true;
        }
        return false;
    }
    if (type == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(plist);
        std::vector<const void*> values(static_cast<size_t>(CFDictionaryGetCount(dictionary)));
        CFDictionaryGetKeysAndValues(dictionary, nullptr, values.data());
        for (const void* value : values) {
            if (HoldsDateOutsideXML(value)) return true;
        }
    }
    return false;
}

// libplist's XML of what it reads from `bytes`, years below 1000 given four digits as ours are.
std::string LibplistXML(const UInt8* bytes, size_t length) {
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes), static_cast<uint32_t>(length), &root);
    if (root == nullptr) return std::string();
    char* xml = nullptr;
    uint32_t size = 0;
    plist_to_xml(root, &xml, &size);
    const std::string text(xml, size);
    plist_to_xml_free(xml);
    plist_free(root);
    std::string padded;
    size_t copied = 0;
    const std::string open = "<date>";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t year = at + open.size();
        const size_t dash = text.find('-', year);
        if (dash == std::string::npos || dash - year >= 4) continue;
        padded.append(text, copied, year - copied);
        padded.append(4 - (dash - year), '0');
        copied = year;
    }
    return padded.append(text, copied, std::string::npos);
}

bool HoldsDateFraction(CFPropertyListRef plist) {
    const CFTypeID type = CFGetTypeID(plist);
    if (type == CFDateGetTypeID()) {
        const double at = CFDateGetAbsoluteTime(static_cast<CFDateRef>(plist));
        return at != static_cast<double>(static_cast<long long>(at));
    }
    if (type == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(plist);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            if (HoldsDateFraction(CFArrayGetValueAtIndex(array, i))) return true;
        }
        return false;
    }
    if (type == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(plist);
        std::vector<const void*> values(static_cast<size_t>(CFDictionaryGetCount(dictionary)));
        CFDictionaryGetKeysAndValues(dictionary, nullptr, values.data());
        for (const void* value : values) {
            if (HoldsDateFraction(value)) return true;
        }
    }
    return false;
}

// Our XML bytes are what libplist writes of what it reads from them, and of what it reads from
// our binary bytes (libplist cuts fractions of seconds differently: those are left out).
void CrossCheck(CFPropertyListRef plist) {
    Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, plist));
    if (xml == nullptr) return;
    const std::string ours(reinterpret_cast<const char*>(CFDataGetBytePtr(xml.get())),
                           static_cast<size_t>(CFDataGetLength(xml.get())));
    qwfuzz::Check(LibplistXML(CFDataGetBytePtr(xml.get()), ours.size()) == ours,
                  "our XML is libplist's XML of its content");
    if (HoldsDateFraction(plist)) return;
    Owned<CFWriteStreamRef> out(CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr));
    qwfuzz::Check(out != nullptr && CFWriteStreamOpen(out.get()), "write stream opens");
    qwfuzz::Check(CFPropertyListWriteToStream(plist, out.get(), kCFPropertyListBinaryFormat_v1_0,
                                              nullptr) > 0,
                  "binary form written");
    Owned<CFDataRef> binary(
        static_cast<CFDataRef>(CFWriteStreamCopyProperty(out.get(), kCFStreamPropertyDataWritten)));
    CFWriteStreamClose(out.get());
    qwfuzz::Check(binary != nullptr, "binary bytes");
    qwfuzz::Check(LibplistXML(CFDataGetBytePtr(binary.get()),
                              static_cast<size_t>(CFDataGetLength(binary.get()))) == ours,
                  "libplist reads our binary form as our XML form");
}

CFPropertyListRef ReadBack(CFPropertyListRef plist, CFPropertyListFormat format) {
    Owned<CFWriteStreamRef> out(CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr));
    qwfuzz::Check(out != nullptr, "write stream");
    qwfuzz::Check(CFWriteStreamOpen(out.get()), "write stream opens");
    CFStringRef error = nullptr;
    const CFIndex written = CFPropertyListWriteToStream(plist, out.get(), format, &error);
    if (error != nullptr) CFRelease(error);
    CFWriteStreamClose(out.get());
    // The XML form holds dates of the years 1 to 9999 only; the binary form holds everything.
    if (written == 0 && format == kCFPropertyListXMLFormat_v1_0 && HoldsDateOutsideXML(plist))
        return nullptr;
    qwfuzz::Check(written > 0, "a property list read can be written");
    Owned<CFDataRef> bytes(
        static_cast<CFDataRef>(CFWriteStreamCopyProperty(out.get(), kCFStreamPropertyDataWritten)));
    qwfuzz::Check(bytes != nullptr && CFDataGetLength(bytes.get()) == written, "bytes written");
    CFPropertyListRef again =
        CFPropertyListCreateFromXMLData(nullptr, bytes.get(), kCFPropertyListImmutable, nullptr);
    qwfuzz::Check(again != nullptr, "written bytes read back");
    return again;
}

void RoundTrip(CFPropertyListRef plist) {
    for (CFPropertyListFormat format :
         {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        Owned<CFPropertyListRef> again(ReadBack(plist, format));
        if (again == nullptr) continue;
        const bool equal = format == kCFPropertyListXMLFormat_v1_0
                               ? qwfuzz::EqualAsXML(plist, again.get())
                               : CFEqual(plist, again.get());
        qwfuzz::Check(equal, "read back equals the first read");
    }
    Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, plist));
    qwfuzz::Check(xml != nullptr || HoldsDateOutsideXML(plist), "XML data of a property list read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    const CFOptionFlags options[] = {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                     kCFPropertyListMutableContainersAndLeaves};
    const CFOptionFlags option = options[size % 3];

    CFStringRef error = nullptr;
    Owned<CFPropertyListRef> plist(
        CFPropertyListCreateFromXMLData(nullptr, bytes.get(), option, &error));
    qwfuzz::Check((plist == nullptr) == (error != nullptr), "an error string exactly on failure");
    if (error != nullptr) CFRelease(error);

    Owned<CFReadStreamRef> in(CFReadStreamCreateWithBytesNoCopy(
        nullptr, data, static_cast<CFIndex>(size), kCFAllocatorNull));
    qwfuzz::Check(in != nullptr && CFReadStreamOpen(in.get()), "read stream opens");
    CFPropertyListFormat format = 0;
    Owned<CFPropertyListRef> streamed(
        CFPropertyListCreateFromStream(nullptr, in.get(), 0, option, &format, nullptr));
    CFReadStreamClose(in.get());
    qwfuzz::Check((plist == nullptr) == (streamed == nullptr), "stream and data agree");
    if (plist == nullptr) return 0;
    qwfuzz::Check(CFEqual(plist.get(), streamed.get()), "stream and data read the same");
    qwfuzz::Check(
        format == kCFPropertyListXMLFormat_v1_0 || format == kCFPropertyListBinaryFormat_v1_0,
        "format reported");
    RoundTrip(plist.get());
    CrossCheck(plist.get());
    Owned<CFPropertyListRef> copy(CFPropertyListCreateDeepCopy(nullptr, plist.get(), option));
    qwfuzz::Check(copy != nullptr && CFEqual(copy.get(), plist.get()), "deep copy equal");
    return 0;
}
