// The conditional resets, the gloss enhancer and same-as-source: what triggers each, what
// differs only in letter case, and their failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "SetValueTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

// Source S and target T ("t-default" its pick's default, "t-other" its current value); the
// source's values are plain values, or paper sizes for the paper-size condition.
struct ConditionJob {
    // Builds S and T, selects the last target value so that T starts away from "t-default", and
    // attaches the heuristic under test. Tests reach the heuristic through a change of S or call
    // Execute on the kept pointer.
    explicit ConditionJob(char const* className, bool paperSizes = false,
                          std::vector<char const*> targetValues = {"t-default", "t-other"}) {
        std::vector<char const*> names = {
            "start", "custom",    "custom-borderless", "Custom", "a4",   "AdobeRGB", "adobergb",
            "sRGB",  "grayscale", "Grayscale",         "color",  "true", "True",     "false"};
        if (paperSizes) {
            std::vector<ASettingValueResource> sizes;
            for (char const* name : names) sizes.push_back(PaperSize(name, 100, 200));
            s = job.Add("S", sizes);
        } else {
            s = job.AddNames("S", names);
        }
        t = job.AddNames("T", targetValues);
        TestJob::Select(t, targetValues.back());
        heuristic = AttachSetValue(job.Job(), className, "S", "T");
    }
    // Whether changing the source to codeName reset the target (which starts at its current
    // value each time).
    bool Resets(char const* codeName, char const* targetStart = "t-other") {
        // Select places a value without running heuristics, while Change runs those of its
        // setting. Both settings are put back first, so one job can be asked again. Example: with
        // the not-custom condition and "a4", T goes from "t-other" to "t-default" and the answer
        // is true.
        TestJob::Select(s, "start");
        TestJob::Select(t, targetStart);
        Change(s, codeName);
        // Compares with the start, not with the default: a target that starts at its own default
        // would answer false even if the reset ran.
        return Current(t) != targetStart;
    }
    TestJob job;
    ASetting* s;
    ASetting* t;
    IJSSVHeuristic* heuristic;
};

struct ConditionRow {
    char const* className;
    // True for the condition that reads the source as a paper size; with plain values it throws,
    // as FailuresOfTheConditions shows.
    bool paperSizes;
    char const* value;
    bool resets;
};

}  // namespace

// Rows come in both senses: the RGB and ACM conditions reset on a match, "AdobeRGB" or "true",
// while the not-custom and not-grayscale conditions reset unless the name matches. "Grayscale"
// with a capital is therefore no exemption and resets.
TEST(SetValueConditionsTest, EachConditionTriggersOnlyOnItsExactCodeName) {
    const ConditionRow rows[] = {
        {"AJSSetValueSetDefaultIfNotCustomHeuristic", true, "custom", false},
        {"AJSSetValueSetDefaultIfNotCustomHeuristic", true, "custom-borderless", false},
        {"AJSSetValueSetDefaultIfNotCustomHeuristic", true, "Custom", true},
        {"AJSSetValueSetDefaultIfNotCustomHeuristic", true, "a4", true},
        {"AJSSetValueSetDefaultRGBHeuristic", false, "AdobeRGB", true},
        {"AJSSetValueSetDefaultRGBHeuristic", false, "adobergb", false},
        {"AJSSetValueSetDefaultRGBHeuristic", false, "sRGB", false},
        {"AJSSetValueSetDefaultNotGrayscaleHeuristic", false, "grayscale", false},
        {"AJSSetValueSetDefaultNotGrayscaleHeuristic", false, "Grayscale", true},
        {"AJSSetValueSetDefaultNotGrayscaleHeuristic", false, "color", true},
        {"AJSSetValueACMHeuristic", false, "true", true},
        {"AJSSetValueACMHeuristic", false, "True", false},
        {"AJSSetValueACMHeuristic", false, "false", false},
        // The preset condition looks at the target, not at the source.
        {"AJSSetValueSetDefaultNotCustomPresetHeuristic", false, "custom", true},
        {"AJSSetValueSetDefaultNotCustomPresetHeuristic", false, "color", true},
    };
    for (ConditionRow const& row : rows) {
        SCOPED_TRACE(std::string(row.className) + " " + row.value);
        // A new job for each row, so that the heuristic attached for one row is not there to reset
        // T in the next.
        ConditionJob job(row.className, row.paperSizes);
        EXPECT_EQ(job.Resets(row.value), row.resets);
    }
}

