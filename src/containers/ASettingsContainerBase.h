// ASettingsContainerBase: a settings container that dispatches each setting to a reader, a
// writer or a prober registered under the setting's code name, or else under the wildcard "*".
// Subclasses supply the three standard handlers, which serve a setting under a storage key;
// the base's RegisterAll files them under "*" with the setting's code name as the key.
#ifndef QW_CONTAINERS_ASETTINGSCONTAINERBASE_H
#define QW_CONTAINERS_ASETTINGSCONTAINERBASE_H

#include <CoreFoundation/CoreFoundation.h>

#include <functional>
#include <map>

#include "engine/ISettingsContainer.h"
#include "foundation/AQWString.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class ASetting;

class ASettingsContainerBase : public ISettingsContainer {
public:
    typedef std::function<bool(ASetting const&, ASettingValueResource&)> Reader;
    typedef std::function<bool(ASetting const&, ASettingValueResource const&)> Writer;
    typedef std::function<bool(ASetting const&)> Prober;
    // Ordered by AQWString's operator< (CFStringCompare, no options): names are literal and
    // case-sensitive.
    typedef std::map<AQWString, Reader> ReaderRegistry;
    typedef std::map<AQWString, Writer> WriterRegistry;
    typedef std::map<AQWString, Prober> ProberRegistry;

    // "*": the handlers for every setting without handlers of its own.
    static CFStringRef const kWildcardName;

    // No handler: false, value untouched. Otherwise the handler's answer; its exceptions pass.
    bool ReadSettingValue(ASetting const& setting, ASettingValueResource& value) const override;
    // No handler: true, nothing stored.
    bool WriteSettingValue(ASetting const& setting, ASettingValueResource const& value) override;
    // No handler: false.
    bool IsSettingPresent(ASetting const& setting) const override;

    // Files the standard handlers under "*" (a taken name keeps its handler).
    virtual void RegisterAll();
    // Removes what "*" holds; handlers under code names stay.
    virtual void UnregisterAll();
    virtual bool StandardReader(ASetting const& setting, AQWString const& key,
                                ASettingValueResource& value) const = 0;
    virtual bool StandardWriter(ASetting const& setting, AQWString const& key,
                                ASettingValueResource const& value) = 0;
    virtual bool StandardProber(ASetting const& setting, AQWString const& key) const = 0;

protected:
    ASettingsContainerBase() = default;
    // A copy starts with empty registries: the handlers bound to `other` stay with it, and the
    // copy's own class registers its handlers on the copy.
    ASettingsContainerBase(ASettingsContainerBase const& other);
    ASettingsContainerBase& operator=(ASettingsContainerBase const&) = delete;
    ~ASettingsContainerBase() override;

    // False, and nothing changes, when the name already has a handler.
    bool RegisterReader(AQWString const& name, Reader const& reader);
    bool RegisterWriter(AQWString const& name, Writer const& writer);
    bool RegisterProber(AQWString const& name, Prober const& prober);
    // All three, whatever each answers; true when all three were new.
    bool Register(AQWString const& name, Reader const& reader, Writer const& writer,
                  Prober const& prober);
    // True when there was a handler to remove.
    bool UnregisterReader(AQWString const& name);
    bool UnregisterWriter(AQWString const& name);
    bool UnregisterProber(AQWString const& name);
    // All three; true when all three existed.
    bool Unregister(AQWString const& name);
    // Serves the setting codeName through the standard handlers under the storage key `key`.
    bool RegisterCodeNameMapping(AQWString const& codeName, AQWString const& key);

    // The handler under name, else under "*", else null.
    Reader const* ReaderForName(AQWString const& name) const;
    Writer const* WriterForName(AQWString const& name) const;
    Prober const* ProberForName(AQWString const& name) const;

    // Handlers that answer false and touch nothing: a NoOpWriter makes a setting read-only.
    bool NoOpReader(ASetting const& setting, AQWString const& key,
                    ASettingValueResource& value) const;
    bool NoOpWriter(ASetting const& setting, AQWString const& key,
                    ASettingValueResource const& value);
    bool NoOpProber(ASetting const& setting, AQWString const& key) const;

private:
    ReaderRegistry fReaders;
    WriterRegistry fWriters;
    ProberRegistry fProbers;
};

struct SettingsContainerBasePrivate {
    template <class Registry>
    static typename Registry::mapped_type const* Find(AQWString const& key,
                                                      Registry const& registry) {
        auto found = registry.find(key);
        return found == registry.end() ? nullptr : &found->second;
    }
    template <class Registry>
    static typename Registry::mapped_type const* Find(AQWString const& key,
                                                      AQWString const& fallbackKey,
                                                      Registry const& registry) {
        auto const* handler = Find(key, registry);
        return handler != nullptr ? handler : Find(fallbackKey, registry);
    }
    static AQWString GetSettingCodeName(ASetting const& setting);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
