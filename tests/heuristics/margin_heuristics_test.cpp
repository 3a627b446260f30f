// The margin GetValue heuristics: the margin range of another setting's paper size, the
// dictionary forms with their range numbering, the three margin numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "GetValueTestSupport.h"
#include "HeuristicTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "heuristics/AJSGetMarginsRangeHeuristic.h"
#include "heuristics/AJSGetValueMarginHeuristic.h"
#include "values/AIntegerValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace get_value_test;
using heuristic_test::CloneOf;
using heuristic_test::CreateFrom;
using heuristic_test::Equal;
using heuristic_test::HeuristicDictionary;

namespace {

// Checks the two margin heuristics through the values they produce and the dictionaries they read
// and write. For the range heuristic, WithMargins builds a paper size, RangesDictionary describes
// numbered ranges, and the dictionary is attached to a setting whose GetValue answers with code
// name i0, i1 or i2. Other tests create heuristics straight from dictionaries and compare what is
// read, written back and cloned, including gaps, odd counts and values of the wrong type. The last
// two tests cover the heuristic with three numbers, which stores them but leaves the value given
// to Execute alone.
typedef AJSGetMarginsRangeHeuristic::ARangeBounds ARangeBounds;

// A 600 x 800 point size with these margins (top, left, bottom, right).
ASettingValueResource WithMargins(PMRect margins) {
    // The height 800 comes before the width 600 because PMRect lists top, left, bottom, right.
    // Bottom and right margins are distances from the far edges, so {12, 12, 15, 12} gives the
    // inner rectangle {12, 12, 785, 588}.
    return PaperWithRects(
        "sized", PMRect{0, 0, 800, 600},
        PMRect{margins.top, margins.left, 800 - margins.bottom, 600 - margins.right});
}

// A margins-range dictionary for the paper setting with these ranges numbered from 1.
ADictionary RangesDictionary(char const* paperSetting, std::vector<ARangeBounds> const& ranges) {
    ADictionary dictionary = HeuristicDictionary("AJSGetMarginsRangeHeuristic");
    dictionary.SetData(AQWString(kGetMarginsRangePaperSettingNameKey), AQWString(paperSetting));
    dictionary.SetData(AQWString(kGetMarginsRangeRangesCountKey), static_cast<int>(ranges.size()));
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Dictionary numbers start at 1: ranges[0] becomes Range1LowerBound and Range1UpperBound.
        ranges[i].WriteToDictionary(dictionary, static_cast<int>(i + 1));
    }
    return dictionary;
}

AJSGetMarginsRangeHeuristic const* AsRange(IJSGVHeuristic const* heuristic) {
    // Null for a heuristic of another class; the callers use the result unchecked, so they must
    // pass a margins-range heuristic.
    return dynamic_cast<AJSGetMarginsRangeHeuristic const*>(heuristic);
}

std::string RangesText(IJSGVHeuristic const* heuristic) {
    std::string text;
    for (ARangeBounds const& range : AsRange(heuristic)->GetRanges()) {
        if (!text.empty()) text += ",";
        // The casts drop fractions: bounds of 10.5 and 20.25 would read 10-20, so this text suits
        // whole-number bounds only.
        text += std::to_string(static_cast<int>(range.GetLower())) + "-" +
                std::to_string(static_cast<int>(range.GetUpper()));
    }
    return text;
}

int Number(ADictionary const& dictionary, char const* key) {
    int number = 0;
    dictionary.GetData(AQWString(key), &number);
    return number;
}

// Neighbouring ranges share a bound. The lower bound belongs to a range and the upper does not, so
// a margin of 10 lies in kSecond only and 20 in kThird only.
const ARangeBounds kFirst(0.0, 10.0);
const ARangeBounds kSecond(10.0, 20.0);
const ARangeBounds kThird(20.0, 30.0);

}  // namespace

