// Rule texts read into tokens and trees: grouping and precedence, the word rules, comments,
// quoted strings, identifier classification, and every message with its offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RuleTestSupport.h"
#include "description/AJSRule.h"
#include "description/ParseException.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;

// Feeds rule texts to the parser and compares the tree, written out as text, or the error message
// and its offsets with what is expected. Parsing cuts the text into tokens, classifies each word
// as it is read, and reduces operators with their operands into one tree by precedence. Tables
// cover the texts that parse and those that fail. Single tests cover the token fields, the lookup
// tables, tree sharing between copies, the depth bound, and names that cannot be resolved.
struct ParseCase {
    std::string text;
    std::string tree;
};

// In the expected text an operator comes first and its operands follow in brackets, with @ before
// a setting, p: before a path and v: before a compared value. "with value" takes over the "has
// attribute" below it, so the two make one node with three operands and not two nested ones.
TEST(RuleParse, GroupsAndBindsAsTheGrammarSays) {
    // Operators are reduced from a stack of operands, so they may also follow what they apply to:
    // "true false and" gives the same tree as "true and false".
    const ParseCase cases[] = {
        {"", "<none>"},
        {"not true", "(not true)"},
        {"true and false", "(and true false)"},
        {"not (QWDuplex and QWColorMode)", "(not (and @QWDuplex @QWColorMode))"},
        // Equal precedence groups to the right.
        {"true and false and true", "(and true (and false true))"},
        {"true or false or true", "(or true (or false true))"},
        {"not not true", "(not (not true))"},
        // in before has attribute before not before and before or.
        {"not Region in {a}", "(not (in Region {a}))"},
        {"true and false or true", "(or (and true false) true)"},
        {"true or false and true", "(or true (and false true))"},
        {"not Printer has attribute \"p\"", "(not (has attribute Printer p:\"p\"))"},
        {"(true or false) and true", "(and (or true false) true)"},
        // An operator after its operand.
        {"QWDuplex not", "(not @QWDuplex)"},
        {"true false and", "(and true false)"},
        {"QWPaperType in {a, b} and * in {c}", "(and (in @QWPaperType {a, b}) (in * {c}))"},
        {"Printer has attribute \"x y\" with value \"v\"",
         "(with value Printer p:\"x y\" v:\"v\")"},
        {"Printer has attribute \"p\" with axes-value \"Size=A4\"",
         "(with axes-value Printer p:\"p\" v:\"Size=A4\")"},
        {"* has attribute \"p\" or QWDuplex has attribute \"q\"",
         "(or (has attribute * p:\"p\") (has attribute @QWDuplex p:\"q\"))"},
        // "(" directly before a word, one ")" directly after one.
        {"(Region in {US}) and (true)", "(and (in Region {US}) true)"},
        // Comments stand where whitespace may.
        {"/* a */true /* b */ and\t/* c */\nfalse /* d */", "(and true false)"},
        // Braces keep their text; quotes inside a set are nothing special.
        {"Region in {\"a, b}", "(in Region {\"a, b})"},
        {"Printer has attribute x with value y", "(with value Printer p:x v:y)"},
    };
    for (ParseCase const& c : cases) {
        // Each row gets its own parser, so nothing a rule leaves behind can affect the next row.
        RuleParser fixture;
        AJSRule rule(c.text, 1, &fixture.parser);
        try {
            rule.Parse("v");
        } catch (ParseException const& e) {
            ADD_FAILURE() << c.text << ": " << e.what() << " at " << e.start;
            // There is no tree to write out after a failed parse, so the row ends here and the
            // next one runs.
            continue;
        }
        EXPECT_EQ(c.tree, Render(rule)) << c.text;
    }
}

// An empty message marks a text that must parse; its two offsets are then not looked at.
struct FailureCase {
    std::string text;
    std::string message;
    uint64_t start;
    uint64_t end;
};

// The operator's name goes between these two pieces. For a two-word operator the full name is
// used, as in "with axes-value".
const std::string kNotEnough = "Not enough operands available to evaluate operator ";
const std::string kInARow = " (maybe two operators in a row?)";

