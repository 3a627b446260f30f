// The paper-size GetValue heuristics: the zero custom size, the borderless twin, whether the
// selection has a twin, the manual-borderless status; the kind base's re-entry guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GetValueTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "heuristics/AJSGetManualBorderlessStatusHeuristic.h"
#include "heuristics/AJSGetMarginsRangeHeuristic.h"
#include "heuristics/AJSGetValueBorderlessPaperSizeHeuristic.h"
#include "heuristics/AJSGetValueHasBorderlessAnalogHeuristic.h"
#include "heuristics/AJSGetValueMacOSVersionHeuristic.h"
#include "heuristics/AJSGetValueMarginHeuristic.h"
#include "heuristics/AJSGetValuePhysicalPaperSizeHeuristic.h"
#include "runtime/ACRJSHeuristic.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace get_value_test;

namespace {

// The list drives both the registration test and the empty-value test, so a name added here is
// held to the rules of both.
const char* const kGetValueClasses[] = {
    "AJSGetValuePhysicalPaperSizeHeuristic",   "AJSGetValueMarginHeuristic",
    "AJSGetManualBorderlessStatusHeuristic",   "AJSGetValueBorderlessPaperSizeHeuristic",
    "AJSGetValueHasBorderlessAnalogHeuristic", "AJSGetMarginsRangeHeuristic",
    "AJSGetValueMacOSVersionHeuristic"};

// A size for which no borderless twin is ever expected: the twin test wants it back unchanged and
// the status test answers 2 for it.
ASettingValueResource Banner() {
    return Paper({"banner", 612, 3000, false, true});
}
// Its presence among the logical sizes decides whether a custom size can have a twin, so
// AddPaperInfo can leave it out.
ASettingValueResource CustomBorderless() {
    return Paper({"custom-borderless", 0, 0, true});
}
// A custom size of the given paper rectangle.
ASettingValueResource Custom(PMRect rect, char const* codeName = "custom") {
    // The same rectangle serves as paper and page, so the size has no margins.
    return PaperWithRects(codeName, rect, rect);
}
ASettingValueResource ZeroCustom() {
    return Custom(PMRect{0, 0, 0, 0});
}

// The logical paper sizes, letter first (the current value).
ASetting* AddPaperInfo(AJobSettings& job, bool withCustomBorderless = true) {
    // Letter and its borderless form are the one ready pair. A4 has no borderless partner in the
    // list, which makes it the size without a twin.
    std::vector<ASettingValueResource> sizes{Letter(), LetterBorderless(), A4(), Banner()};
    if (withCustomBorderless) sizes.push_back(CustomBorderless());
    return AddValues(job, "QWPaperInfo", sizes);
}

// "true", "false", "" (no value) or "missing".
void AddManualBorderless(AJobSettings& job, std::string const& state) {
    // Leaving the setting out differs from adding it without a value. Index 0 selects true, index
    // 1 selects false, and -1 adds the setting with nothing selected.
    if (state == "missing") return;
    AddValues(job, "QWManualBorderless", {Bool(true), Bool(false)},
              state == "true"    ? 0
              : state == "false" ? 1
                                 : -1);
}

// What the setting hands out after the heuristic of that class has been added to it.
std::string Through(ASetting* setting, char const* className) {
    // Every call adds another heuristic, so a setting should pass through here once; later reads
    // use GetValue directly.
    setting->AddGetValueHeuristic(AQWString(className));
    return Code(setting->GetValue());
}

}  // namespace

