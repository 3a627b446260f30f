// The bundle locator in a program that exports the anchor itself (linked with -rdynamic).
// Each test is a process of its own.
#include "runtime/BundleLocator.h"

#include "runtime/BundleTestSupport.h"

#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

extern "C" __attribute__((visibility("default"), used)) void _QW_AnchorModule_Dropwell_2_3_3() {}

namespace {

using bundletest::Canonical;
using bundletest::Fixture;
using bundletest::FolderOf;
using bundletest::LoadImage;

TEST(BundleLocatorMain, MainBundleExportingTheAnchorIsTakenAsItIs) {
    qwplatform::testing::SetMainBundlePath(Fixture("locator/Main.bundle"));
    // Another image with the anchor is loaded, but the main bundle comes first.
    LoadImage("locator/Driver.bundle/Contents/MacOS/Driver");
    ASSERT_NE(nullptr, CFBundleGetMainBundle());
    EXPECT_EQ(CFBundleGetMainBundle(), GetMainBundleImpl());
    EXPECT_EQ(Canonical(Fixture("locator/MainPDE.plugin")), FolderOf(GetPDEBundleImpl()));
    EXPECT_EQ(Canonical(Fixture("locator/Main.bundle/Contents/PlugIns/MainPM.bundle")),
              FolderOf(GetPMBundleImpl()));
}

TEST(BundleLocatorMain, WithoutMainBundleTheProgramIsTheFirstAnchorImage) {
    // Image 0, the program, exports the anchor; its path holds no "/Contents/MacOS/", so the
    // search ends there without a bundle, although a later image is inside one.
    qwplatform::testing::SetNoMainBundle();
    LoadImage("locator/Driver.bundle/Contents/MacOS/Driver");
    EXPECT_EQ(nullptr, GetMainBundleImpl());
    EXPECT_EQ(nullptr, GetPDEBundleImpl());
}

}  // namespace
