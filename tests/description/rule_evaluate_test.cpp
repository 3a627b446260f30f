// Rules evaluated over a printer loaded from XML: short-circuits, operand errors and their
// positions, set members, the region, the has-attribute family, and the path cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "RuleTestSupport.h"
#include "description/AJSRule.h"
#include "description/ParseException.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;

// Parses rule texts against a printer fixture, evaluates them for a chosen combination of setting
// values, and checks the boolean result, the error raised or the state of the path cache. The
// fixture's helpers build the rule, turn named values into the map keyed by setting, and hand one
// value name to both parsing and evaluation. Tables drive the plain results and the positioned
// errors. The other tests hold on to a rule to evaluate it repeatedly, or pass in trees built by
// hand. Path lookups go through a cache held by the parser, so the cache tests depend on the order
// of evaluating and clearing.
typedef std::vector<std::pair<char const*, char const*>> Combination;

// GoogleTest builds a new fixture object for each test, so a changed region, a filled path cache
// or recorded calls in one test do not reach the next.
struct EvaluateFixture : ::testing::Test {
    // The returned rule keeps a pointer to the fixture's parser, so it must not outlive the
    // fixture. A text that does not parse raises here, before any evaluation.
    AJSRule Rule(std::string const& text, std::string const& valueName = "v") {
        AJSRule rule(text, 1, &printer.parser);
        rule.Parse(valueName);
        return rule;
    }
    // Goes from setting names to the settings themselves, because evaluation looks a value up by
    // setting. An empty combination gives an empty map, which is how the tests provoke a missing
    // value.
    AJSRule::DependencyValues Values(Combination const& combination) {
        AJSRule::DependencyValues values;
        for (auto const& entry : combination) values[printer.Setting(entry.first)] = entry.second;
        return values;
    }
    // The value name is used twice: parsing writes it over each star in an attribute path or a
    // compared string, and evaluation uses it for a bare * operand or set member. Passing
    // different names to the two steps would make one rule judge two values. The code name tells
    // whose value elements "* has attribute" searches.
    bool Evaluate(std::string const& text, Combination const& combination = {},
                  std::string const& valueName = "v", char const* codeName = "QWPaperType") {
        return Rule(text, valueName).Evaluate(Values(combination), AQWString(codeName), valueName);
    }
    // Compares whole call names, so it counts exact entries such as "GetRegion". The cast only
    // joins std::count's signed result to the unsigned numbers it is compared with.
    size_t Count(std::string const& call) const {
        return static_cast<size_t>(
            std::count(printer.info.calls.begin(), printer.info.calls.end(), call));
    }

    // Owns the tree, the settings and the parser that the rules and value maps refer to.
    PrinterFixture printer;
};

// One row of the results table. The combination supplies the values of settings, while valueName
// is the value being judged, so a row may need one, both or neither.
struct Case {
    std::string text;
    Combination combination;
    std::string valueName;
    bool result;
};

