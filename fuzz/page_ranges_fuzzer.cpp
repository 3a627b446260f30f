// Page-range text with a page count: the first four bytes are the page count, the rest the
// text in UTF-8. A single range never counts more than the page count.
#include <cstring>

#include "FuzzSupport.h"
#include "foundation/AQWString.h"
#include "tickets/AOstrelTicketUtilities.h"

using com_qw_dropwell_util_2_3_3::AOstrelTicketUtilities;
using com_qw_dropwell_util_2_3_3::AQWString;
using qwfuzz::Owned;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t pageCount = 0;
    std::memcpy(&pageCount, data, 4);
    Owned<CFStringRef> text(CFStringCreateWithBytes(
        nullptr, data + 4, static_cast<CFIndex>(size - 4), kCFStringEncodingUTF8, false));
    if (!text) return 0;
    const unsigned int count =
        AOstrelTicketUtilities::GetNumberOfPagesFromRanges(text.get(), pageCount);
    AQWString whole(text.get());
    const bool single = whole.Find(static_cast<UniChar>(',')) == AQWString::kNotFound;
    if (single) qwfuzz::Check(count <= pageCount, "a single range counts at most the page count");
    const unsigned int again = AOstrelTicketUtilities::GetNumberOfPagesFromRange(whole, pageCount);
    if (whole.Find(static_cast<UniChar>('-')) != AQWString::kNotFound) {
        qwfuzz::Check(again <= pageCount, "a range counts at most the page count");
    } else {
        qwfuzz::Check(again <= 1, "a single page counts one");
    }
    if (single)
        qwfuzz::Check(count == (again > pageCount ? 0 : again), "the list form of one range");
    return 0;
}
