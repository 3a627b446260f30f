// The duplex GetValidValues heuristics: their size constraint and its dictionary form, the
// measure of a custom size against it, and the four decisions on a pick.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "HeuristicTestSupport.h"
#include "foundation/AQWExceptions.h"
#include "heuristics/AJSGetValidValuesDuplexHeuristicBase.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

// Two to the 64th power, which a double holds exactly, so the tests can compare it for equality.
// It is the default of both maximum bounds.
const double kUnbounded = 18446744073709551616.0;

// 216 to 612 points wide, 360 to 1008 points long, in 1/2400 inch.
ADictionary Constrained(char const* className) {
    // The arguments are minimum height, minimum width, maximum width, maximum height. A point is
    // 2400/72 units, so 360 points become 12000, 216 become 7200, 612 become 20400 and 1008 become
    // 33600.
    return SizeConstraintDictionary(className, 12000, 7200, 20400, 33600);
}

// The rectangle carries bounds, not a position: top is the minimum height, left the minimum width,
// bottom the maximum height and right the maximum width.
PMRect BoundsOf(IJSGVVHeuristic* heuristic) {
    return dynamic_cast<AJSGetValidValuesDuplexHeuristicBase*>(heuristic)->GetSizeConstraint();
}

// The start value of -1 differs from every bound the tests expect, so an expected 0 must have been
// read from the dictionary.
double Number(ADictionary const& dictionary, char const* key) {
    double value = -1;
    dictionary.GetData(AQWString(key), &value);
    return value;
}

// A job with a physical paper size, two-sided printing with its companion and a feed.
struct DuplexJob {
    // The companion is built from the duplex setting, so that one has to be added first. Tests
    // reach the companion through its pointer or by the name QWDuplexEnabledState.
    DuplexJob() {
        physical = job.Add("QWPhysicalPaperSize",
                           {PaperSize("letter", 612, 792), PaperSize("custom", 600, 800)});
        duplex = job.Add("QWDuplex", {"false", "true"});
        feed = job.Add("QWDuplexFeed", {"automatic", "manual"});
        companion =
            job.Companion(duplex, {"mutable-enabled", "mutable-disabled", "mutable-hidden"});
    }
    // The current physical size: a custom size of that rectangle (points).
    void Custom(PMRect rect) { TestJob::Select(physical, PaperSize("custom", rect)); }
    // PMRect lists top, left, bottom, right, so the height goes third and the width last, the
    // reverse of this method's parameters.
    void Custom(double width, double height) { Custom(PMRect{0, 0, height, width}); }

    // The result reads "default:list". For example "false:false" means that false is the default
    // and the only value left.
    std::string Run(ADictionary const& dictionary, ASetting* setting,
                    std::vector<char const*> const& names, char const* defaultName) {
        return AfterGetValidValues(dictionary, setting, names, defaultName);
    }

    TestJob job;
    ASetting* physical = nullptr;
    ASetting* duplex = nullptr;
    ASetting* feed = nullptr;
    ASetting* companion = nullptr;
};

}  // namespace

