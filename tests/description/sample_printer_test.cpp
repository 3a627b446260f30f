// The sample printer, loaded from its bundle and built: every setting as its rules give it,
// worked out by hand from tests/fixtures/bundles/QW9000Sample.bundle.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DescriptionTestSupport.h"
#include "SamplePrinterTestSupport.h"
#include "engine/EnabledState.h"
#include "values/AIntegerValue.h"
#include "values/AStringValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Code;
using qwtest::PicksText;
using qwtest::SamplePrinter;
using qwtest::Text;

namespace {

// One row per setting: value is the text Code() must give for what the built job holds, picks the
// text PicksText() must give. A pick reads as the valid values, a slash, then the default, so
// "true false / false" offers both values and starts from false.
struct Expected {
    char const* codeName;
    char const* value;
    // The unconditional pick, then the conditional ones in entry order (" | " between).
    char const* picks;
};

// Borderless twins need photo paper, film takes letter and A4; "*" gives the remaining
// sizes their rule in document order. The default: A4 in Europe, borderless 4x6 on glossy
// photo paper, else letter.
const char kAllSizes[] =
    "na-letter-borderless na-legal-borderless iso-a4-borderless photo-4x6-borderless "
    "custom-borderless na-letter na-legal iso-a4 photo-4x6 custom";

// A setting added to the sample needs a row here, because the test also compares the set of names
// with the job's own settings. QWPaperInfo is the exception: its long lists are put together in
// the test. The order of the rows does not matter, but the order inside a picks string does, as it
// is compared as plain text.
const Expected kTable[] = {
    {"QWAppVersionNumber", "i20303", " / -"},
    {"QWAppVersionNumberEnabledState", "mutable-enabled", "mutable-enabled / mutable-enabled"},
    {"QWAutoDuplexerInstalled", "true", "false true / true"},
    {"QWBindingMode", "booklet", "booklet tablet / booklet"},
    {"QWColorMode", "color",
     "application-managed color colorsync grayscale / color | "
     "application-managed color colorsync grayscale / grayscale"},
    {"QWDryTime", "d0", "d0 d5 / d0 | d5 d10 / d10 | d10 d20 / d20 | d30 / d30"},
    {"QWDuplex", "true", "false / false | true false / true"},
    {"QWDuplexEnabledState", "mutable-enabled",
     "mutable-disabled / mutable-disabled | mutable-enabled / mutable-enabled"},
    {"QWDuplexFeed", "automatic", "automatic manual / automatic | manual / manual"},
    {"QWDuplexFeedEnabledState", "mutable-enabled", "mutable-enabled / mutable-enabled"},
    {"QWEconoMode", "false", "false / false | true false / false"},
    {"QWGlossEnhancer", "g0", "g0 / g0 | g0 g1 g2 / g1 | g0 g1 / g1"},
    {"QWInputColorResolution", "i600x600",
     "i0x0 / i0x0 | i300x300 / i300x300 | i600x600 / i600x600 | i1200x600 / i1200x600 | "
     "i4800x1200 / i4800x1200 | i1200x1200 / i1200x1200"},
    {"QWInputKResolution", "i600x600",
     "i0x0 / i0x0 | i300x300 / i300x300 | i600x600 / i600x600 | i1200x600 / i1200x600 | "
     "i4800x1200 / i4800x1200 | i1200x1200 / i1200x1200"},
    {"QWOutputResolution", "600x600",
     "dummy value / dummy value | 300x300 / 300x300 | 600x600 / 600x600 | "
     "1200x600 / 1200x600 | 4800x1200 / 4800x1200 | 1200x1200 / 1200x1200"},
    // The rear feed takes no custom size.
    {"QWPaperSource", "main-tray",
     "rear-tray main-tray / main-tray | photo-tray rear-tray main-tray / photo-tray | "
     "main-tray / main-tray | photo-tray main-tray / photo-tray"},
    {"QWPaperType", "plain",
     "bright-white dummy-custom-media photo-glossy photo-matte plain transparency / plain"},
    {"QWPhysicalPaperSize", "na-letter", "custom iso-a4 na-letter / na-letter"},
    {"QWPrintQuality", "i1", "i0 i1 i2 / i1 | i1 i2 / i2 | i2 / i2"},
    {"QWSaturation", "i2", "i0 i1 i2 i3 i4 / i2"},
    // One-sided whenever two-sided printing is off; tumbled for short-edge binding.
    {"QWTumbleMode", "duplex",
     "simplex / simplex | duplex / duplex | duplex-tumble / duplex-tumble"},
    {"QWTumbleModeEnabledState", "mutable-enabled",
     "mutable-enabled / mutable-enabled | notapplicable-hidden / notapplicable-hidden"},
};

// Gives the list as a std::string because the expected text is joined with +, which does not work
// between two string literals.
std::string Sizes() {
    return kAllSizes;
}

// The valid values and default under these dependency values, by code name.
std::string Under(AJobSettings& job, char const* codeName,
                  std::initializer_list<std::pair<char const*, char const*>> values) {
    // The dependency values go into a local set and not into the job through SetValue, so one call
    // does not build on the choices of the one before, and the same job can be asked about many
    // combinations.
    ASetting* setting = job.SettingFromCodeName(AQWString(codeName));
    ASetting::VariantValueSet set;
    for (auto const& entry : values) {
        ASetting* dependency = job.SettingFromCodeName(AQWString(entry.first));
        // The value has to be one the dependency setting really has: the lookup goes through that
        // setting, so a code name dropped by a filter comes back empty.
        set[AQWString(entry.first)] = dependency->FindValueMatchingCodeName(AQWString(entry.second));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a string. The failure names the value and the loop goes on.
        EXPECT_FALSE(set[AQWString(entry.first)].empty()) << entry.second;
    }
    ValueRefSet references;
    setting->FromVariantType(set, &references, false);
    return qwtest::PickText(*setting, setting->GetValidValueRefs(references, true));
}

}  // namespace

