// Lists of strings copied to and from arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CF_auto_ptr.h"
#include "media/CMStore.h"

namespace {

using com_qw_dropwell_util_2_3_3::AArray;
using com_qw_dropwell_util_2_3_3::AQWString;

// Converts to std::string so that gtest can compare and print whole lists.
std::vector<std::string> Texts(std::vector<AQWString> const& strings) {
    std::vector<std::string> texts;
    for (AQWString const& s : strings) texts.push_back(s.GetCString());
    return texts;
}

TEST(CMStore, SavesAndRestoresAppending) {
    AArray array;
    array.Append(CFSTR("kept"));
    // Saving appends behind what is there: one kept string plus three new ones make four, the
    // empty string counting as an element.
    CMStore::SaveVector({AQWString("a"), AQWString(""), AQWString("c")}, array);
    ASSERT_EQ(4u, array.GetSize());

    int n = 5;
    CF_auto_ptr<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberIntType, &n));
    // A number among the strings. Restoring must skip it and still go on to the "d" behind it, so
    // six array elements yield five strings after "first".
    array.Append(number.get());
    array.Append(CFSTR("d"));

    std::vector<AQWString> strings{AQWString("first")};
    CMStore::RestoreVector(array, strings);
    EXPECT_EQ((std::vector<std::string>{"first", "kept", "a", "", "c", "d"}), Texts(strings));

    std::vector<AQWString> none;
    // An empty array adds nothing and raises no error.
    CMStore::RestoreVector(AArray(), none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