TEST(DuplexDictionaryTest, WritesAllFiveKeysAndKeepsDefaultsForAbsentOnes) {
    TestJob job;
    Owned<IJSGVVHeuristic> nameOnly = CreateFrom<IJSGVVHeuristic>(
        HeuristicDictionary("AJSGetValidValuesDuplexHeuristic"), "QWDuplex", &job.Job());
    const ADictionary written = nameOnly->GetDictionary();
    // The heuristic's name and its four bounds, written out even though the source dictionary held
    // the name alone.
    EXPECT_EQ(CFDictionaryGetCount(written.GetCFDictionary()), 5);
    AQWString name;
    written.GetData(AQWString(kHeuristicNameKey), &name);
    EXPECT_EQ(name, AQWString("AJSGetValidValuesDuplexHeuristic"));
    EXPECT_EQ(Number(written, "SizeConstraintMinHeight"), 0.0);
    EXPECT_EQ(Number(written, "SizeConstraintMinWidth"), 0.0);
    EXPECT_EQ(Number(written, "SizeConstraintMaxWidth"), kUnbounded);
    EXPECT_EQ(Number(written, "SizeConstraintMaxHeight"), kUnbounded);

    // One key alone changes one bound; the others keep their defaults.
    Owned<IJSGVVHeuristic> oneKey =
        CreateFrom<IJSGVVHeuristic>(HeuristicDictionary("AJSGetValidValuesDuplexFeedHeuristic",
                                                        {{"SizeConstraintMaxWidth", 20400.0}}),
                                    "QWDuplexFeed", &job.Job());
    // Only the right side may differ from the defaults, since the maximum width was the one key
    // given.
    const PMRect bounds = BoundsOf(oneKey.get());
    EXPECT_EQ(bounds.top, 0.0);
    EXPECT_EQ(bounds.left, 0.0);
    EXPECT_EQ(bounds.right, 20400.0);
    EXPECT_EQ(bounds.bottom, kUnbounded);

    // Set and read back through the accessors.
    auto* base = dynamic_cast<AJSGetValidValuesDuplexHeuristicBase*>(oneKey.get());
    // Four different numbers, so that two keys swapped on writing would show. Top 1 must come out
    // as the minimum height and right 4 as the maximum width.
    base->SetSizeConstraint(PMRect{1, 2, 3, 4});
    EXPECT_EQ(Number(oneKey->GetDictionary(), "SizeConstraintMinHeight"), 1.0);
    EXPECT_EQ(Number(oneKey->GetDictionary(), "SizeConstraintMinWidth"), 2.0);
    EXPECT_EQ(Number(oneKey->GetDictionary(), "SizeConstraintMaxHeight"), 3.0);
    EXPECT_EQ(Number(oneKey->GetDictionary(), "SizeConstraintMaxWidth"), 4.0);
}

// Each bound is stored as a different integer type: int, short, unsigned and a 64-bit CFNumber.
// All have to read as the same doubles that Constrained writes.
TEST(DuplexDictionaryTest, IntegersAndRealsReadAlikeAndARoundTripIsEqual) {
    TestJob job;
    ADictionary integers = HeuristicDictionary("AJSGetValidValuesDuplexESHeuristic");
    integers.SetData(AQWString("SizeConstraintMinHeight"), 12000);
    integers.SetData(AQWString("SizeConstraintMinWidth"), static_cast<short>(7200));
    integers.SetData(AQWString("SizeConstraintMaxWidth"), 20400u);
    long long big = 33600;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberLongLongType, &big);
    integers.SetData(AQWString("SizeConstraintMaxHeight"), number);
    // The create call handed over a reference, which is given back once the number is in the
    // dictionary.
    CFRelease(number);
    Owned<IJSGVVHeuristic> fromIntegers =
        CreateFrom<IJSGVVHeuristic>(integers, "QWDuplexEnabledState", &job.Job());
    Owned<IJSGVVHeuristic> fromReals = CreateFrom<IJSGVVHeuristic>(
        Constrained("AJSGetValidValuesDuplexESHeuristic"), "QWDuplexEnabledState", &job.Job());
    EXPECT_TRUE(Equal(fromIntegers->GetDictionary(), fromReals->GetDictionary()));
    EXPECT_TRUE(
        Equal(fromReals->GetDictionary(), Constrained("AJSGetValidValuesDuplexESHeuristic")));

    // Feeding the written dictionary back in must give the same dictionary, so a heuristic can be
    // saved and restored without its bounds drifting.
    Owned<IJSGVVHeuristic> again = CreateFrom<IJSGVVHeuristic>(fromIntegers->GetDictionary(),
                                                               "QWDuplexEnabledState", &job.Job());
    EXPECT_TRUE(Equal(again->GetDictionary(), fromIntegers->GetDictionary()));
}