// Range 1 wins over range 2, and a single fitting top or right margin is enough for it: {5, 12,
// 12, 12} gives 1 although its bottom of 12 lies in range 2. Range 2 looks at the bottom margin
// alone, so {12, 12, 15, 12} gives 2 but {15, 15, 25, 15} gives 0.
TEST(MarginsRangeHeuristicTest, TheMarginsFallIntoTheFirstOrTheSecondRange) {
    struct Row {
        char const* what;
        PMRect margins;
        std::vector<ARangeBounds> ranges;
        int expected;
    };
    const std::vector<ARangeBounds> two{kFirst, kSecond};
    // Two special cases give 0 although a margin lies in a range: four zero margins, and a list of
    // fewer than two ranges, as with margins of 5 and only kFirst.
    const std::vector<Row> rows = {
        {"top in range 1", {5, 12, 12, 12}, two, 1},
        {"right in range 1", {12, 12, 12, 3}, two, 1},
        {"bottom in range 2", {12, 12, 15, 12}, two, 2},
        {"bottom beyond both", {12, 12, 25, 15}, two, 0},
        {"lower bound inside range 1", {0, 12, 12, 12}, two, 1},
        {"lower bound inside range 2", {12, 12, 10, 12}, two, 2},
        {"upper bound outside range 1", {10, 10, 25, 10}, two, 0},
        {"upper bound outside range 2", {12, 12, 20, 12}, two, 0},
        {"range 2 for the bottom only", {15, 15, 25, 15}, two, 0},
        {"all margins zero", {0, 0, 0, 0}, two, 0},
        {"one range", {5, 5, 5, 5}, {kFirst}, 0},
        {"no range", {5, 5, 5, 5}, {}, 0},
        {"a third range never counted", {25, 25, 25, 25}, {kFirst, kSecond, kThird}, 0},
        {"a third range, range 2 still counts", {25, 25, 15, 25}, {kFirst, kSecond, kThird}, 2},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        AJobSettings job(false);
        AddFree(job, "QWPhysicalPaperSize", WithMargins(row.margins));
        // 7 is no possible answer here, so i0 shows that the heuristic ran and did not just leave
        // the setting's value.
        ASetting* range = AddFree(job, "QWMarginsRange", Integer(7));
        range->AddGetValueHeuristic(RangesDictionary("QWPhysicalPaperSize", row.ranges));
        EXPECT_EQ(Code(range->GetValue()), "i" + std::to_string(row.expected));
    }
}

