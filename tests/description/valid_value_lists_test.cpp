// Valid-value lists from rules and from matrices, and the table of combinations.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "DescriptionTestSupport.h"
#include "description/multi_vector.h"
#include "foundation/AQWExceptions.h"
#include "values/ASettingValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Block;
using qwtest::DescribedPrinter;
using qwtest::JobSettings;
using qwtest::StringSetting;

namespace {

// Both bounds belong to the range: 0 and 65535 make 65536 values, the figure the test of the too
// large table counts on.
std::string IntegerRange(std::string const& codeName, int minimum, int maximum) {
    return "<" + codeName + "><user-name Type=\"STRING\">" + codeName +
           "</user-name><value-type Type=\"STRING\">AIntegerValue</value-type>"
           "<possible-values><r><minimum Type=\"INTEGER\">" + std::to_string(minimum) +
           "</minimum><maximum Type=\"INTEGER\">" + std::to_string(maximum) +
           "</maximum></r></possible-values></" + codeName + ">";
}

// A setting over the dependencies D1 ... Dn of two values each.
std::string Dependencies(int count) {
    // For count 2 the rule reads "s1: D1 in {x} and D2 in {x}.", so s1 is valid in just one of the
    // 2^count combinations, the one where all dependencies are x.
    std::string settings;
    std::string rule;
    for (int k = 1; k <= count; ++k) {
        std::string const name = "D" + std::to_string(k);
        settings += StringSetting(name, "x,y");
        rule += std::string(k == 1 ? "" : " and ") + name + " in {x}";
    }
    // The dependencies stand in front of S in the text, and s0 has no rule, so it stays valid in
    // all combinations.
    return settings + StringSetting("S", "s0,s1", Block("valid-values", "s1: " + rule + "."));
}

// The text has no possible-values element: the values of the setting appear only inside the cells.
// axes lists the code names of the dependencies, separated by commas.
std::string Matrix(std::string const& codeName, std::string const& axes,
                   std::string const& cells) {
    return "<" + codeName + "><user-name Type=\"STRING\">" + codeName +
           "</user-name><value-type Type=\"STRING\">AStringValue</value-type>"
           "<matrix-values Type=\"MATRIX\" Axes=\"" + axes + "\">" + cells +
           "</matrix-values></" + codeName + ">";
}

// name holds one coordinate per axis, joined by dots in the order of the axes, such as "x.y", or
// _ANY_ as a wildcard. values is a comma-separated list, and defaults is ready-made text, usually
// from Default.
std::string Cell(std::string const& name, std::string const& values,
                 std::string const& defaults = "") {
    std::string out = "<" + name + ">";
    std::string::size_type start = 0;
    // With "a,b" the start goes 0, 2, 4 and the loop ends as 4 is past the size 3. The test for
    // empty is needed because start 0 would otherwise pass and add an element without a name; a
    // trailing comma would do the same.
    while (!values.empty() && start <= values.size()) {
        std::string::size_type comma = values.find(',', start);
        if (comma == std::string::npos) comma = values.size();
        std::string const value = values.substr(start, comma - start);
        out += "<" + value + " Type=\"STRING\">" + value + "</" + value + ">";
        start = comma + 1;
    }
    return out + defaults + "</" + name + ">";
}

// The name is not checked against the values of the cell, which lets a test pass an empty or
// unknown default.
std::string Default(std::string const& name) {
    return "<Default Type=\"STRING\">" + name + "</Default>";
}

}  // namespace

