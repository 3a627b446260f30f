// AJSRule: rule texts read into tokens and parsed into trees by operator precedence.
#include "description/AJSRule.h"

#include <algorithm>

#include "description/AJobSettingsParser.h"
#include "description/JSRuleText.h"
#include "foundation/AQWExceptions.h"

using namespace JSRuleText;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;

// Turns a rule's text into an expression tree. Parse has Tokenize cut the text into tokens, with
// Classify deciding from the token before it what an identifier stands for, and then works with a
// stack of operands and a stack of operators. Whenever an operator on the stack binds tighter than
// the next one, ParseOperator joins it and its operands into a tree that goes back as a single
// operand. The tables here are indexed by token kind, so their order must follow JSTokenKind.
// Errors in the text leave as ParseException with the range of characters concerned.
bool const kIsOperator[kJSTokenKindCount] = {true, true, true, true,  true,  true, true,
                                             true, true, true, false, false, false};
// "with value" and "with axes-value" take three operands, because they also take over the two of
// the "has attribute" before them: subject, path and value.
int const kOperatorArity[kJSTokenKindCount] = {0, 1, 2, 2, 2, 2, 3, 3, 0, 0, 0, 0, 0};
// A smaller number binds tighter: "and" (4) goes before "or" (5), so "a or b and c", with a, b and
// c standing for whole conditions, groups as a or (b and c). The close paren (9) and the end (100)
// lie above every real operator, so they force all pending ones to be reduced.
int const kOperatorPrecedence[kJSTokenKindCount] = {100, 3, 4, 5, 2, 1, 2, 2, 10, 9, 0, 0, 0};
char const* const kTokenNames[kJSTokenKindCount] = {
    "<null>",          "not", "and", "or",     "has attribute", "in",    "with value",
    "with axes-value", "(",   ")",   "<set>:", "<identifier>",  "<tree>"};

namespace {

bool IsOperand(JSTokenKind kind) {
    return kind == kSetToken || kind == kIdentifierToken || kind == kTreeToken;
}

// The word after "has" or "with": exactly one whitespace character, then the word, which runs
// to the next whitespace. Answers the word's end, or npos when there is no word.
std::string::size_type SecondWord(std::string const& text, std::string::size_type e,
                                  std::string& word) {
    std::string::size_type f = FindWord(text, e);
    // Keeps the length below from wrapping round. With "has" ending at 3 and f at 13, the word is
    // the nine characters from 4 on.
    if (f == std::string::npos || f < e + 1) return std::string::npos;
    word = text.substr(e + 1, f - (e + 1));
    return f;
}

}  // namespace

AJSRule::AJSRule() : fPosition(0), fParser(nullptr) {}

// An empty text is kept as null, which GetText answers as an empty string. Copies of a rule share
// one text. Without a parser, setting names cannot be resolved.
AJSRule::AJSRule(std::string const& text, unsigned int position, AJobSettingsParser const* parser)
    : fText(text.empty() ? nullptr : std::make_shared<std::string const>(text)),
      fPosition(position),
      fParser(parser) {}

std::string const& AJSRule::GetText() const {
    // Static, so that a reference can be returned for a rule without text.
    static std::string const sNoText;
    return fText ? *fText : sNoText;
}

// A token's own text, set for quoted identifiers, goes before the range in the rule. The end is
// inclusive: start 4 and end 7 give four characters.
std::string AJSRule::GetTokenText(JSParseToken const& token) const {
    if (!token.text.empty()) return token.text;
    std::string const& text = GetText();
    if (token.start >= text.size() || token.end < token.start) return std::string();
    return text.substr(token.start, token.end - token.start + 1);
}

// The token must already be the last element of tokens, as its predecessor is read from the place
// before it. A name at the start, after a paren or after "not", "and" or "or" is a subject; after
// "has attribute" it is a path, and after "with value" a value. Anywhere else, such as after "in",
// it is refused.
void AJSRule::Classify(JSParseToken& token, std::vector<JSParseToken> const& tokens) const {
    JSParseToken const* before = tokens.size() >= 2 ? &tokens[tokens.size() - 2] : nullptr;
    if (before == nullptr || before->kind == kNotToken || before->kind == kAndToken ||
        before->kind == kOrToken || before->kind == kOpenParenToken ||
        before->kind == kCloseParenToken) {
        std::string text = GetTokenText(token);
        if (text == kPrinter) {
            token.subkind = kPrinterIdentifier;
        } else if (text == kRegion) {
            token.subkind = kRegionIdentifier;
        } else if (text == kCurrentValueName) {
            token.subkind = kCurrentValueIdentifier;
        } else {
            token.subkind = kSettingIdentifier;
            try {
                // A missing parser is treated like an unknown name, so both give the same error
                // with the token's range.
                if (fParser == nullptr) throw AQWNotFoundException();
                token.setting = fParser->SettingFromCodeName(ToName(text));
            } catch (AQWNotFoundException const&) {
                throw ParseException("Unknown setting name \"" + text + "\"", token.start,
                                     token.end);
            }
        }
    } else if (before->kind == kHasAttributeToken) {
        token.subkind = kPathIdentifier;
    } else if (before->kind == kWithValueToken || before->kind == kWithAxesValueToken) {
        token.subkind = kValueIdentifier;
    } else {
        throw ParseException("Illegal identifier type", token.start, token.end);
    }
}