// A paper size that cannot be had counts as an ordinary 0, not as an error, whether the paper
// setting is absent from the job or present without a value.
TEST(MarginsRangeHeuristicTest, WithoutAPaperSizeTheResultIsZero) {
    struct Row {
        char const* what;
        char const* paperSetting;
        bool addPaper;
        ASettingValueResource paper;
    };
    const std::vector<Row> rows = {
        {"the paper setting missing", "QWPhysicalPaperSize", false, ASettingValueResource()},
        {"an empty paper setting name", "", true, WithMargins({5, 5, 5, 5})},
        {"the paper setting without a value", "QWPhysicalPaperSize", true, ASettingValueResource()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        AJobSettings job(false);
        if (row.addPaper) AddFree(job, "QWPhysicalPaperSize", row.paper);
        ASetting* range = AddFree(job, "QWMarginsRange", Integer(7));
        range->AddGetValueHeuristic(RangesDictionary(row.paperSetting, {kFirst, kSecond}));
        EXPECT_EQ(Code(range->GetValue()), "i0");
    }
}

TEST(MarginsRangeHeuristicTest, FailuresReadingThePaperSizeCountByTheirFamily) {
    // Has to run before ATestGVHeuristic is used by name below.
    engine_test::RegisterTestHeuristics();
    AJobSettings job(false);
    ASetting* paper = AddFree(job, "QWPhysicalPaperSize", WithMargins({5, 5, 5, 5}));
    paper->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
    ASetting* range = AddFree(job, "QWMarginsRange", Integer(7));
    range->AddGetValueHeuristic(RangesDictionary("QWPhysicalPaperSize", {kFirst, kSecond}));
    EXPECT_EQ(Code(range->GetValue()), "i1");

    // The hook acts as the body of the test heuristic on the paper setting, so the throw happens
    // inside the read that range->GetValue() makes. This exception becomes 0, while the
    // std::runtime_error further down reaches the caller.
    engine_test::Hooks().getValue = [](IJSHeuristic*, ASettingValueResource&) {
        throw AQWNotReadyException();
    };
    EXPECT_EQ(Code(range->GetValue()), "i0");
    engine_test::Hooks().getValue = [](IJSHeuristic*, ASettingValueResource&) {
        throw std::runtime_error("not of the family");
    };
    EXPECT_THROW(range->GetValue(), std::runtime_error);
    // A value that is no paper size.
    engine_test::Hooks().getValue = [](IJSHeuristic*, ASettingValueResource& value) {
        value = Bool(true);
    };
    // The read itself succeeds here and yields a boolean; using it as a paper size is what fails,
    // and that exception is not turned into 0.
    EXPECT_THROW(range->GetValue(), AQWBadParameterException);
}

TEST(MarginsRangeHeuristicTest, EveryValueBecomesTheResultsIntegerValue) {
    for (ASettingValueResource given : {Integer(2), Bool(false), WithMargins({1, 1, 1, 1})}) {
        SCOPED_TRACE(Code(given));
        AJobSettings job(false);
        // The top margin of 5 alone lies in range 1, which fixes the result at 1 whatever value
        // the range setting starts with.
        AddFree(job, "QWPhysicalPaperSize", WithMargins({5, 30, 30, 30}));
        ASetting* range = AddFree(job, "QWMarginsRange", given);
        range->AddGetValueHeuristic(RangesDictionary("QWPhysicalPaperSize", {kFirst, kSecond}));
        const ASettingValueResource result = range->GetValue();
        ASSERT_NE(dynamic_cast<AIntegerValue*>(result.get()), nullptr);
        EXPECT_EQ(Code(result), "i1");
        EXPECT_EQ(std::string(result.ToUserString().GetCString()), "1");
        EXPECT_EQ(QWSettingValue::ValueToSInt16(result), 1);
    }
}

// The user name tells where the value came from. For result 1 the setting's own value with code
// name i1 is found and shows "narrow". For result 2 the setting holds no i2, so the value shows
// the bare number and the setting reports itself invalid.
TEST(MarginsRangeHeuristicTest, TheSettingsOwnValueOfTheResultIsHandedOut) {
    // The setting holds i0 and i1 under names of its own, and no i2.
    auto named = [](int number, char const* userName) {
        return ASettingValueResource(AIntegerValue::CreateFromParameters(
            AQWString(("i" + std::to_string(number)).c_str()), AQWString(userName), number));
    };
    struct Row {
        PMRect margins;
        char const* code;
        char const* user;
        bool valid;
    } const rows[] = {
        {{5, 30, 30, 30}, "i1", "narrow", true},
        {{0, 0, 0, 0}, "i0", "none", true},
        {{12, 12, 15, 12}, "i2", "2", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.code);
        AJobSettings job(false);
        AddFree(job, "QWPhysicalPaperSize", WithMargins(row.margins));
        ASetting* range = AddValues(job, "QWMarginsRange", {named(0, "none"), named(1, "narrow")});
        range->AddGetValueHeuristic(RangesDictionary("QWPhysicalPaperSize", {kFirst, kSecond}));
        // A setting depending on the range keeps answering whatever the range reports.
        ASetting* dependent =
            AddValues(job, "QWDependent", {engine_test::Value("d0"), engine_test::Value("d1")});
        // With this link in place, the third row asks the dependent setting for its valid values
        // while the range it relies on is invalid; that must neither throw nor make the dependent
        // invalid.
        job.AddDependency(range, dependent);
        const ASettingValueResource result = range->GetValue();
        EXPECT_EQ(Code(result), row.code);
        EXPECT_EQ(std::string(result.ToUserString().GetCString()), row.user);
        EXPECT_EQ(range->IsValid(), row.valid);
        EXPECT_NO_THROW(dependent->GetValidValues());
        EXPECT_TRUE(dependent->IsValid());
    }
}

// A range needs both bounds. Without Range2UpperBound the second range is left out and reading
// goes on to the third, which is then written as number 2, with the count lowered from 3 to 2.
TEST(MarginsRangeHeuristicTest, RangesAreRenumberedAfterAGap) {
    AJobSettings job(false);
    ADictionary dictionary = RangesDictionary("QWPhysicalPaperSize", {kFirst, kSecond, kThird});
    dictionary.RemoveItem(AQWString("Range2UpperBound"));
    auto heuristic = CreateFrom<IJSGVHeuristic>(dictionary, "QWMarginsRange", &job);
    EXPECT_EQ(RangesText(heuristic.get()), "0-10,20-30");
    const ADictionary written = heuristic->GetDictionary();
    EXPECT_EQ(Number(written, "RangesCount"), 2);
    EXPECT_EQ(written.ContainsKey(AQWString("Range3LowerBound")), false);
    EXPECT_EQ(ARangeBounds(written, 2).GetLower(), 20);
    EXPECT_EQ(ARangeBounds(written, 2).GetUpper(), 30);
    EXPECT_THROW(ARangeBounds(written, 3), AQWNotFoundException);
}

// The count is an upper limit on the range numbers read, not a promise that they exist: 1 reads
// the first of two, 2147483647 reads the two present, and 0, -1 or no count reads none.
TEST(MarginsRangeHeuristicTest, TheCountAndThePaperSettingNameDecideWhatIsRead) {
    struct Row {
        char const* what;
        void (*change)(ADictionary&);
        std::string ranges;
        std::string paperSetting;
    };
    const Row rows[] = {
        {"no paper setting name drops every range",
         [](ADictionary& d) { d.RemoveItem(AQWString(kGetMarginsRangePaperSettingNameKey)); }, "",
         ""},
        {"count 0", [](ADictionary& d) { d.SetData(AQWString("RangesCount"), 0); }, "", "QWPaper"},
        {"count -1", [](ADictionary& d) { d.SetData(AQWString("RangesCount"), -1); }, "",
         "QWPaper"},
        {"no count", [](ADictionary& d) { d.RemoveItem(AQWString("RangesCount")); }, "", "QWPaper"},
        {"count 1 of 2", [](ADictionary& d) { d.SetData(AQWString("RangesCount"), 1); }, "0-10",
         "QWPaper"},
        {"a huge count reads the ranges present",
         [](ADictionary& d) { d.SetData(AQWString("RangesCount"), 2147483647); }, "0-10,10-20",
         "QWPaper"},
        {"keys with leading zeros are other keys",
         [](ADictionary& d) {
             d.SetData(AQWString("RangesCount"), 2147483647);
             // Taken for number 3, this pair would add "1-2" to the text. A key counts only when
             // spelled exactly as it is written, without padding or a trailing letter.
             d.SetData(AQWString("Range03LowerBound"), 1.0);
             d.SetData(AQWString("Range03UpperBound"), 2.0);
             d.SetData(AQWString("Range4LowerBoundX"), 1.0);
         },
         "0-10,10-20", "QWPaper"},
    };
    AJobSettings job(false);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ADictionary dictionary = RangesDictionary("QWPaper", {kFirst, kSecond});
        row.change(dictionary);
        // No QWPaper setting is added to this job, yet creation succeeds: reading the dictionary
        // only stores the name.
        auto heuristic = CreateFrom<IJSGVHeuristic>(dictionary, "QWMarginsRange", &job);
        EXPECT_EQ(RangesText(heuristic.get()), row.ranges);
        EXPECT_EQ(std::string(AsRange(heuristic.get())->GetPaperSettingName().GetCString()),
                  row.paperSetting);
        // What is written is always complete.
        const ADictionary written = heuristic->GetDictionary();
        EXPECT_TRUE(written.ContainsKey(AQWString(kGetMarginsRangePaperSettingNameKey)));
        EXPECT_TRUE(written.ContainsKey(AQWString(kGetMarginsRangeRangesCountKey)));
    }
}