TEST(RuleParse, EveryFailureHasItsMessageAndOffsets) {
    // An early end is reported at the length of the text, so "true" fails at 4. A missing second
    // word is reported where it should begin, even beyond the text: "Printer has" is 11 characters
    // long and fails at 12. In "((QWDuplex))" the word starts at 2 and loses one closing
    // parenthesis, leaving QWDuplex) at 2 to 10 as an unknown name.
    const FailureCase cases[] = {
        {"  /* none */ ", "Unexpected end-of-line", 13, 13},
        {"true", "Unexpected end-of-line", 4, 4},
        {"(QWDuplex)", "Unexpected end-of-line", 10, 10},
        {"( QWDuplex and QWColorMode", "Unexpected end-of-line", 26, 26},
        {"true false", "Unexpected end-of-line", 10, 10},
        {"{a} {b}", "Unexpected end-of-line", 7, 7},
        {"QWDuplex )", "Unexpected close paren (no matching open paren)", 9, 9},
        {"and QWDuplex", kNotEnough + "and" + kInARow, 0, 2},
        {"true and", kNotEnough + "and" + kInARow, 5, 7},
        {"not", kNotEnough + "not" + kInARow, 0, 2},
        {"has attribute \"p\" with axes-value \"v\"", kNotEnough + "with axes-value" + kInARow, 18,
         32},
        {"true with value \"v\"", "The operator 'with value' must be preceded by 'has attribute'",
         5, 14},
        {"Region in {a} with axes-value \"v\"",
         "The operator 'with value' must be preceded by 'has attribute'", 14, 28},
        // Only one ")" is split off a word, and "(" is a token only where a token starts.
        {"((QWDuplex))", "Unknown setting name \"QWDuplex)\"", 2, 10},
        {"not(QWDuplex)", "Unknown setting name \"not(QWDuplex\"", 0, 11},
        {"true and QWNothing", "Unknown setting name \"QWNothing\"", 9, 17},
        // A word is classified as soon as it is read.
        {"QWNothing /* open", "Unknown setting name \"QWNothing\"", 0, 8},
        {"true /* open", "Comment is not terminated", 5, 5},
        {"\"QWDuplex\" and true", "Unknown setting name \"\"QWDuplex\"\"", 0, 9},
        {"Region in a", "Illegal identifier type", 10, 10},
        {"QWDuplex QWColorMode", "Illegal identifier type", 9, 19},
        {"Region in {a} b", "Illegal identifier type", 14, 14},
        {"true AND false", "Illegal identifier type", 5, 7},
        // Exactly one whitespace character inside a two-word operator.
        {"Printer has  attribute \"p\"", "Expected 'attribute'", 12, 12},
        {"Printer has\tattribute \"p\"", "", 0, 0},
        {"Printer has", "Expected 'attribute'", 12, 12},
        {"Printer has attributes \"p\"", "Expected 'attribute'", 12, 12},
        {"Printer has attribute \"p\" with Value \"v\"", "Expected 'value'", 31, 31},
        {"Printer has attribute \"p\" with", "Expected 'value'", 31, 31},
        {"{a, b", "No matching close brace found", 0, 0},
        {"Region in {a} and Printer has attribute \"p", "No matching close quote found", 40, 40},
    };
    for (FailureCase const& c : cases) {
        RuleParser fixture;
        AJSRule rule(c.text, 1, &fixture.parser);
        // Taken by the row with a tab inside "has attribute": the one separator may be whitespace
        // other than a space.
        if (c.message.empty()) {
            EXPECT_NO_THROW(rule.Parse("v")) << c.text;
            continue;
        }
        try {
            rule.Parse("v");
            ADD_FAILURE() << c.text << ": parsed as " << Render(rule);
        } catch (ParseException const& e) {
            // Both ways of reading the message must agree, since callers may hold the error as a
            // std::exception or as a ParseException.
            EXPECT_EQ(c.message, e.what()) << c.text;
            EXPECT_EQ(c.message, e.message) << c.text;
            EXPECT_EQ(c.start, e.start) << c.text;
            EXPECT_EQ(c.end, e.end) << c.text;
            // A failed parse leaves the rule without a tree, so a caller cannot go on with a
            // half-built one.
            EXPECT_FALSE(rule.HasTree()) << c.text;
        }
    }
}

// The inner handler would take the error if ParseException derived from the library's base class.
// It has to pass to the outer one, so code that catches only AQWException lets parse errors
// through.
TEST(RuleParse, ParseExceptionStandsOutsideTheLibraryFamily) {
    RuleParser fixture;
    AJSRule rule("true", 1, &fixture.parser);
    bool caughtByFamily = false;
    try {
        try {
            rule.Parse("v");
        } catch (com_qw_dropwell_util_2_3_3::AQWException const&) {
            caughtByFamily = true;
        }
    } catch (std::exception const& e) {
        EXPECT_STREQ("Unexpected end-of-line", e.what());
    }
    EXPECT_FALSE(caughtByFamily);
}

