// AClassRegistry2Root: the root of a family's registry, with the factory root its
// registered factories build on.
#ifndef QW_RUNTIME_ACLASSREGISTRY2ROOT_H
#define QW_RUNTIME_ACLASSREGISTRY2ROOT_H

#include "runtime/ABasicClassFactory.h"

template <class R>
class AClassRegistry2Root {
public:
    template <class X, class P>
    class AClassFactoryRoot : public ABasicClassFactory<X, P> {};
};

#endif
