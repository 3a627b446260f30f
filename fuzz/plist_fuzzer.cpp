// Property-list bytes read directly and through a stream, written back in both formats and
// read again: what was read once must read back equal, and the XML bytes we write must be
// those libplist writes for the content it reads from them (in either form we wrote).
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

using qwfuzz::Owned;

// True when some date of the tree answers true.
template <class Test>
bool HoldsDate(CFPropertyListRef plist, Test test) {
    // Dispatch goes by the CF type id: a date is put to the test, an array or dictionary is
    // descended into, and a string, number, boolean or data falls through to false.
    const CFTypeID type = CFGetTypeID(plist);
    if (type == CFDateGetTypeID())
        return test(CFDateGetAbsoluteTime(static_cast<CFDateRef>(plist)));
    if (type == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(plist);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            if (HoldsDate(CFArrayGetValueAtIndex(array, i), test)) return true;
        }
        return false;
    }
    if (type == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(plist);
        // CFDictionaryGetKeysAndValues fills a plain C buffer without knowing its size, so the
        // vector must be sized from the count first. Keys are not fetched: property-list keys are
        // strings and cannot hold a date.
        std::vector<const void*> values(static_cast<size_t>(CFDictionaryGetCount(dictionary)));
        CFDictionaryGetKeysAndValues(dictionary, nullptr, values.data());
        for (const void* value : values) {
            if (HoldsDate(value, test)) return true;
        }
    }
    return false;
}

// Absolute times count seconds from 2001-01-01 GMT, hence the negative lower bound. The range is
// half-open: 252423993599 (the last second of year 9999) is still inside, 252423993600 is not. A
// true answer is what excuses a failed XML write in ReadBack and RoundTrip.
bool HoldsDateOutsideXML(CFPropertyListRef plist) {
    return HoldsDate(plist, [](double at) {
        return at < -63113904000.0 || at >= 252423993600.0;  // 0001-01-01, 10000-01-01
    });
}

// Floor rather than truncation makes this hold on both sides of the epoch: 0.5 differs from 0 and
// -0.5 differs from -1, while -3.0 equals its floor and counts as whole.
bool HoldsDateFraction(CFPropertyListRef plist) {
    return HoldsDate(plist, [](double at) { return at != std::floor(at); });
}

// Our XML bytes are what libplist writes of what it reads from them, and of what it reads from
// our binary bytes (libplist cuts fractions of seconds differently: those are left out).
void CrossCheck(CFPropertyListRef plist) {
    // No XML means nothing to compare. RoundTrip runs before this and has already checked that a
    // null here comes with a date outside the XML range.
    Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, plist));
    if (xml == nullptr) return;
    const std::string ours(reinterpret_cast<const char*>(CFDataGetBytePtr(xml.get())),
                           static_cast<size_t>(CFDataGetLength(xml.get())));
    qwfuzz::Check(
        qwplatform::testing::LibplistXML(CFDataGetBytePtr(xml.get()), ours.size()) == ours,
        "our XML is libplist's XML of its content");
    // The XML comparison above has already run for such lists; only the binary half below is
    // skipped.
    if (HoldsDateFraction(plist)) return;
    Owned<CFWriteStreamRef> out(CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr));
    qwfuzz::Check(out != nullptr && CFWriteStreamOpen(out.get()), "write stream opens");
    // The call returns the number of bytes written, with 0 for failure, so the check asks for more
    // than 0.
    qwfuzz::Check(CFPropertyListWriteToStream(plist, out.get(), kCFPropertyListBinaryFormat_v1_0,
                                              nullptr) > 0,
                  "binary form written");
    Owned<CFDataRef> binary(
        static_cast<CFDataRef>(CFWriteStreamCopyProperty(out.get(), kCFStreamPropertyDataWritten)));
    CFWriteStreamClose(out.get());
    qwfuzz::Check(binary != nullptr, "binary bytes");
    // The expected text is again the XML made at the top, so both of our forms must lead libplist
    // to the same bytes.
    qwfuzz::Check(qwplatform::testing::LibplistXML(
                      CFDataGetBytePtr(binary.get()),
                      static_cast<size_t>(CFDataGetLength(binary.get()))) == ours,
                  "libplist reads our binary form as our XML form");
}