// The star is replaced while the rule is parsed, also in the middle of a word: "b*" becomes
// "bglossy". A parsed rule therefore belongs to one value name and must be parsed again for
// another.
TEST(RuleParse, QuotedStringsTakeTheValueNameForEveryStar) {
    RuleParser fixture;
    AJSRule rule("Printer has attribute \"a * b*\" with value \"*\"", 1, &fixture.parser);
    rule.Parse("glossy");
    EXPECT_EQ("(with value Printer p:\"a glossy bglossy\" v:\"glossy\")", Render(rule));
    // The token keeps the quoted text; its offsets still point into the rule text.
    JSParseToken const& path = rule.GetTree()->children[1].value;
    // The offsets cover the 8 characters written in the rule, quotes included, while the token's
    // own text has grown longer. The length of one must not be worked out from the other.
    EXPECT_EQ(22u, path.start);
    EXPECT_EQ(29u, path.end);
    EXPECT_EQ("\"a glossy bglossy\"", path.text);
}

// Calls the tokenizer alone, so parentheses, which leave no trace in a tree, can be seen as
// tokens.
TEST(RuleParse, TokensCarryKindSubkindOffsetsAndSetting) {
    RuleParser fixture;
    AJSRule rule("(QWDuplex and true) or * in {x}", 1, &fixture.parser);
    std::vector<JSParseToken> tokens;
    rule.Tokenize("v", tokens);
    struct Expected {
        JSTokenKind kind;
        JSIdentifierKind subkind;
        uint64_t start, end;
    };
    const Expected expected[] = {
        {kOpenParenToken, kUnclassifiedIdentifier, 0, 0},
        {kIdentifierToken, kSettingIdentifier, 1, 8},
        {kAndToken, kUnclassifiedIdentifier, 10, 12},
        {kIdentifierToken, kTrueIdentifier, 14, 17},
        {kCloseParenToken, kUnclassifiedIdentifier, 18, 18},
        {kOrToken, kUnclassifiedIdentifier, 20, 21},
        {kIdentifierToken, kCurrentValueIdentifier, 23, 23},
        {kInToken, kUnclassifiedIdentifier, 25, 26},
        {kSetToken, kUnclassifiedIdentifier, 28, 30},
    };
    // The loop below indexes the expected table by token number, so a different count has to end
    // the test here.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(expected[i].kind, tokens[i].kind) << i;
        EXPECT_EQ(expected[i].subkind, tokens[i].subkind) << i;
        EXPECT_EQ(expected[i].start, tokens[i].start) << i;
        EXPECT_EQ(expected[i].end, tokens[i].end) << i;
        // None of these tokens carries text of its own; GetTokenText cuts it from the rule text by
        // the offsets, as the last two checks show.
        EXPECT_TRUE(tokens[i].text.empty()) << i;
    }
    EXPECT_EQ(fixture.Setting("QWDuplex"), tokens[1].setting);
    // The star is an identifier but names no setting, so its pointer stays null and must be tested
    // before use.
    EXPECT_EQ(nullptr, tokens[6].setting);
    EXPECT_EQ("QWDuplex", rule.GetTokenText(tokens[1]));
    EXPECT_EQ("{x}", rule.GetTokenText(tokens[8]));
}

// The tables are indexed by token kind, so a kind added or moved in the enumeration needs the same
// change in each table.
TEST(RuleParse, TablesFollowTheTokenKinds) {
    EXPECT_STREQ("<null>", kTokenNames[kEndToken]);
    EXPECT_STREQ("with axes-value", kTokenNames[kWithAxesValueToken]);
    EXPECT_STREQ("<set>:", kTokenNames[kSetToken]);
    EXPECT_STREQ("<tree>", kTokenNames[kTreeToken]);
    EXPECT_EQ(3, kOperatorArity[kWithValueToken]);
    // Smaller numbers bind tighter: "in" has 1, and the end marker has 100 so that it does not
    // come before an operator still waiting.
    EXPECT_EQ(1, kOperatorPrecedence[kInToken]);
    EXPECT_EQ(100, kOperatorPrecedence[kEndToken]);
    // A closing parenthesis counts as an operator in this table although it makes no node in the
    // tree.
    EXPECT_TRUE(kIsOperator[kCloseParenToken]);
    EXPECT_FALSE(kIsOperator[kIdentifierToken]);
}

// Copying a rule is cheap because the tree is shared, not duplicated. A change made to the tree
// through one copy would be seen by the others.
TEST(RuleParse, CopiesShareOneTree) {
    RuleParser fixture;
    AJSRule rule("not (QWDuplex and QWColorMode)", 3, &fixture.parser);
    rule.Parse("v");
    AJSRule copy(rule);
    AJSRule assigned;
    assigned = rule;
    EXPECT_EQ(rule.GetTree().get(), copy.GetTree().get());
    EXPECT_EQ(rule.GetTree().get(), assigned.GetTree().get());
    // The three owners are rule, copy and assigned. The count also depends on GetTree handing out
    // a reference, since a returned copy of the pointer would make it four.
    EXPECT_EQ(3, rule.GetTree().use_count());
    EXPECT_EQ(3u, assigned.GetPosition());
    EXPECT_EQ(&fixture.parser, assigned.GetParser());
    EXPECT_EQ(rule.GetText(), assigned.GetText());

    // A default rule has null for its parser and no tree, so it has to be assigned from another
    // rule before it can name a setting.
    AJSRule empty;
    EXPECT_TRUE(empty.GetText().empty());
    EXPECT_FALSE(empty.HasTree());
    EXPECT_EQ(0u, empty.GetPosition());
    EXPECT_EQ(nullptr, empty.GetParser());
}

