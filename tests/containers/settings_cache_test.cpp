// The job-settings cache of a driver bundle, the sample printer stored and restored, and the
// container factory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "StorageTestSupport.h"
#include "containers/ASettingsContainerFactory.h"
#include "description/SamplePrinterTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/FileTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace storagetest;

namespace {

void WriteBytes(std::string const& path, CFDataRef bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes)), CFDataGetLength(bytes));
}

// A copy of the sample printer's bundle whose XMLData folder holds the built job, stored at
// test time under "qw9000.jtz".
class SampleCache : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(QW_FIXTURES_DIR "/bundles/QW9000Sample.bundle",
                              folder / "Sample.bundle",
                              std::filesystem::copy_options::recursive);
        resources = folder / "Sample.bundle/Contents/Resources";
        bytes = StoredBytes(printer.Build());
        WriteBytes(resources + "/XMLData/qw9000.jtz", bytes.get());
        bundle = qwtest::BundleAt(folder / "Sample.bundle");
        ASSERT_NE(bundle, nullptr);
    }
    void TearDown() override {
        if (bundle != nullptr) CFRelease(bundle);
    }

    std::unique_ptr<AJobSettings> Cached(char const* name) {
        return JobSettingsCacheUtility::CreateJobSettings(AQWString(name), bundle);
    }

    filetest::TempFolder folder;
    qwtest::SamplePrinter printer;
    std::string resources;
    CF_auto_ptr<CFDataRef> bytes;
    CFBundleRef bundle = nullptr;
};

}  // namespace

TEST_F(SampleCache, RestoredSamplePrinterEqualsTheBuiltOne) {
    std::unique_ptr<AJobSettings> cached = Cached("qw9000.jtz");
    ASSERT_NE(cached, nullptr);
    ExpectSameJobs(*printer.job, *cached);
    EXPECT_TRUE(cached->IsImmutable());
    // A copy of the restored job carries the companions' links over as its own.
    AJobSettings const copy(*cached);
    ExpectSameJobs(*printer.job, copy);
}

TEST_F(SampleCache, EveryChangeToTheAnswerIsRefused) {
    std::unique_ptr<AJobSettings> cached = Cached("qw9000.jtz");
    ASSERT_NE(cached, nullptr);
    engine_test::RegisterTestHeuristics();
    ASetting* const first = *cached->begin();
    // A refused setting stays the caller's.
    std::unique_ptr<ASetting> extra(new ASetting(AQWString("QWNew"), AQWString("n"), false));
    EXPECT_THROW(cached->AddSetting(extra.get()), AQWNotReadyException);
    EXPECT_THROW(first->AddGetValueHeuristic(AQWString("ATestGVHeuristic")),
                 AQWNotReadyException);
}

TEST_F(SampleCache, MissingAndUnsafeNamesAnswerNull) {
    EXPECT_EQ(Cached("none.jtz"), nullptr);
    // Stored jobs planted where unsafe names point are never read.
    WriteBytes(resources + "/planted.jtz", bytes.get());
    std::filesystem::create_directories(resources + "/XMLData/sub");
    WriteBytes(resources + "/XMLData/sub/planted.jtz", bytes.get());
    ASSERT_EQ(symlink((resources + "/XMLData/qw9000.jtz").c_str(),
                      (resources + "/XMLData/link.jtz").c_str()),
              0);
    for (char const* name : {"../planted.jtz", "sub/planted.jtz", "", ".", "..", "link.jtz"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Cached(name), nullptr);
    }
    UniChar const withNul[] = {'q', 0, 'x'};
    EXPECT_FALSE(JobSettingsCacheUtility::IsPlainFileName(AQWString(withNul, 3)));
    EXPECT_TRUE(JobSettingsCacheUtility::IsPlainFileName(AQWString("..jtz")));
    // A damaged cache answers null too.
    std::ofstream(resources + "/XMLData/bad.jtz") << "not a property list";
    EXPECT_EQ(Cached("bad.jtz"), nullptr);
}

TEST(ContainerFactoryTest, NullStoresAnswerNull) {
    EXPECT_EQ(ASettingsContainerFactory::CreateTicket(nullptr), nullptr);
    EXPECT_EQ(ASettingsContainerFactory::CreatePPDDictionary(static_cast<PMTicketRef>(nullptr)),
              nullptr);
    EXPECT_EQ(ASettingsContainerFactory::CreatePPDDictionary(static_cast<PMPrintSettings>(nullptr)),
              nullptr);
    EXPECT_EQ(
        ASettingsContainerFactory::CreatePPDDictionary(static_cast<CFMutableDictionaryRef>(nullptr)),
        nullptr);
    EXPECT_EQ(ASettingsContainerFactory::CreatePPDFile(nullptr), nullptr);
}