// One name is taken through both ways of creation, by name and from the dictionary the heuristic
// writes, and must come out as the same class each time.
TEST(GetValueHeuristicsTest, TheSevenClassesAreRegisteredAsGetValueHeuristicsOnly) {
    AJobSettings job(false);
    for (char const* name : kGetValueClasses) {
        SCOPED_TRACE(name);
        IJSGVHeuristic* heuristic =
            ACRJSHeuristic<IJSGVHeuristic>::Create(AQWString(name), AQWString("QWTarget"), &job);
        // This one stops the test on failure, since the pointer is used right below.
        ASSERT_NE(heuristic, nullptr);
        EXPECT_EQ(heuristic->GetName(), AQWString(name));
        EXPECT_NE(dynamic_cast<AJSGetValueHeuristic*>(heuristic), nullptr);
        // The dictionary form names the class and recreates it.
        IJSGVHeuristic* again = ACRJSHeuristic<IJSGVHeuristic>::Create(heuristic->GetDictionary(),
                                                                       AQWString("QWTarget"), &job);
        EXPECT_EQ(again->GetName(), AQWString(name));
        // Create hands the caller a reference, so each heuristic made here is released by hand.
        again->Release();
        heuristic->Release();
        // The registry is kept per kind: the name that just worked for GetValue heuristics is
        // unknown among the GetValidValues ones.
        EXPECT_THROW(
            ACRJSHeuristic<IJSGVVHeuristic>::Create(AQWString(name), AQWString("QWTarget"), &job),
            AQWNotFoundException);
    }
}

TEST(GetValueHeuristicsTest, AnEmptyValueComesBackWithoutAnyOtherSettingRead) {
    for (char const* name : kGetValueClasses) {
        // This class is left out because it fills an empty value in instead of passing it on; the
        // end of the test covers it.
        if (std::string(name) == "AJSGetValueMacOSVersionHeuristic") continue;
        SCOPED_TRACE(name);
        // The job lacks every setting the heuristics name: reading one would throw.
        AJobSettings job(false);
        ASetting* target = AddFree(job, "QWTarget", ASettingValueResource());
        IJSGVHeuristic* heuristic = target->AddGetValueHeuristic(AQWString(name));
        if (std::string(name) == "AJSGetMarginsRangeHeuristic") {
            // This class takes the name of its paper setting from the dictionary. The name is
            // given here, yet no QWPaperInfo exists, so an attempt to read it would show as an
            // exception.
            ADictionary dictionary = heuristic->GetDictionary();
            dictionary.SetData(AQWString(kGetMarginsRangePaperSettingNameKey),
                               AQWString("QWPaperInfo"));
            heuristic->ReadDictionary(dictionary);
        }
        EXPECT_TRUE(target->GetValue().empty());
    }
    // The system-version heuristic replaces an empty value.
    AJobSettings job(false);
    // The index -1 leaves the setting without a current value, which the next check confirms
    // before the heuristic is added.
    ASetting* version = AddValues(job, "QWTarget", {Integer(104), Integer(105)}, -1);
    ASSERT_TRUE(version->GetValue().empty());
    EXPECT_EQ(Through(version, "AJSGetValueMacOSVersionHeuristic"), "i105");
}

// The replacement needs both a custom code name and four zero coordinates. {0, 0, 1, 0} has no
// area either but stays, because its bottom is not zero, and an all-zero size named iso-a4 stays
// because of its name.
TEST(GetValueHeuristicsTest, AZeroCustomSizeBecomesTheLogicalPaperSize) {
    struct Row {
        char const* what;
        ASettingValueResource size;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"custom, all zero", ZeroCustom(), "na-letter"},
        {"custom-borderless, all zero", Custom(PMRect{0, 0, 0, 0}, "custom-borderless"),
         "na-letter"},
        {"custom, bottom only", Custom(PMRect{0, 0, 1, 0}), "custom"},
        {"custom, top only", Custom(PMRect{-0.5, 0, 0, 0}), "custom"},
        {"standard, all zero", Custom(PMRect{0, 0, 0, 0}, "iso-a4"), "iso-a4"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        AJobSettings job(false);
        // Letter is the current logical size, which is why every replaced row ends as na-letter.
        AddPaperInfo(job);
        ASetting* physical = AddFree(job, "QWPhysicalPaperSize", row.size);
        EXPECT_EQ(Through(physical, "AJSGetValuePhysicalPaperSizeHeuristic"), row.expected);
    }
}

// The hook turns whatever the logical setting holds into A4. Getting A4 and not the selected
// letter proves that the replacement was read through GetValue with its heuristics.
TEST(GetValueHeuristicsTest, TheReplacementComesThroughTheLogicalSizesOwnHeuristics) {
    engine_test::RegisterTestHeuristics();
    engine_test::Hooks().getValue = [](IJSHeuristic*, ASettingValueResource& value) {
        value = A4();
    };
    AJobSettings job(false);
    AddPaperInfo(job)->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
    ASetting* physical = AddFree(job, "QWPhysicalPaperSize", ZeroCustom());
    EXPECT_EQ(Through(physical, "AJSGetValuePhysicalPaperSizeHeuristic"), "iso-a4");
}

