// The paper-source GetValidValues heuristics: which trays take a custom size, with the
// tolerance of each class, and how the pick and its default are narrowed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeuristicTestSupport.h"
#include "foundation/AQWExceptions.h"
#include "heuristics/AJSGetValidValuesPaperSourceHeuristic.h"
#include "values/APaperSource.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

char const* const kWithCover = "AJSGetValidValuesPaperSourceHeuristic";
char const* const kNoCover = "AJSGetValidValuesPaperSourceNoCoverHeuristic";

// Min length, min width, max length, max width (points).
const PMRect kRear = {360, 216, 1008, 612};
const PMRect kNarrow = {1, 1, 2, 2};
const PMRect kNone = {0, 0, 0, 0};

// A job with a physical paper size and trays: "rear" takes 216-612 × 360-1008 points,
// "narrow" custom sizes of 1-2 points only, "sheet" no custom size, "any" every custom size
// (it ignores the validation), "flagged" no custom size despite the flag.
struct SourceJob {
    SourceJob() {
        physical = job.Add("QWPhysicalPaperSize",
                           {PaperSize("letter", 612, 792), PaperSize("custom", 600, 800)});
        source = job.Add("QWPaperSource",
                         {PaperSource("rear", kRear), PaperSource("narrow", kNarrow),
                          PaperSource("sheet", kNone), PaperSource("any", kNarrow, true),
                          PaperSource("flagged", kNone, true)});
    }
    void Custom(PMRect rect) { TestJob::Select(physical, PaperSize("custom", rect)); }
    void Custom(double width, double height) { Custom(PMRect{0, 0, height, width}); }

    std::string Run(char const* className, std::vector<char const*> const& names,
                    char const* defaultName) {
        return AfterGetValidValues(HeuristicDictionary(className), source, names, defaultName);
    }

    TestJob job;
    ASetting* physical = nullptr;
    ASetting* source = nullptr;
};

}  // namespace

TEST(PaperSourceHeuristicTest, EachClassTakesSizesToItsToleranceAndNoFurther) {
    struct Case {
        double width;
        double height;
        bool withCover;  // tolerance 1.0
        bool noCover;    // tolerance 0.0
    };
    const Case cases[] = {
        {600, 800, true, true},      {612, 800, true, true},  {613, 800, true, false},
        {613.5, 800, false, false},  {216, 800, true, true},  {215, 800, true, false},
        {214.9, 800, false, false},  {600, 360, true, true},  {600, 359, true, false},
        {600, 358.5, false, false},  {600, 1008, true, true}, {600, 1009, true, false},
        {600, 1009.5, false, false},
    };
    for (Case const& c : cases) {
        SourceJob fixture;
        fixture.Custom(c.width, c.height);
        EXPECT_EQ(fixture.Run(kWithCover, {"rear"}, "rear"), c.withCover ? "rear:rear" : ":")
            << c.width << " x " << c.height;
        EXPECT_EQ(fixture.Run(kNoCover, {"rear"}, "rear"), c.noCover ? "rear:rear" : ":")
            << c.width << " x " << c.height;

        // The same answers from the query itself.
        Owned<IJSGVVHeuristic> heuristic =
            CreateByName<IJSGVVHeuristic>(kWithCover, "QWPaperSource", &fixture.job.Job());
        auto* sourceHeuristic =
            dynamic_cast<AJSGetValidValuesPaperSourceHeuristic*>(heuristic.get());
        const ASettingValueResource rear = TestJob::Find(fixture.source, "rear");
        EXPECT_EQ(sourceHeuristic->PaperSourceSupportsPaperSize(
                      value_cast<APaperSource>(rear), PMRect{-5, -5, c.height - 5, c.width - 5}),
                  c.withCover)
            << c.width << " x " << c.height;
    }
}

TEST(PaperSourceHeuristicTest, AnAllZeroRectangleKeepsTheSourcesWithCustomSizes) {
    SourceJob fixture;
    fixture.Custom(kNone);
    for (char const* name : {kWithCover, kNoCover}) {
        EXPECT_EQ(fixture.Run(name, {"rear", "narrow", "sheet", "any", "flagged"}, "sheet"),
                  "rear:rear,narrow,any")
            << name;
    }
}