TEST(ValidValueLists, TheMostFrequentResultIsUnconditionalAndTiesGoByResultOrder) {
    // a0, a1: b1 b0 / b0 (b1's rule comes first); a2, a3: b0 / b0. Two each, equal defaults:
    // the smaller list wins.
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a0,a1,a2,a3") +
        StringSetting("B", "b0,b1",
                      Block("valid-values", "b1: A in {a0, a1}.") +
                          Block("default-value", "b1 if A in {a2, a3}."))));
    printer.Build();
    // Picks prints the unconditional pick first and the conditional ones after it, separated by
    // bars; a pick is its valid values, a slash and its default. For a2 and a3 the default rule of
    // b1 holds, but b1 is not valid there, so b0 is the default.
    EXPECT_EQ("b0 / b0 | b1 b0 / b0", printer.Picks("B"));
    // a0 and a1 have the same result and share one conditional entry; a2 and a3 are served by the
    // unconditional one.
    EXPECT_EQ(1u, printer.Setting("B")->GetConditionalValidValues().size());
}

TEST(ValidValueLists, TheFirstDependencyVariesFastest) {
    DescribedPrinter printer(JobSettings(
        StringSetting("P", "p0,p1") + StringSetting("Q", "q0,q1") +
        StringSetting("S", "s0,s1,s2,s3,s4",
                      Block("valid-values",
                            "s1: P in {p0} and Q in {q0}. s2: P in {p1} and Q in {q0}. "
                            "s3: P in {p0} and Q in {q1}. s4: P in {p1} and Q in {q1}."))));
    printer.Build();
    // Each combination has its own result; (p0, q0) has the smallest and is unconditional.
    std::vector<ASetting*> dependencies;
    printer.Setting("S")->GetDependencies(dependencies);
    // An assertion that ends the test, since the next line reads the first element.
    ASSERT_EQ(2u, dependencies.size());
    // The test does not fix which dependency comes first, so it accepts both. With P first the
    // walk is (p0,q0), (p1,q0), (p0,q1), (p1,q1), giving s1, s2, s3, s4; with Q first s2 and s3
    // change places.
    bool const pFirst = dependencies[0] == printer.Setting("P");
    EXPECT_EQ(pFirst ? "s1 s0 / s0 | s2 s0 / s0 | s3 s0 / s0 | s4 s0 / s0"
                     : "s1 s0 / s0 | s3 s0 / s0 | s2 s0 / s0 | s4 s0 / s0",
              printer.Picks("S"));
}

TEST(ValidValueLists, SingleValidValueModeTakesTheFirstThatHolds) {
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a,b,c",
                      Block("single-valid-value", "a if not true. b if not false. c if not false.") +
                          Block("default-value", "c if not false."))));
    printer.Build();
    // The rule of a is false, b is the first that holds, and c is left out although its rule holds
    // too. The default rule names c, which is not in the list, so the default falls to b.
    EXPECT_EQ("b / b", printer.Picks("A"));
}

TEST(ValidValueLists, ARuleThatCannotBeJudgedListsItsValue) {
    // "not Region" is no boolean: the valid pass lists the value all the same, but it is no
    // default candidate; a default rule that cannot be judged is passed over.
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a,b", Block("valid-values", "a: not Region.")) +
        StringSetting("B", "a,b,c", Block("single-valid-value", "a if not Region. b if not false.")) +
        StringSetting("C", "a,b", Block("default-value", "a if not Region. b otherwise."))));
    printer.Build();
    EXPECT_EQ("a b / b", printer.Picks("A"));
    // The unjudged a is listed but does not end the search; b, the first rule that holds, does, so
    // c is missing.
    EXPECT_EQ("a b / a", printer.Picks("B"));
    // C has no valid-values rules, so both values are listed and only the default is decided by
    // rule: a is passed over and the otherwise branch gives b.
    EXPECT_EQ("a b / b", printer.Picks("C"));
}

TEST(ValidValueLists, NineDependenciesAreBuiltAndTenRefused) {
    DescribedPrinter nine(JobSettings(Dependencies(9)));
    nine.Build();
    // Nine dependencies of two values make 512 combinations; 511 of them give s0 alone, so that
    // result is unconditional and a single conditional entry remains.
    EXPECT_EQ("s0 / s0 | s1 s0 / s0", nine.Picks("S"));
    DescribedPrinter ten(JobSettings(Dependencies(10)));
    EXPECT_THROW(ten.Build(), AQWBadParameterException);
    // The refusal has to come before the first rule is evaluated, not after part of the table has
    // been filled.
    EXPECT_EQ(0u, ten.parser.GetRuleEvaluationCount());
}

