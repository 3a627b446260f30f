// AKeyClassRegistry: gives a family root R the registry operations keyed by class name.
#ifndef QW_RUNTIME_AKEYCLASSREGISTRY_H
#define QW_RUNTIME_AKEYCLASSREGISTRY_H

#include "runtime/AClassRegistry2Base.h"

template <class R, class K, class ThreadsModel>
class AKeyClassRegistry
    : public AClassRegistry2Base<R, ThreadsModel, ACRKeyMapRegistryModel<K>,
                                 CRKeyMapRegistryModelTag> {};

#endif
