// Page-range counting: one table through the shared routine, and the trimming of the caller's
// text.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tickets/AOstrelTicketUtilities.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

struct RangesCase {
    char const* text;
    unsigned int pageCount;
    unsigned int expected;
};

TEST(PageRanges, CountsOfListsAndSingleRanges) {
    const unsigned int most = std::numeric_limits<unsigned int>::max();
    const std::vector<RangesCase> cases = {
        {"7", 10, 1},
        {" 7 ", 10, 1},
        {"12", 10, 1},  // a single page counts whatever the page count
        {"0", 10, 0},
        {"-3", 10, 0},
        {"-", 10, 0},
        {"5-", 10, 0},
        {"abc", 10, 0},
        {"", 10, 0},
        {"   ", 10, 0},
        {"3-1", 10, 3},
        {"1-3", 10, 3},
        {" 2 - 4 ", 10, 3},
        {"1-3, 5", 10, 4},
        {"1-3 ,\t5 ", 10, 4},
        {"2-65535", 10, 9},
        {"2--1", 10, 9},  // "-1" after the first dash stands for the page count
        {"2-99999999999", 10, 9},
        {"65535-3", 10, 8},
        {"1-10", 10, 10},   // a single range may equal the page count
        {"1-10,3", 10, 0},  // a list piece may not
        {"1-10,12", 10, 0},
        {"3,1-10", 10, 0},
        {"3,10", 10, 2},      // "10" is one page
        {"1-4,3-6", 10, 8},   // overlaps count twice
        {"1-9,1-9", 10, 18},  // and the sum is not compared with the page count
        {"1,,3", 10, 0},
        {"1,3,", 10, 0},
        {",", 10, 0},
        {"4-15", 10, 0},
        {"1-x", 10, 0},
        {"x-3", 10, 0},
        {"0-3", 10, 0},
        {"5", 0, 0},
        {"1-1", 0, 0},
        {"1-65535", 0, 0},
        {"1-2,3", 0, 0},
        {"1-65535", most, most},
        {"1-65535,1-65535", most, 0},                            // pieces of the whole count
        {"1-2147483646,1-2147483646,1-2147483646", most, most},  // the sum stops at the most
    };
    for (RangesCase const& c : cases) {
        AQWString text(c.text);
        EXPECT_EQ(c.expected, AOstrelTicketUtilities::GetNumberOfPagesFromRanges(text.GetCFString(),
                                                                                 c.pageCount))
            << '"' << c.text << "\" of " << c.pageCount;
        EXPECT_EQ(std::string(c.text), text.GetCString()) << "the caller's text is not changed";
    }
    EXPECT_EQ(0u, AOstrelTicketUtilities::GetNumberOfPagesFromRanges(nullptr, 10));
}

TEST(PageRanges, OneRangeTrimsTheCallersText) {
    AQWString range(" \t3-5 \n");
    EXPECT_EQ(3u, AOstrelTicketUtilities::GetNumberOfPagesFromRange(range, 10));
    EXPECT_EQ(std::string("3-5"), range.GetCString());
    // A single page counts 1 even above a page count of 0 here; the list form refuses it.
    AQWString page(" 5 ");
    EXPECT_EQ(1u, AOstrelTicketUtilities::GetNumberOfPagesFromRange(page, 0));
    EXPECT_EQ(std::string("5"), page.GetCString());
    AQWString blank("  ");
    EXPECT_EQ(0u, AOstrelTicketUtilities::GetNumberOfPagesFromRange(blank, 10));
    EXPECT_TRUE(blank.IsEmpty());
}

}  // namespace