TEST(SamplePrinter, EverySettingTakesWhatItsRulesGive) {
    SamplePrinter printer;
    AJobSettings& job = printer.Build();
    std::set<std::string> seen;
    for (ASetting* setting : job) seen.insert(Text(setting->GetCodeName()));
    std::set<std::string> expected;
    for (Expected const& row : kTable) {
        expected.insert(row.codeName);
        ASetting* setting = job.SettingFromCodeName(AQWString(row.codeName));
        EXPECT_EQ(row.value, Code(setting->GetValue())) << row.codeName;
        EXPECT_EQ(row.picks, PicksText(*setting)) << row.codeName;
    }
    expected.insert("QWPaperInfo");
    EXPECT_EQ(expected, seen);
    // Four picks: the unconditional one leaves out the borderless sizes and defaults to letter,
    // the next two offer the full list but differ in the default, and the last, for film, keeps
    // only letter and A4.
    EXPECT_EQ("na-letter na-legal iso-a4 photo-4x6 custom / na-letter | " + Sizes() +
                  " / photo-4x6-borderless | " + Sizes() + " / na-letter | na-letter iso-a4 / na-letter",
              PicksText(*job.SettingFromCodeName(AQWString("QWPaperInfo"))));
    EXPECT_EQ("na-letter", Code(job.GetSettingValue(AQWString("QWPaperInfo"))));
    EXPECT_TRUE(job.IsValid());
    // Nothing of the sample's description was dropped or left unresolved.
    for (auto const& note : printer.parser.GetBuildDiagnostics()) {
        ADD_FAILURE() << note.ToString();
    }
}