// The failures come as two exception types: not found for a name that yields no GetValidValues
// heuristic, and not ready for a bound that is no number. Neither may leave a half-made heuristic
// in the setting's list.
TEST(DuplexDictionaryTest, WrongShapesRaiseFamilyExceptionsAndAttachNothing) {
    DuplexJob fixture;
    ASetting* duplex = fixture.duplex;
    // No name, a name of another kind, a name of no class.
    EXPECT_THROW(duplex->AddGetValidValuesHeuristic(ADictionary()), AQWNotFoundException);
    EXPECT_THROW(
        duplex->AddGetValidValuesHeuristic(HeuristicDictionary("AJSGAVVPaperTypeHeuristic")),
        AQWNotFoundException);
    EXPECT_THROW(duplex->AddGetValidValuesHeuristic(HeuristicDictionary("AJSNoSuchHeuristic")),
                 AQWNotFoundException);
    // Bounds that are not numbers.
    ADictionary text = HeuristicDictionary("AJSGetValidValuesDuplexHeuristic");
    // Digits in a string are not converted, so "20400" is refused although the number 20400 is
    // accepted.
    text.SetData(AQWString("SizeConstraintMaxWidth"), AQWString("20400"));
    EXPECT_THROW(duplex->AddGetValidValuesHeuristic(text), AQWNotReadyException);
    ADictionary array = HeuristicDictionary("AJSGetValidValuesDuplexHeuristic");
    CFArrayRef empty = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    array.SetData(AQWString("SizeConstraintMinHeight"), empty);
    CFRelease(empty);
    EXPECT_THROW(duplex->AddGetValidValuesHeuristic(array), AQWNotReadyException);
    // Checked after all five failed attempts, so a single leftover from any of them would show
    // here.
    EXPECT_TRUE(duplex->GetGetValidValuesHeuristics().empty());

    // Numbers of any size are bounds: negative, huge and infinite ones create a heuristic.
    const double inf = std::numeric_limits<double>::infinity();
    // These bounds enclose any ordinary size: 600 by 800 points is above minus infinity and -5,
    // and below 1e308 and infinity. The pick therefore has to come through untouched.
    Owned<IJSGVVHeuristic> odd = CreateFrom<IJSGVVHeuristic>(
        HeuristicDictionary("AJSGetValidValuesDuplexHeuristic", {{"SizeConstraintMinHeight", -inf},
                                                                 {"SizeConstraintMinWidth", -5.0},
                                                                 {"SizeConstraintMaxWidth", 1e308},
                                                                 {"SizeConstraintMaxHeight", inf}}),
        "QWDuplex", &fixture.job.Job());
    fixture.Custom(600, 800);
    ValuePick<unsigned int> pick = Refs(duplex, {"false", "true"}, "true");
    odd->Execute(pick);
    EXPECT_EQ(Names(duplex, pick), "true:false,true");
}

// Comparisons with NaN are false, so a size counts as outside only when a test against a real
// number succeeds. A check rewritten as "not inside" would turn these results round.
TEST(DuplexDictionaryTest, NotANumberNeverPutsASizeOutside) {
    DuplexJob fixture;
    const double nan = std::nan("");
    fixture.Custom(100000, 100000);
    // One NaN bound: the test against it never fails, the other bounds still count.
    ADictionary oneNaN = Constrained("AJSGetValidValuesDuplexHeuristic");
    // Replaces the maximum width of 20400 and leaves the other three bounds in force.
    oneNaN.SetData(AQWString("SizeConstraintMaxWidth"), nan);
    fixture.Custom(100000, 800);
    // 100000 points is far wider than the usual limit, but the only bound it breaks is the NaN
    // one, so "true" stays.
    EXPECT_EQ(fixture.Run(oneNaN, fixture.duplex, {"false", "true"}, "true"), "true:false,true");
    fixture.Custom(600, 100000);
    // The height is now the large side and its bound is still 33600, so "true" is taken out and
    // the default moves to "false".
    EXPECT_EQ(fixture.Run(oneNaN, fixture.duplex, {"false", "true"}, "true"), "false:false");
    fixture.Custom(100000, 100000);
    ADictionary allNaN =
        HeuristicDictionary("AJSGetValidValuesDuplexHeuristic", {{"SizeConstraintMinHeight", nan},
                                                                 {"SizeConstraintMinWidth", nan},
                                                                 {"SizeConstraintMaxWidth", nan},
                                                                 {"SizeConstraintMaxHeight", nan}});
    EXPECT_EQ(fixture.Run(allNaN, fixture.duplex, {"false", "true"}, "true"), "true:false,true");
    // A NaN size (a rectangle of NaN) is never outside either.
    fixture.Custom(PMRect{nan, nan, nan, nan});
    EXPECT_EQ(fixture.Run(Constrained("AJSGetValidValuesDuplexHeuristic"), fixture.duplex,
                          {"false", "true"}, "true"),
              "true:false,true");
}

