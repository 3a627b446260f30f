// A driver laid out in a temporary folder and taken by the bundle locator: a main bundle whose
// Info.plist names its printer module bundle, and that bundle's job-settings cache folder.
// The locator keeps its first answer for the life of the process, so a test makes one of
// these before anything asks for a bundle, and only one. The test program exports the
// driver's anchor itself (ENABLE_EXPORTS), since the main bundle's code is the program.
#ifndef QW_TESTS_CONTAINERS_LOCATEDDRIVERTESTSUPPORT_H
#define QW_TESTS_CONTAINERS_LOCATEDDRIVERTESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>

#include <filesystem>
#include <string>

#include "foundation/FileTestSupport.h"

namespace locatedtest {

class LocatedDriver {
public:
    // The main bundle at folder/Main.bundle, its printer module bundle at
    // Contents/PlugIns/MainPM.bundle with an empty Resources/XMLData.
    LocatedDriver() {
        main = folder / "Main.bundle";
        module = main + "/Contents/PlugIns/MainPM.bundle";
        resources = module + "/Contents/Resources";
        cache = resources + "/XMLData";
        std::filesystem::create_directories(cache);
        std::filesystem::copy_file(QW_FIXTURES_DIR "/locator/Main-Info.plist",
                                   main + "/Contents/Info.plist");
        std::filesystem::copy_file(QW_FIXTURES_DIR "/locator/Related-Info.plist",
                                   module + "/Contents/Info.plist");
        qwplatform::testing::SetMainBundlePath(main);
    }

    // Writes bytes to path, making its folder.
    static void Plant(std::string const& path, CFDataRef bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        filetest::WriteFile(path,
                            std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes)),
                                        static_cast<std::size_t>(CFDataGetLength(bytes))));
    }

    filetest::TempFolder folder;
    std::string main;
    std::string module;
    std::string resources;
    std::string cache;
};

}  // namespace locatedtest

#endif
