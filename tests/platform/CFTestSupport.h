// Small helpers for the stand-in tests: owned CF references and strings in and out.
#ifndef QW_TESTS_PLATFORM_CFTESTSUPPORT_H
#define QW_TESTS_PLATFORM_CFTESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>
#include <type_traits>

// Gives tests owning CF references that release themselves, and converts strings and URLs to and
// from std::string. Create results go straight into an owner, while the text functions copy and
// leave the caller's reference alone, except for the one that consumes it.
struct ACFReleaser {
    void operator()(const void* ref) const {
        if (ref != nullptr) CFRelease(ref);
    }
};
// A CF reference type is already a pointer, and unique_ptr adds its own, so one level is removed.
template <class R>
using CFOwned = std::unique_ptr<std::remove_pointer_t<R>, ACFReleaser>;

inline CFOwned<CFStringRef> MakeString(const std::string& utf8) {
    return CFOwned<CFStringRef>(
        CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8));
}

// The string's UTF-8 text; "(null)" for null.
inline std::string Text(CFStringRef string) {
    if (string == nullptr) return "(null)";
    // UTF-8 needs at most three bytes per UTF-16 unit, so four plus the terminator always suffice;
    // an empty string gets one byte.
    const CFIndex size = CFStringGetLength(string) * 4 + 1;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8)) return "(bad)";
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// Text of a Create/Copy result, released here.
inline std::string TakeText(CFStringRef string) {
    CFOwned<CFStringRef> owned(string);
    return Text(string);
}

inline std::string URLText(CFURLRef url) {
    return url ? Text(CFURLGetString(url)) : "(null)";
}

inline CFOwned<CFURLRef> PathURL(const std::string& path, bool isFolder) {
    // The temporary string lives until the whole expression ends, which covers the call.
    return CFOwned<CFURLRef>(CFURLCreateWithFileSystemPath(nullptr, MakeString(path).get(),
                                                           kCFURLPOSIXPathStyle, isFolder));
}

inline CFOwned<CFURLRef> StringURL(const std::string& text, CFURLRef base = nullptr) {
    return CFOwned<CFURLRef>(CFURLCreateWithString(nullptr, MakeString(text).get(), base));
}

#endif
