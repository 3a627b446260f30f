// AOstrelTicketUtilities: page-range counting.
#include "tickets/AOstrelTicketUtilities.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// A bound as a page number; the page count's stand-ins become the page count.
int64_t PageBound(AQWString const& text, unsigned int pageCount) {
    const SInt32 value = CFStringGetIntValue(text.GetCFString());
    // CFStringGetIntValue gives the largest 32-bit integer for a number too big, and its low 16
    // bits are all set, so it passes this test. With 20 pages, "5-65535" therefore runs from 5 to
    // 20 and counts 16.
    if ((static_cast<uint32_t>(value) & 0xFFFFu) == 0xFFFFu) return pageCount;
    return value;
}

}  // namespace

unsigned int AOstrelTicketUtilities::GetNumberOfPagesFromRange(AQWString& range,
                                                               unsigned int pageCount) {
    range.TrimWhitespace();
    if (range.IsEmpty()) return 0;
    const unsigned int dash = range.Find(static_cast<UniChar>('-'));
    if (dash == 0) return 0;
    if (dash == AQWString::kNotFound) {
        // A lone page number is not compared with the page count: "40" counts 1 even in a job of
        // 10 pages.
        return CFStringGetIntValue(range.GetCFString()) >= 1 ? 1 : 0;
    }
    // The text splits at the first dash. "3-" has an empty second bound, which reads as 0 and
    // makes the range count 0.
    const int64_t first = PageBound(range.GetSubString(0, dash), pageCount);
    const int64_t last =
        PageBound(range.GetSubString(dash + 1, range.Length() - dash - 1), pageCount);
    if (first <= 0 || last <= 0) return 0;
    // Bounds are 64-bit so that the subtraction cannot overflow; "7-3" counts 4 + 1 = 5, the same
    // as "3-7".
    const int64_t count = (last > first ? last - first : first - last) + 1;
    if (count > static_cast<int64_t>(pageCount)) return 0;
    return static_cast<unsigned int>(count);
}

unsigned int AOstrelTicketUtilities::GetNumberOfPagesFromRanges(CFStringRef ranges,
                                                                unsigned int pageCount) {
    if (ranges == nullptr) return 0;
    AQWString text(ranges);
    if (text.Find(static_cast<UniChar>(',')) == AQWString::kNotFound) {
        const unsigned int count = GetNumberOfPagesFromRange(text, pageCount);
        return count > pageCount ? 0 : count;
    }
    std::vector<AQWString> pieces;
    text.ParseDelimitedString(static_cast<UniChar>(','), pieces);
    uint64_t sum = 0;
    for (AQWString& piece : pieces) {
        const unsigned int count = GetNumberOfPagesFromRange(piece, pageCount);
        // One bad piece voids the whole list. With 10 pages, "1-3,5" counts 3 + 1 = 4, but
        // "1-10,2" counts 0, which GetTotalSidesImaged takes as no usable ranges.
        if (count == 0 || count >= pageCount) return 0;
        sum += count;
    }
    // Many pieces of a very large page count: the sum stops at the largest count.
    const uint64_t most = std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(sum > most ? most : sum);
}

}  // namespace com_qw_dropwell_util_2_3_3
