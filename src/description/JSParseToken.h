// JSParseToken: a token of a rule, and the value of a node of a parsed rule's tree.
#ifndef QW_DESCRIPTION_JSPARSETOKEN_H
#define QW_DESCRIPTION_JSPARSETOKEN_H

#include <cstdint>
#include <memory>
#include <string>

#include "description/AQWTree.h"

namespace com_qw_dropwell_util_2_3_3 {
class ASetting;
}

// The kinds of tokens; the parser's tables are indexed by them.
enum JSTokenKind : int32_t {
    kEndToken = 0,
    kNotToken = 1,
    kAndToken = 2,
    kOrToken = 3,
    kHasAttributeToken = 4,
    kInToken = 5,
    kWithValueToken = 6,
    kWithAxesValueToken = 7,
    kOpenParenToken = 8,
    kCloseParenToken = 9,
    kSetToken = 10,
    kIdentifierToken = 11,
    kTreeToken = 12,
};

constexpr int kJSTokenKindCount = 13;

// The kinds of identifier tokens.
enum JSIdentifierKind : int32_t {
    kUnclassifiedIdentifier = 0,
    kSettingIdentifier = 1,
    kCurrentValueIdentifier = 2,
    kPrinterIdentifier = 3,
    kRegionIdentifier = 4,
    kPathIdentifier = 5,
    kValueIdentifier = 6,
    kTrueIdentifier = 7,
    kFalseIdentifier = 8,
};

struct JSParseToken {
    JSParseToken()
        : kind(kEndToken), subkind(kUnclassifiedIdentifier), start(0), end(0), setting(nullptr) {}
    JSParseToken(JSTokenKind k, uint64_t first, uint64_t last,
                 JSIdentifierKind sub = kUnclassifiedIdentifier)
        : kind(k), subkind(sub), start(first), end(last), setting(nullptr) {}

    JSTokenKind kind;
    JSIdentifierKind subkind;
    // Offsets of the first and the last character in the rule text.
    uint64_t start;
    uint64_t end;
    // Set on quoted strings only.
    std::string text;
    // The setting a setting identifier names; not owned.
    com_qw_dropwell_util_2_3_3::ASetting* setting;
    // Set on tree tokens only; copies share it.
    std::shared_ptr<AQWTree<JSParseToken>> subtree;
};

typedef AQWTree<JSParseToken> JSParseTree;

// The parser's tables, indexed by JSTokenKind.
extern bool const kIsOperator[kJSTokenKindCount];
extern int const kOperatorArity[kJSTokenKindCount];
extern int const kOperatorPrecedence[kJSTokenKindCount];
extern char const* const kTokenNames[kJSTokenKindCount];

#endif