TEST(GetValueHeuristicsTest, AJobWithoutTheLogicalSizeFailsTheReplacement) {
    AJobSettings job(false);
    ASetting* physical = AddFree(job, "QWPhysicalPaperSize", ZeroCustom());
    physical->AddGetValueHeuristic(AQWString("AJSGetValuePhysicalPaperSizeHeuristic"));
    // Adding the heuristic succeeds without the logical size; the lookup happens, and fails, only
    // when the value is read.
    EXPECT_THROW(physical->GetValue(), AQWNotFoundException);
    // A value that is no paper size.
    ASetting* other = AddFree(job, "QWOther", Bool(true));
    other->AddGetValueHeuristic(AQWString("AJSGetValuePhysicalPaperSizeHeuristic"));
    // The value's class is checked before anything else is looked up, so the error is a bad
    // parameter although QWPaperInfo is missing here as well.
    EXPECT_THROW(other->GetValue(), AQWBadParameterException);
}

TEST(GetValueHeuristicsTest, TheBorderlessTwinWhileManualBorderlessIsOn) {
    struct Size {
        char const* what;
        // A function and not a value, so each of the twenty combinations starts from a newly made
        // size.
        ASettingValueResource (*make)();
        std::string whenOn;
        std::string whenOff;
    };
    // A zero custom size is first replaced by the logical letter and only then looked up for a
    // twin. It therefore gives na-letter with manual borderless off and na-letter-borderless with
    // it on.
    const Size sizes[] = {
        {"plain with a twin", Letter, "na-letter-borderless", "na-letter"},
        {"banner", Banner, "banner", "banner"},
        {"already borderless", LetterBorderless, "na-letter-borderless", "na-letter-borderless"},
        {"without a twin", A4, "iso-a4", "iso-a4"},
        {"zero custom", ZeroCustom, "na-letter-borderless", "na-letter"},
    };
    // Only "true" turns the twin on. A setting without a value, or none at all, counts as off and
    // raises no error.
    for (std::string manual : {"true", "false", "", "missing"}) {
        for (Size const& size : sizes) {
            SCOPED_TRACE("manual borderless '" + manual + "', " + size.what);
            AJobSettings job(false);
            AddPaperInfo(job);
            AddManualBorderless(job, manual);
            ASetting* physical = AddFree(job, "QWPhysicalPaperSize", size.make());
            EXPECT_EQ(Through(physical, "AJSGetValueBorderlessPaperSizeHeuristic"),
                      manual == "true" ? size.whenOn : size.whenOff);
        }
    }
}

