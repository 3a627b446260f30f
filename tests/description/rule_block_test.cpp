// Rule blocks of both forms: positions, "*" in document order, a value named again moving to
// the end, names that are no values, the entries that end a block, and the messages with
// offsets into the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RuleTestSupport.h"
#include "description/AJSRule.h"
#include "description/ParseException.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;

// Runs texts of rule blocks through the two AJSRule block parsers and checks the resulting map or
// the exception raised. Form selects the parser: kValid for entries like "a: rule.", kSingle for
// "a if rule." and "a otherwise.". BlockFixture holds the parser, the recorded values and the map,
// and each case gets a new one so that no rules carry over. Listed turns the map into sorted text
// for comparison with the tables. The last test calls AddRuleToRulesMap directly to check the
// numbering alone.
enum Form { kValid, kSingle };

// "name:position:tree" for every rule, by position.
std::vector<std::string> Listed(AJSRule::RulesMap const& rules) {
    // The map is keyed by value name, so the position goes first in the pair and sorting restores
    // the order of the rules.
    std::vector<std::pair<unsigned int, std::string>> ordered;
    for (auto const& entry : rules) {
        ordered.emplace_back(entry.second.GetPosition(),
                             entry.first + ":" + std::to_string(entry.second.GetPosition()) + ":" +
                                 Render(entry.second));
    }
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> out;
    for (auto const& entry : ordered) out.push_back(entry.second);
    return out;
}

// The record gives the setting the values a, b and c, which are what "*" stands for and what names
// are checked against. The map is a member so that a test can fill it before reading and still
// inspect it after an exception.
struct BlockFixture {
    BlockFixture() { fixture.Record("QWPaperType", {"a", "b", "c"}); }
    void Read(Form form, std::string const& text) {
        ASetting* setting = fixture.Setting("QWPaperType");
        if (form == kValid) {
            AJSRule::ParseValidValuesRuleBlock(text, rules, fixture.parser, setting);
        } else {
            AJSRule::ParseSingleValidValueRuleBlock(text, rules, fixture.parser, setting);
        }
    }
    RuleParser fixture;
    AJSRule::RulesMap rules;
};

struct BlockCase {
    Form form;
    std::string text;
    std::vector<std::string> rules;
};

TEST(RuleBlocks, RulesTakeDensePositionsInReadingOrder) {
    // "*" covers just the values that have no rule yet: after "c" and a first "*", a second "*"
    // finds nothing left. A later name does replace an earlier "*": "*: not false. b: not true."
    // first numbers a, b, c as 1, 2, 3, then b leaves, c drops to 2 and b returns as 3. Unknown
    // names such as "x" are skipped and use up no position.
    const BlockCase cases[] = {
        {kValid, "a: not false. b: not true.", {"a:1:(not false)", "b:2:(not true)"}},
        // A value named again leaves its place and takes the last one.
        {kValid, "a: not false. b: not false. a: not true.", {"b:1:(not false)", "a:2:(not true)"}},
        {kValid,
         "b: not false. *: not true.",
         {"b:1:(not false)", "a:2:(not true)", "c:3:(not true)"}},
        {kValid,
         "*: not false. b: not true.",
         {"a:1:(not false)", "c:2:(not false)", "b:3:(not true)"}},
        {kValid, "a,c: not false.", {"a:1:(not false)", "c:2:(not false)"}},
        {kValid, "a,,x,b: not false.", {"a:1:(not false)", "b:2:(not false)"}},
        {kValid, "x: not false. a: not false.", {"a:1:(not false)"}},
        {kValid,
         "c: not false. *: not true. *: true and true.",
         {"c:1:(not false)", "a:2:(not true)", "b:3:(not true)"}},
        // An entry whose colon has nothing after it ends the block without an error.
        {kValid, "a:", {}},
        {kValid, "a: not false. b,c: /* nothing */ ", {"a:1:(not false)"}},
        {kValid, "", {}},
        {kValid, " /* only a comment */ \n", {}},
        {kValid,
         "a: /* c */ not false /* d */ . b:not true.",
         {"a:1:(not false)", "b:2:(not true)"}},
        {kValid,
         "a,b: Printer has attribute \"v *\".",
         {"a:1:(has attribute Printer p:\"v a\")", "b:2:(has attribute Printer p:\"v b\")"}},
        {kSingle, "a if not false. b otherwise.", {"a:1:(not false)", "b:2:<none>"}},
        {kSingle, "a if .", {"a:1:<none>"}},
        {kSingle, "a if.", {"a:1:<none>"}},
        {kSingle, "a otherwise.", {"a:1:<none>"}},
        {kSingle, "* otherwise.", {"a:1:<none>", "b:2:<none>", "c:3:<none>"}},
        {kSingle, "a /* x */ if /* y */ not false.", {"a:1:(not false)"}},
        {kSingle, "c if not false. a otherwise. c otherwise.", {"a:1:<none>", "c:2:<none>"}},
        {kSingle, "x if not false. b if not true.", {"b:1:(not true)"}},
        {kSingle,
         "b if * in {b}. * if not true.",
         {"b:1:(in * {b})", "a:2:(not true)", "c:3:(not true)"}},
    };
    for (BlockCase const& c : cases) {
        BlockFixture block;
        // Indexing creates an entry that no expected list contains, so every case, even the empty
        // text, also shows that reading clears the map first.
        block.rules["stale"];
        try {
            block.Read(c.form, c.text);
        } catch (ParseException const& e) {
            // Catching here names the failing text and offset and lets the remaining cases run.
            ADD_FAILURE() << c.text << ": " << e.what() << " at " << e.start;
            continue;
        }
        EXPECT_EQ(c.rules, Listed(block.rules)) << c.text;
    }
}

