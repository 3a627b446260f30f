// APPDHandle: a printer's PPD read as raw text, for what the CUPS PPD interface does not
// answer: header attributes, the property list embedded between the "*%APLWORKSET" marker
// lines, the printer address and URI from it, the "cupsFilter" lines, and from these the
// printer-module and print-dialog-extension bundles.
//
// Everything derived lands in one cache dictionary; once an entry is there, its answer comes
// from the cache, also after the file has changed.
#ifndef QW_PPD_APPDHANDLE_H
#define QW_PPD_APPDHANDLE_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <cstddef>

namespace com_qw_dropwell_util_2_3_3 {

class APPDHandle {
public:
    // The largest PPD file read (bytes); a larger one counts as unreadable.
    static constexpr std::size_t kMaxPPDFileSize = 16 * 1024 * 1024;
    // Header lines longer than this are never taken as attributes (only an "OpenUI" or
    // "OpenGroup" keyword at their start still ends the scan).
    static constexpr std::size_t kMaxAttributeLineLength = 8192;

    APPDHandle();
    ~APPDHandle();
    APPDHandle(APPDHandle const&) = delete;
    APPDHandle& operator=(APPDHandle const&) = delete;

    // The cache (borrowed), created on the first call.
    CFMutableDictionaryRef GetCachedData() const;

    // -50 for a null argument; otherwise 0 (or the Printing Manager's status) and the file
    // named. Nothing is read yet.
    OSStatus InitializeWithPPDFile(CFURLRef url);
    OSStatus InitializeForPrinter(PMPrinter printer);

    // Reads and parses the named file into the cache: 0, -50 without a file, or the read's
    // error code.
    SInt32 ReadPPDContent() const;

    // New, for the caller to release: the header attributes (never null), the embedded
    // property list (null when there is none).
    CFMutableDictionaryRef CreateDictionaryWithPPDAttributes(CFDataRef text) const;
    CFPropertyListRef CreateDictionaryWithXMLAttributes(CFDataRef text) const;

    // Borrowed answers, or null.
    CFTypeRef GetAttributeForKey(CFStringRef keyword) const;
    CFTypeRef GetXMLAttributeForKey(CFStringRef key) const;
    CFDictionaryRef GetPrinterAddressDictionary() const;
    CFStringRef GetPrinterURIString() const;
    CFArrayRef GetFilters() const;

    // New URLs, for the caller to release, or null. Only trusted local bundle folders are
    // answered (ATrustedPath: the folder, every folder above it and the bundle's "Contents"
    // and "Contents/MacOS" owned by root or the current user, writable by no one else, no
    // link on the way).
    CFURLRef CopyDriverBundleURL() const;
    CFURLRef CopyPDEBundleURL() const;

private:
    mutable CFMutableDictionaryRef fCache;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
