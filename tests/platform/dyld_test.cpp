// Loaded images: order, names and headers; symbol lookup confined to the image that defines it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mach-o/dyld.h>
#include <stdlib.h>

#include <set>
#include <string>

// Walks the image list by index, passes an image's header to NSLookupSymbolInImage, and checks the
// symbol found by its address and by the path of its module. This function is exported with C
// linkage so that the main program has a known symbol of its own to look up. Other symbols come
// from a bundle opened with dlopen, which stays loaded once a test has opened it. The test that
// first expects the bundle to be absent must therefore run before the other one in the same
// process.
extern "C" __attribute__((visibility("default"))) int QWDyldTestMainSymbol(void) {
    return 1;
}

namespace {

const std::string kDependentExecutable =
    QW_BUILT_FIXTURES_DIR "/bundles/Dependent.bundle/Contents/MacOS/Dependent";

// Passing null makes realpath allocate the result, which has to be freed here. A path that cannot
// be resolved gives an empty string, and freeing null is harmless.
std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    std::string answer = resolved ? resolved : "";
    free(resolved);
    return answer;
}

// Index of the image with that path, or -1.
long ImageIndex(const std::string& path) {
    for (uint32_t i = 0; i < _dyld_image_count(); ++i) {
        // The text is compared as it stands, without resolving links, so callers must give the
        // path in the form the image list uses.
        if (path == _dyld_get_image_name(i)) return i;
    }
    return -1;
}

TEST(Dyld, ImagesStartWithTheMainProgramAndHaveUniqueHeaders) {
    const uint32_t count = _dyld_image_count();
    // The main program and at least one shared library.
    ASSERT_GE(count, 2u);
    // The link in /proc leads to the running executable, which gives the expected path without
    // building it from the program's arguments.
    EXPECT_EQ(RealPath("/proc/self/exe"), _dyld_get_image_name(0));
    std::set<const mach_header*> headers;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = _dyld_get_image_name(i);
        ASSERT_NE(nullptr, name);
        EXPECT_EQ('/', name[0]) << name;
        ASSERT_NE(nullptr, _dyld_get_image_header(i));
        // insert reports false when the header is already in the set, so two images sharing one
        // would fail here.
        EXPECT_TRUE(headers.insert(_dyld_get_image_header(i)).second) << name;
    }
    // The count is one past the last valid index, and both calls answer null for it.
    EXPECT_EQ(nullptr, _dyld_get_image_header(count));
    EXPECT_EQ(nullptr, _dyld_get_image_name(count));
}

TEST(Dyld, FindsALoadedObjectsSymbolAndNamesItsPath) {
    EXPECT_EQ(-1, ImageIndex(RealPath(kDependentExecutable)));
    // RTLD_LOCAL keeps the bundle's symbols out of the global scope, so they are reached through
    // its handle or its image.
    void* handle = dlopen(kDependentExecutable.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();

    // The first image exporting the symbol is the one loaded last, never the main program.
    NSSymbol found = nullptr;
    // The loop ends at the first image that has the symbol, so a match in an earlier image would
    // be the one kept.
    for (uint32_t i = 0; i < _dyld_image_count() && found == nullptr; ++i) {
        found = NSLookupSymbolInImage(_dyld_get_image_header(i), "QWFixtureDependentEntry",
                                      kNSLookupReturnOnError);
    }
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(dlsym(handle, "QWFixtureDependentEntry"), NSAddressOfSymbol(found));
    const char* path = NSNameOfModule(NSModuleForSymbol(found));
    ASSERT_NE(nullptr, path);
    // The module's name is resolved but the constant is not, so the fixtures path must already be
    // free of links for the two to match.
    EXPECT_EQ(kDependentExecutable, RealPath(path));
    EXPECT_NE(-1, ImageIndex(path));
}

TEST(Dyld, RefusesASymbolThatOnlyADependencyDefines) {
    void* handle = dlopen(kDependentExecutable.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    // dlsym on the handle finds the dependency's symbol through the handle's scope.
    ASSERT_NE(nullptr, dlsym(handle, "QWFixtureDependencySymbol"));

    const mach_header* dependent = nullptr;
    const mach_header* dependency = nullptr;
    // Headers are picked by path, as positions in the list depend on what else is loaded.
    for (uint32_t i = 0; i < _dyld_image_count(); ++i) {
        const std::string path = RealPath(_dyld_get_image_name(i));
        if (path == RealPath(kDependentExecutable)) dependent = _dyld_get_image_header(i);
        // Only the file name is matched, so the library's folder does not matter.
        if (path.find("libqwfixture_dependency.so") != std::string::npos) {
            dependency = _dyld_get_image_header(i);
        }
    }
    ASSERT_NE(nullptr, dependent);
    ASSERT_NE(nullptr, dependency);
    // Here the lookup is stricter than dlsym: the symbol has to be defined by the image itself,
    // not by something it depends on.
    EXPECT_EQ(nullptr, NSLookupSymbolInImage(dependent, "QWFixtureDependencySymbol",
                                             kNSLookupReturnOnError));
    EXPECT_NE(nullptr, NSLookupSymbolInImage(dependency, "QWFixtureDependencySymbol",
                                             kNSLookupReturnOnError));
    // Nor does the main program claim a symbol of a library it loaded.
    EXPECT_EQ(nullptr, NSLookupSymbolInImage(_dyld_get_image_header(0), "QWFixtureDependentEntry",
                                             kNSLookupReturnOnError));
}

TEST(Dyld, MainProgramSymbolsAndExactNames) {
    const mach_header* main = _dyld_get_image_header(0);
    NSSymbol symbol = NSLookupSymbolInImage(main, "QWDyldTestMainSymbol", kNSLookupReturnOnError);
    ASSERT_NE(nullptr, symbol);
    // The lookup has to give the very address that the program uses for its own function.
    EXPECT_EQ(reinterpret_cast<void*>(&QWDyldTestMainSymbol), NSAddressOfSymbol(symbol));
    EXPECT_STREQ(_dyld_get_image_name(0), NSNameOfModule(NSModuleForSymbol(symbol)));
    // No underscore is added or removed.
    EXPECT_EQ(nullptr,
              NSLookupSymbolInImage(main, "_QWDyldTestMainSymbol", kNSLookupReturnOnError));
    // A symbol of libc is not the main program's either.
    EXPECT_EQ(nullptr, NSLookupSymbolInImage(main, "malloc", kNSLookupReturnOnError));
    // A null header finds nothing; it does not mean a search of all images.
    EXPECT_EQ(nullptr, NSLookupSymbolInImage(nullptr, "malloc", kNSLookupReturnOnError));
}

TEST(DyldDeathTest, AbsentSymbolWithoutReturnOnErrorAborts) {
    // Options of 0 leave out kNSLookupReturnOnError, so a miss ends the process. The death test
    // runs the call in a child process and needs the symbol's name in its error output.
    EXPECT_DEATH(NSLookupSymbolInImage(_dyld_get_image_header(0), "QWNoSuchSymbol", 0),
                 "QWNoSuchSymbol");
}

}  // namespace
