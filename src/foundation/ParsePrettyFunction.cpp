// Searches and the in-place cut of a pretty-function text.
#include "foundation/ParsePrettyFunction.h"

#include <cstring>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The start index made concrete: -1 means the last character; anything past the end is
// clamped to it.
int StartIndex(char const* text, int start) {
    const int length = static_cast<int>(std::strlen(text));
    // An empty text gives -1 for a start of -1 or above, so the backward loops do not run.
    if (start == -1 || start >= length) return length - 1;
    return start;
}

}  // namespace

int find_last(char const* text, char ch, int start) {
    if (text == nullptr) return -1;
    for (int i = StartIndex(text, start); i >= 0; --i) {
        if (text[i] == ch) return i;
    }
    return -1;
}

int find_last_matching(char const* text, char opener, int start) {
    if (text == nullptr) return -1;
    const int from = StartIndex(text, start);
    if (from < 0) return -1;
    // The closer is read from the text, so one search serves both round and angle brackets.
    const char closer = text[from];
    int depth = 0;
    for (int i = from; i >= 0; --i) {
        if (text[i] == closer) {
            // In "f(g(x))" from index 6, depth goes 1, 2, 1, 0 and the answer is 1.
            ++depth;
        } else if (text[i] == opener) {
            if (--depth == 0) return i;
        }
    }
    return -1;
}

void parse_pretty_function(char* text) {
    if (text == nullptr) throw AQWBadParameterException();
    // Searching from the end steps over a trailing "const".
    const int close = find_last(text, ')', -1);
    if (close < 0) return;
    const int paren = find_last_matching(text, '(', close);
    if (paren < 0) return;

    int nameStart = paren;
    // Template arguments are skipped so that a blank inside them is not taken for the start of the
    // name.
    if (paren > 0 && text[paren - 1] == '>') {
        nameStart = find_last_matching(text, '<', paren - 1);
        if (nameStart < 0) return;
    }
    const int colon = find_last(text, ':', nameStart);
    // For "K<T>::Get" the colon found is the second one, so the '>' sits two before it.
    if (colon >= 2 && text[colon - 2] == '>') {
        nameStart = find_last_matching(text, '<', colon - 2);
        if (nameStart < 0) return;
    }
    int blank = find_last(text, ' ', nameStart);
    // The blank in "operator bool" belongs to the name, so the search resumes before "operator".
    if (blank >= 8 && std::strncmp(text + blank - 8, "operator", 8) == 0) {
        blank = blank - 9 >= 0 ? find_last(text, ' ', blank - 9) : -1;
    }
    // In "int ns::K<T>::Get<U>(long) const", blank is 3 and paren 20, so 16 characters move to the
    // front. The ranges may overlap, hence memmove.
    const int from = blank + 1;
    const int count = paren - from;
    std::memmove(text, text + from, static_cast<size_t>(count));
    text[count] = '\0';
}

}  // namespace com_qw_dropwell_util_2_3_3
