// Bytes as a PPD's text: the header attributes and the embedded property list read from the
// bytes, then the same bytes as a file through a handle and every question it answers. The
// answers read from the file must be those read from the bytes.
#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "FuzzSupport.h"
#include "ppd/APPDHandle.h"

using com_qw_dropwell_util_2_3_3::APPDHandle;
using qwfuzz::Owned;

namespace {

// Accepts the two shapes an attribute may have: one string, or an array of at least two strings.
// Other types stop at a check.
void CheckStringsOrArrayOfStrings(CFTypeRef value) {
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return;
    qwfuzz::Check(CFGetTypeID(value) == CFArrayGetTypeID(), "an attribute is text or a list");
    CFArrayRef const list = static_cast<CFArrayRef>(value);
    // A keyword met once is expected as plain text, so an array of 0 or 1 entries would mean that
    // the wrong shape was stored.
    qwfuzz::Check(CFArrayGetCount(list) >= 2, "a list holds a repeated keyword's values");
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
        qwfuzz::Check(CFGetTypeID(CFArrayGetValueAtIndex(list, i)) == CFStringGetTypeID(),
                      "a list of texts");
}

// The callback captures nothing, which lets the lambda convert to the C function pointer
// CoreFoundation wants; hence also the null context.
void CheckAttributes(CFDictionaryRef attributes) {
    CFDictionaryApplyFunction(
        attributes,
        [](void const* key, void const* value, void*) {
            // The type is checked before the cast, because the comparisons below rely on the key
            // being a string.
            qwfuzz::Check(CFGetTypeID(key) == CFStringGetTypeID(), "keywords are texts");
            CFStringRef const keyword = static_cast<CFStringRef>(key);
            qwfuzz::Check(!CFEqual(keyword, CFSTR("OpenUI")) &&
                              !CFEqual(keyword, CFSTR("OpenGroup")),
                          "the scan ends before the first user-interface option or group");
            CheckStringsOrArrayOfStrings(value);
        },
        nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    // This reader works on the bytes alone and supplies the expected answers; a separate handle
    // below reads the file, so no state is shared between the two sides.
    APPDHandle reader;
    Owned<CFMutableDictionaryRef> attributes(reader.CreateDictionaryWithPPDAttributes(bytes.get()));
    qwfuzz::Check(attributes != nullptr, "an attribute table, never null");
    CheckAttributes(attributes.get());
    // Unlike the attribute table, this may be null: text without a readable embedded list is
    // ordinary input.
    Owned<CFPropertyListRef> embedded(reader.CreateDictionaryWithXMLAttributes(bytes.get()));

    std::string const path = std::string(qwfuzz::ScratchFolder()) + "/fuzz.ppd";
    qwfuzz::WriteFile(path, data, size);
    Owned<CFStringRef> pathText(
        CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8));
    Owned<CFURLRef> url(
        CFURLCreateWithFileSystemPath(nullptr, pathText.get(), kCFURLPOSIXPathStyle, false));

    // The order matters: the handle is given its file, then reads the content, and only then is
    // its cache compared. Both calls report success as 0.
    APPDHandle handle;
    qwfuzz::Check(handle.InitializeWithPPDFile(url.get()) == 0, "a file named");
    qwfuzz::Check(handle.ReadPPDContent() == 0, "the file read");
    // Values got from the cache are borrowed from the handle's dictionary, so they are not wrapped
    // in Owned; releasing them would be one release too many.
    CFTypeRef const cached =
        CFDictionaryGetValue(handle.GetCachedData(), CFSTR("AttributesKey"));
    qwfuzz::Check(cached != nullptr && CFEqual(cached, attributes.get()),
                  "the file's attributes are the bytes' attributes");
    CFTypeRef const cachedEmbedded =
        CFDictionaryGetValue(handle.GetCachedData(), CFSTR("XMLAttributesKey"));
    // First both sides must agree on whether a list exists. The null test before CFEqual then
    // keeps it from being called with null when neither has one.
    qwfuzz::Check((cachedEmbedded == nullptr) == (embedded == nullptr) &&
                      (embedded == nullptr || CFEqual(cachedEmbedded, embedded.get())),
                  "the file's embedded list is the bytes' list");

    // From here on the answers are mostly unchecked: the calls must simply return for arbitrary
    // PPD content.
    handle.GetAttributeForKey(CFSTR("NickName"));
    handle.GetXMLAttributeForKey(CFSTR("Printer Module URL"));
    handle.GetPrinterAddressDictionary();
    handle.GetPrinterURIString();
    CFArrayRef const filters = handle.GetFilters();
    if (filters != nullptr)
        qwfuzz::Check(CFArrayGetCount(filters) >= 1, "filters, when there, are a list");
    // The two Copy calls hand over a reference, so their results go into Owned, unlike the filters
    // above.
    Owned<CFURLRef> driver(handle.CopyDriverBundleURL());
    Owned<CFURLRef> pde(handle.CopyPDEBundleURL());
    return 0;
}
