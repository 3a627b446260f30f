// The borderless counterpart cache: how often the logical paper sizes are scanned, custom
// sizes of other dimensions, failed scans, the twin tolerance by system version, clones.
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GetValueTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "heuristics/PaperSizesCache.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace get_value_test;

namespace {

ASettingValueResource Custom(double width, double height) {
    return heuristic_test::PaperSize("custom", width, height);
}

// Counts the scans of the logical paper sizes through a GetAllValidValues heuristic on them;
// a scan fails while fFail is set.
class PaperSizesCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test::RegisterTestHeuristics();
        engine_test::Hooks().getAllValidValues =
            [this](IJSHeuristic* heuristic, std::map<unsigned int, ASettingValueResource>&) {
                if (heuristic->GetSettingCodeName() != AQWString("QWPaperInfo")) return;
                ++fScans;
                if (fFail) throw AQWBadParameterException();
            };
    }

    ASetting* AddPaperInfo(AJobSettings& job, std::vector<ASettingValueResource> sizes = {}) {
        if (sizes.empty()) {
            sizes = {Letter(), LetterBorderless(), A4(), A4Borderless(),
                     Paper({"custom-borderless", 0, 0, true})};
        }
        ASetting* paperInfo = AddValues(job, "QWPaperInfo", sizes);
        paperInfo->AddGetAllValidValuesHeuristic(AQWString("ATestGAVVHeuristic"));
        return paperInfo;
    }

    // A physical size carrying the borderless heuristic, manual borderless on.
    ASetting* AddBorderless(AJobSettings& job, ASettingValueResource const& size) {
        AddValues(job, "QWManualBorderless", {Bool(true), Bool(false)});
        ASetting* physical = AddFree(job, "QWPhysicalPaperSize", size);
        physical->AddGetValueHeuristic(AQWString("AJSGetValueBorderlessPaperSizeHeuristic"));
        return physical;
    }

    int fScans = 0;
    bool fFail = false;
};

}  // namespace

TEST_F(PaperSizesCacheTest, OneSizeAskedAgainIsScannedOnce) {
    AJobSettings job(false);
    AddPaperInfo(job);
    ASetting* physical = AddBorderless(job, Letter());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Code(physical->GetValue()), "na-letter-borderless");
    EXPECT_EQ(fScans, 1);
    // Another value object of the same standard size is the same size.
    physical->SetValue(Letter(), false, false);
    EXPECT_EQ(Code(physical->GetValue()), "na-letter-borderless");
    EXPECT_EQ(fScans, 1);
}

TEST_F(PaperSizesCacheTest, TwoSizesInTurnAreScannedEachTime) {
    AJobSettings job(false);
    AddPaperInfo(job);
    ASetting* physical = AddBorderless(job, Letter());
    for (int i = 0; i < 4; ++i) {
        physical->SetValue(i % 2 == 0 ? Letter() : A4(), false, false);
        EXPECT_EQ(Code(physical->GetValue()),
                  i % 2 == 0 ? "na-letter-borderless" : "iso-a4-borderless");
    }
    EXPECT_EQ(fScans, 4);
}

TEST_F(PaperSizesCacheTest, CustomSizesOfOtherDimensionsGetTheirOwnAnswer) {
    AJobSettings job(false);
    AddPaperInfo(job);
    ASetting* physical = AddBorderless(job, Custom(612, 792));
    // A custom size of letter's dimensions takes letter's twin.
    EXPECT_EQ(Code(physical->GetValue()), "na-letter-borderless");
    // One of other dimensions is no longer answered from that entry: it gets a
    // "custom-borderless" size of its own dimensions.
    physical->SetValue(Custom(300, 400), false, false);
    const ASettingValueResource made = physical->GetValue();
    EXPECT_EQ(Code(made), "custom-borderless");
    EXPECT_EQ(AsPaper(made)->GetPaperRect().right, 300);
    EXPECT_EQ(AsPaper(made)->GetPaperRect().bottom, 400);
    EXPECT_EQ(fScans, 2);

    // The same dimensions in another value are the same size.
    physical->SetValue(Custom(300, 400), false, false);
    physical->GetValue();
    EXPECT_EQ(fScans, 2);
    // Other duplex flags, or the held value changed in place, are another size.
    ASettingValueResource duplex = Custom(300, 400);
    AsPaper(duplex)->SetAutoDuplex(true);
    physical->SetValue(duplex, false, false);
    physical->GetValue();
    EXPECT_EQ(fScans, 3);
    AsPaper(duplex)->SetPaperRect(PMRect{0, 0, 792, 612});
    EXPECT_EQ(Code(physical->GetValue()), "na-letter-borderless");
    EXPECT_EQ(fScans, 4);
}

