// The bundle locator in a program that does not export the anchor: bundles of loaded images,
// the Info.plist entries, and answers kept for the process. Each test is a process of its own.
#include "runtime/BundleLocator.h"

#include "runtime/BundleTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using bundletest::Canonical;
using bundletest::Fixture;
using bundletest::FolderOf;
using bundletest::LoadImage;

TEST(BundleLocator, WithoutAnchorNothingIsFoundEvenLater) {
    EXPECT_EQ(nullptr, GetMainBundleImpl());
    EXPECT_EQ(nullptr, GetPDEBundleImpl());
    EXPECT_EQ(nullptr, GetPMBundleImpl());
    // The failures are remembered: an image loaded now changes nothing.
    LoadImage("locator/Driver.bundle/Contents/MacOS/Driver");
    EXPECT_EQ(nullptr, GetMainBundleImpl());
    EXPECT_EQ(nullptr, GetPDEBundleImpl());
    EXPECT_EQ(nullptr, GetPMBundleImpl());
}

TEST(BundleLocator, LoadedImageGivesItsBundleNotTheProcessMainBundle) {
    // Loaded into the global scope: the main program still does not export the anchor.
    LoadImage("locator/Driver.bundle/Contents/MacOS/Driver", RTLD_NOW | RTLD_GLOBAL);
    CFBundleRef const main = GetMainBundleImpl();
    ASSERT_NE(nullptr, main);
    EXPECT_NE(CFBundleGetMainBundle(), main);
    EXPECT_EQ(Canonical(Fixture("locator/Driver.bundle")), FolderOf(main));

    // The caller gets no reference of its own, and the same object every time.
    CFIndex const count = CFGetRetainCount(main);
    EXPECT_EQ(main, GetMainBundleImpl());
    EXPECT_EQ(count, CFGetRetainCount(main));
}

TEST(BundleLocator, PDEAndPMBundlesLieWhereInfoPlistSays) {
    LoadImage("locator/Driver.bundle/Contents/MacOS/Driver");
    CFBundleRef const pde = GetPDEBundleImpl();
    CFBundleRef const pm = GetPMBundleImpl();
    EXPECT_EQ(Canonical(Fixture("locator/Driver.bundle/Contents/PlugIns/DriverPDE.plugin")),
              FolderOf(pde));
    EXPECT_EQ(Canonical(Fixture("locator/DriverPM.bundle")), FolderOf(pm));
    EXPECT_EQ(pm, GetPMBundleImpl());
    EXPECT_EQ(pde, GetPDEBundleImpl());
    EXPECT_NE(pde, pm);
}

TEST(BundleLocator, NonStringEntryAndMissingFolderGiveNullForGood) {
    std::filesystem::path const late = Fixture("locator/LateArrival.bundle");
    std::filesystem::remove_all(late);
    LoadImage("locator/Odd.bundle/Contents/MacOS/Odd");
    ASSERT_EQ(Canonical(Fixture("locator/Odd.bundle")), FolderOf(GetMainBundleImpl()));
    EXPECT_EQ(nullptr, GetPDEBundleImpl());  // "QWPDEBundle" is a number
    EXPECT_EQ(nullptr, GetPMBundleImpl());   // names a folder that is not there

    std::filesystem::create_directories(late / "Contents");
    EXPECT_EQ(nullptr, GetPMBundleImpl());
    EXPECT_EQ(nullptr, GetPDEBundleImpl());
    std::filesystem::remove_all(late);
}

TEST(BundleLocator, ModulePathIsCutAtTheLastContentsMacOS) {
    LoadImage("locator/Outer.bundle/Contents/MacOS/Inner.bundle/Contents/MacOS/Inner");
    EXPECT_EQ(Canonical(Fixture("locator/Outer.bundle/Contents/MacOS/Inner.bundle")),
              FolderOf(GetMainBundleImpl()));
}

TEST(BundleLocator, ImageOutsideAnyBundleIsUsedWholeAndGivesNoBundle) {
    // The whole path names the shared object itself, which is no bundle folder.
    LoadImage("locator/lib/libqwlocator_anchor.so");
    EXPECT_EQ(nullptr, GetMainBundleImpl());
    EXPECT_EQ(nullptr, GetPMBundleImpl());
}

TEST(BundleLocator, FirstImageInLoadOrderWins) {
    LoadImage("locator/Odd.bundle/Contents/MacOS/Odd");
    LoadImage("locator/Driver.bundle/Contents/MacOS/Driver");
    EXPECT_EQ(Canonical(Fixture("locator/Odd.bundle")), FolderOf(GetMainBundleImpl()));
}

}  // namespace
