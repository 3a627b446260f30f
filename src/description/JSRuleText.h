// The text functions and keyword constants shared by the readers and the evaluation of rules.
#ifndef QW_DESCRIPTION_JSRULETEXT_H
#define QW_DESCRIPTION_JSRULETEXT_H

#include <string>
#include <vector>

#include "description/JSParseToken.h"
#include "foundation/AQWString.h"

namespace JSRuleText {

extern std::string const kNot;
extern std::string const kAnd;
extern std::string const kOr;
extern std::string const kHas;
extern std::string const kAttribute;
extern std::string const kIn;
extern std::string const kWith;
extern std::string const kValue;
extern std::string const kMatrixValue;
extern std::string const kIf;
extern std::string const kOtherwise;
extern std::string const kTrue;
extern std::string const kFalse;
extern std::string const kOpenComment;
extern std::string const kCloseComment;
extern std::string const kMatrixCell;
extern std::string const kCurrentValueName;
extern char const kPrinter[];
extern char const kRegion[];
extern char const kAnyValue[];

// Space, tab, line feed and carriage return.
bool IsWhitespace(char c);
// npos at or after the end; else the first position at or after pos that is no whitespace.
std::string::size_type SkipWhitespace(std::string const& text, std::string::size_type pos);
// Skips whitespace and "/*" ... "*/" comments; an open comment raises ParseException.
std::string::size_type SkipWhitespaceAndComments(std::string const& text,
                                                 std::string::size_type pos);
// The end (exclusive) of the word at the next position that is no whitespace or comment.
std::string::size_type FindWord(std::string const& text, std::string::size_type pos);
// n separators give n + 1 pieces, empty ones kept, nothing trimmed.
void SplitText(std::string const& text, char separator, std::vector<std::string>& pieces);
// Cuts whitespace (as IsWhitespace) from both ends.
std::string Trim(std::string const& text);
bool IsBooleanToken(JSParseToken const& token);

// Bytes in the default encoding to a string; false, leaving `out` alone, when the bytes are
// not text in that encoding.
bool ToString(std::string const& bytes, com_qw_dropwell_util_2_3_3::AQWString& out);
// As ToString, raising AQWNotFoundException where no name can be made of the bytes.
com_qw_dropwell_util_2_3_3::AQWString ToName(std::string const& bytes);
std::string ToBytes(com_qw_dropwell_util_2_3_3::AQWString const& text);

// The words of a path text: runs of blanks, tabs, line feeds, vertical tabs, form feeds and
// carriage returns separate them.
void SplitPathWords(std::string const& text, std::vector<std::string>& words);
// True, with the text between the dollar signs, for a word that begins and ends with "$".
bool IsPathKeyword(std::string const& word, std::string& inner);
// The setting names of a matrix-cell keyword's inner text; AQWBadParameterException when it is
// too short to hold "matrix-cell(" and ")".
void MatrixCellNames(std::string const& inner, std::vector<std::string>& names);

}  // namespace JSRuleText

#endif
