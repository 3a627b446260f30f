// Cuts the qualified function name out of a compiler's pretty-function text, in place.
#ifndef QW_FOUNDATION_PARSEPRETTYFUNCTION_H
#define QW_FOUNDATION_PARSEPRETTYFUNCTION_H

namespace com_qw_dropwell_util_2_3_3 {

// Index of the last `ch` at or before `start` (-1: the last character); -1 when none.
int find_last(char const* text, char ch, int start);

// From `start` (-1: the last character) backwards, the index of the `opener` that matches
// the closer found at `start`, counting nested closers; -1 when none.
int find_last_matching(char const* text, char opener, int start);

// "int ns::K<T>::Get<U>(long) const" becomes "ns::K<T>::Get<U>"; a text without the
// expected parentheses or brackets is left unchanged. Null throws AQWBadParameterException.
void parse_pretty_function(char* text);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
