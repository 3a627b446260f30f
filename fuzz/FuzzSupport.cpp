// Checks and scratch space for the fuzz targets.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qwfuzz {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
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
