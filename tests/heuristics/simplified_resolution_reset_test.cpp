// The simplified resolution function attaches the registered reset heuristic: a new print
// quality resets the output resolution to its default under the new quality.
#include <gtest/gtest.h>

#include "description/ACRJSInitFunction.h"
#include "description/AJSInitFunctions.h"
#include "description/DescriptionTestSupport.h"
#include "description/PrinterInformationTestSupport.h"
#include "engine/AJobSettings.h"
#include "foundation/AutoResource.h"
#include "heuristics/AJSSetValueSetDefaultHeuristic.h"
#include "values/AIntegerValue.h"
#include "values/AStringValue.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Wraps a plain integer as a setting value, used below for print qualities and the selected
// resolution.
ASettingValueResource Integer(int n) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(n));
}

// The first value also becomes the default, so the list must not be empty: front() needs an
// element.
ValuePick<ASettingValueResource> PickOf(std::vector<ASettingValueResource> const& values) {
    return ValuePick<ASettingValueResource>(values, values.front());
}

}  // namespace

TEST(SimplifiedResolutionReset, ANewPrintQualityResetsTheOutputResolution) {
    AJobSettings job(false);
    // Every setting is added with its name as both code name and user name, before the init
    // function runs and looks at the job.
    for (char const* name :
         {"QWPaperType", "QWPrintQuality", "QWMaximumDetail", "QWInputColorResolution",
          "QWInputKResolution", "QWOutputResolution", "QWAppVersionNumber"}) {
        job.AddSetting(new ASetting(AQWString(name), AQWString(name), false));
    }
    qwtest::RecordingPrinterInformation info;
    info.resolutionSelector = Integer(7);
    info.paperTypes =
        PickOf({ASettingValueResource(AStringValue::CreateFromParameters(AQWString("plain")))});
    // Qualities and media numbers are keyed by the paper type's code name, so "plain" has to match
    // the string value put into paperTypes.
    info.printQualities["plain"] = PickOf({Integer(0), Integer(1)});
    info.mediaNumbers["plain"] = 10;
    // The stub puts its inputs into the answer: media 10 gives 100.6 at quality 0 and 101.6 at
    // quality 1. These appear below as the codes "101" and "102", so a result that was truncated
    // instead of rounded would fail as well.
    info.outputResolution = [](int media, int quality, int) {
        return PMResolution{media * 10.0 + quality + 0.6, 1.0};
    };
    ASetting* output = job.SettingFromCodeName(AQWString("QWOutputResolution"));
    AutoResource<IJSInitFunction*> function(
        ACRJSInitFunction::Create(AQWString("AJSResolutionSimplifiedInitFunction")));
    (*function.get())(*output, job, info);

    // The size is asserted first because the next check indexes element 0.
    ASSERT_EQ(job.GetSetValueHeuristics().size(), 1u);
    EXPECT_NE(dynamic_cast<AJSSetValueSetDefaultHeuristic*>(job.GetSetValueHeuristics()[0].get()),
              nullptr);
    ASetting* paper = job.SettingFromCodeName(AQWString("QWPaperType"));
    ASetting* quality = job.SettingFromCodeName(AQWString("QWPrintQuality"));
    paper->SetValue(paper->FindValue(AQWString("plain")), false, true);
    // An integer value is found by its digits with an "i" in front, so "i0" is the quality 0 of
    // the pick above.
    quality->SetValue(quality->FindValue(AQWString("i0")), false, true);
    // Settles the output on the value that belongs to quality 0, so that the changes below start
    // from a known "101".
    output->MakeValid(false);
    EXPECT_EQ(qwtest::Code(output->GetValue()), "101");
    // With true as the second argument the output has to follow by itself: unlike the setup above,
    // no MakeValid call stands between the change and the check.
    quality->SetValue(quality->FindValue(AQWString("i1")), true, true);
    EXPECT_EQ(qwtest::Code(output->GetValue()), "102");
    // Going back must give "101" again, which shows that the reset happens on a later change too
    // and does not stick at the first result.
    quality->SetValue(quality->FindValue(AQWString("i0")), true, true);
    EXPECT_EQ(qwtest::Code(output->GetValue()), "101");
}
