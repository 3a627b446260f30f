// A failed Printing Manager call becomes an AQWException carrying its status alone.
#ifndef QW_TICKETS_PMSTATUS_H
#define QW_TICKETS_PMSTATUS_H

#include <MacTypes.h>

#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

inline void ThrowIfPMError(OSStatus status) {
    if (status != noErr) throw AQWException(status, nullptr, 0, nullptr);
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