// A bound of the wrong type is treated more strictly than a missing one: a missing bound drops its
// range, while the text "ten" stops creation altogether. The count follows the same rule even when
// its text spells a number.
TEST(MarginsRangeHeuristicTest, BoundsThatAreNoNumbersMakeNothing) {
    AJobSettings job(false);
    ADictionary dictionary = RangesDictionary("QWPaper", {kFirst, kSecond});
    dictionary.SetData(AQWString("Range2LowerBound"), AQWString("ten"));
    EXPECT_THROW(CreateFrom<IJSGVHeuristic>(dictionary, "QWMarginsRange", &job),
                 AQWNotReadyException);
    ADictionary count = RangesDictionary("QWPaper", {kFirst});
    count.SetData(AQWString("RangesCount"), AQWString("1"));
    EXPECT_THROW(CreateFrom<IJSGVHeuristic>(count, "QWMarginsRange", &job), AQWNotReadyException);
    EXPECT_THROW(ARangeBounds(dictionary, 2), AQWNotReadyException);
    // Without "HeuristicName" nothing is read.
    ADictionary unnamed = RangesDictionary("QWPaper", {kFirst});
    unnamed.RemoveItem(AQWString(kHeuristicNameKey));
    // Made from a complete dictionary, so the exception on the next line can only come from
    // reading the unnamed one.
    auto heuristic = CreateFrom<IJSGVHeuristic>(RangesDictionary("QWPaper", {kFirst}), "Q", &job);
    EXPECT_THROW(heuristic->ReadDictionary(unnamed), AQWNotFoundException);
}

