// AOstrelTicketUtilities: counting the pages that a job's page-range text selects. The PPD
// settings count their page ranges with the same routine.
#ifndef QW_TICKETS_AOSTRELTICKETUTILITIES_H
#define QW_TICKETS_AOSTRELTICKETUTILITIES_H

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class AOstrelTicketUtilities {
public:
    // The pages of one range: "n" counts 1 for any n of 1 or more, "a-b" (either way round)
    // counts |b - a| + 1, at most pageCount; a bound whose value modulo 65536 is 65535 (65535,
    // -1, a number beyond 32 bits) stands for the page count. Text that cannot be counted, a
    // leading "-" or a bound of 0 or less counts 0. Trims the caller's text in place.
    static unsigned int GetNumberOfPagesFromRange(AQWString& range, unsigned int pageCount);
    // The pages of a comma-separated list: a single range counts as above but never more than
    // pageCount; in a list every piece must count 1 to pageCount - 1 (else the whole counts 0)
    // and the counts are summed, overlaps counted twice. A null text counts 0.
    static unsigned int GetNumberOfPagesFromRanges(CFStringRef ranges, unsigned int pageCount);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
