// IDataContainer: a byte store. A block of bytes is pushed into it whole and popped from it
// whole; Pop does not empty the store.
#ifndef QW_CONTAINERS_IDATACONTAINER_H
#define QW_CONTAINERS_IDATACONTAINER_H

#include <CoreFoundation/CoreFoundation.h>

#include "runtime/CreatableProtocol.h"

class IDataContainer : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    // Replaces the contents; null data raises AQWBadParameterException and changes nothing.
    virtual void Push(CFDataRef data) = 0;
    // The contents, with one reference for the caller.
    virtual CFDataRef Pop() const = 0;
};

#endif