// The target's own value decides: at "custom" it stays even when the source changes to "color" or
// "true", while "Custom" does not match and is reset to the default.
TEST(SetValueConditionsTest, ThePresetConditionKeepsATargetAtCustom) {
    ConditionJob job("AJSSetValueSetDefaultNotCustomPresetHeuristic", false,
                     {"t-default", "Custom", "custom"});
    for (char const* value : {"custom", "color", "true"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(job.Resets(value, "custom"));
        EXPECT_TRUE(job.Resets(value, "Custom"));
    }
}

TEST(SetValueConditionsTest, FailuresOfTheConditions) {
    const ASettingValueResource none;
    {
        ConditionJob job("AJSSetValueSetDefaultIfNotCustomHeuristic");
        // Not a paper size, or nothing.
        EXPECT_THROW(job.heuristic->Execute(none, Value("a4")), AQWBadParameterException);
        EXPECT_THROW(job.heuristic->Execute(none, none), AQWBadParameterException);
        EXPECT_EQ(Current(job.t), "t-other");
    }
    for (char const* name :
         {"AJSSetValueSetDefaultRGBHeuristic", "AJSSetValueSetDefaultNotGrayscaleHeuristic"}) {
        SCOPED_TRACE(name);
        ConditionJob job(name);
        // The same empty values that give a bad parameter in the paper-size condition give not
        // ready here, so callers cannot count on one exception type for an empty source.
        EXPECT_THROW(job.heuristic->Execute(none, none), AQWNotReadyException);
    }
    {
        ConditionJob job("AJSSetValueSetDefaultNotCustomPresetHeuristic");
        ASetting* empty = job.job.Add("Empty", {});
        (void)empty;
        // The target is looked up by name when Execute runs, not when the name is set. A setting
        // without a value gives not ready, an unknown name not found.
        job.heuristic->SetTargetCodeName(AQWString("Empty"));
        EXPECT_THROW(job.heuristic->Execute(none, Value("x")), AQWNotReadyException);
        job.heuristic->SetTargetCodeName(AQWString("Missing"));
        EXPECT_THROW(job.heuristic->Execute(none, Value("x")), AQWNotFoundException);
    }
}

TEST(SetValueConditionsTest, TheACMResetSwallowsTheFamilyButNotOtherExceptions) {
    ConditionJob job("AJSSetValueACMHeuristic");
    const ASettingValueResource none;
    // The same input makes the RGB and not-grayscale conditions throw not ready; this heuristic
    // lets nothing out.
    EXPECT_NO_THROW(job.heuristic->Execute(none, none));
    job.heuristic->SetTargetCodeName(AQWString("Missing"));
    EXPECT_NO_THROW(job.heuristic->Execute(none, Value("true")));
    job.heuristic->SetTargetCodeName(AQWString("T"));

    // A heuristic of the target's that fails: of the family, swallowed (the reset stays);
    // of another type, passed on.
    SetValueWatch watch;
    watch.Watch(job.job.Job(), "T");
    // The watcher runs as one of T's own heuristics, after the reset has stored the default.
    // Resets still returns true because the store is not taken back when the watcher throws.
    watch.onRun = [] { throw AQWNotReadyException(); };
    EXPECT_TRUE(job.Resets("true"));
    watch.onRun = [] { throw std::runtime_error("test"); };
    TestJob::Select(job.s, "start");
    TestJob::Select(job.t, "t-other");
    EXPECT_THROW(Change(job.s, "true"), std::runtime_error);
    // Passing the exception on does not undo the store either: T is already at its default when
    // the watcher throws.
    EXPECT_EQ(Current(job.t), "t-default");
}

namespace {

// QWPaperType with paper types of gloss-enhancer numbers 0 to 3, QWGlossEnhancer with the
// three gloss-enhancer values, and a source setting S.
struct GlossJob {
    // A setting starts at the first value it is given, so the paper type is "ge0" and gloss
    // "econo-mode-ge". None of the four paper types leads to econo-mode, so a heuristic that did
    // nothing would show up in the tests.
    GlossJob() {
        paperType = job.Add(SettingName(kQWPaperType), {PaperType("ge0", 0), PaperType("ge1", 1),
                                                        PaperType("ge2", 2), PaperType("ge3", 3)});
        gloss = job.Add("QWGlossEnhancer", {"econo-mode-ge", "off-ge", "whole-page-ge"});
        s = job.Add("S", {"a", "b"});
        heuristic = AttachSetValue(job.Job(), "AJSSetGlossEnhancerDefaultHeuristic", "S",
                                   "QWGlossEnhancer");
    }
    TestJob job;
    ASetting* paperType;
    ASetting* gloss;
    ASetting* s;
    IJSSVHeuristic* heuristic;
};

}  // namespace

TEST(GlossEnhancerDefaultTest, FollowsThePaperTypesNumberWhateverTheSourcesValues) {
    const std::pair<char const*, char const*> rows[] = {
        {"ge0", "off-ge"}, {"ge1", "off-ge"}, {"ge2", "whole-page-ge"}, {"ge3", "off-ge"}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first);
        GlossJob job;
        TestJob::Select(job.paperType, row.first);
        Change(job.s, "b");
        EXPECT_EQ(Current(job.gloss), row.second);
        // Any values at all: the paper type alone decides.
        TestJob::Select(job.gloss, "econo-mode-ge");
        job.heuristic->Execute(Value("zzz"), ASettingValueResource());
        EXPECT_EQ(Current(job.gloss), row.second);
    }
}