std::string Repeat(std::string const& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// A leaf is one level and each operator above it adds one, so 255 operators give 256 levels and
// one more is refused. The bound applies while the tree is being built.
TEST(RuleParse, DeepNestingIsRefusedAtTheOffendingOperator) {
    RuleParser fixture;
    // 255 operators over one operand make a tree of 256 levels, the most that is read.
    AJSRule deepest(Repeat("not ", 255) + "true", 1, &fixture.parser);
    ASSERT_NO_THROW(deepest.Parse("v"));
    EXPECT_EQ(AJSRule::kMaxTreeDepth, 256u);

    // The innermost "not" is reduced first; the 256th reduction would pass the bound.
    AJSRule prefix(Repeat("not ", 300) + "true", 1, &fixture.parser);
    try {
        prefix.Parse("v");
        ADD_FAILURE() << "parsed";
    } catch (ParseException const& e) {
        EXPECT_STREQ("Rule nested too deeply (more than 256 levels)", e.what());
        // The operators stand 4 characters apart. Reduction starts from the last, number 299
        // counting from zero, so the 256th to be reduced is number 44, and 44 times 4 is 176.
        EXPECT_EQ(176u, e.start);
        EXPECT_EQ(178u, e.end);
    }
    // Here the operators follow the operand, so the tree grows as the text is read and not from
    // the inside out.
    AJSRule postfix("true" + Repeat(" not", 100000), 1, &fixture.parser);
    EXPECT_THROW(postfix.Parse("v"), ParseException);
    // Equal operators group to the right, so a flat chain of "and" is as deep as it is long and
    // meets the same bound.
    AJSRule chain("true" + Repeat(" and true", 100000), 1, &fixture.parser);
    EXPECT_THROW(chain.Parse("v"), ParseException);

    // Parentheses alone make no levels.
    AJSRule parens(Repeat("(", 100000) + "true and false" + Repeat(" )", 100000), 1,
                   &fixture.parser);
    // The closing parentheses were written with a space before each, because only one can be split
    // off the end of a word.
    ASSERT_NO_THROW(parens.Parse("v"));
    EXPECT_EQ("(and true false)", Render(parens));
}

// The first two texts would parse with a full fixture; only the missing parser, or a parser
// without a job, makes QWDuplex an unknown name.
TEST(RuleParse, RulesWithoutAParserOrJobNameNoSetting) {
    AJSRule orphan("QWDuplex not", 1, nullptr);
    EXPECT_THROW(orphan.Parse("v"), ParseException);
    com_qw_dropwell_util_2_3_3::AJobSettingsParser empty;
    AJSRule jobless("QWDuplex not", 1, &empty);
    EXPECT_THROW(jobless.Parse("v"), ParseException);
    // Region and a set need no setting lookup, so a null parser is no obstacle.
    AJSRule fine("not Region in {a}", 1, nullptr);
    EXPECT_NO_THROW(fine.Parse("v"));
}

TEST(RuleParse, UndecodableNamesAreUnknownSettings) {
    RuleParser fixture;
    // The space after the second escape matters in C++: a hexadecimal escape takes all hex digits
    // that follow, and the "a" of "and" would be one.
    std::string bytes = "QW\xff\xfe and true";
    AJSRule rule(bytes, 1, &fixture.parser);
    try {
        rule.Parse("v");
        ADD_FAILURE() << "parsed";
    } catch (ParseException const& e) {
        // The message repeats the bytes as they stood, and the offsets count bytes: two letters
        // and two undecodable bytes make 0 to 3.
        EXPECT_EQ("Unknown setting name \"QW\xff\xfe\"", e.message);
        EXPECT_EQ(0u, e.start);
        EXPECT_EQ(3u, e.end);
    }
    // The length is given because a plain literal would end at the zero byte. If the name were cut
    // there, it would read as the known QWDuplex and the rule would parse.
    AJSRule withNul(std::string("QWDuplex\0x not", 14), 1, &fixture.parser);
    EXPECT_THROW(withNul.Parse("v"), ParseException);
}

}  // namespace