// A size equal to a bound is still inside; only one beyond it is outside. Each row runs in a job
// of its own.
TEST(DuplexOutsideTest, BoundsAreMetExactlyAndPassedByALittle) {
    struct Case {
        PMRect paper;  // points
        bool outside;
    };
    // Width is right minus left and height is bottom minus top, wherever the rectangle lies. {-3,
    // -3, 1005, 609} is 1008 by 612 points and sits on both maxima, while a bottom of 1005.1
    // exceeds one. On the low side 215.9 points is about 7197 units, under the minimum of 7200.
    const Case cases[] = {
        {{0, 0, 800, 216}, false},     {{0, 0, 800, 215.9}, true},    {{0, 0, 800, 612}, false},
        {{0, 0, 800, 612.1}, true},    {{0, 0, 360, 400}, false},     {{0, 0, 359.9, 400}, true},
        {{0, 0, 1008, 400}, false},    {{0, 0, 1008.1, 400}, true},   {{-3, -3, 1005, 609}, false},
        {{-3, -3, 1005.1, 609}, true}, {{-18, -18, 790, 594}, false}, {{10, 10, 1018, 622}, false},
    };
    for (Case const& c : cases) {
        DuplexJob fixture;
        fixture.Custom(c.paper);
        const std::string expected = c.outside ? "false:false" : "true:false,true";
        EXPECT_EQ(fixture.Run(Constrained("AJSGetValidValuesDuplexHeuristic"), fixture.duplex,
                              {"false", "true"}, "true"),
                  expected)
            << c.paper.top << "," << c.paper.left << "," << c.paper.bottom << "," << c.paper.right;
    }
}

// A size is measured only if it is custom and the heuristic carries bounds that can be broken.
// Everything else leaves both the list and the default as they were.
TEST(DuplexOutsideTest, SizesThatAreNotCustomAndHeuristicsMadeByNameChangeNothing) {
    DuplexJob fixture;
    // A real size far outside the constraint is not custom: no pick changes.
    TestJob::Select(fixture.physical, PaperSize("letter", 5000, 5000));
    // Every class runs against all three settings, including those it is not meant for, because
    // the size test has to stop it before any decision on the pick.
    for (char const* name :
         {"AJSGetValidValuesDuplexHeuristic", "AJSGetValidValuesDuplexFeedHeuristic",
          "AJSGetValidValuesDuplexESHeuristic", "AJSGetValidValuesDuplexFeedESHeuristic"}) {
        EXPECT_EQ(fixture.Run(Constrained(name), fixture.duplex, {"false", "true"}, "true"),
                  "true:false,true");
        EXPECT_EQ(
            fixture.Run(Constrained(name), fixture.feed, {"automatic", "manual"}, "automatic"),
            "automatic:automatic,manual");
        EXPECT_EQ(fixture.Run(Constrained(name), fixture.companion,
                              {"mutable-enabled", "mutable-disabled"}, "mutable-enabled"),
                  "mutable-enabled:mutable-enabled,mutable-disabled");
    }
    // An empty physical size changes nothing either.
    fixture.physical->SetValue(ASettingValueResource(), false, false);
    EXPECT_EQ(fixture.Run(Constrained("AJSGetValidValuesDuplexHeuristic"), fixture.duplex,
                          {"false", "true"}, "true"),
              "true:false,true");

    // Made by name, a heuristic restricts no size at all.
    fixture.Custom(1.0e7, 1.0e7);
    // Creation by name takes no dictionary, so the defaults apply: minimum 0 and maximum two to
    // the 64th. Ten million points is about 333 million units, still far inside.
    Owned<IJSGVVHeuristic> byName = CreateByName<IJSGVVHeuristic>(
        "AJSGetValidValuesDuplexHeuristic", "QWDuplex", &fixture.job.Job());
    ValuePick<unsigned int> pick = Refs(fixture.duplex, {"false", "true"}, "true");
    byName->Execute(pick);
    EXPECT_EQ(Names(fixture.duplex, pick), "true:false,true");
}

