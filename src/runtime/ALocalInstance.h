// ALocalInstance: the instance type of objects that live in this library.
#ifndef QW_RUNTIME_ALOCALINSTANCE_H
#define QW_RUNTIME_ALOCALINSTANCE_H

#include "runtime/IInstanceType.h"

class ALocalInstance : public IInstanceType {
public:
    // Nothing to tie: answers true.
    bool AssociateWithFactory(CFUUIDBytes factoryId) override;
};

#endif