TEST(ValidValueLists, ATooLargeTableIsRefusedBeforeAnyEvaluation) {
    // 65536 by 65536 combinations: zero in 32 bits, far above the cap in 64.
    DescribedPrinter printer(JobSettings(
        IntegerRange("P", 0, 65535) + IntegerRange("Q", 0, 65535) +
        StringSetting("S", "s0,s1", Block("valid-values", "s1: P in {1} and Q in {1}."))));
    EXPECT_THROW(printer.Build(), AQWBadParameterException);
    // A product wrapped to zero would slip under a cap, so the count of evaluations shows that the
    // size was judged at full width and up front.
    EXPECT_EQ(0u, printer.parser.GetRuleEvaluationCount());
}

TEST(ValidValueLists, EachCombinationIsEvaluatedOnce) {
    DescribedPrinter printer(JobSettings(
        StringSetting("P", "p0,p1,p2") +
        StringSetting("S", "s0,s1", Block("valid-values", "s1: P in {p0}.") +
                                        Block("default-value", "s1 if P in {p0}."))));
    printer.Build();
    // Three combinations: the valid rule of s1 each time, the default rule of s1 where s1 is
    // valid.
    EXPECT_EQ(4u, printer.parser.GetRuleEvaluationCount());
    // p1 and p2 both give s0 alone, two combinations against one, which makes that result the
    // unconditional one.
    EXPECT_EQ("s0 / s0 | s1 s0 / s1", printer.Picks("S"));
}

TEST(MatrixSettings, WildcardCellsAreStoredFirst) {
    DescribedPrinter printer(JobSettings(
        StringSetting("P", "x,xx") + StringSetting("Q", "y,z") +
        Matrix("M", "P, Q", Cell("x.y", "c", Default("c")) + Cell("x._ANY_", "a,b", Default("a")))));
    AJobSettings& job = printer.Build();
    // A dash stands for no default. No cell covers P = xx, and the unconditional pick is empty.
    // The wildcard cell comes before x.y although it is written after it.
    EXPECT_EQ(" / - | a b / a | c / c", printer.Picks("M"));
    (void)job;
    ASetting* m = printer.Setting("M");
    // P = x and Q = y is matched by both cells, so the lookup below shows which of them wins.
    ASetting::VariantValueSet set;
    set[AQWString("P")] = printer.Setting("P")->FindValueMatchingCodeName(AQWString("x"));
    set[AQWString("Q")] = printer.Setting("Q")->FindValueMatchingCodeName(AQWString("y"));
    ValueRefSet references;
    m->FromVariantType(set, &references, false);
    // The pick of the wildcard is found, not that of the exact cell x.y: the order in which the
    // cells are stored decides, not how closely they match.
    EXPECT_EQ("a b / a", qwtest::PickText(*m, m->GetValidValueRefs(references, true)));
}

TEST(MatrixSettings, DefaultsAndUnavailableChildren) {
    DescribedPrinter printer(JobSettings(
        StringSetting("P", "p0,p1,p2,p3") +
        Matrix("M", "P",
               Cell("p0", "a,b", Default("") + Default("b")) + Cell("p1", "a,b") +
               Cell("p2", "a", Default("zz")) +
               "<p3><a Type=\"STRING\" Platform=\"OSX LT 10.5\">a</a></p3>" +
               Cell("_ANY_", "c", Default("c")))));
    printer.Build();
    // Cells in coordinate order after the wildcard: p0 (the second Default), p1 (none),
    // p2 (a default naming no value: none), p3 (every child unavailable: empty).
    EXPECT_EQ("c / c | a b / b | a b / - | a / - |  / -", printer.Picks("M"));
}

