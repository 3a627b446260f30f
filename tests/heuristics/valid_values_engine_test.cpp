// The valid-value heuristics as the engine runs them: valid values, validity, defaults and
// MakeValid see the narrowed picks; the solver's enumeration, which asks without
// heuristics, sees every value.
#include <gtest/gtest.h>

#include <string>

#include "HeuristicTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

// One set of bounds serves all the size-dependent heuristics here. The tests rely on 600 by 800
// lying inside it and 700 by 800 outside; the height is the same in both, so the width alone
// decides.
ADictionary Constrained(char const* className) {
    return SizeConstraintDictionary(className, 12000, 7200, 20400, 33600);
}

// The settings are created through the job, and the raw pointers are only shortcuts to them, valid
// while the job member lives. The heuristics are attached last, once the picks they narrow are in
// place.
struct PrinterJob {
    PrinterJob() {
        physical = job.Add("QWPhysicalPaperSize",
                           {PaperSize("letter", 612, 792), PaperSize("custom", 600, 800)});
        // The third type, "dummy-1", is there to be filtered: the two paper-type heuristics
        // attached below must remove it from the valid values and from the list of all values.
        type = job.Add("QWPaperType", {"plain", "photo", "dummy-1"});
        duplex = job.Add("QWDuplex", {"false", "true"});
        // Photo paper is printed on one side only.
        job.AddConditionalPick(duplex, type, "photo", {"false"}, "false");
        // Two-sided is made both the default and the current value. A default of "false" on plain
        // paper can then come only from a narrowed pick, and the kept "true" makes the setting
        // invalid when the size moves outside.
        TestJob::SetPick(duplex, {"false", "true"}, "true");
        TestJob::Select(duplex, "true");
        companion = job.Companion(duplex, {"mutable-enabled", "mutable-disabled"});
        feed = job.Add("QWDuplexFeed", {"automatic", "manual"});
        AttachGetValidValues(duplex, Constrained("AJSGetValidValuesDuplexHeuristic"));
        AttachGetValidValues(companion, Constrained("AJSGetValidValuesDuplexESHeuristic"));
        AttachGetValidValues(feed, Constrained("AJSGetValidValuesDuplexFeedHeuristic"));
        AttachGetValidValues(type, "AJSGVVPaperTypeHeuristic");
        AttachGetAllValidValues(type, "AJSGAVVPaperTypeHeuristic");
    }
    // The code name stays "custom" whatever the dimensions are, so only the width and height
    // carried by the value move the job in or out of bounds.
    void Custom(double width, double height) {
        TestJob::Select(physical, PaperSize("custom", width, height));
    }

    TestJob job;
    ASetting* physical = nullptr;
    ASetting* type = nullptr;
    ASetting* duplex = nullptr;
    ASetting* companion = nullptr;
    ASetting* feed = nullptr;
};

}  // namespace