// kTable fixes which picks exist and in what order; these checks fix which combination leads to
// which pick. A combination that no conditional entry matches gets the unconditional pick.
TEST(SamplePrinter, ConditionalPicksAnswerTheirCombinations) {
    SamplePrinter printer;
    AJobSettings& job = printer.Build();
    // Cells with a wildcard sort first, so film at best quality takes the "_ANY_.i2" cell.
    EXPECT_EQ("d30 / d30", Under(job, "QWDryTime", {{"QWPaperType", "transparency"},
                                                    {"QWPrintQuality", "i1"}}));
    EXPECT_EQ("d5 d10 / d10", Under(job, "QWDryTime", {{"QWPaperType", "transparency"},
                                                       {"QWPrintQuality", "i2"}}));
    EXPECT_EQ("d10 d20 / d20", Under(job, "QWDryTime", {{"QWPaperType", "photo-glossy"},
                                                        {"QWPrintQuality", "i1"}}));
    // No conditional entry covers plain paper at i0, so the answer is the first pick of the
    // QWDryTime row, "d0 d5 / d0".
    EXPECT_EQ("d0 d5 / d0", Under(job, "QWDryTime", {{"QWPaperType", "plain"},
                                                     {"QWPrintQuality", "i0"}}));
    EXPECT_EQ("true false / false", Under(job, "QWEconoMode", {{"QWPaperType", "bright-white"},
                                                              {"QWPrintQuality", "i0"}}));
    EXPECT_EQ("false / false", Under(job, "QWEconoMode", {{"QWPaperType", "bright-white"},
                                                         {"QWPrintQuality", "i1"}}));
    // The built job has plain paper with the duplexer present and holds true; with the duplexer
    // absent the same paper is left with false alone.
    EXPECT_EQ("false / false", Under(job, "QWDuplex", {{"QWAutoDuplexerInstalled", "false"},
                                                       {"QWPaperType", "plain"}}));
    EXPECT_EQ("duplex-tumble / duplex-tumble",
              Under(job, "QWTumbleMode", {{"QWBindingMode", "tablet"}, {"QWDuplex", "true"}}));
    EXPECT_EQ("simplex / simplex",
              Under(job, "QWTumbleMode", {{"QWBindingMode", "tablet"}, {"QWDuplex", "false"}}));
    // The unconditional pick offers the rear tray as well; the custom physical size takes it out
    // of the list and leaves one tray.
    EXPECT_EQ("main-tray / main-tray",
              Under(job, "QWPaperSource", {{"QWPaperInfo", "na-letter"},
                                           {"QWPhysicalPaperSize", "custom"}}));
    EXPECT_EQ("i2 / i2", Under(job, "QWPrintQuality", {{"QWPaperType", "transparency"}}));
    EXPECT_EQ("1200x1200 / 1200x1200",
              Under(job, "QWOutputResolution", {{"QWPaperType", "photo-matte"},
                                                {"QWPrintQuality", "i2"}}));
    EXPECT_EQ("g0 g1 / g1", Under(job, "QWGlossEnhancer", {{"QWPaperType", "photo-matte"}}));
    EXPECT_EQ("photo-tray rear-tray main-tray / photo-tray",
              Under(job, "QWPaperSource", {{"QWPaperInfo", "photo-4x6-borderless"}}));
}

