// The job-settings cache without a bundle: the bundle locator's printer module bundle is read.
// The locator keeps its first answer, so each test is a process of its own with one layout.
#include <gtest/gtest.h>

#include <string>

#include "LocatedDriverTestSupport.h"
#include "StorageTestSupport.h"
#include "containers/AJobSettingsDictionaryStorage.h"
#include "description/SamplePrinterTestSupport.h"
#include "runtime/BundleLocator.h"

// The driver's anchor: the main bundle's code is this program.
extern "C" __attribute__((visibility("default"), used)) void _QW_AnchorModule_Dropwell_2_3_3() {}

using namespace com_qw_dropwell_util_2_3_3;
using locatedtest::LocatedDriver;
using storagetest::ExpectSameJobs;
using storagetest::StoredBytes;

namespace {

std::unique_ptr<AJobSettings> Cached(char const* name, CFBundleRef bundle = nullptr) {
    return JobSettingsCacheUtility::CreateJobSettings(AQWString(name), bundle);
}

}  // namespace

TEST(SettingsCacheLocator, NullBundleReadsThePrinterModuleBundle) {
    LocatedDriver driver;
    qwtest::SamplePrinter printer;
    CF_auto_ptr<CFDataRef> bytes = StoredBytes(printer.Build());
    LocatedDriver::Plant(driver.cache + "/qw9000.jtz", bytes.get());
    // The main bundle's own cache folder is not the one read.
    LocatedDriver::Plant(driver.main + "/Contents/Resources/XMLData/main.jtz", bytes.get());

    std::unique_ptr<AJobSettings> cached = Cached("qw9000.jtz");
    ASSERT_NE(cached, nullptr);
    ExpectSameJobs(*printer.job, *cached);
    EXPECT_TRUE(cached->IsImmutable());

    EXPECT_EQ(Cached("none.jtz"), nullptr);
    EXPECT_EQ(Cached("main.jtz"), nullptr);
    EXPECT_NE(Cached("main.jtz", GetMainBundleImpl()), nullptr);
    // Asked again, the same bundle answers.
    EXPECT_NE(Cached("qw9000.jtz"), nullptr);
}

TEST(SettingsCacheLocator, MissingModuleBundleAnswersNull) {
    LocatedDriver driver;
    std::filesystem::remove_all(driver.module);
    EXPECT_EQ(Cached("qw9000.jtz"), nullptr);
}

TEST(SettingsCacheLocator, NoMainBundleAnswersNull) {
    qwplatform::testing::SetNoMainBundle();
    EXPECT_EQ(Cached("qw9000.jtz"), nullptr);
}