TEST(GlossEnhancerDefaultTest, ATargetHoldingItsChoiceStoresAndRunsNothing) {
    GlossJob job;
    SetValueWatch watch;
    watch.Watch(job.job.Job(), "QWGlossEnhancer");
    TestJob::Select(job.gloss, "off-ge");
    // Paper type "ge0" asks for "off-ge", which the target already holds, so nothing is stored and
    // the watcher stays silent. After the switch to "ge2" the choice is "whole-page-ge" and
    // exactly one entry appears.
    Change(job.s, "b");
    EXPECT_TRUE(watch.log.empty());
    TestJob::Select(job.paperType, "ge2");
    Change(job.s, "a");
    EXPECT_EQ(watch.log, (std::vector<std::string>{"QWGlossEnhancer>watched:whole-page-ge"}));
}

TEST(GlossEnhancerDefaultTest, Failures) {
    const ASettingValueResource none;
    {
        GlossJob job;
        // A target without the chosen value is unchanged.
        ASetting* narrow = job.job.Add("Narrow", {"econo-mode-ge", "whole-page-ge"});
        // The job's paper type is still "ge0", so the choice is "off-ge", which Narrow lacks.
        job.heuristic->SetTargetCodeName(AQWString("Narrow"));
        EXPECT_THROW(job.heuristic->Execute(none, none), AQWBadParameterException);
        EXPECT_EQ(Current(narrow), "econo-mode-ge");
        // A paper type that is not a paper type, or has no value.
        TestJob plain;
        plain.Add(SettingName(kQWPaperType), {"plain"});
        plain.Add("QWGlossEnhancer", {"off-ge"});
        // This job has no setting S. Attaching needs just the name, and Execute is called
        // directly, so the failure comes from the paper type.
        IJSSVHeuristic* h = AttachSetValue(plain.Job(), "AJSSetGlossEnhancerDefaultHeuristic", "S",
                                           "QWGlossEnhancer");
        EXPECT_THROW(h->Execute(none, none), AQWBadParameterException);
        plain.Add("Nothing", {});
        TestJob noValue;
        noValue.Add(SettingName(kQWPaperType), {});
        noValue.Add("QWGlossEnhancer", {"off-ge"});
        h = AttachSetValue(noValue.Job(), "AJSSetGlossEnhancerDefaultHeuristic", "S",
                           "QWGlossEnhancer");
        EXPECT_THROW(h->Execute(none, none), AQWBadParameterException);
    }
    {
        TestJob job;
        job.Add("QWGlossEnhancer", {"off-ge"});
        IJSSVHeuristic* h = AttachSetValue(job.Job(), "AJSSetGlossEnhancerDefaultHeuristic", "S",
                                           "QWGlossEnhancer");
        // A job without the paper type setting fails as not found; one whose setting exists but is
        // empty failed above as a bad parameter.
        EXPECT_THROW(h->Execute(none, none), AQWNotFoundException);
    }
}