TEST(PaperSourceHeuristicTest, TheValidationFlagCountsOnlyWithCustomSizes) {
    SourceJob fixture;
    fixture.Custom(5000, 9000);
    EXPECT_EQ(fixture.Run(kWithCover, {"rear", "narrow", "sheet", "any", "flagged"}, "rear"),
              "any:any");
    // Without custom sizes the flag makes no difference: such a source takes nothing larger
    // than about the tolerance.
    fixture.Custom(0.5, 0.5);
    EXPECT_EQ(fixture.Run(kWithCover, {"rear", "narrow", "sheet", "any", "flagged"}, "rear"),
              "narrow:narrow,sheet,any,flagged");
    EXPECT_EQ(fixture.Run(kNoCover, {"rear", "narrow", "sheet", "any", "flagged"}, "rear"),
              "any:any");
    fixture.Custom(1.5, 1.5);
    EXPECT_EQ(fixture.Run(kNoCover, {"sheet", "flagged", "narrow"}, "flagged"), "narrow:narrow");
}

TEST(PaperSourceHeuristicTest, SurvivorsKeepTheirOrderAndTheDefaultFollowsTheRules) {
    struct Case {
        std::vector<char const*> list;
        char const* defaultName;
        char const* expected;
    };
    const Case cases[] = {
        {{"sheet", "rear", "narrow", "any"}, "sheet", "rear:rear,any"},
        {{"any", "sheet", "rear"}, "rear", "rear:any,rear"},
        // An accepted default stays, even outside the list.
        {{"sheet", "any"}, "rear", "rear:any"},
        // Nothing accepted: an empty pick without a default.
        {{"sheet", "narrow", "flagged"}, "narrow", ":"},
        {{}, "sheet", ":"},
        // A default that names no value is not accepted: the first survivor, or none.
        {{"sheet", "rear", "any"}, nullptr, "rear:rear,any"},
        {{"sheet"}, nullptr, ":"},
    };
    for (Case const& c : cases) {
        SourceJob fixture;
        fixture.Custom(600, 800);
        EXPECT_EQ(fixture.Run(kWithCover, c.list, c.defaultName), c.expected)
            << (c.defaultName ? c.defaultName : "0");
    }
}

TEST(PaperSourceHeuristicTest, ASizeThatIsNotCustomChangesNothing) {
    SourceJob fixture;
    TestJob::Select(fixture.physical, PaperSize("letter", 5000, 5000));
    EXPECT_EQ(fixture.Run(kWithCover, {"sheet", "narrow", "rear"}, "sheet"),
              "sheet:sheet,narrow,rear");
    EXPECT_EQ(fixture.Run(kNoCover, {"sheet"}, nullptr), ":sheet");
    fixture.physical->SetValue(ASettingValueResource(), false, false);
    EXPECT_EQ(fixture.Run(kNoCover, {"sheet"}, "sheet"), "sheet:sheet");
}

// The engine builds picks whose default is no value; with a custom size they still answer.
TEST(PaperSourceHeuristicTest, APickWithoutDefaultAnswersThroughTheEngine) {
    SourceJob fixture;
    TestJob::SetPick(fixture.source, {"sheet", "rear", "any"}, nullptr);
    TestJob::Select(fixture.source, "sheet");
    AttachGetValidValues(fixture.source, kWithCover);
    fixture.Custom(600, 800);
    EXPECT_EQ(ValidNames(fixture.source), "rear:rear,any");
    EXPECT_FALSE(fixture.source->IsValid());
    EXPECT_EQ(Code(fixture.source->GetDefaultValue()), "rear");
    fixture.source->MakeValid(true);
    EXPECT_EQ(Code(fixture.source->GetValue()), "rear");
    EXPECT_TRUE(fixture.source->IsValid());
}

TEST(PaperSourceHeuristicTest, ValuesOfAnotherClassAndMissingSettingsPassOn) {
    TestJob job;
    job.Add("QWPhysicalPaperSize", {PaperSize("custom", 600, 800)});
    ASetting* plain = job.Add("QWPaperSource", {"upper", "lower"});
    Owned<IJSGVVHeuristic> heuristic =
        CreateByName<IJSGVVHeuristic>(kWithCover, "QWPaperSource", &job.Job());
    ValuePick<unsigned int> pick = Refs(plain, {"upper", "lower"}, "upper");
    EXPECT_THROW(heuristic->Execute(pick), AQWBadParameterException);
    EXPECT_EQ(Names(plain, pick), "upper:upper,lower");
    Owned<IJSGVVHeuristic> elsewhere =
        CreateByName<IJSGVVHeuristic>(kWithCover, "QWNoSuchSetting", &job.Job());
    EXPECT_THROW(elsewhere->Execute(pick), AQWNotFoundException);
}