// Each row is run twice, once with a paper that is too wide and once with one that fits, so a row
// shows both what the class changes and that it changes this only outside the constraint.
TEST(DuplexDecisionTest, PicksOfTheFourClasses) {
    struct Case {
        char const* className;
        char const* setting;
        std::vector<char const*> list;
        char const* defaultName;
        char const* expected;
    };
    // The default is replaced only when the removed value was both listed and the default:
    // {"false"} with default "true" keeps "true". The feed keeps "automatic" when nothing else is
    // listed, whereas two-sided printing lets its list run empty.
    const Case cases[] = {
        // Two-sided printing: "true" goes, the default follows it.
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {"false", "true"}, "true", "false:false"},
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {"true", "false"}, "true", "false:false"},
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {"false", "true"}, "false", "false:false"},
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {"false"}, "true", "true:false"},
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {}, nullptr, ":"},
        // "true" the only element: the list empties and the default names no value.
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {"true"}, "true", ":"},
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {"true"}, "false", "false:"},
        // The feed: "automatic" goes unless it is the last value.
        {"AJSGetValidValuesDuplexFeedHeuristic",
         "QWDuplexFeed",
         {"automatic"},
         "automatic",
         "automatic:automatic"},
        {"AJSGetValidValuesDuplexFeedHeuristic",
         "QWDuplexFeed",
         {"automatic", "manual"},
         "automatic",
         "manual:manual"},
        {"AJSGetValidValuesDuplexFeedHeuristic",
         "QWDuplexFeed",
         {"manual", "automatic"},
         "manual",
         "manual:manual"},
        {"AJSGetValidValuesDuplexFeedHeuristic",
         "QWDuplexFeed",
         {"manual"},
         "manual",
         "manual:manual"},
        // The companions: only the first listed state counts.
        {"AJSGetValidValuesDuplexESHeuristic",
         "QWDuplexEnabledState",
         {"mutable-enabled", "mutable-hidden"},
         "mutable-hidden",
         "mutable-disabled:mutable-disabled"},
        {"AJSGetValidValuesDuplexFeedESHeuristic",
         "QWDuplexEnabledState",
         {"mutable-enabled"},
         "mutable-enabled",
         "mutable-disabled:mutable-disabled"},
        {"AJSGetValidValuesDuplexESHeuristic",
         "QWDuplexEnabledState",
         {"mutable-hidden", "mutable-enabled"},
         "mutable-enabled",
         "mutable-enabled:mutable-hidden,mutable-enabled"},
        {"AJSGetValidValuesDuplexFeedESHeuristic",
         "QWDuplexEnabledState",
         {"mutable-disabled"},
         "mutable-disabled",
         "mutable-disabled:mutable-disabled"},
        {"AJSGetValidValuesDuplexESHeuristic", "QWDuplexEnabledState", {}, nullptr, ":"},
    };
    for (Case const& c : cases) {
        DuplexJob fixture;
        fixture.Custom(700, 800);  // wider than the duplexer takes
        EXPECT_EQ(
            fixture.Run(Constrained(c.className), fixture.job[c.setting], c.list, c.defaultName),
            c.expected)
            << c.className << " " << c.setting << " default "
            << (c.defaultName ? c.defaultName : "0");
        // Inside the constraint nothing changes.
        fixture.Custom(600, 800);
        // A fresh job for the fitting size: 600 points is 20000 units, within 20400, and 800
        // points is about 26667, within 33600.
        DuplexJob inside;
        inside.Custom(600, 800);
        // The expected text is made from the row's own input by the same helpers, so it stays
        // right for an empty list or a default that is not listed.
        const std::string unchanged =
            Names(inside.job[c.setting], Refs(inside.job[c.setting], c.list, c.defaultName));
        EXPECT_EQ(
            inside.Run(Constrained(c.className), inside.job[c.setting], c.list, c.defaultName),
            unchanged)
            << c.className;
    }
}