// The empty text parses to no tree and counts as true, so a value without a condition holds. Since
// "and" binds tighter than "or", "true and false or true" is (true and false) or true, which gives
// true.
TEST_F(EvaluateFixture, OperatorsGiveTheirResults) {
    const Combination plainNormal = {{"QWPaperType", "plain"}, {"QWPrintQuality", "normal"}};
    const Combination photoDraft = {{"QWPaperType", "photo"}, {"QWPrintQuality", "draft"}};
    // Three rows need tracing. The unquoted x*x with "Model A" becomes xModel Ax, and cutting one
    // character from each end leaves Model A. The matrix key for photo and draft finds the cell
    // _ANY_.draft, whose text is "ad". The axis test "QWPaperType=photo" is false all the same,
    // because there the cell name's part _ANY_ is compared as plain text and not as a wildcard.
    const Case cases[] = {
        {"", {}, "v", true},
        {"not false", {}, "v", true},
        {"true and true", {}, "v", true},
        {"not true", {}, "v", false},
        {"true and false or true", {}, "v", true},
        // The right operand is not evaluated, so its errors do not arise.
        {"false and QWPaperType", {}, "v", false},
        {"true or QWPaperType", {}, "v", true},
        {"false and (Printer in {a})", {}, "v", false},
        // Sets: members trimmed, "*" the value judged, exact comparison, empty members.
        {"QWPaperType in { plain , photo }", plainNormal, "v", true},
        {"QWPaperType in {Plain}", plainNormal, "v", false},
        {"QWPaperType in {\tphoto,\nplain\r}", plainNormal, "v", true},
        {"QWPaperType in {a, *}", plainNormal, "plain", true},
        {"QWPaperType in {a, * x}", plainNormal, "plain", false},
        {"* in {a, b}", {}, "b", true},
        {"* in {a, b}", {}, "B", false},
        {"QWPaperType in {}", {{"QWPaperType", ""}}, "v", true},
        {"QWPaperType in {a,,b}", {{"QWPaperType", ""}}, "v", true},
        {"QWPaperType in {a,,b}", plainNormal, "v", false},
        // Has attribute, through the root's link, and on the value elements.
        {"Printer has attribute \"name\"", {}, "v", true},
        {"Printer has attribute \"features borderless\"", {}, "v", true},
        {"Printer has attribute \"nothing\"", {}, "v", false},
        {"Printer has attribute \"\"", {}, "v", true},
        {"QWPaperType has attribute \"gloss\"", plainNormal, "v", false},
        {"QWPaperType has attribute \"gloss\"", photoDraft, "v", true},
        {"* has attribute \"borderless\" with value \"true\"", {}, "photo", true},
        {"* has attribute \"borderless\" with value \"true\"", {}, "plain", false},
        // With value: the value text, an untyped node as "", unquoted words cut at both ends.
        {"Printer has attribute \"name\" with value \"Model A\"", {}, "v", true},
        {"Printer has attribute \"name\" with value \"model a\"", {}, "v", false},
        {"Printer has attribute \"untyped\" with value \"\"", {}, "v", true},
        {"Printer has attribute \"untyped\" with value \"text\"", {}, "v", false},
        {"Printer has attribute \"letter\" with value abc", {}, "v", true},
        {"Printer has attribute \"name\" with value x*x", {}, "Model A", true},
        {"Printer has attribute \"nothing\" with value {a}", {}, "v", false},
        {"Printer has attribute \"nothing\" with axes-value true", {}, "v", false},
        // Path keywords: settings, matrix cells, attribute-manager keywords.
        {"Printer has attribute \"by-type $QWPaperType$ fast\"", plainNormal, "v", true},
        {"Printer has attribute \"by-type $QWPaperType$ fast\"", photoDraft, "v", false},
        {"Printer has attribute \"sizes $matrix-cell(QWPaperType,QWPrintQuality)$\" with value "
         "\"pn\"",
         plainNormal, "v", true},
        {"Printer has attribute \"sizes $matrix-cell(QWPaperType,QWPrintQuality)$\" with value "
         "\"ad\"",
         photoDraft, "v", true},
        {"Printer has attribute \"$sizes-key$ plain.best\" with value \"pb\"", {}, "v", true},
        {"Printer has attribute \"$printer-root$ name\"", {}, "v", true},
        // With axes-value: the axis by name, the part of each cell name compared exactly.
        {"Printer has attribute \"sizes\" with axes-value \"QWPrintQuality=best\"", {}, "v", true},
        {"Printer has attribute \"sizes\" with axes-value \"QWPrintQuality=fine\"", {}, "v", false},
        {"Printer has attribute \"sizes\" with axes-value \"QWPaperType=_ANY_\"", {}, "v", true},
        {"Printer has attribute \"sizes\" with axes-value \"QWPaperType=photo\"", {}, "v", false},
        {"Printer has attribute \"sizes\" with axes-value \"Nope=plain\"", {}, "v", false},
        {"Printer has attribute \"sizes\" with axes-value \"QWPaperType=x*x\"", {}, "plain", false},
        {"Printer has attribute \"sizes\" with axes-value \"QWPrintQuality=*\"", {}, "best", true},
        {"Printer has attribute \"tiny\" with axes-value \"Size\"", {}, "v", true},
        {"Printer has attribute \"tiny\" with axes-value \"Size=s\"", {}, "v", false},
    };
    for (Case const& c : cases) {
        // An exception is caught per row, so one failing rule is reported with its text and the
        // remaining rows still run.
        try {
            EXPECT_EQ(c.result, Evaluate(c.text, c.combination, c.valueName)) << c.text;
        } catch (std::exception const& e) {
            ADD_FAILURE() << c.text << ": " << e.what();
        }
    }
}

// Offsets count from zero and the end is the last character itself, not one past it: the operator
// in "not QWPaperType" is 0 to 2.
struct ErrorCase {
    std::string text;
    std::string message;
    uint64_t start;
    uint64_t end;
};