// The answer rests on the selected size and on the list of logical sizes. A custom size counts as
// having a twin when custom-borderless is listed, unless its dimensions match a plain listed size.
TEST(GetValueHeuristicsTest, HasAnalogTellsWhetherTheSelectionHasATwin) {
    struct Row {
        char const* what;
        ASettingValueResource selected;
        bool customBorderlessListed;
        std::string expected;
    };
    // 400 by 300 points matches no listed size, so its answer depends on custom-borderless alone.
    // The last row has the height of 842 and width of 595 points of A4 and is judged like A4,
    // which has no twin.
    const std::vector<Row> rows = {
        {"empty selection", ASettingValueResource(), true, "false"},
        {"plain with a twin", Letter(), true, "true"},
        {"without a twin", A4(), true, "false"},
        {"custom, custom-borderless listed", Custom(PMRect{0, 0, 400, 300}), true, "true"},
        {"custom, custom-borderless not listed", Custom(PMRect{0, 0, 400, 300}), false, "false"},
        // A plain listed size of the custom size's dimensions has no twin: none is made.
        {"custom of a plain size's dimensions", Custom(PMRect{0, 0, 842, 595}), true, "false"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        AJobSettings job(false);
        AddPaperInfo(job, row.customBorderlessListed);
        AddFree(job, "QWSelectedPhysicalPaperSize", row.selected);
        ASetting* hasAnalog = AddFree(job, "QWPhysicalPaperSizeHasBorderlessAnalog", Bool(false));
        EXPECT_EQ(Through(hasAnalog, "AJSGetValueHasBorderlessAnalogHeuristic"), row.expected);
    }
    // Without the selection setting the lookup fails.
    AJobSettings job(false);
    AddPaperInfo(job);
    ASetting* hasAnalog = AddFree(job, "QWPhysicalPaperSizeHasBorderlessAnalog", Bool(false));
    hasAnalog->AddGetValueHeuristic(AQWString("AJSGetValueHasBorderlessAnalogHeuristic"));
    // An empty selection answers false, but a selection setting that does not exist is an error.
    EXPECT_THROW(hasAnalog->GetValue(), AQWNotFoundException);
}

namespace {

// One job for the status heuristic; each field names what its setting holds, "missing" leaves
// the setting out.
struct StatusJob {
    // The defaults describe a job that passes every rule and ends in 3. A row therefore states
    // only what it changes, and its result can be put down to that change.
    char const* what;
    std::string manualState = "mutable";  // "mutable", "hidden", "disabled", "missing"
    std::string invalid = "false";        // "true", "false", "missing"
    std::string selected = "letter";      // a size, "empty", "missing", "not-paper"
    std::string isManual = "true";        // "true", "false", "" or "missing"
    bool paperInfo = true;
    int expected = 3;
};

// "empty" has no branch of its own and falls through to the empty value, as would a misspelt name.
// "missing" does not get here, because BuildStatusJob tests for it first.
ASettingValueResource Selected(std::string const& name) {
    if (name == "letter") return Letter();
    if (name == "a4") return A4();
    if (name == "banner") return Banner();
    if (name == "letter-borderless") return LetterBorderless();
    if (name == "custom-borderless") {
        // Given real dimensions, unlike the listed entry of the same name, so that it is not taken
        // for a zero custom size.
        return Paper({"custom-borderless", 300, 400, true});
    }
    if (name == "custom") return Custom(PMRect{0, 0, 400, 300});
    if (name == "not-paper") return Bool(true);
    return ASettingValueResource();
}

ASetting* BuildStatusJob(AJobSettings& job, StatusJob const& row) {
    if (row.paperInfo) AddPaperInfo(job);
    if (row.manualState != "missing") {
        // The current value is false in every row. The status is judged by the setting's state,
        // not by whether manual borderless is switched on.
        ASetting* manual = AddValues(job, "QWManualBorderless", {Bool(true), Bool(false)}, 1);
        if (row.manualState == "hidden") {
            SetState(manual, kNotApplicableHiddenState, "notapplicable-hidden");
        } else if (row.manualState == "disabled") {
            SetState(manual, kNotApplicableDisabledState, "notapplicable-disabled");
        }
    }
    if (row.invalid != "missing") {
        AddFree(job, "QWInvalidPaperSize", Bool(row.invalid == "true"));
    }
    if (row.selected != "missing") {
        AddFree(job, "QWSelectedPhysicalPaperSize", Selected(row.selected));
    }
    if (row.isManual != "missing") {
        // An empty string gives a setting that exists but holds nothing, which the rules treat
        // differently from a flag of false.
        AddFree(job, "QWPhysicalPaperSizeIsManualBorderless",
                row.isManual.empty() ? ASettingValueResource() : Bool(row.isManual == "true"));
    }
    // The heuristic's answer has to be one of the values listed here. The setting starts at 0,
    // which no row expects, so each expected status must come from the heuristic.
    return AddValues(job, "QWManualBorderlessStatus",
                     {Integer(0), Integer(1), Integer(2), Integer(3)});
}

}  // namespace

TEST(GetValueHeuristicsTest, TheStatusFollowsItsRulesInOrder) {
    std::vector<StatusJob> rows;
    // Each row starts from a fresh set of defaults and then applies its one change, so rows cannot
    // influence each other and their order in the list does not matter.
    auto add = [&rows](char const* what, auto change) {
        StatusJob row;
        row.what = what;
        change(row);
        rows.push_back(row);
    };
    // Rule 3: manual borderless not applicable, even with a twin.
    add("manual borderless hidden", [](StatusJob& r) { r.manualState = "hidden", r.expected = 2; });
    add("manual borderless disabled",
        [](StatusJob& r) { r.manualState = "disabled", r.expected = 2; });
    // A missing setting skips its rule and the later ones still decide, so the row keeps the
    // expected 3.
    add("manual borderless missing: passed over", [](StatusJob& r) { r.manualState = "missing"; });
    // Rule 4: the size flagged invalid.
    add("invalid size", [](StatusJob& r) { r.invalid = "true", r.expected = 2; });
    add("invalid flag missing: passed over", [](StatusJob& r) { r.invalid = "missing"; });
    // Rule 5: the selection.
    add("nothing selected", [](StatusJob& r) { r.selected = "empty", r.expected = 2; });
    add("banner selected", [](StatusJob& r) { r.selected = "banner", r.expected = 2; });
    // The one case that answers 1. It is settled at the selection, before the manual flag or the
    // twin is looked at.
    add("standard borderless selected",
        [](StatusJob& r) { r.selected = "letter-borderless", r.expected = 1; });
    // The code name custom-borderless is exempt from the answer 1 and goes on to the manual flag:
    // with the flag true it ends in 3, and with it false, in the next row, in 2.
    add("custom borderless selected: judged later",
        [](StatusJob& r) { r.selected = "custom-borderless"; });
    add("custom borderless selected, not manual", [](StatusJob& r) {
        r.selected = "custom-borderless", r.isManual = "false", r.expected = 2;
    });
    // Unlike the other settings, a missing selection is not passed over: without a size there is
    // nothing left to judge, so the answer is 2 and no exception.
    add("selection missing: 2", [](StatusJob& r) { r.selected = "missing", r.expected = 2; });
    add("selection no paper size: 2",
        [](StatusJob& r) { r.selected = "not-paper", r.expected = 2; });
    // Rule 6: the size allows manual borderless printing.
    add("not manual borderless", [](StatusJob& r) { r.isManual = "false", r.expected = 2; });
    // Only an explicit false stops here; an empty flag and a missing one both go on to the twin.
    add("manual flag empty: goes on", [](StatusJob& r) { r.isManual = ""; });
    add("manual flag missing: passed over", [](StatusJob& r) { r.isManual = "missing"; });
    // Rule 7: the twin.
    add("no twin", [](StatusJob& r) { r.selected = "a4", r.expected = 2; });
    add("custom with a made twin", [](StatusJob& r) { r.selected = "custom"; });
    // Without the logical sizes no twin can be found, and the failed lookup is turned into 2 where
    // other heuristics would let it through.
    add("logical sizes missing: 2", [](StatusJob& r) { r.paperInfo = false, r.expected = 2; });
    add("a twin", [](StatusJob&) {});

    for (StatusJob const& row : rows) {
        SCOPED_TRACE(row.what);
        AJobSettings job(false);
        ASetting* status = BuildStatusJob(job, row);
        EXPECT_EQ(Through(status, "AJSGetManualBorderlessStatusHeuristic"),
                  "i" + std::to_string(row.expected));
    }
}

// The job itself leads to status 3, but the setting that carries the heuristic lists only 0 to 2.
// The heuristic fails and does not report a value outside the list.
TEST(GetValueHeuristicsTest, AStatusWithoutItsValueFails) {
    AJobSettings job(false);
    StatusJob row;
    row.what = "a twin";
    BuildStatusJob(job, row);
    ASetting* status = AddValues(job, "QWShortStatus", {Integer(0), Integer(1), Integer(2)});
    status->AddGetValueHeuristic(AQWString("AJSGetManualBorderlessStatusHeuristic"));
    EXPECT_THROW(status->GetValue(), AQWBadParameterException);
}

TEST(GetValueHeuristicsTest, WithoutAJobTheValueComesBackOrTheDocumentedAnswer) {
    struct Row {
        char const* name;
        std::string expected;
    };
    // "custom" means the size went through unchanged. Two classes have an answer of their own
    // without a job: false for the twin question and 0 for the margins range.
    const Row rows[] = {
        {"AJSGetValuePhysicalPaperSizeHeuristic", "custom"},
        {"AJSGetValueBorderlessPaperSizeHeuristic", "custom"},
        {"AJSGetManualBorderlessStatusHeuristic", "custom"},
        {"AJSGetValueHasBorderlessAnalogHeuristic", "false"},
        {"AJSGetMarginsRangeHeuristic", "i0"},
        {"AJSGetValueMarginHeuristic", "custom"},
        {"AJSGetValueMacOSVersionHeuristic", "custom"},
    };
    AJobSettings job(false);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        IJSGVHeuristic* heuristic = ACRJSHeuristic<IJSGVHeuristic>::Create(
            AQWString(row.name), AQWString("QWPaperInfo"), &job);
        // Detached after creation, since the heuristic is made with a job like any other.
        heuristic->SetJobSettings(nullptr);
        // A clone of a heuristic without a job has none either.
        IJSGVHeuristic* clone = ACRJSHeuristic<IJSGVHeuristic>::Clone(heuristic);
        for (IJSGVHeuristic* each : {heuristic, clone}) {
            // Made anew for each run because Execute writes into it, and the clone must not start
            // from the first one's answer.
            ASettingValueResource value = ZeroCustom();
            each->Execute(value);
            EXPECT_EQ(Code(value), row.expected);
        }
        clone->Release();
        heuristic->Release();
    }
}

