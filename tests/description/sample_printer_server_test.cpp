// The query facade over the sample printer's built job: every answer worked out by hand from
// the description in tests/fixtures/bundles/QW9000Sample.bundle (lengths there are in 1/2400
// inch, so one unit is 0.03 point).
#include <gtest/gtest.h>

#include <string>

#include "DescriptionTestSupport.h"
#include "SamplePrinterTestSupport.h"
#include "engine/AJobSettingsServer.h"
#include "engine/JobSetting.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Code;
using qwtest::SamplePrinter;
using qwtest::Text;

namespace {

void ExpectRect(PMRect const& expected, PMRect const& actual, char const* what) {
    EXPECT_NEAR(expected.top, actual.top, 1e-6) << what;
    EXPECT_NEAR(expected.left, actual.left, 1e-6) << what;
    EXPECT_NEAR(expected.bottom, actual.bottom, 1e-6) << what;
    EXPECT_NEAR(expected.right, actual.right, 1e-6) << what;
}

void Choose(AJobSettings& job, char const* codeName, char const* valueName) {
    ASetting* setting = job.SettingFromCodeName(AQWString(codeName));
    ASettingValueResource value = setting->FindValueMatchingCodeName(AQWString(valueName));
    ASSERT_FALSE(value.empty()) << valueName;
    setting->SetValue(value, false, true);
    setting->SetWeight(20);
}

// Plain paper at normal quality prints at 600 x 600 dots per inch.
PMResolution const kDefaultResolution = {600, 600};

}  // namespace

TEST(SamplePrinterServer, AnswersWhatTheDescriptionSays) {
    SamplePrinter printer;
    AJobSettingsServer const server(printer.Build());

    // Letter, 20400 x 26400 units = 612 x 792 points, margins 300 / 600 / 600 / 1200 units
    // (top, left, right, bottom) = 9 / 18 / 18 / 36 points: the paper rectangle runs from the
    // negated top and left margins.
    EXPECT_EQ("na-letter", Text(server.GetLogicalMediaSizeCodeName()));
    EXPECT_FALSE(server.IsLogicalMediaSizeCustom());
    ExpectRect(PMRect{-9, -18, 783, 594}, server.GetLogicalMediaSizePaperRect(), "logical paper");

    // The sheet through the printer is letter too, with no margins of its own: paper and
    // imageable rectangle are the whole sheet.
    EXPECT_EQ("na-letter", Text(server.GetPhysicalMediaSizeCodeName()));
    EXPECT_FALSE(server.IsPhysicalMediaSizeBorderless());
    ExpectRect(PMRect{0, 0, 792, 612}, server.GetPhysicalMediaSizePaperRect(), "paper");
    ExpectRect(PMRect{0, 0, 792, 612}, server.GetPhysicalMediaSizePageRect(), "page");
    // At 600 dpi a point is 600 / 72 dots: 792 x 612 points are 6600 x 5100 dots.
    ExpectRect(PMRect{0, 0, 6600, 5100}, server.GetPhysicalMediaSizePaperRect(kDefaultResolution),
               "paper at 600");
    ExpectRect(PMRect{0, 0, 6600, 5100}, server.GetPhysicalMediaSizePageRect(kDefaultResolution),
               "page at 600");

    // Normal quality, "i1", is the integer 1.
    EXPECT_EQ(1, server.GetPrintQuality());
    // The colour mode "color" is a string value: it answers its text, and no number, so the
    // mode reads as 0, which counts as colour.
    EXPECT_EQ("color", Text(server.GetSettingStringVal(kQWColorMode)));
    EXPECT_EQ(0, server.GetColorMode());
    EXPECT_TRUE(server.IsColorModeColor());
    EXPECT_FALSE(server.IsColorModeGray());

    EXPECT_EQ("plain", Text(server.GetMediaTypeCodeName()));
    EXPECT_EQ("main-tray", Text(server.GetPaperSourceCodeName()));
}

TEST(SamplePrinterServer, AnswersTheNewSizesAfterAChange) {
    SamplePrinter printer;
    AJobSettings& job = printer.Build();
    Choose(job, "QWPhysicalPaperSize", "iso-a4");
    Choose(job, "QWPaperInfo", "photo-4x6");
    job.MakeValid(false, false);
    AJobSettingsServer const server(job);

    // 4x6: 9600 x 14400 units = 288 x 432 points, 300 units = 9 points on every side.
    EXPECT_EQ("photo-4x6", Text(server.GetLogicalMediaSizeCodeName()));
    ExpectRect(PMRect{-9, -9, 423, 279}, server.GetLogicalMediaSizePaperRect(), "logical paper");

    // A4: 19843 x 28063 units = 595.29 x 841.89 points, 4960.75 x 7015.75 dots at 600 dpi.
    EXPECT_EQ("iso-a4", Text(server.GetPhysicalMediaSizeCodeName()));
    ExpectRect(PMRect{0, 0, 841.89, 595.29}, server.GetPhysicalMediaSizePaperRect(), "paper");
    ExpectRect(PMRect{0, 0, 7015.75, 4960.75},
               server.GetPhysicalMediaSizePaperRect(kDefaultResolution), "paper at 600");
    ExpectRect(PMRect{0, 0, 7015.75, 4960.75},
               server.GetPhysicalMediaSizePageRect(kDefaultResolution), "page at 600");

    // The paper type is untouched, so the quality stays normal.
    EXPECT_EQ(1, server.GetPrintQuality());
}