// An operand of the wrong kind parses well and is refused only on evaluation. The "and", "or" and
// "not" errors point at the operator, while the "in", "has attribute" and "with" errors point at
// the offending operand.
TEST_F(EvaluateFixture, OperandsOfTheWrongKindRaiseAtTheirPositions) {
    const std::string andOr = "Operands of the 'and' and 'or' operators must be boolean values";
    const std::string inFirst =
        "The first operand of the 'in' operator must be a setting or 'Region'";
    const std::string hasSubject =
        "The 'has attribute' operator can be applied only to settings or the special value "
        "'Printer'";
    // A result spans from its first operand or operator to the end of its last operand. In "(true
    // and (true or true) )" the right side is evaluated and its result ends at 22. With false in
    // front it is skipped, so only the position of its root, the "or" at 17 to 18, is known and
    // the span ends at 18. In the row ending at 27, "in" binds tighter than "has attribute" and
    // therefore takes the quoted "name" as its first operand.
    const ErrorCase cases[] = {
        {"not QWPaperType", "Operand of the 'not' operator must be a boolean value", 0, 2},
        {"true and QWPaperType", andOr, 5, 7},
        {"QWPaperType and true", andOr, 12, 14},
        {"not (true and QWPaperType)", andOr, 10, 12},
        {"Printer in {a}", inFirst, 0, 6},
        {"{a} in {a}", inFirst, 0, 2},
        {"QWPaperType in (true and true)",
         "The second operand of the 'in' operator must be a set in curly braces", 16, 28},
        {"QWPaperType in (not true)",
         "The second operand of the 'in' operator must be a set in curly braces", 16, 23},
        // Results carry the positions an enclosing operator reports.
        {"(not true) in {a}", inFirst, 1, 8},
        {"(false and (true or true) ) in {a}", inFirst, 1, 18},
        {"(true and (true or true) ) in {a}", inFirst, 1, 22},
        {"(Printer has attribute \"name\") in {a}", inFirst, 1, 28},
        {"Region has attribute \"x\"", hasSubject, 0, 5},
        {"(not true) has attribute \"x\"", hasSubject, 1, 8},
        {"Printer has attribute \"name\" in {a}", inFirst, 22, 27},
        {"Printer has attribute \"name\" with value {a}",
         "The second operand of the 'with value' operator must be a quoted value string", 40, 42},
        {"Printer has attribute \"name\" with value (true and true)",
         "The second operand of the 'with value' operator must be a quoted value string", 41, 53},
        {"Printer has attribute \"sizes\" with axes-value false",
         "The second operand of the 'with axes-value' operator must be a quoted value string", 46,
         50},
    };
    for (ErrorCase const& c : cases) {
        try {
            // One value for QWPaperType is enough for the whole table; rows that do not name the
            // setting ignore it.
            Evaluate(c.text, {{"QWPaperType", "plain"}});
            // Reached only when evaluation returned normally, which is a failure for each of these
            // rows.
            ADD_FAILURE() << c.text << ": evaluated";
        } catch (ParseException const& e) {
            // This handler must stand before the one for std::exception, which is a base of
            // ParseException and would otherwise take the error before its offsets were compared.
            EXPECT_EQ(c.message, e.message) << c.text;
            EXPECT_EQ(c.start, e.start) << c.text;
            EXPECT_EQ(c.end, e.end) << c.text;
        } catch (std::exception const& e) {
            ADD_FAILURE() << c.text << ": " << e.what();
        }
    }
}

