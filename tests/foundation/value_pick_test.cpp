// ValuePick: construction, search, equality and order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ValuePick.h"

namespace {

typedef ValuePick<unsigned int> Pick;

Pick Make(unsigned int def, std::vector<unsigned int> values) {
    return Pick(values, def);
}

TEST(ValuePick, NewAndSearch) {
    Pick fresh;
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(0u, fresh.defaultVal());
    EXPECT_EQ(fresh.values().end(), fresh.begin());

    Pick onlyDefault = Make(5, {});
    EXPECT_TRUE(onlyDefault.empty());
    EXPECT_EQ(onlyDefault.values().end(), onlyDefault.find(5));

    Pick repeated = Make(0, {3, 7, 3});
    EXPECT_EQ(repeated.values().begin(), repeated.find(3));
    repeated.values().push_back(9);
    repeated.defaultVal() = 9;
    EXPECT_EQ(9u, repeated.defaultVal());
    EXPECT_EQ(4u, repeated.values().size());
}

TEST(ValuePick, EqualityAndOrder) {
    EXPECT_FALSE(Make(1, {1, 2}) == Make(1, {2, 1}));
    EXPECT_FALSE(Make(1, {1, 2}) == Make(2, {1, 2}));
    EXPECT_TRUE(Make(1, {1, 2}) == Make(1, {1, 2}));

    EXPECT_TRUE(Make(1, {1, 2}) < Make(1, {1, 2, 3}));
    EXPECT_TRUE(Make(1, {5}) < Make(2, {1}));
    EXPECT_FALSE(Make(2, {1}) < Make(1, {5}));
    EXPECT_FALSE(Make(1, {1, 2}) < Make(1, {1, 2}));

    std::map<ValuePick<std::string>, int> counts;
    ++counts[ValuePick<std::string>({"a", "b"}, "a")];
    ++counts[ValuePick<std::string>({"a", "b"}, "a")];
    ++counts[ValuePick<std::string>({"b"}, "a")];
    EXPECT_EQ(2u, counts.size());
    EXPECT_EQ(2, (counts[ValuePick<std::string>({"a", "b"}, "a")]));
}

TEST(ValuePick, CopiesAreIndependent) {
    Pick a = Make(1, {1, 2});
    Pick b(a);
    b.values().push_back(3);
    Pick c;
    c = a;
    c.defaultVal() = 4;
    c = c;  // self-assignment keeps the contents
    EXPECT_EQ(Make(1, {1, 2}), a);
    EXPECT_EQ(Make(1, {1, 2, 3}), b);
    EXPECT_EQ(Make(4, {1, 2}), c);
}

// A getter's answer is a temporary: its list and default must outlive it when read in place.
ValuePick<std::string> Answer() {
    return ValuePick<std::string>({"first value, longer than any short-string buffer",
                                   "second value, longer than any short-string buffer"},
                                  "the default value, longer than any short-string buffer");
}
ValuePick<std::string> const ConstAnswer() {
    return Answer();
}

TEST(ValuePick, ReadsOfATemporaryAnswerByValue) {
    typedef ValuePick<std::string> Strings;
    static_assert(
        std::is_same<decltype(std::declval<Strings>().values()), std::vector<std::string> >::value,
        "values() of a temporary answers the list itself");
    static_assert(std::is_same<decltype(std::declval<Strings const>().values()),
                               std::vector<std::string> >::value,
                  "values() of a const temporary answers a copy");
    static_assert(std::is_same<decltype(std::declval<Strings>().defaultVal()), std::string>::value,
                  "defaultVal() of a temporary answers the default itself");
    static_assert(
        std::is_same<decltype(std::declval<Strings&>().values()), std::vector<std::string>&>::value,
        "values() of a named pick still answers its own list");

    std::vector<std::string> read;
    for (auto value : Answer().values()) read.push_back(value);
    for (auto const& value : ConstAnswer().values()) read.push_back(value);
    auto const& kept = Answer().defaultVal();
    ASSERT_EQ(4u, read.size());
    EXPECT_EQ(read[0], read[2]);
    EXPECT_EQ("second value, longer than any short-string buffer", read[3]);
    EXPECT_EQ("the default value, longer than any short-string buffer", kept);

    Strings named = Answer();
    named.values().push_back("added");
    named.defaultVal() = "added";
    EXPECT_EQ(3u, named.values().size());
    EXPECT_EQ("added", std::move(named).defaultVal());
}

}  // namespace
