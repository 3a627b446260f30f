// APluginInstanceFactory: the instance factory of one plug-in factory id; its instances come
// from the platform (CFPlugInInstanceCreate). APluginInstanceFactory_LocalFactory makes one.
#ifndef QW_RUNTIME_APLUGININSTANCEFACTORY_H
#define QW_RUNTIME_APLUGININSTANCEFACTORY_H

#include "foundation/CF_auto_ptr.h"
#include "runtime/IPluginInstanceFactory.h"

// 66F8B777-68C0-4162-B7F9-563E460B698A: the factory id with which every instance factory
// the library makes associates its instance type.
extern CFUUIDBytes const kLocalInstanceFactoryID;

// Abstract: AddRef and Release come from TUnknownImpl.
class APluginInstanceFactory : public IPluginInstanceFactory {
public:
    APluginInstanceFactory() = default;
    APluginInstanceFactory(APluginInstanceFactory const&) = delete;
    APluginInstanceFactory& operator=(APluginInstanceFactory const&) = delete;
    ~APluginInstanceFactory() override = default;

    // IUnknown, IPluginInstanceFactory and IInstanceFactory answer the object itself with
    // one more reference; any other id E_NOINTERFACE and a null pointer.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    // A new instance of the plug-in type iid, asked for iid.
    HRESULT CreateInstance(REFIID iid, LPVOID* out) override;
    HRESULT SetupPluginFactory(CFPlugInRef plugin, CFUUIDRef factoryId) override;
    CFPlugInRef GetPlugin() const override { return fPlugin.get(); }
    HRESULT CreatePluginInstance(CFUUIDBytes typeId, AUnknownResource& out) override;

    CFUUIDRef GetFactoryID() const { return fFactoryID.get(); }

private:
    CF_auto_ptr<CFUUIDRef> fFactoryID;
    CF_auto_ptr<CFPlugInRef> fPlugin;
};

// A new instance factory, not yet set up, with one reference that the caller owns; null
// when it cannot be made.
IPluginInstanceFactory* APluginInstanceFactory_LocalFactory();

#endif
