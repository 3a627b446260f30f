// Checks and scratch space for the fuzz targets.
#include "FuzzSupport.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qwfuzz {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

bool EqualAsXML(CFTypeRef a, CFTypeRef b) {
    if (a == nullptr || b == nullptr) return a == b;
    const CFTypeID type = CFGetTypeID(a);
    if (type != CFGetTypeID(b)) return false;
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
    static AScratch sScratch;
    return sScratch.path.c_str();
}

}  // namespace qwfuzz