TEST_F(PaperSizesCacheTest, AFailedScanKeepsTheOldEntry) {
    AJobSettings job(false);
    AddPaperInfo(job);
    PaperSizesCache cache;
    ASettingValueResource counterpart;
    EXPECT_TRUE(cache.GetBorderlessAnalog(Letter(), counterpart, job));
    EXPECT_EQ(Code(counterpart), "na-letter-borderless");

    fFail = true;
    ASettingValueResource untouched = Letter();
    EXPECT_THROW(cache.GetBorderlessAnalog(A4(), untouched, job), AQWBadParameterException);
    EXPECT_EQ(Code(untouched), "na-letter");
    fFail = false;
    const int scans = fScans;
    EXPECT_TRUE(cache.GetBorderlessAnalog(Letter(), counterpart, job));
    EXPECT_EQ(fScans, scans);

    // A job without the logical sizes fails the same way.
    AJobSettings empty(false);
    EXPECT_THROW(cache.GetBorderlessAnalog(A4(), counterpart, empty), AQWNotFoundException);
    EXPECT_TRUE(cache.GetBorderlessAnalog(Letter(), counterpart, job));
    EXPECT_EQ(fScans, scans);

    // A size without a twin is remembered too; false leaves the counterpart as it was.
    ASettingValueResource kept = Letter();
    EXPECT_FALSE(cache.GetBorderlessAnalog(Paper({"tiny", 100, 100}), kept, job));
    EXPECT_FALSE(cache.GetBorderlessAnalog(Paper({"tiny", 100, 100}), kept, job));
    EXPECT_EQ(Code(kept), "na-letter");
    EXPECT_EQ(fScans, scans + 1);
}

TEST_F(PaperSizesCacheTest, TheTwinToleranceFollowsTheSystemVersion) {
    struct Row {
        SInt32 version;
        double twinWidth;
        bool found;
    };
    const Row rows[] = {
        {0x1015, 615, true},     // before 10.2: 5 points
        {0x1015, 618, false},    // 6 points
        {0x1020, 615, false},    // from 10.2 on: 1 point
        {0x1058, 613.4, true},   // rounded: 613 against 612
        {0x1058, 613.6, false},  // rounded: 614
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << row.version << " " << row.twinWidth);
        qwplatform::testing::SetSystemVersion(row.version);
        AJobSettings job(false);
        AddPaperInfo(job, {Letter(), Paper({"near-borderless", row.twinWidth, 792, true})});
        PaperSizesCache cache;
        ASettingValueResource counterpart;
        EXPECT_EQ(cache.GetBorderlessAnalog(Letter(), counterpart, job), row.found);
    }
}

TEST_F(PaperSizesCacheTest, ACloneStartsWithAnEmptyCache) {
    AJobSettings job(false);
    AddPaperInfo(job);
    ASetting* physical = AddBorderless(job, Letter());
    physical->GetValue();
    EXPECT_EQ(fScans, 1);
    AJobSettings copy(job);
    ASetting* copied = copy.SettingFromCodeName(AQWString("QWPhysicalPaperSize"));
    EXPECT_EQ(Code(copied->GetValue()), "na-letter-borderless");
    EXPECT_EQ(fScans, 2);
    copied->GetValue();
    physical->GetValue();
    EXPECT_EQ(fScans, 2);
}

TEST_F(PaperSizesCacheTest, TheStatusAndAnalogHeuristicsEachKeepTheirOwnCache) {
    AJobSettings job(false);
    AddPaperInfo(job);
    AddFree(job, "QWSelectedPhysicalPaperSize", Letter());
    ASetting* hasAnalog = AddFree(job, "QWPhysicalPaperSizeHasBorderlessAnalog", Bool(false));
    hasAnalog->AddGetValueHeuristic(AQWString("AJSGetValueHasBorderlessAnalogHeuristic"));
    ASetting* status = AddValues(job, "QWManualBorderlessStatus",
                                 {Integer(0), Integer(1), Integer(2), Integer(3)});
    status->AddGetValueHeuristic(AQWString("AJSGetManualBorderlessStatusHeuristic"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Code(hasAnalog->GetValue()), "true");
        EXPECT_EQ(Code(status->GetValue()), "i3");
    }
    EXPECT_EQ(fScans, 2);
}