// A heuristic that is already running hands the value back as it is. Without that, reading a
// setting whose heuristic leads back to the same setting would recurse without end.
TEST(GetValueHeuristicsTest, AValueThatDependsOnItselfComesBackUnchanged) {
    // The logical paper size carries the replacement while it holds a zero custom size.
    for (char const* name :
         {"AJSGetValuePhysicalPaperSizeHeuristic", "AJSGetValueBorderlessPaperSizeHeuristic"}) {
        SCOPED_TRACE(name);
        AJobSettings job(false);
        // Manual borderless is on, so that the borderless class also takes its longer way through
        // the twin.
        AddManualBorderless(job, "true");
        ASetting* paperInfo = AddFree(job, "QWPaperInfo", ZeroCustom());
        IJSGVHeuristic* heuristic = paperInfo->AddGetValueHeuristic(AQWString(name));
        // The heuristic sees a zero custom size and reads QWPaperInfo, the very setting it runs
        // for. The inner read meets the guard and returns the zero size, so the outer result is
        // "custom" too.
        EXPECT_EQ(Code(paperInfo->GetValue()), "custom");
        EXPECT_FALSE(dynamic_cast<AJSGetValueHeuristic*>(heuristic)->IsExecuting());
    }

    // Two settings whose heuristics read each other: the physical size reads the logical one,
    // whose margins-range heuristic reads the physical one.
    AJobSettings job(false);
    ASetting* physical = AddFree(job, "QWPhysicalPaperSize", ZeroCustom());
    physical->AddGetValueHeuristic(AQWString("AJSGetValuePhysicalPaperSizeHeuristic"));
    ADictionary dictionary;
    dictionary.SetData(AQWString(kHeuristicNameKey), AQWString("AJSGetMarginsRangeHeuristic"));
    dictionary.SetData(AQWString(kGetMarginsRangePaperSettingNameKey),
                       AQWString("QWPhysicalPaperSize"));
    ASetting* paperInfo = AddFree(job, "QWPaperInfo", ZeroCustom());
    paperInfo->AddGetValueHeuristic(dictionary);
    // The physical size reads the logical one, whose margins-range heuristic reads the physical
    // one again. The guard returns the zero size there, the range of a size without margins is 0,
    // and that 0 comes back as the replacement.
    EXPECT_EQ(Code(physical->GetValue()), "i0");
    // Entered from the other side, the guard stops the logical size's heuristic instead, and the
    // result is the same.
    EXPECT_EQ(Code(paperInfo->GetValue()), "i0");
}