TEST(ValidValuesEngineTest, ACustomSizeOutsideTurnsTwoSidedPrintingOff) {
    PrinterJob printer;
    printer.Custom(600, 800);
    // ValidNames writes the default, a colon and then the valid values: "true:false,true" is a
    // default of "true" with both values allowed.
    EXPECT_EQ(ValidNames(printer.duplex), "true:false,true");
    EXPECT_TRUE(printer.duplex->IsValid());
    EXPECT_TRUE(printer.job->IsValid());

    printer.Custom(700, 800);
    EXPECT_EQ(ValidNames(printer.duplex), "false:false");
    EXPECT_EQ(ValidNames(printer.companion), "mutable-disabled:mutable-disabled");
    EXPECT_EQ(ValidNames(printer.feed), "manual:manual");
    // Narrowing does not touch the chosen value. The setting still holds "true", which is no
    // longer valid, and that one setting makes the whole job invalid until MakeValid runs.
    EXPECT_FALSE(printer.duplex->IsValid());
    EXPECT_FALSE(printer.duplex->IsValueValid(TestJob::Find(printer.duplex, "true")));
    EXPECT_FALSE(printer.job->IsValid());
    EXPECT_EQ(Code(printer.duplex->GetDefaultValue()), "false");

    // The enumeration of candidates asks without heuristics and still sees both values.
    const ValuePick<unsigned int> candidates =
        printer.duplex->GetValidValueRefs(printer.duplex->GetCurrentValueRefSet(), false);
    EXPECT_EQ(Names(printer.duplex, candidates), "true:false,true");

    // The solver finds "true" among the candidates and names the heuristic that takes it away.
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics takers;
    printer.duplex->FindSolution(TestJob::Find(printer.duplex, "true"), changes, takers);
    // No change to another setting is offered as a way to get "true"; the heuristic that blocks it
    // is reported instead.
    EXPECT_TRUE(changes.empty());
    ASSERT_EQ(takers.size(), 1u);
    EXPECT_EQ(takers[0].get(), printer.duplex->GetGetValidValuesHeuristics()[0].get());

    // The three settings are repaired one by one, so the validity of the whole job is checked only
    // after the last of them.
    printer.duplex->MakeValid(true);
    printer.companion->MakeValid(true);
    printer.feed->MakeValid(true);
    EXPECT_EQ(Code(printer.duplex->GetValue()), "false");
    EXPECT_EQ(Code(printer.companion->GetValue()), "mutable-disabled");
    EXPECT_EQ(Code(printer.feed->GetValue()), "manual");
    EXPECT_TRUE(printer.job->IsValid());
}

TEST(ValidValuesEngineTest, HeuristicsNarrowConditionalPicksAndSurviveACopy) {
    PrinterJob printer;
    // Photo paper switches duplex to its conditional pick of "false" alone. The heuristic then
    // works on that pick, and "false" is still allowed with the size outside.
    TestJob::Select(printer.type, "photo");
    printer.Custom(700, 800);
    EXPECT_EQ(ValidNames(printer.duplex), "false:false");
    // On plain paper the unconditional picks apply again. Both lists of paper types must then lack
    // "dummy-1".
    TestJob::Select(printer.type, "plain");
    EXPECT_EQ(ValidNames(printer.type), "plain:plain,photo");
    EXPECT_EQ(MapNames(printer.type->GetAllValidValues(true)), "plain,photo");

    // The copy is taken while the size is 700 by 800, so it must start out with the narrowed pick.
    AJobSettings copy(printer.job.Job());
    ASetting* duplex = copy.SettingFromCodeName(AQWString("QWDuplex"));
    EXPECT_EQ(ValidNames(duplex), "false:false");
    // The copy's heuristics read the copy's paper size.
    TestJob::Select(copy.SettingFromCodeName(AQWString("QWPhysicalPaperSize")),
                    PaperSize("custom", 600, 800));
    EXPECT_EQ(ValidNames(duplex), "true:false,true");
    // The other direction: bringing the copy's size back inside must leave the original, still at
    // 700 by 800, narrowed.
    EXPECT_EQ(ValidNames(printer.duplex), "false:false");
}

TEST(ValidValuesEngineTest, TwoSidedAloneWithTheSizeOutsideLeavesNoDefault) {
    TestJob job;
    job.Add("QWPhysicalPaperSize", {PaperSize("custom", 700, 800)});
    ASetting* duplex = job.Add("QWDuplex", {"true", "false"});
    // The setting knows both values, but its pick allows only "true", the one value the heuristic
    // takes away when the size is outside.
    TestJob::SetPick(duplex, {"true"}, "true");
    AttachGetValidValues(duplex, Constrained("AJSGetValidValuesDuplexHeuristic"));
    // A lone colon means an empty pick: no default before it and no values after it.
    EXPECT_EQ(ValidNames(duplex), ":");
    EXPECT_TRUE(duplex->GetDefaultValue().empty());
    EXPECT_FALSE(duplex->IsValid());
    // With no valid value to move to, MakeValid leaves the current "true" in place, although the
    // setting stays without a valid choice.
    duplex->MakeValid(true);
    EXPECT_EQ(Code(duplex->GetValue()), "true");
}
