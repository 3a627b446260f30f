// The heuristics that move the paper type or the paper source away from a combination the
// printer cannot print.
#include <gtest/gtest.h>

#include "SetValueTestSupport.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

// QWPaperType and QWPaperSource with the values the three classes look at (and neighbours
// differing in letter case), and a colour-matching source setting.
struct PairJob {
    // With offerReplacements false, the job lacks the three values the heuristics switch to:
    // "plain-paper" and "qw-superior-gloss-photo-paper" as paper types, "Tray1" as paper source.
    // The values that trigger a change and those that get replaced are present either way.
    explicit PairJob(bool offerReplacements = true) {
        std::vector<char const*> types = {"automatic", "Automatic", "photo-matte"};
        std::vector<char const*> sources = {"Tray1", "Hagaki", "hagaki", "Manual"};
        if (offerReplacements) {
            types.push_back("plain-paper");
            types.push_back("qw-superior-gloss-photo-paper");
        } else {
            // Relies on "Tray1" being first in the list above; a new first entry would be erased
            // in its place and leave the replacement on offer.
            sources.erase(sources.begin());
        }
        paperType = job.AddNames(SettingName(kQWPaperType), types);
        paperSource = job.AddNames(SettingName(kQWPaperSource), sources);
        // The table test selects no value here and expects "start" to be current, so "start" has
        // to stay the first value.
        color = job.Add("QWColorMatching",
                        {"start", "application-managed", "colorsync", "Colorsync", "grayscale"});
    }
    TestJob job;
    ASetting* paperType;
    ASetting* paperSource;
    ASetting* color;
};

// Equal current and expected values mean that the row expects no change. The setting they belong
// to depends on className: the paper source for the Hagaki class, the paper type for the other
// two.
struct PairRow {
    char const* className;
    char const* trigger;   // the source's new value
    char const* current;   // the changed setting's value before
    char const* expected;  // and after
};

}  // namespace

TEST(PaperPairHeuristicsTest, TriggerCurrentValueAndReplacement) {
    const PairRow rows[] = {
        {"AJSSetValueColorSyncAMCAutomaticHeuristic", "application-managed", "automatic",
         "qw-superior-gloss-photo-paper"},
        {"AJSSetValueColorSyncAMCAutomaticHeuristic", "colorsync", "automatic",
         "qw-superior-gloss-photo-paper"},
        {"AJSSetValueColorSyncAMCAutomaticHeuristic", "Colorsync", "automatic", "automatic"},
        {"AJSSetValueColorSyncAMCAutomaticHeuristic", "grayscale", "automatic", "automatic"},
        {"AJSSetValueColorSyncAMCAutomaticHeuristic", "colorsync", "Automatic", "Automatic"},
        {"AJSSetValueColorSyncAMCAutomaticHeuristic", "colorsync", "photo-matte", "photo-matte"},
        {"AJSSetValuePaperSourceAutomaticHeuristic", "Hagaki", "automatic", "plain-paper"},
        {"AJSSetValuePaperSourceAutomaticHeuristic", "hagaki", "automatic", "automatic"},
        {"AJSSetValuePaperSourceAutomaticHeuristic", "Hagaki", "plain-paper", "plain-paper"},
        {"AJSSetValuePaperSourceAutomaticHeuristic", "Hagaki", "photo-matte", "photo-matte"},
        {"AJSSetValuePaperTypeHagakiHeuristic", "automatic", "Hagaki", "Tray1"},
        {"AJSSetValuePaperTypeHagakiHeuristic", "Automatic", "Hagaki", "Hagaki"},
        {"AJSSetValuePaperTypeHagakiHeuristic", "automatic", "hagaki", "hagaki"},
        {"AJSSetValuePaperTypeHagakiHeuristic", "automatic", "Manual", "Manual"},
    };
    for (PairRow const& row : rows) {
        SCOPED_TRACE(std::string(row.className) + " " + row.trigger + " " + row.current);
        PairJob job;
        // A further class that changes the paper source has to be added to this test, or its
        // current value would be selected on the paper type.
        const bool changesSource =
            std::string(row.className) == "AJSSetValuePaperTypeHagakiHeuristic";
        ASetting* changed = changesSource ? job.paperSource : job.paperType;
        // A source setting of its own holding the trigger, and a target code name that names
        // a third setting: neither decides what changes.
        ASetting* source = job.job.Add("Source", {"start", row.trigger});
        // The target code name is a setting that exists in the job, so a heuristic that wrote to
        // its target would show up in the check that the colour setting still holds "start".
        IJSSVHeuristic* h =
            AttachSetValue(job.job.Job(), row.className, "Source", "QWColorMatching");
        TestJob::Select(changed, row.current);
        // For the row "Hagaki", "automatic", "plain-paper", Source goes from "start" to "Hagaki"
        // and the paper type must follow from "automatic" to "plain-paper".
        Change(source, row.trigger);
        EXPECT_EQ(Current(changed), row.expected);
        EXPECT_EQ(Current(job.color), "start");
        // Once more with a target code name that names no setting at all.
        h->SetTargetCodeName(AQWString("Missing"));
        // Both settings go back to their starting values first. Otherwise the paper type could
        // still hold the replacement from the first round, and the check would pass even if the
        // heuristic did nothing.
        TestJob::Select(changed, row.current);
        TestJob::Select(source, "start");
        Change(source, row.trigger);
        EXPECT_EQ(Current(changed), row.expected);
    }
}