// Comparisons with NaN are false, so containment has to require that both bounds hold; negating a
// test for "outside" would let 5 into the first range. As it is, the NaN lower bound shuts range 1
// and the bottom margin of 15 picks range 2.
TEST(MarginsRangeHeuristicTest, NaNBoundsHoldNoMargin) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    AJobSettings job(false);
    AddFree(job, "QWPhysicalPaperSize", WithMargins({5, 5, 15, 5}));
    ASetting* range = AddFree(job, "QWMarginsRange", Integer(7));
    range->AddGetValueHeuristic(
        RangesDictionary("QWPhysicalPaperSize", {ARangeBounds(nan, 10.0), kSecond}));
    EXPECT_EQ(Code(range->GetValue()), "i2");
    EXPECT_FALSE(ARangeBounds(0.0, nan).Contains(5));
}

TEST(MarginsRangeHeuristicTest, ADictionaryAndACloneCarryTheSettings) {
    AJobSettings job(false);
    // The fractions in 10.5 and 20.25 must survive the round trip; Equal compares the
    // dictionaries, where RangesText would hide a loss.
    const ADictionary dictionary = RangesDictionary("QWPaper", {kFirst, ARangeBounds(10.5, 20.25)});
    auto heuristic = CreateFrom<IJSGVHeuristic>(dictionary, "QWMarginsRange", &job);
    EXPECT_TRUE(Equal(heuristic->GetDictionary(), dictionary));
    auto again = CreateFrom<IJSGVHeuristic>(heuristic->GetDictionary(), "QWMarginsRange", &job);
    EXPECT_TRUE(Equal(again->GetDictionary(), dictionary));
    auto clone = CloneOf<IJSGVHeuristic>(heuristic.get());
    EXPECT_TRUE(Equal(clone->GetDictionary(), dictionary));
    // Made by name: no paper setting, no ranges.
    auto plain =
        heuristic_test::CreateByName<IJSGVHeuristic>("AJSGetMarginsRangeHeuristic", "Q", &job);
    const ADictionary empty = plain->GetDictionary();
    // The count is written even when it is 0, unlike the numbers of the other margin heuristic.
    EXPECT_EQ(Number(empty, "RangesCount"), 0);
    EXPECT_TRUE(empty.ContainsKey(AQWString(kGetMarginsRangePaperSettingNameKey)));
}

