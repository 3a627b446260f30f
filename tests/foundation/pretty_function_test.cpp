// The searches and the in-place cut of pretty-function texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/AQWBadParameterException.h"
#include "foundation/ParsePrettyFunction.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Runs the two searches on short literals and the in-place cut on whole signatures. Because the
// cut writes into its argument, this helper copies the text into a writable, terminated buffer
// first. The result is read from the buffer's start up to the first terminator, so the cut name
// has to begin there.
std::string Parsed(std::string text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    parse_pretty_function(buffer.data());
    return buffer.data();
}

TEST(PrettyFunction, FindLast) {
    EXPECT_EQ(5, find_last("banana", 'a', -1));
    // The last argument bounds the search from the right: "banana" has 'a' at 1, 3 and 5, so a
    // bound of 4 skips 5 and gives 3, while -1 searches the whole text.
    EXPECT_EQ(3, find_last("banana", 'a', 4));
    EXPECT_EQ(-1, find_last("banana", 'z', -1));
    EXPECT_EQ(-1, find_last("", 'a', -1));
}

TEST(PrettyFunction, FindLastMatching) {
    EXPECT_EQ(1, find_last_matching("f(a(b)c)", '(', 7));
    // The position names a closing parenthesis: the one at 5 pairs with the opening one at 3, the
    // one at 7 with the one at 1.
    EXPECT_EQ(3, find_last_matching("f(a(b)c)", '(', 5));
    EXPECT_EQ(1, find_last_matching("f(a(b)c)", '(', -1));
    // The search starts from the ')' at 4; the one at 3 uses up the only '(', so nothing is left
    // to match.
    EXPECT_EQ(-1, find_last_matching("a(b))", '(', -1));
}

TEST(PrettyFunction, CutsTheQualifiedName) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"int ns::Klass<T>::Get<U>(long) const", "ns::Klass<T>::Get<U>"},
        {"void ns::Map<std::pair<int, int>, X>::Put(K const&)", "ns::Map<std::pair<int, int>, X>::Put"},
        {"static void f<a b>(int)", "f<a b>"},
        {"void ns::Klass::operator int()", "ns::Klass::operator int"},
        {"ns::Klass::operator int()", "ns::Klass::operator int"},
        {"void ns::K::operator()(int)", "ns::K::operator()"},
        {"bool ns::K::operator<(K const&) const", "ns::K::operator<"},
        {"std::ostream& ns::operator<<(std::ostream&, K const&)", "ns::operator<<"},
        {"int main()", "main"},
        {"no parentheses here", "no parentheses here"},
        {"unbalanced)", "unbalanced)"},
        {"int f<T>>(x)", "int f<T>>(x)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, Parsed(c.text)) << c.text;
}

TEST(PrettyFunction, NullIsABadParameter) {
    EXPECT_THROW(parse_pretty_function(nullptr), AQWBadParameterException);
}

}  // namespace
