// IFactoryCollection: instance factories found by factory id.
#ifndef QW_RUNTIME_IFACTORYCOLLECTION_H
#define QW_RUNTIME_IFACTORYCOLLECTION_H

#include "foundation/AutoResource.h"
#include "runtime/IInstanceFactory.h"
#include "runtime/InterfaceAcquireableTraits.h"

typedef AutoResource<IInstanceFactory*, InterfaceAcquireableTraits<IInstanceFactory>>
    AInstanceFactoryResource;

class IFactoryCollection {
public:
    virtual ~IFactoryCollection() = default;
    // out receives the factory stored under factoryId with a reference of its own: S_OK; or
    // is emptied: E_NOTIMPL.
    virtual HRESULT GetInstanceFactory(CFUUIDBytes factoryId, AInstanceFactoryResource& out) = 0;
};

#endif
