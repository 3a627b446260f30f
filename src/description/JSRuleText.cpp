// The text functions and keyword constants of the rule language.
#include "description/JSRuleText.h"

#include <CoreFoundation/CoreFoundation.h>

#include "description/ParseException.h"
#include "foundation/AQWExceptions.h"
#include "foundation/CF_auto_ptr.h"

using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWString;

namespace JSRuleText {

// Reads rule text as byte strings, using npos as the position that means nothing is left to read.
// The scanners build on each other: FindWord starts from SkipWhitespaceAndComments, which steps
// with SkipWhitespace. Path text has its own chain, in which SplitPathWords cuts words,
// IsPathKeyword strips the dollar signs and MatrixCellNames splits the names out of such inner
// text. ToString and ToBytes cross between bytes and AQWString in the same default encoding.
std::string const kNot("not");
std::string const kAnd("and");
std::string const kOr("or");
std::string const kHas("has");
std::string const kAttribute("attribute");
std::string const kIn("in");
std::string const kWith("with");
std::string const kValue("value");
std::string const kMatrixValue("axes-value");
std::string const kIf("if");
std::string const kOtherwise("otherwise");
std::string const kTrue("true");
std::string const kFalse("false");
// SkipWhitespaceAndComments compares exactly two characters with this text, so its length must
// stay two.
std::string const kOpenComment("/*");
std::string const kCloseComment("*/");
std::string const kMatrixCell("matrix-cell");
// The same text as kAnyValue, so the characters alone do not tell the two apart.
std::string const kCurrentValueName("*");
char const kPrinter[] = "Printer";
char const kRegion[] = "Region";
char const kAnyValue[] = "*";

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string::size_type SkipWhitespace(std::string const& text, std::string::size_type pos) {
    for (; pos < text.size(); ++pos) {
        if (!IsWhitespace(text[pos])) return pos;
    }
    return std::string::npos;
}

std::string::size_type SkipWhitespaceAndComments(std::string const& text,
                                                 std::string::size_type pos) {
    // Each pass skips one run of whitespace and at most one comment, so any mixture of them is
    // passed.
    for (;;) {
        std::string::size_type p = SkipWhitespace(text, pos);
        if (p == std::string::npos) return p;
        if (p + 1 >= text.size() || text.compare(p, 2, kOpenComment) != 0) return p;
        std::string::size_type close = text.find(kCloseComment, p + 2);
        if (close == std::string::npos) throw ParseException("Comment is not terminated", p, p);
        pos = close + kCloseComment.size();
    }
}

std::string::size_type FindWord(std::string const& text, std::string::size_type pos) {
    std::string::size_type p = SkipWhitespaceAndComments(text, pos);
    if (p == std::string::npos) return p;
    for (; p < text.size(); ++p) {
        if (IsWhitespace(text[p])) return p;
    }
    return text.size();
}

void SplitText(std::string const& text, char separator, std::vector<std::string>& pieces) {
    pieces.clear();
    std::string::size_type from = 0;
    for (;;) {
        std::string::size_type at = text.find(separator, from);
        // The rest after the last separator is a piece too, so an empty text gives one empty
        // piece.
        if (at == std::string::npos) {
            pieces.push_back(text.substr(from));
            return;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

std::string Trim(std::string const& text) {
    std::string::size_type first = 0;
    std::string::size_type last = text.size();
    while (first < last && IsWhitespace(text[first])) ++first;
    while (last > first && IsWhitespace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool IsBooleanToken(JSParseToken const& token) {
    return token.kind == kIdentifierToken &&
           (token.subkind == kTrueIdentifier || token.subkind == kFalseIdentifier);
}

bool ToString(std::string const& bytes, AQWString& out) {
    // A NUL cannot stand in a name of the description, whose text comes from XML.
    if (bytes.find('\0') != std::string::npos) return false;
    CF_auto_ptr<CFStringRef> text(CFStringCreateWithBytes(
        kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes.data()),
        static_cast<CFIndex>(bytes.size()), AQWString::GetDefaultEncoding(), false));
    // Core Foundation returns null for bytes that are invalid in the encoding; `out` is assigned
    // only after this check.
    if (!text) return false;
    out = AQWString(text.get());
    return true;
}

AQWString ToName(std::string const& bytes) {
    AQWString name;
    if (!ToString(bytes, name)) throw AQWNotFoundException();
    return name;
}

std::string ToBytes(AQWString const& text) {
    return std::string(text.GetCString(AQWString::GetDefaultEncoding()));
}

void SplitPathWords(std::string const& text, std::vector<std::string>& words) {
    // Wider than IsWhitespace, which does not count vertical tab and form feed.
    static char const kSeparators[] = " \t\n\v\f\r";
    std::string::size_type from = text.find_first_not_of(kSeparators);
    while (from != std::string::npos) {
        std::string::size_type to = text.find_first_of(kSeparators, from);
        words.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = text.find_first_not_of(kSeparators, to);
    }
}

bool IsPathKeyword(std::string const& word, std::string& inner) {
    if (word.empty() || word.front() != '$' || word.back() != '$') return false;
    // A lone "$" is both first and last character; it passes as a keyword with empty inner text,
    // as "$$" does.
    inner = word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string();
    return true;
}

void MatrixCellNames(std::string const& inner, std::vector<std::string>& names) {
    // "matrix-cell" and the opening parenthesis, then the names, then the closing one.
    static std::string::size_type const kPrefix = kMatrixCell.size() + 1;
    if (inner.size() < kPrefix) throw AQWBadParameterException();
    // "matrix-cell(a,b)" has 16 characters and the prefix 12, so 3 are taken from offset 12:
    // "a,b". The size test keeps the unsigned count from wrapping below zero.
    std::string arguments =
        inner.size() > kPrefix ? inner.substr(kPrefix, inner.size() - kPrefix - 1) : "";
    // Without this return, "matrix-cell()" would yield one empty name, as SplitText makes a piece
    // of an empty text.
    if (arguments.empty()) return;
    // SplitText clears its output, so a separate list protects the names the caller already has.
    std::vector<std::string> pieces;
    SplitText(arguments, ',', pieces);
    names.insert(names.end(), pieces.begin(), pieces.end());
}

}  // namespace JSRuleText