TEST(SamplePrinter, TagsAndEnabledStatesAreThoseOfTheDescription) {
    SamplePrinter printer;
    AJobSettings& job = printer.Build();
    auto setting = [&](char const* name) { return job.SettingFromCodeName(AQWString(name)); };
    EXPECT_EQ(kListSettingUIType, setting("QWPaperType")->GetSettingUIType());
    EXPECT_EQ(30u, setting("QWPaperType")->GetTicketWeight());
    EXPECT_EQ(10u, setting("QWDuplex")->GetTicketWeight());
    // This is 2 to the power 32 less 1, the largest unsigned 32-bit number, hence the u suffix: a
    // 32-bit int could not hold it.
    EXPECT_EQ(4294967295u, setting("QWBindingMode")->GetTicketWeight());
    EXPECT_EQ(0u, setting("QWTumbleMode")->GetTicketWeight());
    EXPECT_TRUE(setting("QWAutoDuplexerInstalled")->IsInstallableOption());
    EXPECT_EQ(kTicketReadOnly, setting("QWAutoDuplexerInstalled")->GetTicketAccess());
    EXPECT_EQ(kBooleanSettingUIType, setting("QWAutoDuplexerInstalled")->GetSettingUIType());
    EXPECT_EQ(kRangeSettingUIType, setting("QWSaturation")->GetSettingUIType());
    EXPECT_EQ(kPrivateSettingType, setting("QWDryTime")->GetSettingType());
    EXPECT_EQ(kPrivateSettingType, setting("QWDuplexFeed")->GetSettingType());
    EXPECT_TRUE(setting("QWDuplexFeed")->GetUsedByApplication());
    EXPECT_EQ(kPublicSettingType, setting("QWPaperInfo")->GetSettingType());
    EXPECT_EQ(20u, setting("QWPaperInfo")->GetTicketWeight());
    EXPECT_EQ(kTicketReadWrite, setting("QWPaperInfo")->GetTicketAccess());
    // The companion of the description, and the resolution functions' own tags.
    EXPECT_EQ(kPrivateSettingType, setting("QWDuplexEnabledState")->GetSettingType());
    EXPECT_EQ(kTicketNoAccess, setting("QWDuplexEnabledState")->GetTicketAccess());
    EXPECT_EQ(kPublicSettingType, setting("QWOutputResolution")->GetSettingType());
    EXPECT_EQ(kTicketNoAccess, setting("QWOutputResolution")->GetTicketAccess());
    EXPECT_EQ("Output Resolution", Text(setting("QWOutputResolution")->GetUserName()));
    EXPECT_EQ(kPrivateSettingType, setting("QWAppVersionNumber")->GetSettingType());
    EXPECT_TRUE(setting("QWAppVersionNumber")->GetUsedByApplication());
    // Asked through the job, which answers for a setting with a companion, as QWDuplex has in
    // QWDuplexEnabledState, and for one with no companion in the job, such as QWPaperType.
    EXPECT_EQ(kMutableEnabledState, job.GetSettingEnabledState(AQWString("QWDuplex")));
    EXPECT_EQ(kMutableEnabledState, job.GetSettingEnabledState(AQWString("QWPaperType")));
    // Print qualities keep the printer's IDs.
    EXPECT_EQ("600", Text(value_cast<AIntegerValue>(setting("QWPrintQuality")->GetValue())->GetPrinterID()));
}

TEST(SamplePrinter, FilteredValuesAreAbsentAndTheirCellsApplyNowhere) {
    SamplePrinter printer;
    AJobSettings& job = printer.Build();
    auto has = [&](char const* setting, char const* value) {
        return !job.SettingFromCodeName(AQWString(setting))
                    ->FindValueMatchingCodeName(AQWString(value))
                    .empty();
    };
    EXPECT_FALSE(has("QWPaperType", "legacy-film"));
    EXPECT_FALSE(has("QWPaperType", "brochure-glossy"));
    EXPECT_FALSE(has("QWPrintQuality", "i3"));
    EXPECT_FALSE(has("QWColorMode", "sepia"));
    EXPECT_FALSE(has("QWDryTime", "d60"));
    // The legacy-film cell names a paper type that does not exist here: its value d90 is one
    // of the matrix's values, but no pick offers it, so the setting never holds it.
    ASetting* dryTime = job.SettingFromCodeName(AQWString("QWDryTime"));
    // Reads the parser's record and not the setting itself. The record keeps d90 although the
    // setting does not offer it, so the record is no list of what can be chosen.
    EXPECT_EQ(1u, printer.parser.GetSettingData(dryTime).values.count("d90"));
    EXPECT_FALSE(has("QWDryTime", "d90"));
    // The three are the entries after the first pick in the QWDryTime row: "d5 d10", "d10 d20" and
    // "d30". The legacy-film cell adds no fourth.
    EXPECT_EQ(3u, dryTime->GetConditionalValidValues().size());
}