TEST(PaperPairHeuristicsTest, TheTwoHalvesWorkTogetherOnOneJob) {
    PairJob job;
    // Each half listens to the setting that the other one changes. The chain ends after one step
    // because no replacement is a trigger: "plain-paper" is not "automatic", and "Tray1" is not
    // "Hagaki".
    AttachSetValue(job.job.Job(), "AJSSetValuePaperSourceAutomaticHeuristic",
                   SettingName(kQWPaperSource), SettingName(kQWPaperType));
    AttachSetValue(job.job.Job(), "AJSSetValuePaperTypeHagakiHeuristic", SettingName(kQWPaperType),
                   SettingName(kQWPaperSource));
    SetValueWatch watch;
    watch.Watch(job.job.Job(), SettingName(kQWPaperType));
    // Select leaves no entry in the watch log, so the single entry expected below comes from the
    // heuristic's own change.
    TestJob::Select(job.paperType, "automatic");
    Change(job.paperSource, "Hagaki");
    EXPECT_EQ(Current(job.paperSource), "Hagaki");
    EXPECT_EQ(Current(job.paperType), "plain-paper");
    // The paper type's change ran its heuristics; the paper-type half did nothing.
    EXPECT_EQ(watch.log, (std::vector<std::string>{"QWPaperType>watched:plain-paper"}));
    // And the other way round.
    Change(job.paperType, "automatic");
    EXPECT_EQ(Current(job.paperType), "automatic");
    // Builds on the first half of the test, which left the paper source at "Hagaki"; with another
    // source there would be nothing to replace.
    EXPECT_EQ(Current(job.paperSource), "Tray1");
}

TEST(PaperPairHeuristicsTest, AReplacementOnlyInAConditionalListIsFound) {
    TestJob job;
    ASetting* media = job.Add("QWMediaKind", {"sheet", "card"});
    ASetting* type = job.AddNames(SettingName(kQWPaperType), {"automatic", "plain-paper"});
    // The unconditional list lacks "plain-paper"; it is valid only while media is "card".
    job->AddDependency(media, type);
    // "plain-paper" has to be among the setting's values as well, since this list and the
    // unconditional one only choose from them.
    ConditionalPick(type, media, "card", {"automatic", "plain-paper"}, "automatic");
    TestJob::SetPick(type, {"automatic"}, "automatic");
    // Stops the test here if "plain-paper" is already valid, because the final check would then
    // say nothing about conditional lists. The text reads default, colon, valid values.
    ASSERT_EQ(ValidNames(type), "automatic:automatic");
    job.Add(SettingName(kQWPaperSource), {"Tray1", "Hagaki"});
    AttachSetValue(job.Job(), "AJSSetValuePaperSourceAutomaticHeuristic",
                   SettingName(kQWPaperSource), SettingName(kQWPaperType));
    Change(job[SettingName(kQWPaperSource)], "Hagaki");
    // The test itself leaves media at its first value, "sheet", so the replacement is found
    // although its condition does not hold at the time of the change.
    EXPECT_EQ(Current(type), "plain-paper");
}

TEST(PaperPairHeuristicsTest, AReplacementThePrinterDoesNotOfferIsHarmless) {
    PairJob job(false);
    for (char const* name :
         {"AJSSetValueColorSyncAMCAutomaticHeuristic", "AJSSetValuePaperSourceAutomaticHeuristic",
          "AJSSetValuePaperTypeHagakiHeuristic"}) {
        // The code names can be the same for all three, since the loop below calls Execute
        // directly instead of changing a setting.
        AttachSetValue(job.job.Job(), name, "QWColorMatching", "QWColorMatching");
    }
    // "automatic" together with "Hagaki" is the state in which each of the three classes has
    // something to replace, so only the lack of a replacement can keep the values as they are.
    TestJob::Select(job.paperType, "automatic");
    TestJob::Select(job.paperSource, "Hagaki");
    for (auto const& h : job.job->GetSetValueHeuristics()) {
        // Every heuristic gets all three triggers. Its own makes it look for a replacement that is
        // not on offer; the other two must leave it idle.
        EXPECT_NO_THROW(h.get()->Execute(ASettingValueResource(), Value("colorsync")));
        EXPECT_NO_THROW(h.get()->Execute(ASettingValueResource(), Value("Hagaki")));
        EXPECT_NO_THROW(h.get()->Execute(ASettingValueResource(), Value("automatic")));
    }
    EXPECT_EQ(Current(job.paperType), "automatic");
    EXPECT_EQ(Current(job.paperSource), "Hagaki");
}

TEST(PaperPairHeuristicsTest, Failures) {
    const ASettingValueResource none;
    const std::pair<char const*, char const*> rows[] = {
        {"AJSSetValueColorSyncAMCAutomaticHeuristic", "colorsync"},
        {"AJSSetValuePaperSourceAutomaticHeuristic", "Hagaki"},
        {"AJSSetValuePaperTypeHagakiHeuristic", "automatic"}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first);
        TestJob job;
        job.Add("S", {"a"});
        Owned<IJSSVHeuristic> h = CreateByName<IJSSVHeuristic>(row.first, "S", &job.Job());
        // The job has neither paper setting yet, so AQWNotReadyException rather than
        // AQWNotFoundException shows that the new value is checked before any setting is looked
        // up.
        EXPECT_THROW(h->Execute(none, none), AQWNotReadyException);
        // Not triggered: nothing is looked up.
        EXPECT_NO_THROW(h->Execute(none, Value("other")));
        // Triggered, but the job lacks the setting to change, or it has no value.
        EXPECT_THROW(h->Execute(none, Value(row.second)), AQWNotFoundException);
        // Empty lists give settings that exist but hold no value. Both are added because the row
        // decides which one is changed. The same heuristic object now reports
        // AQWNotReadyException, so it looks the setting up on each call and not once at creation.
        job.Add(SettingName(kQWPaperType), {});
        job.Add(SettingName(kQWPaperSource), {});
        EXPECT_THROW(h->Execute(none, Value(row.second)), AQWNotReadyException);
    }
}
