// IPluginInstanceFactory: an instance factory bound to one plug-in and factory id, making
// its instances through the platform's plug-in calls.
#ifndef QW_RUNTIME_IPLUGININSTANCEFACTORY_H
#define QW_RUNTIME_IPLUGININSTANCEFACTORY_H

#include "foundation/AutoResource.h"
#include "runtime/IInstanceFactory.h"
#include "runtime/InterfaceAcquireableTraits.h"

// 4A56DAE4-04CB-4FB4-92BF-6B6CA49A5304
extern CFUUIDBytes const kIPluginInstanceFactoryIID;

typedef AutoResource<IUnknown*, InterfaceAcquireableTraits<IUnknown>> AUnknownResource;

class IPluginInstanceFactory : public IInstanceFactory {
public:
    // Binds the factory once: null arguments answer E_INVALIDARG, a second set-up E_FAIL.
    virtual HRESULT SetupPluginFactory(CFPlugInRef plugin, CFUUIDRef factoryId) = 0;
    // Not retained for the caller.
    virtual CFPlugInRef GetPlugin() const = 0;
    // out receives a new instance of the plug-in type typeId (what it held is released).
    virtual HRESULT CreatePluginInstance(CFUUIDBytes typeId, AUnknownResource& out) = 0;
};

#endif
