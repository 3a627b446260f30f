// IPluginManager: registers plug-in bundles and keeps one instance factory per factory id
// they declare. Answers are COM result codes, or counts of factories registered.
#ifndef QW_RUNTIME_IPLUGINMANAGER_H
#define QW_RUNTIME_IPLUGINMANAGER_H

#include "runtime/IFactoryCollection.h"

class IPluginManager : public IFactoryCollection {
public:
    // The plug-ins of the bundle's built-in plug-ins folder.
    virtual HRESULT RegisterBundlePlugins(CFBundleRef bundle) = 0;
    // Every entry of a folder; the sum of the entries' counts.
    virtual HRESULT RegisterPluginsByURL(CFURLRef folder) = 0;
    virtual HRESULT RegisterPluginByURL(CFURLRef url) = 0;
    // The number of factories registered, 0 for a plug-in registered already, or an error.
    virtual HRESULT RegisterPlugin(CFPlugInRef plugin) = 0;
};

#endif
