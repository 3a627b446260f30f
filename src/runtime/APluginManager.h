// APluginManager: loads CoreFoundation plug-ins and keeps, per factory id they declare, one
// instance factory that creates their instances. Used from one thread at a time.
#ifndef QW_RUNTIME_APLUGINMANAGER_H
#define QW_RUNTIME_APLUGINMANAGER_H

#include <cstring>
#include <map>

#include "foundation/ADictionary.h"
#include "foundation/AutoResource.h"
#include "foundation/CF_auto_ptr.h"
#include "runtime/IPluginInstanceFactory.h"
#include "runtime/IPluginManager.h"
#include "runtime/InterfaceAcquireableTraits.h"

// Factory ids in the order of their 16 bytes, compared as unsigned bytes.
struct ACFUUIDBytesLess {
    bool operator()(CFUUIDBytes const& a, CFUUIDBytes const& b) const {
        return std::memcmp(&a, &b, sizeof a) < 0;
    }
};

namespace com_qw_dropwell_util_2_3_3 {

class APluginManager : public IPluginManager {
public:
    APluginManager();
    APluginManager(APluginManager const&) = delete;
    APluginManager& operator=(APluginManager const&) = delete;
    ~APluginManager() override;

    HRESULT GetInstanceFactory(CFUUIDBytes factoryId, AInstanceFactoryResource& out) override;
    HRESULT RegisterBundlePlugins(CFBundleRef bundle) override;
    HRESULT RegisterPluginsByURL(CFURLRef folder) override;
    HRESULT RegisterPluginByURL(CFURLRef url) override;
    HRESULT RegisterPlugin(CFPlugInRef plugin) override;

    // Stores factory under id with a reference of its own, releasing the one stored before;
    // a null factory removes the entry. Nothing for a null id.
    void SetFactory(CFUUIDBytes id, IInstanceFactory* factory);
    void SetFactory(CFUUIDRef id, IInstanceFactory* factory);
    // The stored factory without a reference, or null.
    IInstanceFactory* GetFactory(CFUUIDBytes id) const;
    IInstanceFactory* GetFactory(CFUUIDRef id) const;

    // Stores factory under id once it is set up for the plug-in; otherwise nothing.
    void SetPluginFactory(CFPlugInRef plugin, CFUUIDRef id, IPluginInstanceFactory* factory);
    // The factory under id, without a reference, when it is a plug-in factory of plugin.
    IPluginInstanceFactory* GetPluginFactory(CFPlugInRef plugin, CFUUIDRef id) const;
    // S_OK when a factory of plugin is stored under the id (new or already there); E_FAIL
    // when the id is malformed, taken by another plug-in or factory, or nothing was stored.
    HRESULT RegisterPluginInstanceFactory(CFPlugInRef plugin, CFStringRef factoryIdText);

    // The factory ids (texts) that the plug-in's Info.plist declares under
    // kCFPlugInFactoriesKey, as a new array; empty when it declares none.
    static CF_auto_ptr<CFArrayRef> GetClassGUIDsArray(CFPlugInRef plugin);
    // factoryIds receives GetClassGUIDsArray(plugin); answers its count.
    static long CheckPluginForAvailableFactories(CFPlugInRef plugin,
                                                 CF_auto_ptr<CFArrayRef>& factoryIds);

private:
    typedef VectorElementResource<IInstanceFactory*, InterfaceAcquireableTraits<IInstanceFactory>>
        AFactoryElement;

    // Bundle path → the plug-in, retained by the dictionary.
    ADictionary fPlugins;
    std::map<CFUUIDBytes, AFactoryElement, ACFUUIDBytesLess> fFactories;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