TEST(MatrixSettings, ACellNamingNoValueOfItsAxisAppliesNowhere) {
    DescribedPrinter printer(JobSettings(
        StringSetting("P", "p0,p1") +
        Matrix("M", "P", Cell("p0", "a", Default("a")) + Cell("pz", "b", Default("b")) +
                             Cell("_ANY_", "a,c", Default("c")))));
    printer.Build();
    // P has no value pz, so the pick of that cell is absent from the result, while the cells
    // around it are kept.
    EXPECT_EQ("a c / c | a / a", printer.Picks("M"));
}

TEST(MatrixSettings, ACellWithTheWrongNumberOfCoordinatesFails) {
    DescribedPrinter printer(JobSettings(
        StringSetting("P", "p0") + StringSetting("Q", "q0") + StringSetting("R", "r0") +
        Matrix("M", "P,Q,R", Cell("p0.q0", "a"))));
    // Three axes need three coordinates; "p0.q0" has two, and the gap is not filled with a
    // wildcard.
    EXPECT_THROW(printer.Build(), AQWBadParameterException);
}

TEST(MultiVector, WalksEveryCellOnceTheFirstIndexFastest) {
    multi_vector<int> table;
    // The second argument is the largest number of cells allowed; 2 times 3 is 6, well below 100.
    table.Resize({2, 3}, 100);
    EXPECT_EQ(6u, table.size());
    std::vector<std::vector<uint32_t>> order;
    int n = 0;
    for (auto cell = table.begin(); cell != table.end(); ++cell) {
        order.push_back(cell.GetIndices());
        *cell = n++;
    }
    std::vector<std::vector<uint32_t>> const expected = {{0, 0}, {1, 0}, {0, 1},
                                                         {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(expected, order);
    auto end = table.end();
    // Stepping past the end must leave the iterator equal to end, so a further increment cannot
    // start a new round.
    ++end;
    EXPECT_FALSE(end != table.end());
    // One index for a table of two dimensions.
    EXPECT_THROW(*multi_vector<int>::iterator(&table, {0}), AQWBadParameterException);
    // The first index may be 0 or 1, so 2 is out of range although the second index, 2, is
    // allowed.
    EXPECT_THROW(*multi_vector<int>::iterator(&table, {2, 2}), AQWBadParameterException);
    // 1000 times 1000 is one more than the cap. The refused call must leave the table as it was,
    // which the size of 6 checks next.
    EXPECT_THROW(table.Resize({1000, 1000}, 999999), AQWBadParameterException);
    EXPECT_EQ(6u, table.size());
}

namespace {

// A value class whose decoding runs out of memory.
class AOutOfMemoryValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AOutOfMemoryValue";
    static AClassFactory<AOutOfMemoryValue> sFactory;
    // Throws at once, so the failure comes from decoding and needs no real shortage of memory.
    void Deserialize(ISettingValueDecoder const*) override { throw std::bad_alloc(); }
};
AOutOfMemoryValue::AClassFactory<AOutOfMemoryValue> AOutOfMemoryValue::sFactory(
    AOutOfMemoryValue::kTypeName);

}  // namespace

TEST(ValidValueLists, OutOfMemoryWhileDecodingAValueEndsTheBuild) {
    // Has to run before Build, because the settings text refers to the class by its type name
    // alone.
    AOutOfMemoryValue::sFactory.Register();
    DescribedPrinter printer(JobSettings(
        "<A><user-name Type=\"STRING\">A</user-name><value-type Type=\"STRING\">"
        "AOutOfMemoryValue</value-type><possible-values><a Type=\"STRING\">a</a>"
        "</possible-values></A>"));
    // The exception must reach the caller as it is, neither turned into a bad parameter nor
    // swallowed by leaving the value out.
    EXPECT_THROW(printer.Build(), std::bad_alloc);
}