// These errors come from looking things up in the printer tree, not from the shape of the rule, so
// they pass through evaluation with their own types and carry no rule positions.
TEST_F(EvaluateFixture, LookupFailuresLeaveTheEvaluation) {
    const Combination plain = {{"QWPaperType", "plain"}, {"QWPrintQuality", "normal"}};
    // No "possible-values" element, no element for the value.
    EXPECT_THROW(Evaluate("QWDuplex has attribute \"x\"", {{"QWDuplex", "on"}}),
                 AQWNotFoundException);
    // The value "matte" has no element under the setting. That is an error, unlike an attribute
    // missing from an element that exists, which only makes the operator false.
    EXPECT_THROW(Evaluate("QWPaperType has attribute \"x\"", {{"QWPaperType", "matte"}}),
                 AQWNotFoundException);
    // The same failure reached through the star, where the value name and the code name choose the
    // element and the combination may stay empty.
    EXPECT_THROW(Evaluate("* has attribute \"x\"", {}, "matte"), AQWNotFoundException);
    // Matrix cells: none matching, a wrong number of coordinates, no matrix.
    EXPECT_THROW(
        Evaluate("Printer has attribute \"sizes $matrix-cell(QWPaperType,QWPrintQuality)$\"",
                 {{"QWPaperType", "photo"}, {"QWPrintQuality", "best"}}),
        AQWNotFoundException);
    // The matrix has two axes, so one coordinate is refused before any cell is compared.
    EXPECT_THROW(Evaluate("Printer has attribute \"sizes $matrix-cell(QWPaperType)$\"", plain),
                 AQWBadParameterException);
    // The node exists but holds no matrix, hence "not ready"; the next check has no such node at
    // all, hence "not found".
    EXPECT_THROW(Evaluate("Printer has attribute \"name $matrix-cell(QWPaperType)$\"", plain),
                 AQWNotReadyException);
    EXPECT_THROW(Evaluate("Printer has attribute \"nothing $matrix-cell(QWPaperType)$\"", plain),
                 AQWNotFoundException);
    // Asking for axes on an existing node without a matrix raises, while the results table shows
    // that a missing node makes "with axes-value" plainly false.
    EXPECT_THROW(Evaluate("Printer has attribute \"name\" with axes-value \"a=b\""),
                 AQWNotReadyException);
    // A setting keyword that names no setting.
    EXPECT_THROW(Evaluate("Printer has attribute \"$QWNothing$\""), AQWNotFoundException);
}

// The setting is known to the printer but the caller gave no value for it. That raises the
// internal exception, which keeps it apart from a keyword naming an unknown setting, reported as
// not found.
TEST_F(EvaluateFixture, ASettingMissingFromTheCombinationIsTheCallersFault) {
    EXPECT_THROW(Evaluate("QWPaperType in {plain}"), AQWInternalException);
    EXPECT_THROW(Evaluate("QWPaperType has attribute \"gloss\""), AQWInternalException);
    EXPECT_THROW(Evaluate("Printer has attribute \"by-type $QWPaperType$\""), AQWInternalException);
    // One coordinate has a value and the other has none: a partly filled combination is refused
    // too, not matched on the part that is there.
    EXPECT_THROW(
        Evaluate("Printer has attribute \"sizes $matrix-cell(QWPaperType,QWPrintQuality)$\"",
                 {{"QWPaperType", "plain"}}),
        AQWInternalException);
}

TEST_F(EvaluateFixture, TheRegionIsComparedExactlyAndAskedEveryTime) {
    // One rule object serves all three evaluations, so a region remembered in the rule or the
    // parser would show up as a wrong result after the change.
    AJSRule rule = Rule("Region in {US, EU}");
    AJSRule::DependencyValues none;
    // Building the printer and parsing may have recorded calls of their own; they are dropped so
    // that the list below holds evaluation alone.
    printer.info.calls.clear();
    EXPECT_TRUE(rule.Evaluate(none, AQWString("QWPaperType"), "v"));
    printer.info.region = "eu";
    // The set has "EU" in capitals and the region is now "eu", so the exact comparison fails.
    EXPECT_FALSE(rule.Evaluate(none, AQWString("QWPaperType"), "v"));
    printer.info.region = "US";
    EXPECT_TRUE(rule.Evaluate(none, AQWString("QWPaperType"), "v"));
    // Comparing the whole list, not a count, also shows that these evaluations asked the printer
    // information for nothing else.
    EXPECT_EQ((std::vector<std::string>{"GetRegion", "GetRegion", "GetRegion"}),
              printer.info.calls);
    // The region is asked only once the operands have passed their checks.
    printer.info.calls.clear();
    EXPECT_THROW(Evaluate("Region in Region"), ParseException);
    EXPECT_EQ(0u, Count("GetRegion"));
}

