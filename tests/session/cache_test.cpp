// A job restored from the cache the PPD names, read from the printer module bundle that the
// bundle locator finds. The locator keeps its first answer, so each test is a process of its
// own with one driver layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "containers/LocatedDriverTestSupport.h"
#include "containers/StorageTestSupport.h"
#include "description/SamplePrinterTestSupport.h"
#include "engine/AJobSettings.h"
#include "session/APrintSessionImplFactory.h"
#include "session/SessionTestSupport.h"

// The driver's anchor: the main bundle's code is this program.
extern "C" __attribute__((visibility("default"), used)) void _QW_AnchorModule_Dropwell_2_3_3() {}

using namespace com_qw_dropwell_util_2_3_3;
using locatedtest::LocatedDriver;
using namespace qwplatform::testing;
using namespace sessiontest;
using storagetest::ExpectSameJobs;

namespace {

// A driver whose printer module holds the sample printer's job, stored at test time as
// "qw9000.jtz", and sessions over PPDs that name a cache.
class SessionCache : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = storagetest::StoredBytes(printer.Build());
        LocatedDriver::Plant(driver.cache + "/qw9000.jtz", bytes.get());
    }

    // The job a session over a PPD with these extra lines restores from the cache.
    std::unique_ptr<AJobSettings> FromCache(std::string const& lines) {
        std::string const path = driver.folder / "printer.ppd";
        filetest::WriteFile(path, kPPDHead + lines);
        APPDOwner ppd = OpenPPD(path);
        EXPECT_TRUE(ppd);
        APMOwned<PMPrintSession> pm(CreateSession());
        APrintSession session =
            Wrap(APrintSessionImplFactory::Create(pm.get(), nullptr, nullptr, ppd.get()));
        return std::unique_ptr<AJobSettings>(session.CreateJobSettingsFromCache());
    }

    static std::string Naming(std::string const& name) {
        return "*QWSettingsCache: \"" + name + "\"\n";
    }

    // True when the file holds a stored job that restores into a new job.
    static bool RestoresWhenRead(std::string const& path) {
        std::string const text = filetest::ReadFile(path);
        CF_auto_ptr<CFDataRef> data(CFDataCreate(nullptr,
                                                 reinterpret_cast<UInt8 const*>(text.data()),
                                                 static_cast<CFIndex>(text.size())));
        AJobSettings job(false);
        try {
            storagetest::RestoreBytes(data.get(), job);
        } catch (...) {
            return false;
        }
        return job.begin() != job.end();
    }

    LocatedDriver driver;
    qwtest::SamplePrinter printer;
    CF_auto_ptr<CFDataRef> bytes;
};

}  // namespace

TEST_F(SessionCache, WithAndWithoutTheCacheKey) {
    std::unique_ptr<AJobSettings> cached = FromCache(Naming("qw9000.jtz"));
    ASSERT_NE(cached, nullptr);
    ExpectSameJobs(*printer.job, *cached);
    EXPECT_TRUE(cached->IsImmutable());

    EXPECT_EQ(FromCache(""), nullptr);
    EXPECT_EQ(FromCache(Naming("none.jtz")), nullptr);

    // No PPD at all: no current printer, nothing in the session data.
    APMOwned<PMPrintSession> pm(CreateSession());
    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
    EXPECT_EQ(session.CreateJobSettingsFromCache(), nullptr);
}

TEST_F(SessionCache, NamesBeyondThePlainFileNameReadNothing) {
    // Stored jobs planted where each name points, and a link beside the cache.
    std::string const outside = driver.folder / "outside.jtz";
    LocatedDriver::Plant(driver.resources + "/x.jtz", bytes.get());
    LocatedDriver::Plant(driver.cache + "/a/b.jtz", bytes.get());
    LocatedDriver::Plant(outside, bytes.get());
    ASSERT_EQ(
        0, symlink((driver.cache + "/qw9000.jtz").c_str(), (driver.cache + "/link.jtz").c_str()));
    for (std::string const& path : {driver.resources + "/x.jtz", driver.cache + "/a/b.jtz", outside,
                                    driver.cache + "/link.jtz"}) {
        EXPECT_TRUE(RestoresWhenRead(path)) << path;
    }

    for (std::string const& name :
         {std::string("../x.jtz"), std::string("a/b.jtz"), outside, std::string("link.jtz"),
          // Inside the cache folder, but not plain names.
          std::string("./qw9000.jtz"), std::string("../XMLData/qw9000.jtz"), std::string(".."),
          std::string(".")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FromCache(Naming(name)), nullptr);
    }
    // The plain name still restores.
    EXPECT_NE(FromCache(Naming("qw9000.jtz")), nullptr);
}