// Writes the list to a memory stream in the given format and parses the bytes again. The caller
// owns the result and must release it; null is returned just for an XML write excused by an
// out-of-range date, since other failures stop at a check.
CFPropertyListRef ReadBack(CFPropertyListRef plist, CFPropertyListFormat format) {
    Owned<CFWriteStreamRef> out(CFWriteStreamCreateWithAllocatedBuffers(nullptr, nullptr));
    qwfuzz::Check(out != nullptr, "write stream");
    qwfuzz::Check(CFWriteStreamOpen(out.get()), "write stream opens");
    CFStringRef error = nullptr;
    // An error string, if set, belongs to the caller and is released unread; the outcome is judged
    // by the byte count alone.
    const CFIndex written = CFPropertyListWriteToStream(plist, out.get(), format, &error);
    if (error != nullptr) CFRelease(error);
    CFWriteStreamClose(out.get());
    // The XML form holds dates of the years 1 to 9999 only; the binary form holds everything.
    if (written == 0 && format == kCFPropertyListXMLFormat_v1_0 && HoldsDateOutsideXML(plist))
        return nullptr;
    // A count of 0 that gets this far is a real failure: either the format was binary, or no date
    // explains the refusal.
    qwfuzz::Check(written > 0, "a property list read can be written");
    Owned<CFDataRef> bytes(
        static_cast<CFDataRef>(CFWriteStreamCopyProperty(out.get(), kCFStreamPropertyDataWritten)));
    qwfuzz::Check(bytes != nullptr && CFDataGetLength(bytes.get()) == written, "bytes written");
    // The reader recognises XML and binary from the bytes themselves, so one call serves both
    // formats. Immutable is enough, as the result is just compared and released.
    CFPropertyListRef again =
        CFPropertyListCreateFromXMLData(nullptr, bytes.get(), kCFPropertyListImmutable, nullptr);
    qwfuzz::Check(again != nullptr, "written bytes read back");
    return again;
}

void RoundTrip(CFPropertyListRef plist) {
    for (CFPropertyListFormat format :
         {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        Owned<CFPropertyListRef> again(ReadBack(plist, format));
        // Null is the excused XML write. The loop goes on, so the binary form of the same list is
        // still tested.
        if (again == nullptr) continue;
        // Binary stores a date as a full double and can be held to CFEqual. XML text has whole
        // seconds, so a date such as 0.5 cannot come back exactly and that form needs its own
        // comparison.
        const bool equal = format == kCFPropertyListXMLFormat_v1_0
                               ? qwfuzz::EqualAsXML(plist, again.get())
                               : CFEqual(plist, again.get());
        qwfuzz::Check(equal, "read back equals the first read");
    }
    // The condition works one way: missing XML must be explained by an out-of-range date, but XML
    // that was produced is not tested against the date range here.
    Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, plist));
    qwfuzz::Check(xml != nullptr || HoldsDateOutsideXML(plist), "XML data of a property list read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    const CFOptionFlags options[] = {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                     kCFPropertyListMutableContainersAndLeaves};
    // The input length picks the mutability, so the choice is repeatable and uses up no input
    // bytes: 6 bytes give immutable, 7 mutable containers, 8 mutable containers and leaves.
    const CFOptionFlags option = options[size % 3];

    CFStringRef error = nullptr;
    Owned<CFPropertyListRef> plist(
        CFPropertyListCreateFromXMLData(nullptr, bytes.get(), option, &error));
    qwfuzz::Check((plist == nullptr) == (error != nullptr), "an error string exactly on failure");
    if (error != nullptr) CFRelease(error);

    // The stream borrows the fuzzer's buffer; kCFAllocatorNull keeps it from freeing memory it
    // does not own.
    Owned<CFReadStreamRef> in(CFReadStreamCreateWithBytesNoCopy(
        nullptr, data, static_cast<CFIndex>(size), kCFAllocatorNull));
    qwfuzz::Check(in != nullptr && CFReadStreamOpen(in.get()), "read stream opens");
    // Zero is neither of the two formats accepted below, so the later check also fails if the
    // reader leaves this unset. The stream length of 0 passed below means read to the end.
    CFPropertyListFormat format = 0;
    Owned<CFPropertyListRef> streamed(
        CFPropertyListCreateFromStream(nullptr, in.get(), 0, option, &format, nullptr));
    CFReadStreamClose(in.get());
    qwfuzz::Check((plist == nullptr) == (streamed == nullptr), "stream and data agree");
    // Both routes have just been shown to agree, so past this point both lists are non-null and
    // can go to CFEqual, which does not accept null.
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
