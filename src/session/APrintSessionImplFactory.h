// APrintSessionImplFactory: makes and initialises the implementation behind an APrintSession.
#ifndef QW_SESSION_APRINTSESSIONIMPLFACTORY_H
#define QW_SESSION_APRINTSESSIONIMPLFACTORY_H

#include "session/IPrintSessionImpl.h"

#pragma GCC visibility push(default)
namespace com_qw_dropwell_util_2_3_3 {

class APrintSessionImplFactory {
public:
    // A new, initialised implementation with one reference for the caller; null when it can't
    // be made or a Printing Manager object can't be retained. The PPD stays the caller's.
    static IPrintSessionImpl* Create(PMPrintSession session, PMPrintSettings printSettings,
                                     PMPageFormat pageFormat, ppd_file_s* ppd) noexcept;
    static IPrintSessionImpl* Create(PMPrintSession session) noexcept;
};

}  // namespace com_qw_dropwell_util_2_3_3
#pragma GCC visibility pop

#endif