TEST(GetValueHeuristicsTest, TheGuardIsReleasedWhenAHeuristicFails) {
    AJobSettings job(false);
    ASetting* physical = AddFree(job, "QWPhysicalPaperSize", ZeroCustom());
    IJSGVHeuristic* heuristic =
        physical->AddGetValueHeuristic(AQWString("AJSGetValuePhysicalPaperSizeHeuristic"));
    EXPECT_THROW(physical->GetValue(), AQWNotFoundException);
    // The exception left the heuristic in the middle of its run, so the guard has to be cleared on
    // that way out as well.
    EXPECT_FALSE(dynamic_cast<AJSGetValueHeuristic*>(heuristic)->IsExecuting());
    AddPaperInfo(job);
    // A guard still set would return "custom" from here on, even though the logical size now
    // exists.
    EXPECT_EQ(Code(physical->GetValue()), "na-letter");
}

// A value a GetValue heuristic reports is the setting's own value of that code name where it
// has one (its flags and rectangles, not those of the setting it came from); a value the
// setting does not hold makes it invalid, and a setting depending on it answers with its
// unconditional pick instead of failing, so that repairing the job goes on.
TEST(GetValueHeuristicsTest, AReportedValueIsTheSettingsOwnAndNeverBreaksADependent) {
    for (bool ownTwin : {true, false}) {
        SCOPED_TRACE(ownTwin ? "the setting holds the twin" : "the twin is foreign");
        AJobSettings job(false);
        AddPaperInfo(job);
        AddManualBorderless(job, "true");
        // The sheet's own twin has a page rectangle of its own, to tell it from the logical
        // size's twin.
        ASettingValueResource ownLetterBorderless =
            PaperWithRects("na-letter-borderless", PMRect{0, 0, 792, 612}, PMRect{1, 1, 791, 611});
        // Letter is first and so the current sheet. Whether its twin is among the sheets is the
        // only difference between the two passes.
        std::vector<ASettingValueResource> sheets{Letter(), A4()};
        if (ownTwin) sheets.push_back(ownLetterBorderless);
        ASetting* physical = AddValues(job, "QWPhysicalPaperSize", sheets);
        physical->AddGetValueHeuristic(AQWString("AJSGetValueBorderlessPaperSizeHeuristic"));
        ASetting* dependent =
            AddValues(job, "QWDependent", {engine_test::Value("d0"), engine_test::Value("d1")});
        job.AddDependency(physical, dependent);
        ValueRefSet underLetter;
        // The condition is tied to plain letter. Once the heuristic reports the twin it no longer
        // holds, although letter is still the value the setting stores.
        underLetter[physical] = physical->MakeValueReferenceNoAdd(Letter());
        dependent->SetValidValues(
            underLetter,
            ValuePick<ASettingValueResource>({engine_test::Value("d1")}, engine_test::Value("d1")));

        ASettingValueResource const reported = physical->GetValue();
        EXPECT_EQ(Code(reported), "na-letter-borderless");
        // Only the sheet's own twin has a page rectangle starting at 1, so this tells which of the
        // two equally named values was handed out.
        EXPECT_EQ(ownTwin, AsPaper(reported)->GetPageRect().top == 1.0);
        // The reported value counts for validity: a twin that is not among the sheets makes the
        // setting invalid although its stored letter is listed.
        EXPECT_EQ(ownTwin, physical->IsValid());
        // The dependent answers: under the twin no conditional pick holds.
        ValuePick<unsigned int> answered;
        ASSERT_NO_THROW(answered = dependent->GetValidValues());
        // The unconditional pick: both values are allowed and the first, d0, is the default.
        EXPECT_EQ(engine_test::Names(*dependent, answered), "d0:d0,d1");
        EXPECT_TRUE(dependent->IsValid());
        // Repair has to run to its end in both passes, including the one where the reported sheet
        // is foreign to its setting.
        EXPECT_NO_THROW(job.MakeValid(false, false));
        EXPECT_NO_THROW(job.IsValid());
        // Manual borderless off: the sheet is its own letter again, and the dependent's
        // conditional pick holds.
        job.SettingFromCodeName(AQWString("QWManualBorderless"))
            ->SetValue(Bool(false), false, false);
        EXPECT_EQ(Code(physical->GetValue()), "na-letter");
        // With letter reported again the condition matches, which narrows the dependent to d1. The
        // heuristic left the stored value alone, so nothing had to be selected anew.
        EXPECT_EQ(engine_test::Names(*dependent, dependent->GetValidValues()), "d1:d1");
    }
}
