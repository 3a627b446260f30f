// AAttributeMgrFactory: makes empty attribute managers.
#ifndef QW_ATTRIBUTES_AATTRIBUTEMGRFACTORY_H
#define QW_ATTRIBUTES_AATTRIBUTEMGRFACTORY_H

#include "attributes/IAttributeMgr.h"

namespace com_qw_dropwell_util_2_3_3 {

class AAttributeMgrFactory {
public:
    // A new manager with one reference, owned by the caller (who releases it);
    // AQWInternalException without memory.
    static IAttributeMgr* Create();
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