// Only the paper type is changed by hand. The built job holds two-sided printing and quality i1,
// neither of which film allows, so both have to move for the job to be valid again.
TEST(SamplePrinter, ChoosingFilmMakesDuplexAndQualityFollow) {
    SamplePrinter printer;
    AJobSettings& job = printer.Build();
    ASetting* paperType = job.SettingFromCodeName(AQWString("QWPaperType"));
    paperType->SetValue(paperType->FindValueMatchingCodeName(AQWString("transparency")), false,
                        true);
    paperType->SetWeight(20);
    // Has to come after the choice and before the checks: it is the step that brings the dependent
    // settings back inside their picks.
    job.MakeValid(false, false);
    EXPECT_EQ("transparency", Code(paperType->GetValue()));
    EXPECT_EQ("false", Code(job.GetSettingValue(AQWString("QWDuplex"))));
    // Follows at second hand: film turns QWDuplex to false, and QWDuplex false leaves simplex as
    // the only tumble mode.
    EXPECT_EQ("simplex", Code(job.GetSettingValue(AQWString("QWTumbleMode"))));
    EXPECT_EQ(kMutableDisabledState, job.GetSettingEnabledState(AQWString("QWDuplex")));
    EXPECT_EQ("i2", Code(job.GetSettingValue(AQWString("QWPrintQuality"))));
    // Quality i2 does not raise the resolution for film: it stays at 600x600, where photo-matte at
    // i2 gets 1200x1200.
    EXPECT_EQ("600x600", Code(job.GetSettingValue(AQWString("QWOutputResolution"))));
    EXPECT_EQ("na-letter", Code(job.GetSettingValue(AQWString("QWPaperInfo"))));
    EXPECT_TRUE(job.IsValid());
}

TEST(SamplePrinter, AnotherRegionChangesThePaperTypesAndTheSizeDefault) {
    SamplePrinter printer;
    // Set before Build(), so that the rules are worked out with the region in place.
    printer.info->SetRegion(AQWString("EU"));
    AJobSettings& job = printer.Build();
    EXPECT_EQ("dummy-custom-media photo-glossy photo-matte plain transparency / plain",
              PicksText(*job.SettingFromCodeName(AQWString("QWPaperType"))));
    EXPECT_EQ("iso-a4", Code(job.GetSettingValue(AQWString("QWPaperInfo"))));
}

// Build() is not called in this test: the answers come from the printer information alone, and
// several of them reappear as setting values in kTable.
TEST(SamplePrinter, ItsPrinterInformationAnswersFromTheBundle) {
    SamplePrinter printer;
    ABundlePrinterInformation& info = *printer.info;
    // The same number that QWAppVersionNumber holds as i20303: the code name of an integer is the
    // number after an i.
    EXPECT_EQ(20303, info.GetAppVersionNumber());
    EXPECT_EQ(1, value_cast<AIntegerValue>(info.GetResolutionSelector())->GetValue());
    EXPECT_TRUE(info.SupportsResolutionSettings());
    EXPECT_FALSE(info.HasMaximumDetail());
    ValuePick<ASettingValueResource> const types = info.GetPaperTypeValues();
    std::string names;
    // The loop puts a space after each name, so the expected text ends in one. The order here
    // differs from the sorted one in the QWPaperType row, and dummy-custom-media is not among the
    // names.
    for (auto const& value : types.values()) names += Code(value) + " ";
    EXPECT_EQ("plain bright-white photo-glossy photo-matte transparency ", names);
    EXPECT_EQ(3, info.GetMediaNumber(AQWString("photo-glossy"), 1));
    ValuePick<ASettingValueResource> const qualities =
        info.GetPrintQualityValues(AQWString("bright-white"));
    // ASSERT, because the next check reads index 2 and needs three values to be there.
    ASSERT_EQ(3u, qualities.values().size());
    EXPECT_EQ(2, value_cast<AIntegerValue>(qualities.values()[2])->GetValue());
    // Media number 3 is photo-glossy, as asked above, so quality 2 on it gives the 4800 of the
    // "4800x1200" entry in the QWOutputResolution row.
    EXPECT_EQ(4800, info.GetOutputResolution(3, 2, 1).hRes);
    EXPECT_EQ(0, info.GetOutputResolution(2, 0, 1).hRes);
    AQWString name;
    info.GetOutputResolutionName(4, 2, {}, name);
    EXPECT_EQ("1200x1200", Text(name));
}
