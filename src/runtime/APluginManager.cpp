// The plug-in manager: registration of plug-in bundles and their instance factories.
#include "runtime/APluginManager.h"

#include <vector>

#include "runtime/APluginInstanceFactory.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Turns a bundle, a folder or a single URL into registered plug-ins, each wider step relying on
// the narrower one: a bundle yields its built-in plug-ins folder, a folder its entries, an entry a
// plug-in, and a plug-in the factory ids in its Info.plist. An id that parses and is not yet taken
// gets a new instance factory in fFactories, set up for that plug-in, which GetInstanceFactory
// later hands out. The plug-in goes into fPlugins under its bundle path, so registering it again
// does nothing. RegisterPlugin answers a count of factories, which the wider steps pass on or add
// up.
bool IsOfType(CFTypeRef object, CFTypeID type) {
    return object != nullptr && CFGetTypeID(object) == type;
}

}  // namespace

APluginManager::APluginManager() = default;

APluginManager::~APluginManager() = default;

HRESULT APluginManager::GetInstanceFactory(CFUUIDBytes factoryId, AInstanceFactoryResource& out) {
    IInstanceFactory* factory = GetFactory(factoryId);
    out.reset(factory, true);
    return factory != nullptr ? S_OK : E_NOTIMPL;
}

HRESULT APluginManager::RegisterBundlePlugins(CFBundleRef bundle) {
    if (bundle == nullptr) {
        return E_INVALIDARG;
    }
    CF_auto_ptr<CFURLRef> plugIns(CFBundleCopyBuiltInPlugInsURL(bundle));
    // A bundle that yields no plug-ins URL is not tested for here; the call answers it with
    // E_INVALIDARG.
    return RegisterPluginsByURL(plugIns.get());
}

HRESULT APluginManager::RegisterPluginsByURL(CFURLRef folder) {
    if (folder == nullptr) {
        return E_INVALIDARG;
    }
    SInt32 error = 0;
    CF_auto_ptr<CFTypeRef> contents(CFURLCreatePropertyFromResource(
        kCFAllocatorDefault, folder, kCFURLFileDirectoryContents, &error));
    // IsOfType also refuses null, so an unreadable folder ends here and the error value need not
    // be looked at.
    if (!IsOfType(contents.get(), CFArrayGetTypeID())) {
        return E_NOTIMPL;
    }
    CFArrayRef entries = static_cast<CFArrayRef>(contents.get());
    HRESULT registered = 0;
    const CFIndex count = CFArrayGetCount(entries);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(entries, i);
        if (!IsOfType(entry, CFURLGetTypeID())) {
            continue;
        }
        const HRESULT answer = RegisterPluginByURL(static_cast<CFURLRef>(entry));
        // Failures are negative and are left out of the sum: answers of 2, E_NOTIMPL and 1 give 3.
        // A folder where no entry registers gives 0, not a failure.
        if (answer >= 0) {
            registered += answer;
        }
    }
    return registered;
}

HRESULT APluginManager::RegisterPluginByURL(CFURLRef url) {
    if (url == nullptr) {
        return E_INVALIDARG;
    }
    CF_auto_ptr<CFPlugInRef> plugin(CFPlugInCreate(kCFAllocatorDefault, url));
    return RegisterPlugin(plugin.get());
}

HRESULT APluginManager::RegisterPlugin(CFPlugInRef plugin) {
    if (plugin == nullptr) {
        return E_INVALIDARG;
    }
    CF_auto_ptr<CFURLRef> bundleURL(CFBundleCopyBundleURL(CFPlugInGetBundle(plugin)));
    if (!bundleURL) {
        return E_FAIL;
    }
    CF_auto_ptr<CFStringRef> path(CFURLCopyPath(bundleURL.get()));
    if (!path) {
        return E_FAIL;
    }
    // The 0 for a known path counts as success but adds nothing to a folder's total.
    if (CFDictionaryContainsKey(fPlugins.GetCFDictionary(), path.get())) {
        return 0;
    }

    CF_auto_ptr<CFArrayRef> ids;
    // A null array also counts as 0, so ids holds a real array from here on.
    if (CheckPluginForAvailableFactories(plugin, ids) == 0) {
        return E_NOTIMPL;
    }
    HRESULT registered = 0;
    const CFIndex count = CFArrayGetCount(ids.get());
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef id = CFArrayGetValueAtIndex(ids.get(), i);
        if (!IsOfType(id, CFStringGetTypeID())) {
            continue;
        }
        // One bad id does not stop the rest: with three ids of which one is malformed, the other
        // two can still register and the answer is 2.
        if (SUCCEEDED(RegisterPluginInstanceFactory(plugin, static_cast<CFStringRef>(id)))) {
            ++registered;
        }
    }
    if (registered == 0) {
        return E_NOTIMPL;
    }
    // Recorded only after at least one factory succeeded; a plug-in that failed stays unknown
    // here, so a later call tries it again in full.
    fPlugins.SetDataAsCFType(path.get(), plugin);
    return registered;
}