// Sharing is checked by address, not by equal content. A "*" inside quotes is replaced by the
// value's name, giving "v a" and "v b", so those values need separate trees although their text is
// still the same object.
TEST(RuleBlocks, TheValuesOfOneEntryShareItsTextAndTree) {
    struct Sharing {
        char const* text;
        bool sharedTree;
    };
    const Sharing cases[] = {
        {"a,b,c: not false.", true},
        {"*: not false.", true},
        {"*: * in {a}.", true},  // the "*" outside quotes is read at evaluation
        {"*: Printer has attribute \"v *\".", false},
    };
    for (Sharing const& c : cases) {
        BlockFixture block;
        block.Read(kValid, c.text);
        // This must stop the test when a rule is missing, since the indexing below would otherwise
        // insert an empty one and compare that.
        ASSERT_EQ(3u, block.rules.size()) << c.text;
        AJSRule const& a = block.rules["a"];
        for (char const* name : {"b", "c"}) {
            AJSRule const& other = block.rules[name];
            EXPECT_EQ(&a.GetText(), &other.GetText()) << c.text;
            EXPECT_EQ(c.sharedTree, a.GetTree() == other.GetTree()) << c.text;
            EXPECT_EQ(&block.fixture.parser, other.GetParser());
        }
    }
}

// Offsets count from 0 at the start of the block, and end is inclusive: in " a: true and." the
// operator covers 9 to 11. An error at the end of the text points just past the last character, as
// 7 does for "a: true".
struct BlockFailure {
    Form form;
    std::string text;
    std::string message;
    uint64_t start;
    uint64_t end;
};

