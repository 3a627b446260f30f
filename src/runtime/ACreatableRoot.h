// ACreatableRoot: the first base of a factory-made class above its interface.
#ifndef QW_RUNTIME_ACREATABLEROOT_H
#define QW_RUNTIME_ACREATABLEROOT_H

#include "runtime/CreatableProtocol.h"

template <class I>
class ACreatableRoot : public I {
protected:
    ACreatableRoot() = default;
};

#endif