TEST(MarginHeuristicTest, OnlyTheNumbersThatAreNotZeroAreWritten) {
    AJobSettings job(false);
    auto heuristic = CreateFrom<IJSGVHeuristic>(
        HeuristicDictionary("AJSGetValueMarginHeuristic", {{"RollFeederMarginDelta", 5},
                                                           {"MaxPrintSwathWidth", 0},
                                                           {"TwoSidedSideMarginDelta", -7}}),
        "QWMargins", &job);
    ADictionary written = heuristic->GetDictionary();
    // The three entries are the heuristic's name and the two numbers other than zero, 5 and -7.
    // Negative numbers have to be kept, so the rule is "not zero", not "positive".
    EXPECT_EQ(CFDictionaryGetCount(written.GetCFDictionary()), 3);
    EXPECT_EQ(Number(written, "RollFeederMarginDelta"), 5);
    EXPECT_FALSE(written.ContainsKey(AQWString("MaxPrintSwathWidth")));
    EXPECT_EQ(Number(written, "TwoSidedSideMarginDelta"), -7);

    // A borrowed pointer to the same object: changes made through it show up in
    // heuristic->GetDictionary(), and the holder keeps ownership.
    auto* margin = dynamic_cast<AJSGetValueMarginHeuristic*>(heuristic.get());
    margin->SetRollFeederBottomMarginDelta(0);
    margin->SetTwoSidedSideMarginDelta(0);
    // The swath width was 0 from the start, so clearing the other two leaves the name alone.
    EXPECT_EQ(CFDictionaryGetCount(heuristic->GetDictionary().GetCFDictionary()), 1);
    margin->SetMaxPrintSwathWidth(2880);
    margin->SetRollFeederBottomMarginDelta(-3);
    margin->SetTwoSidedSideMarginDelta(4);
    auto clone = CloneOf<IJSGVHeuristic>(heuristic.get());
    EXPECT_TRUE(Equal(clone->GetDictionary(), heuristic->GetDictionary()));
    // Equal would also hold if both sides had lost a number, so one is checked by its value.
    EXPECT_EQ(Number(clone->GetDictionary(), "MaxPrintSwathWidth"), 2880);

    // An absent key keeps its number; one that is no number makes nothing.
    heuristic->ReadDictionary(HeuristicDictionary("AJSGetValueMarginHeuristic"));
    // Since a 0 is left out when written, reading such a dictionary into a heuristic that already
    // holds 2880 does not reset it to 0.
    EXPECT_EQ(Number(heuristic->GetDictionary(), "MaxPrintSwathWidth"), 2880);
    ADictionary bad = HeuristicDictionary("AJSGetValueMarginHeuristic");
    bad.SetData(AQWString("MaxPrintSwathWidth"), AQWString("wide"));
    EXPECT_THROW(CreateFrom<IJSGVHeuristic>(bad, "QWMargins", &job), AQWNotReadyException);
}

TEST(MarginHeuristicTest, ExecuteChangesNothing) {
    AJobSettings job(false);
    auto heuristic = CreateFrom<IJSGVHeuristic>(
        HeuristicDictionary("AJSGetValueMarginHeuristic", {{"MaxPrintSwathWidth", 3}}), "Q", &job);
    for (ASettingValueResource given : {ASettingValueResource(), Integer(4), Bool(true)}) {
        ASettingValueResource value = given;
        heuristic->Execute(value);
        // Pointers are compared, not contents, so even an equal copy put in place of the value
        // would fail. The empty resource has to stay empty.
        EXPECT_EQ(value.get(), given.get());
    }
}
