// Shared pieces of the fuzz targets: the entry points and a check that survives NDEBUG.
#ifndef QW_FUZZ_SUPPORT_H
#define QW_FUZZ_SUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <memory>
#include <type_traits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace qwfuzz {

// Aborts with the text when the condition fails, in every build.
void Check(bool condition, const char* what);

struct ARelease {
    void operator()(CFTypeRef object) const {
        if (object != nullptr) CFRelease(object);
    }
};

// One reference to a CoreFoundation object, released at scope end.
template <typename T>
using Owned = std::unique_ptr<std::remove_pointer_t<T>, ARelease>;

// CFEqual, except that dates compare by whole seconds: the XML form keeps no fraction.
bool EqualAsXML(CFTypeRef a, CFTypeRef b);

// A private temporary folder for the whole run, removed at exit.
const char* ScratchFolder();

// Replaces the file's content; aborts when it cannot.
void WriteFile(const std::string& path, const void* data, size_t size);

// A bundle folder `name` in the scratch folder with the given Info.plist text and `folders`
// (relative to it) made; the bundle registry keeps the answer for the process.
CFBundleRef MakeScratchBundle(const std::string& name, const std::string& infoPlist,
                              std::initializer_list<std::string> folders);

}  // namespace qwfuzz

#endif