// Offsets stay relative to the whole block in later rules too: in "b if not false. a if true and."
// the second rule's "and" is reported at 26 to 28. Names and colon must form one word, so "a, c:"
// already fails at 2, right after the comma.
TEST(RuleBlocks, MalformedBlocksRaiseWithBlockOffsets) {
    const BlockFailure cases[] = {
        {kValid, "a, c: true.", "Expected ':'", 2, 2},
        {kValid, "a not true.", "Expected ':'", 1, 1},
        {kValid, "a: not true. b", "Expected ':'", 14, 14},
        {kValid, "a: true", "Expected '.'", 7, 7},
        {kValid, "a: Printer has attribute \"x.y\".", "No matching close quote found", 25, 25},
        {kValid, " a: true and.",
         std::string("Not enough operands available to evaluate "
                     "operator and (maybe two operators in a row?)"),
         9, 11},
        {kValid, "a: not true. b: true", "Expected '.'", 20, 20},
        {kValid, "a: not true. b: true.", "Unexpected end-of-line", 20, 20},
        // The names and the colon form one word.
        {kValid, "/* a */ a /* b */ : not false.", "Expected ':'", 9, 9},
        {kValid, "a: /* open", "Comment is not terminated", 3, 3},
        {kSingle, "a: true.",
         "Unexpected ':' - the <single-valid-value> and <default-value> tags do not include "
         "colons after the value name",
         1, 1},
        {kSingle, "a when true.", "Expected 'if' or 'otherwise' (got 'when')", 2, 5},
        {kSingle, "a when.", "Expected 'if' or 'otherwise' (got 'when')", 2, 5},
        {kSingle, "a .", "Expected 'if' or 'otherwise' (got '')", 2, 2},
        {kSingle, "a", "Unexpected end of rule (expected 'if' or 'otherwise')", 1, 1},
        {kSingle, "a if",
         "Unexpected end of rule (expected something in the form 'valueName if rule.' or "
         "'valuename otherwise.')",
         4, 4},
        {kSingle, "a otherwise",
         "Unexpected end of rule (expected something in the form 'valueName if rule.' or "
         "'valuename otherwise.')",
         11, 11},
        {kSingle, "a if not true", "Expected '.'", 13, 13},
        {kSingle, "a otherwise not true.", "'otherwise' cannot be followed by a rule", 12, 19},
        {kSingle, "b if not false. a if true and.",
         "Not enough operands available to evaluate operator and (maybe two operators in a "
         "row?)",
         26, 28},
    };
    for (BlockFailure const& c : cases) {
        BlockFixture block;
        try {
            block.Read(c.form, c.text);
            // Reaching this line means nothing was raised; the rules that were read are printed to
            // show how the text was understood.
            ADD_FAILURE() << c.text << ": read " << ::testing::PrintToString(Listed(block.rules));
        } catch (ParseException const& e) {
            EXPECT_EQ(c.message, e.message) << c.text;
            EXPECT_EQ(c.start, e.start) << c.text;
            EXPECT_EQ(c.end, e.end) << c.text;
        }
    }
}

// The third entry takes a out of place 1, moves b there and puts a at 2 before its condition is
// parsed. When parsing then fails, a keeps its new place and text but has no tree, and its former
// rule is gone.
TEST(RuleBlocks, AFailedRuleStaysWithoutATreeBesideTheEarlierOnes) {
    BlockFixture block;
    EXPECT_THROW(block.Read(kValid, "a: not false. b: not false. a: true and."), ParseException);
    EXPECT_EQ((std::vector<std::string>{"b:1:(not false)", "a:2:<none>"}), Listed(block.rules));
    // The kept text has neither the space after the colon nor the closing full stop.
    EXPECT_EQ("true and", block.rules["a"].GetText());
}

// The fixture records values for QWPaperType only, so there is nothing to check names against for
// QWDuplex. Both forms raise the not-found exception, not a ParseException, even for "a
// otherwise.", which has no condition.
TEST(RuleBlocks, ASettingWithoutARecordIsNotFound) {
    BlockFixture block;
    ASetting* other = block.fixture.Setting("QWDuplex");
    EXPECT_THROW(AJSRule::ParseValidValuesRuleBlock("a: not false.", block.rules,
                                                    block.fixture.parser, other),
                 com_qw_dropwell_util_2_3_3::AQWNotFoundException);
    EXPECT_THROW(AJSRule::ParseSingleValidValueRuleBlock("a otherwise.", block.rules,
                                                         block.fixture.parser, other),
                 com_qw_dropwell_util_2_3_3::AQWNotFoundException);
}

// The position is passed by reference and lowered when a name is already present, which offsets
// the caller's increment. After a, b, c it is 4; adding a again moves b and c to 1 and 2, puts a
// at 3 and leaves 4 after the increment. Adding b again does the same, so five calls end at 4, one
// past the three rules.
TEST(RuleBlocks, AddingARuleAgainKeepsThePositionsDense) {
    BlockFixture block;
    unsigned int position = 1;
    for (char const* name : {"a", "b", "c", "a", "b"}) {
        AJSRule::AddRuleToRulesMap(name, "not false", position, 0, block.rules,
                                   block.fixture.parser);
        ++position;
    }
    EXPECT_EQ(4u, position);
    EXPECT_EQ((std::vector<std::string>{"c:1:(not false)", "a:2:(not false)", "b:3:(not false)"}),
              Listed(block.rules));
}

}  // namespace
