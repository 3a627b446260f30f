// Checks and scratch space for the fuzz targets.
#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qwfuzz {

// Supports the fuzz targets with an abort-on-failure check, a comparison of property list objects,
// and files or bundles in a temporary folder. Check prints its text and aborts rather than
// throwing, so the targets' exception handlers cannot swallow a failed check. MakeScratchBundle
// builds on the rest: ScratchFolder gives the parent folder, WriteFile puts Info.plist in it, and
// Check stops the process at the first step that failed.
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

bool EqualAsXML(CFTypeRef a, CFTypeRef b) {
    if (a == nullptr || b == nullptr) return a == b;
    const CFTypeID type = CFGetTypeID(a);
    if (type != CFGetTypeID(b)) return false;
    // Rounding down groups dates by whole second: 10.2 equals 10.9, but 10.9 and 11.0 differ
    // although they lie closer together.
    if (type == CFDateGetTypeID()) {
        return std::floor(CFDateGetAbsoluteTime(static_cast<CFDateRef>(a))) ==
               std::floor(CFDateGetAbsoluteTime(static_cast<CFDateRef>(b)));
    }
    if (type == CFArrayGetTypeID()) {
        auto first = static_cast<CFArrayRef>(a);
        auto second = static_cast<CFArrayRef>(b);
        const CFIndex count = CFArrayGetCount(first);
        if (count != CFArrayGetCount(second)) return false;
        for (CFIndex i = 0; i < count; ++i) {
            if (!EqualAsXML(CFArrayGetValueAtIndex(first, i), CFArrayGetValueAtIndex(second, i)))
                return false;
        }
        return true;
    }
    if (type == CFDictionaryGetTypeID()) {
        auto first = static_cast<CFDictionaryRef>(a);
        auto second = static_cast<CFDictionaryRef>(b);
        const CFIndex count = CFDictionaryGetCount(first);
        // With equal counts, finding each key of the first dictionary in the second proves that
        // the key sets match, so no reverse pass is needed.
        if (count != CFDictionaryGetCount(second)) return false;
        std::vector<const void*> keys(static_cast<size_t>(count));
        std::vector<const void*> values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(first, keys.data(), values.data());
        for (CFIndex i = 0; i < count; ++i) {
            const void* other = nullptr;
            if (!CFDictionaryGetValueIfPresent(second, keys[i], &other)) return false;
            if (!EqualAsXML(values[i], other)) return false;
        }
        return true;
    }
    return CFEqual(a, b);
}

namespace {

struct AScratch {
    AScratch() {
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable string,
        // and it holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "qwfuzz.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~AScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const char* ScratchFolder() {
    // Created on the first call and destroyed at normal exit, so the returned pointer stays valid
    // during the run. An abort skips the destructor and leaves the folder on disk.
    static AScratch sScratch;
    return sScratch.path.c_str();
}

void WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(out.good(), "scratch file written");
}

CFBundleRef MakeScratchBundle(const std::string& name, const std::string& infoPlist,
                              std::initializer_list<std::string> folders) {
    const std::string bundle = std::string(ScratchFolder()) + "/" + name;
    std::error_code failure;
    std::filesystem::create_directories(bundle + "/Contents", failure);
    // A successful create_directories clears the error code, so the loop stops creating folders
    // after a failure; otherwise a later success would hide it.
    for (const std::string& folder : folders)
        if (!failure) std::filesystem::create_directories(bundle + "/" + folder, failure);
    Check(!failure, "scratch bundle folders");
    WriteFile(bundle + "/Contents/Info.plist", infoPlist.data(), infoPlist.size());
    Owned<CFStringRef> path(
        CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8));
    Owned<CFURLRef> url(
        CFURLCreateWithFileSystemPath(nullptr, path.get(), kCFURLPOSIXPathStyle, true));
    // This reference is not wrapped in Owned and so outlives the function, while path and url are
    // released on return.
    CFBundleRef made = CFBundleCreate(nullptr, url.get());
    Check(made != nullptr, "scratch bundle");
    return made;
}

}  // namespace qwfuzz