void AJSRule::Tokenize(std::string const& valueName, std::vector<JSParseToken>& tokens) {
    std::string const& text = GetText();
    std::string::size_type position = 0;
    while (position < text.size()) {
        std::string::size_type p = SkipWhitespaceAndComments(text, position);
        if (p == std::string::npos) break;
        char const c = text[p];
        if (c == '(' || c == ')') {
            tokens.emplace_back(c == '(' ? kOpenParenToken : kCloseParenToken, p, p);
            position = p + 1;
            continue;
        }
        // The whole set becomes one token that ends at the first "}", so sets cannot nest; what
        // stands inside is not checked here.
        if (c == '{') {
            std::string::size_type close = text.find('}', p);
            if (close == std::string::npos) {
                throw ParseException("No matching close brace found", p, p);
            }
            tokens.emplace_back(kSetToken, p, close);
            position = close + 1;
            continue;
        }
        if (c == '"') {
            std::string::size_type close = text.find('"', p + 1);
            if (close == std::string::npos) {
                throw ParseException("No matching close quote found", p, p);
            }
            JSParseToken token(kIdentifierToken, p, close);
            // Both quotes stay in the token's text. Each "*" is replaced by the value name: "x*"
            // with the value name A4 becomes "xA4". Only quoted identifiers are treated so, and
            // fNamesValue records that the rule depends on the value name.
            for (std::string::size_type i = p; i <= close; ++i) {
                if (text[i] == '*') {
                    token.text += valueName;
                    fNamesValue = true;
                } else {
                    token.text += text[i];
                }
            }
            tokens.push_back(token);
            Classify(tokens.back(), tokens);
            position = close + 1;
            continue;
        }

        std::string::size_type e = FindWord(text, p);
        // One ")" directly after a word is a token of its own.
        if (text[e - 1] == ')') --e;
        // Never empty: the word does not begin with ")", so one at its end means there are at
        // least two characters. The paren itself is read on the next pass.
        std::string const word = text.substr(p, e - p);
        if (word == kNot || word == kAnd || word == kOr || word == kIn) {
            JSTokenKind kind = word == kNot   ? kNotToken
                               : word == kAnd ? kAndToken
                               : word == kOr  ? kOrToken
                                              : kInToken;
            tokens.emplace_back(kind, p, e - 1);
            position = e;
            continue;
        }
        if (word == kHas || word == kWith) {
            std::string second;
            std::string::size_type f = SecondWord(text, e, second);
            // kEndToken stands for no match here and is refused below, together with a missing
            // second word.
            JSTokenKind kind = kEndToken;
            if (word == kHas && second == kAttribute) {
                kind = kHasAttributeToken;
            } else if (word == kWith && second == kValue) {
                kind = kWithValueToken;
            } else if (word == kWith && second == kMatrixValue) {
                kind = kWithAxesValueToken;
            }
            if (f == std::string::npos || kind == kEndToken) {
                throw ParseException(word == kHas ? "Expected 'attribute'" : "Expected 'value'",
                                     e + 1, e + 1);
            }
            // The two words become a single token that spans both.
            tokens.emplace_back(kind, p, f - 1);
            position = f;
            continue;
        }
        // These skip Classify: their subkind is fixed, and the token before them is not looked at.
        if (word == kTrue || word == kFalse) {
            tokens.emplace_back(kIdentifierToken, p, e - 1,
                                word == kTrue ? kTrueIdentifier : kFalseIdentifier);
            position = e;
            continue;
        }
        tokens.emplace_back(kIdentifierToken, p, e - 1);
        Classify(tokens.back(), tokens);
        position = e;
    }
}