// The cache maps a start node to its paths, and each path, as a list of components, to a pair of
// the node found and its value text. A null node in the pair records a lookup that found nothing.
TEST_F(EvaluateFixture, PathLookupsAreCachedUntilCleared) {
    AJSRule rule = Rule("Printer has attribute \"name\" with value \"Model A\"");
    AJSRule::DependencyValues none;
    EXPECT_TRUE(rule.Evaluate(none, AQWString("QWPaperType"), "v"));
    // An assertion that ends the test is needed here, since the next line dereferences the first
    // entry.
    ASSERT_EQ(1u, printer.parser.GetPathCache().size());
    // This reference points into the cache and is dead once the cache is cleared, so the checks
    // after the clearing fetch the entry again.
    auto const& paths = printer.parser.GetPathCache().begin()->second;
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(std::vector<std::string>{"name"}, paths.begin()->first);
    EXPECT_EQ(printer.At("name"), paths.begin()->second.first);
    EXPECT_EQ("Model A", paths.begin()->second.second);

    // The tree changes under the cache: the cached answer stands until the cache is emptied.
    printer.At("name")->SetAvailable(false);
    // Still true although the node is no longer available, so whoever changes the tree must clear
    // the caches before evaluating again.
    EXPECT_TRUE(rule.Evaluate(none, AQWString("QWPaperType"), "v"));
    printer.parser.ClearLookUpCaches();
    EXPECT_TRUE(printer.parser.GetPathCache().empty());
    // The new lookup skips the unavailable node, finds nothing and makes the rule false.
    EXPECT_FALSE(rule.Evaluate(none, AQWString("QWPaperType"), "v"));

    // A path that was not found is cached too.
    ASSERT_EQ(1u, printer.parser.GetPathCache().size());
    EXPECT_EQ(nullptr, printer.parser.GetPathCache().begin()->second.begin()->second.first);
}

// Both sides of the "and" must be looked up for the counts to come out, so the left side has to be
// true for either paper type.
TEST_F(EvaluateFixture, CachedPathsAreKeyedByStartNodeAndExpandedComponents) {
    AJSRule rule = Rule(
        "QWPaperType has attribute \"borderless\" and "
        "Printer has attribute \"by-type $QWPaperType$\"");
    // The third round repeats "plain" and must add nothing. The first two leave by-type plain and
    // by-type photo under the root, and borderless under each of the two value elements.
    for (char const* type : {"plain", "photo", "plain"}) {
        EXPECT_TRUE(rule.Evaluate(Values({{"QWPaperType", type}}), AQWString("QWPaperType"), "v"));
    }
    // Two value elements and the printer root; the root has two expanded paths.
    EXPECT_EQ(3u, printer.parser.GetPathCache().size());
    EXPECT_EQ(2u, printer.parser.GetPathCache()[printer.root].size());
}

TEST_F(EvaluateFixture, AnUntypedNodeReadsAsEmptyText) {
    AJSRule rule = Rule("Printer has attribute \"untyped\"");
    // The result is not needed; evaluating is what fills the cache entry read below.
    rule.Evaluate({}, AQWString("QWPaperType"), "v");
    // The second half of the pair is the text that "with value" compares, which is why an untyped
    // node matches "" in the results table.
    EXPECT_EQ("", printer.parser.GetPathCache()[printer.root][{"untyped"}].second);
}

}  // namespace

namespace {

using namespace qwtest;

// These tests go past the parser and call the evaluation steps directly, to pin down what each
// does with input that rule texts do not give it.
TEST(RuleEvaluateTrees, NodesOfOtherKindsAreInternalFaults) {
    PrinterFixture printer;
    AJSRule rule("not false", 1, &printer.parser);
    rule.Parse("v");
    AJSRule::DependencyValues none;
    // A set with a child is put together by hand, since sets come out of parsing as leaves. Its
    // kind is no operator, so there is nothing to evaluate it with.
    JSParseTree odd{JSParseToken(kSetToken, 0, 0)};
    odd.children.emplace_back(JSParseToken(kIdentifierToken, 0, 0, kTrueIdentifier));
    EXPECT_THROW(rule.EvaluateSubTree(odd, none, AQWString("QWPaperType"), "v"),
                 com_qw_dropwell_util_2_3_3::AQWInternalException);
    // A leaf is its own value, whatever its kind.
    JSParseTree leaf{JSParseToken(kOpenParenToken, 3, 3)};
    EXPECT_EQ(kOpenParenToken,
              rule.EvaluateSubTree(leaf, none, AQWString("QWPaperType"), "v").kind);
    // Called directly, the lookup answers Region with an internal fault. From a rule text, "Region
    // has attribute" is stopped earlier by the operator's own check of its subject, with a
    // position.
    EXPECT_THROW(
        rule.FindIdentifierAttribute(JSParseToken(kIdentifierToken, 0, 5, kRegionIdentifier), none,
                                     AQWString("QWPaperType"), "v"),
        com_qw_dropwell_util_2_3_3::AQWInternalException);
    // Printer stands for the root of the tree, where its attribute paths start.
    EXPECT_EQ(printer.root,
              rule.FindIdentifierAttribute(JSParseToken(kIdentifierToken, 0, 6, kPrinterIdentifier),
                                           none, AQWString("QWPaperType"), "v"));
}

}  // namespace