// Both enabled-state classes answer with the companion's own "mutable-disabled" value. Where the
// companion does not hold it there is nothing to switch to, so the pick stays even though the
// paper is too wide.
TEST(DuplexDecisionTest, ACompanionWithoutADisabledStateIsLeftAlone) {
    TestJob job;
    // The custom size is the only value and therefore the current one; at 700 points, about 23333
    // units, it is over the maximum width.
    ASetting* physical = job.Add("QWPhysicalPaperSize", {PaperSize("custom", 700, 800)});
    (void)physical;
    ASetting* duplex = job.Add("QWDuplex", {"false", "true"});
    ASetting* companion = job.Companion(duplex, {"mutable-enabled", "mutable-hidden"});
    for (char const* name :
         {"AJSGetValidValuesDuplexESHeuristic", "AJSGetValidValuesDuplexFeedESHeuristic"}) {
        Owned<IJSGVVHeuristic> heuristic =
            CreateFrom<IJSGVVHeuristic>(Constrained(name), "QWDuplexEnabledState", &job.Job());
        ValuePick<unsigned int> pick = Refs(companion, {"mutable-enabled"}, "mutable-enabled");
        heuristic->Execute(pick);
        EXPECT_EQ(Names(companion, pick), "mutable-enabled:mutable-enabled") << name;
    }
}

// The value classes look their value up (all valid values of the own setting, with its
// GetAllValidValues heuristics) before they measure the paper; the enabled-state classes
// measure first and ask only for a size outside.
TEST(DuplexDecisionTest, TheValueIsLookedUpBeforeOrAfterThePaperIsMeasured) {
    // The test heuristic's class has to be registered before it can be attached by name in the
    // loop below.
    engine_test::RegisterTestHeuristics();
    int asked = 0;
    // Counts and leaves the map alone, so the lookup finds the same values as without the test
    // heuristic.
    engine_test::Hooks().getAllValidValues =
        [&asked](IJSHeuristic*, std::map<unsigned int, ASettingValueResource>&) { ++asked; };
    struct Case {
        char const* className;
        char const* setting;
        std::vector<char const*> list;
        int askedInside;
        int askedOutside;
    };
    // The last two columns are lookups for a fitting and for a too wide paper. A 0 in the first of
    // them means the paper was measured before the values were asked for.
    const Case cases[] = {
        {"AJSGetValidValuesDuplexHeuristic", "QWDuplex", {"false", "true"}, 1, 1},
        {"AJSGetValidValuesDuplexFeedHeuristic", "QWDuplexFeed", {"automatic", "manual"}, 1, 1},
        {"AJSGetValidValuesDuplexESHeuristic", "QWDuplexEnabledState", {"mutable-enabled"}, 0, 1},
        {"AJSGetValidValuesDuplexFeedESHeuristic",
         "QWDuplexEnabledState",
         {"mutable-enabled"},
         0,
         1},
    };
    for (Case const& c : cases) {
        DuplexJob fixture;
        AttachGetAllValidValues(fixture.job[c.setting], "ATestGAVVHeuristic");
        for (bool outside : {false, true}) {
            fixture.Custom(outside ? 700 : 600, 800);
            // Cleared after the paper has been selected, so that only lookups made during Run are
            // counted.
            asked = 0;
            fixture.Run(Constrained(c.className), fixture.job[c.setting], c.list, c.list.front());
            EXPECT_EQ(asked, outside ? c.askedOutside : c.askedInside)
                << c.className << (outside ? " outside" : " inside");
        }
    }
}

// The heuristic does not swallow errors from the job: a missing paper setting and a value of the
// wrong class reach the caller as different exceptions.
TEST(DuplexDecisionTest, MissingSettingsAndValuesOfAnotherClassPassOn) {
    TestJob job;
    job.Add("QWDuplex", {"false", "true"});
    Owned<IJSGVVHeuristic> heuristic = CreateFrom<IJSGVVHeuristic>(
        Constrained("AJSGetValidValuesDuplexHeuristic"), "QWDuplex", &job.Job());
    ValuePick<unsigned int> pick = Refs(job["QWDuplex"], {"false", "true"}, "true");
    EXPECT_THROW(heuristic->Execute(pick), AQWNotFoundException);
    // A physical paper size that holds no paper-size value.
    job.Add("QWPhysicalPaperSize", {"letter"});
    EXPECT_THROW(heuristic->Execute(pick), AQWBadParameterException);
    // The same pick went through both failed runs, so this shows that a failure leaves no partial
    // change behind.
    EXPECT_EQ(Names(job["QWDuplex"], pick), "true:false,true");
}