JSParseToken AJSRule::ParseOperator(JSParseToken const& op, TokenIterator first,
                                    TokenIterator last) {
    auto node = std::make_shared<JSParseTree>(op);
    node->children.reserve(static_cast<size_t>(last - first));
    for (TokenIterator it = first; it != last; ++it) {
        // An operand that is already a tree is unpacked, so the node holds the subtree itself and
        // not a token around it. Children stay in the order of the text.
        if (it->kind == kTreeToken && it->subtree) {
            node->children.push_back(*it->subtree);
        } else {
            node->children.emplace_back(*it);
        }
    }
    // The tree carries the range of its operator, not of its operands.
    JSParseToken tree(kTreeToken, op.start, op.end);
    tree.subtree = node;
    return tree;
}

void AJSRule::Parse(std::string const& valueName) {
    std::string const& text = GetText();
    // Tokenize only ever sets this to true, so it has to be cleared before each parse.
    fNamesValue = false;
    if (text.empty()) {
        fTree.reset();
        return;
    }
    std::vector<JSParseToken> tokens;
    Tokenize(valueName, tokens);
    // The end token makes the loop reduce what is pending, and then stays on the operator stack as
    // the sign that the text was used up.
    tokens.emplace_back(kEndToken, text.size(), text.size());

    std::vector<JSParseToken> operands;
    std::vector<unsigned int> depths;  // of the operands' trees; an operand alone counts 1
    std::vector<JSParseToken> operators;

    auto reduce = [&]() {
        JSParseToken const op = operators.back();
        size_t const arity = static_cast<size_t>(kOperatorArity[op.kind]);
        // Has to come before the subtraction and the iterator arithmetic below, which would run
        // past the front of the stacks.
        if (operands.size() < arity) {
            throw ParseException(
                std::string("Not enough operands available to evaluate operator ") +
                    kTokenNames[op.kind] + " (maybe two operators in a row?)",
                op.start, op.end);
        }
        unsigned int depth = 0;
        // depths runs in step with operands. A tree is one deeper than its deepest operand: "not"
        // over a single operand gives 2, and an "and" of that with a single operand gives 3. The
        // limit is checked before the node is built.
        for (size_t i = depths.size() - arity; i < depths.size(); ++i) {
            depth = std::max(depth, depths[i]);
        }
        if (depth + 1 > kMaxTreeDepth) {
            throw ParseException(
                "Rule nested too deeply (more than " + std::to_string(kMaxTreeDepth) + " levels)",
                op.start, op.end);
        }
        TokenIterator first = operands.end() - static_cast<std::ptrdiff_t>(arity);
        JSParseToken tree = ParseOperator(op, first, operands.end());
        operands.erase(first, operands.end());
        depths.resize(depths.size() - arity);
        operands.push_back(tree);
        depths.push_back(depth + 1);
        operators.pop_back();
    };

    for (JSParseToken const& token : tokens) {
        if (IsOperand(token.kind)) {
            operands.push_back(token);
            depths.push_back(1);
            continue;
        }
        // Pushed without reducing anything; it then stops the loop below from reaching operators
        // outside the parens.
        if (token.kind == kOpenParenToken) {
            operators.push_back(token);
            continue;
        }
        if (token.kind == kWithValueToken || token.kind == kWithAxesValueToken) {
            if (operators.empty() || operators.back().kind != kHasAttributeToken) {
                throw ParseException(
                    "The operator 'with value' must be preceded by 'has attribute'", token.start,
                    token.end);
            }
            // The waiting "has attribute" is dropped, not reduced, so its subject and path stay on
            // the operand stack for this operator's node.
            operators.pop_back();
        }
        // The comparison is strict, so operators of equal precedence group to the right: a and b
        // and c becomes a and (b and c). It also lets one "not" follow another, as the first must
        // wait for its operand.
        while (!operators.empty() && operators.back().kind != kOpenParenToken &&
               kOperatorPrecedence[operators.back().kind] < kOperatorPrecedence[token.kind]) {
            reduce();
        }
        if (token.kind == kCloseParenToken) {
            if (operators.empty()) {
                throw ParseException("Unexpected close paren (no matching open paren)", token.start,
                                     token.end);
            }
            // Removes the matching open paren at which the loop stopped; neither paren reaches the
            // tree.
            operators.pop_back();
        } else {
            operators.push_back(token);
        }
    }

    // Only the end token and one finished tree may remain. An unclosed "(" leaves a second
    // operator, and a lone name or "true" leaves an operand that is not a tree, so both are
    // refused.
    if (operators.size() != 1 || operators.back().kind != kEndToken || operands.size() != 1 ||
        operands.back().kind != kTreeToken) {
        throw ParseException("Unexpected end-of-line", text.size(), text.size());
    }
    // The tree is replaced only once the whole text has parsed; after an exception the earlier one
    // is still in place.
    fTree = operands.back().subtree;
}
