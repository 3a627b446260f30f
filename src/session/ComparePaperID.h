// ComparePaperID: holds when a page format's paper has exactly (case included) the identifier.
#ifndef QW_SESSION_COMPAREPAPERID_H
#define QW_SESSION_COMPAREPAPERID_H

#include "foundation/AQWString.h"
#include "session/APageFormat.h"

namespace com_qw_dropwell_util_2_3_3 {

class ComparePaperID {
public:
    bool operator()(APageFormat& pageFormat, AQWString id) const;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