TEST(SameAsSourceTest, StoresAnEqualValueAgainAndRunsTheTargetsHeuristics) {
    TestJob job;
    ASetting* s = job.Add("S", {"x", "y"});
    ASetting* t = job.Add("T", {"x", "y"});
    AttachSetValue(job.Job(), "AJSSetValueSameAsSourceHeuristic", "S", "T");
    SetValueWatch watch;
    watch.Watch(job.Job(), "T");
    // T already equals the new source value, yet the value is stored again and T's heuristics run.
    // The gloss-enhancer heuristic differs: there a held value runs nothing.
    TestJob::Select(t, "y");
    Change(s, "y");
    EXPECT_EQ(Current(t), "y");
    EXPECT_EQ(watch.log, (std::vector<std::string>{"T>watched:y"}));
    Change(s, "x");
    EXPECT_EQ(Current(t), "x");
    EXPECT_EQ(watch.log.size(), 2u);
}

TEST(SameAsSourceTest, AValueTheTargetDoesNotKnowLeavesItUnchanged) {
    TestJob job;
    ASetting* s = job.Add("S", {"x", "y"});
    ASetting* t = job.Add("T", {"x"});
    AttachSetValue(job.Job(), "AJSSetValueSameAsSourceHeuristic", "S", "T");
    // S is stored before its heuristics run, so it keeps "y" although the copy to T fails. The
    // failed lookup comes before anything is stored in T.
    EXPECT_THROW(Change(s, "y"), AQWNotFoundException);
    EXPECT_EQ(Current(s), "y");
    EXPECT_EQ(Current(t), "x");
}

TEST(SameAsSourceTest, ApplyToAllFollowsOnlyWhileItsFlagIsTrue) {
    // The flag's state: its code name, "" for a flag setting without a value, null for none.
    const std::pair<char const*, bool> rows[] = {
        {"true", true}, {"false", false}, {"True", false}, {"", false}, {nullptr, false}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first == nullptr ? "missing" : row.first);
        TestJob job;
        ASetting* s = job.Add("S", {"x", "y"});
        ASetting* t = job.Add("T", {"x", "y"});
        if (row.first != nullptr) {
            if (*row.first != '\0') {
                job.Add(SettingName(kQWGrayBalanceApplyMidtoneToAll), {row.first});
            } else {
                job.Add(SettingName(kQWGrayBalanceApplyMidtoneToAll), {});
            }
        }
        AttachSetValue(job.Job(), "AJSSetValueSameAsSourceIfApplyToAllHeuristic", "S", "T");
        Change(s, "y");
        // A missing or empty flag counts as off and does not throw, unlike the missing or empty
        // paper type in the gloss tests.
        EXPECT_EQ(Current(t), row.second ? "y" : "x");
    }
    // With the flag on, the same-as-source failures pass on.
    TestJob job;
    ASetting* s = job.Add("S", {"x", "y"});
    job.Add("T", {"x"});
    job.Add(SettingName(kQWGrayBalanceApplyMidtoneToAll), {"true"});
    AttachSetValue(job.Job(), "AJSSetValueSameAsSourceIfApplyToAllHeuristic", "S", "T");
    EXPECT_THROW(Change(s, "y"), AQWNotFoundException);
}
