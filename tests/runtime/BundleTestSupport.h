// Helpers of the bundle tests: fixture paths, bundle folders as text, loading fixture images.
#ifndef QW_TESTS_RUNTIME_BUNDLETESTSUPPORT_H
#define QW_TESTS_RUNTIME_BUNDLETESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bundletest {

inline std::string Fixture(std::string const& relative) {
    return std::string(QW_BUILT_FIXTURES_DIR) + "/" + relative;
}

inline std::string Canonical(std::string const& path) {
    return std::filesystem::canonical(path).string();
}

// The bundle's folder as a POSIX path (no trailing slash), or "(null)".
inline std::string FolderOf(CFBundleRef bundle) {
    if (bundle == nullptr)
        return "(null)";
    CFURLRef const url = CFBundleCopyBundleURL(bundle);
    CFURLRef const absolute = CFURLCopyAbsoluteURL(url);
    CFStringRef const path = CFURLCopyFileSystemPath(absolute, kCFURLPOSIXPathStyle);
    std::vector<char> bytes(4096);
    bool const ok = CFStringGetCString(path, bytes.data(), static_cast<CFIndex>(bytes.size()),
                                       kCFStringEncodingUTF8);
    CFRelease(path);
    CFRelease(absolute);
    CFRelease(url);
    return ok ? std::string(bytes.data()) : "(unconvertible)";
}

// Loads a fixture image for the rest of the process.
inline void LoadImage(std::string const& relative, int mode = RTLD_NOW | RTLD_LOCAL) {
    void* const handle = dlopen(Fixture(relative).c_str(), mode);
    ASSERT_NE(nullptr, handle) << dlerror();
}

// A bundle object for a fixture folder, for tests that need one (one reference, released
// by the owner).
struct BundleRef {
    CFBundleRef bundle = nullptr;
    explicit BundleRef(std::string const& relative) {
        std::string const path = Fixture(relative);
        CFStringRef const text =
            CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
        CFURLRef const url =
            CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
        bundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
        CFRelease(text);
    }
    ~BundleRef() {
        if (bundle != nullptr)
            CFRelease(bundle);
    }
    BundleRef(BundleRef const&) = delete;
    BundleRef& operator=(BundleRef const&) = delete;
};

}  // namespace bundletest

#endif
