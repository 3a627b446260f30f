// The plug-in instance factory and its local creator.
#include "runtime/APluginInstanceFactory.h"

#include <cstring>
#include <memory>

#include "runtime/ALocalInstance.h"
#include "runtime/TRetainableInterfaceUsageCounter.h"
#include "runtime/TUnknownImpl.h"

// Implements an instance factory bound to one plug-in and one factory id, whose instances the
// platform builds. SetupPluginFactory has to succeed first: until then the stored id is empty and
// creation answers E_NOTIMPL. CreateInstance passes the requested id to CreatePluginInstance as
// the plug-in type, then asks the new object for that same id as an interface.
CFUUIDBytes const kLocalInstanceFactoryID = {0x66, 0xF8, 0xB7, 0x77, 0x68, 0xC0, 0x41, 0x62,
                                             0xB7, 0xF9, 0x56, 0x3E, 0x46, 0x0B, 0x69, 0x8A};

namespace {

typedef TUnknownImpl<APluginInstanceFactory, TRetainableInterfaceUsageCounter>
    ALocalPluginInstanceFactory;

bool SameID(CFUUIDBytes const& a, CFUUIDBytes const& b) {
    // CFUUIDBytes is 16 single bytes without padding, so the raw comparison covers the id and
    // nothing else.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

HRESULT APluginInstanceFactory::QueryInterface(REFIID iid, LPVOID* out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    const CFUUIDBytes unknown = CFUUIDGetUUIDBytes(IUnknownUUID);
    if (!SameID(iid, unknown) && !SameID(iid, kIPluginInstanceFactoryIID) &&
        !SameID(iid, kIInstanceFactoryIID)) {
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IPluginInstanceFactory*>(this);
    return S_OK;
}

HRESULT APluginInstanceFactory::CreateInstance(REFIID iid, LPVOID* out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    AUnknownResource instance;
    HRESULT result = CreatePluginInstance(iid, instance);
    if (SUCCEEDED(result)) {
        // The caller's reference comes from this QueryInterface; the local holder keeps its own
        // until return.
        result = instance.get()->QueryInterface(iid, out);
    }
    return result;
}

HRESULT APluginInstanceFactory::SetupPluginFactory(CFPlugInRef plugin, CFUUIDRef factoryId) {
    if (plugin == nullptr || factoryId == nullptr) {
        return E_INVALIDARG;
    }
    // One setup per object: a second call fails and leaves the first id and plug-in in place, even
    // when it passes the same pair.
    if (fPlugin || fFactoryID) {
        return E_FAIL;
    }
    fFactoryID.reset(factoryId, true);
    fPlugin.reset(plugin, true);
    return S_OK;
}

HRESULT APluginInstanceFactory::CreatePluginInstance(CFUUIDBytes typeId, AUnknownResource& out) {
    out.reset();
    if (!fFactoryID) {
        return E_NOTIMPL;
    }
    CF_auto_ptr<CFUUIDRef> type(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, typeId));
    if (!type) {
        return E_NOTIMPL;
    }
    out.reset(static_cast<IUnknown*>(
        CFPlugInInstanceCreate(kCFAllocatorDefault, fFactoryID.get(), type.get())));
    return out ? S_OK : E_NOTIMPL;
}

IPluginInstanceFactory* APluginInstanceFactory_LocalFactory() {
    std::unique_ptr<ALocalPluginInstanceFactory> factory;
    try {
        // When a later step throws, the unique_ptr still owns the object and deletes it as the
        // handler returns null.
        factory.reset(new ALocalPluginInstanceFactory("APluginInstanceFactory",
                                                      std::make_unique<ALocalInstance>()));
        factory->GetInstanceType()->AssociateWithFactory(kLocalInstanceFactoryID);
        factory->SetUsageCounter(
            ALocalPluginInstanceFactory::UsageCounter::Create(factory.get()));
    } catch (...) {
        return nullptr;
    }
    return factory.release();
}
