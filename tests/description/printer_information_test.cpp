// The recording printer information that the description tests share: its answers are the
// configured ones and every call is kept in order with its arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrinterInformationTestSupport.h"
#include "values/AIntegerValue.h"
#include "values/ASettingValueResource.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AIntegerValue;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// Sets up the recording object with known answers, asks it through the IPrinterInformation
// interface, and compares first the answers and then the call log. The log is checked once at the
// end, so the sequence of questions and the expected list must stay in step: a question added,
// dropped or moved needs the same change in the list.
TEST(RecordingPrinterInformation, AnswersAsConfiguredAndRecordsEveryCall) {
    RecordingPrinterInformation info;
    info.region = "US";
    info.maximumDetail = true;
    info.resolutionSelector = ASettingValueResource(AIntegerValue::CreateFromParameters(3));
    info.mediaNumbers["plain"] = 7;
    // The result encodes the arguments, so a mix-up would show: media 7 and quality 2 give 7 * 100
    // + 2 = 702, while swapped they would give 207.
    info.outputResolution = [](int media, int quality, int) {
        return PMResolution{double(media * 100 + quality), 0};
    };
    // back() needs at least one code; the call below passes two and gets the last, "720".
    info.outputResolutionName = [](int, int, std::vector<AQWString> const& codes) {
        return codes.back();
    };
    info.supportsResolutionSettings = false;
    info.appVersionNumber = 0x0203;

    IPrinterInformation& asked = info;
    EXPECT_EQ("US", RecordingPrinterInformation::Bytes(asked.GetRegion()));
    EXPECT_EQ(nullptr, asked.GetAttributeMgr());
    EXPECT_EQ(nullptr, asked.GetPrinterRootTag());
    EXPECT_TRUE(asked.HasMaximumDetail());
    EXPECT_EQ(3, value_cast<AIntegerValue>(asked.GetResolutionSelector())->GetValue());
    EXPECT_TRUE(asked.GetPaperTypeValues().empty());
    EXPECT_TRUE(asked.GetPrintQualityValues(AQWString("plain")).empty());
    EXPECT_EQ(7, asked.GetMediaNumber(AQWString("plain"), 3));
    // "photo" has no entry in mediaNumbers, so the answer is 0, and the question is still logged.
    EXPECT_EQ(0, asked.GetMediaNumber(AQWString("photo"), 3));
    // No input resolution was configured, so both input questions answer zero.
    EXPECT_EQ(0.0, asked.GetInputColorResolution(7, 2, 3).hRes);
    EXPECT_EQ(0.0, asked.GetInputKResolution(7, 2, 3).vRes);
    EXPECT_EQ(702.0, asked.GetOutputResolution(7, 2, 3).hRes);
    AQWString name;
    asked.GetOutputResolutionName(7, 2, {AQWString("i2"), AQWString("720")}, name);
    EXPECT_EQ("720", RecordingPrinterInformation::Bytes(name));
    EXPECT_FALSE(asked.SupportsResolutionSettings());
    EXPECT_EQ(0x0203, asked.GetAppVersionNumber());

    // Arguments are joined with commas and the codes of a list with "|", which keeps "i2|720"
    // readable as one argument.
    EXPECT_EQ((std::vector<std::string>{
                  "GetRegion", "GetAttributeMgr", "GetPrinterRootTag", "HasMaximumDetail",
                  "GetResolutionSelector", "GetPaperTypeValues", "GetPrintQualityValues(plain)",
                  "GetMediaNumber(plain,3)", "GetMediaNumber(photo,3)",
                  "GetInputColorResolution(7,2,3)", "GetInputKResolution(7,2,3)",
                  "GetOutputResolution(7,2,3)", "GetOutputResolutionName(7,2,i2|720)",
                  "SupportsResolutionSettings", "GetAppVersionNumber"}),
              info.calls);
}

}  // namespace
