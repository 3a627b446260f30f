/*
 * Tests a page format by reading out its paper and comparing that paper's identifier with the
 * wanted one.
 */
#include "session/ComparePaperID.h"

#include "session/APaper.h"

namespace com_qw_dropwell_util_2_3_3 {

bool ComparePaperID::operator()(APageFormat& pageFormat, AQWString id) const {
    APaper paper;
    pageFormat.GetPaper(paper);
    const AQWString paperID = paper.GetID();
    return CFStringCompare(id.GetCFString(), paperID.GetCFString(), 0) == kCFCompareEqualTo;
}

}  // namespace com_qw_dropwell_util_2_3_3