void APluginManager::SetFactory(CFUUIDBytes id, IInstanceFactory* factory) {
    if (factory == nullptr) {
        fFactories.erase(id);
        return;
    }
    fFactories[id] = AFactoryElement(factory, true);
}

void APluginManager::SetFactory(CFUUIDRef id, IInstanceFactory* factory) {
    if (id == nullptr) {
        return;
    }
    SetFactory(CFUUIDGetUUIDBytes(id), factory);
}

IInstanceFactory* APluginManager::GetFactory(CFUUIDBytes id) const {
    // Uses find rather than operator[], so asking for an unknown id adds no empty entry.
    const auto found = fFactories.find(id);
    return found == fFactories.end() ? nullptr : found->second.get();
}

IInstanceFactory* APluginManager::GetFactory(CFUUIDRef id) const {
    return id == nullptr ? nullptr : GetFactory(CFUUIDGetUUIDBytes(id));
}

void APluginManager::SetPluginFactory(CFPlugInRef plugin, CFUUIDRef id,
                                      IPluginInstanceFactory* factory) {
    // Setup comes before storing, so the map never receives a factory from here that refused the
    // plug-in. An APluginInstanceFactory accepts only one setup, which keeps one object from being
    // stored under two ids this way.
    if (factory == nullptr || FAILED(factory->SetupPluginFactory(plugin, id))) {
        return;
    }
    SetFactory(id, factory);
}

IPluginInstanceFactory* APluginManager::GetPluginFactory(CFPlugInRef plugin, CFUUIDRef id) const {
    IInstanceFactory* factory = GetFactory(id);
    if (factory == nullptr) {
        return nullptr;
    }
    void* answered = nullptr;
    // SetFactory accepts any IInstanceFactory, so the stored object has to be asked whether it is
    // a plug-in factory before it is used as one.
    if (FAILED(factory->QueryInterface(kIPluginInstanceFactoryIID, &answered)) ||
        answered == nullptr) {
        return nullptr;
    }
    auto* pluginFactory = static_cast<IPluginInstanceFactory*>(answered);
    // The map keeps the factory alive; the caller gets no reference.
    pluginFactory->Release();
    // Plug-ins are compared by pointer, not by bundle path.
    return pluginFactory->GetPlugin() == plugin ? pluginFactory : nullptr;
}

HRESULT APluginManager::RegisterPluginInstanceFactory(CFPlugInRef plugin,
                                                      CFStringRef factoryIdText) {
    if (factoryIdText == nullptr) {
        return E_FAIL;
    }
    CF_auto_ptr<CFUUIDRef> id(CFUUIDCreateFromString(kCFAllocatorDefault, factoryIdText));
    if (!id) {
        return E_FAIL;
    }
    // A taken id is never overwritten: it succeeds again for the same plug-in and fails for
    // another one.
    if (GetFactory(id.get()) != nullptr) {
        return GetPluginFactory(plugin, id.get()) != nullptr ? S_OK : E_FAIL;
    }
    // The new factory arrives with one reference owned here; the map takes its own, so a stored
    // factory outlives this scope.
    AutoResource<IPluginInstanceFactory*, InterfaceAcquireableTraits<IPluginInstanceFactory>>
        factory(APluginInstanceFactory_LocalFactory());
    if (!factory) {
        return E_FAIL;
    }
    SetPluginFactory(plugin, id.get(), factory.get());
    // Success only when the map now holds this factory under the id.
    return GetFactory(id.get()) == factory.get() ? S_OK : E_FAIL;
}

CF_auto_ptr<CFArrayRef> APluginManager::GetClassGUIDsArray(CFPlugInRef plugin) {
    CF_auto_ptr<CFArrayRef> ids;
    if (plugin == nullptr) {
        return ids;
    }
    CFTypeRef factories =
        CFBundleGetValueForInfoDictionaryKey(CFPlugInGetBundle(plugin), kCFPlugInFactoriesKey);
    if (!IsOfType(factories, CFDictionaryGetTypeID())) {
        return ids;
    }
    CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(factories);
    const CFIndex count = CFDictionaryGetCount(dictionary);
    if (count <= 0) {
        return ids;
    }
    // The keys copied out are borrowed from the dictionary; the array's kCFTypeArrayCallBacks
    // retain them, so the result stays valid on its own.
    std::vector<void const*> keys(static_cast<std::size_t>(count));
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), nullptr);
    ids.reset(CFArrayCreate(kCFAllocatorDefault, keys.data(), count, &kCFTypeArrayCallBacks));
    return ids;
}

long APluginManager::CheckPluginForAvailableFactories(CFPlugInRef plugin,
                                                      CF_auto_ptr<CFArrayRef>& factoryIds) {
    factoryIds = GetClassGUIDsArray(plugin);
    return factoryIds ? static_cast<long>(CFArrayGetCount(factoryIds.get())) : 0;
}

}  // namespace com_qw_dropwell_util_2_3_3
