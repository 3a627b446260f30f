// ADictionarySettingsContainer: a job's settings in the caller's mutable dictionary, one entry
// per setting under its code name holding the value's dictionary form. Writes land in the
// caller's dictionary itself; an empty value removes the entry.
#ifndef QW_CONTAINERS_ADICTIONARYSETTINGSCONTAINER_H
#define QW_CONTAINERS_ADICTIONARYSETTINGSCONTAINER_H

#include <CoreFoundation/CoreFoundation.h>

#include "containers/ASettingsContainerBase.h"
#include "containers/ASharedObject.h"

namespace com_qw_dropwell_util_2_3_3 {

class ADictionarySettingsContainer : public ASettingsContainerBase {
public:
    // One reference for the caller; null for a null dictionary or when it cannot be made.
    static ISettingsContainer* Create(CFMutableDictionaryRef dictionary);

    // The entry decoded as the setting's value class into value, which becomes empty for an
    // absent entry or one that is not a dictionary; true when not empty.
    bool StandardReader(ASetting const& setting, AQWString const& key,
                        ASettingValueResource& value) const override;
    // Stores the value's dictionary form, or removes the entry for an empty value; true
    // whenever the container has its store.
    bool StandardWriter(ASetting const& setting, AQWString const& key,
                        ASettingValueResource const& value) override;
    // Whether the dictionary has the entry, whatever it holds.
    bool StandardProber(ASetting const& setting, AQWString const& key) const override;

protected:
    ADictionarySettingsContainer() = default;
    ADictionarySettingsContainer(ADictionarySettingsContainer const& other) = default;
};

class ACRDictionarySettingsContainer : public ADictionarySettingsContainer {
public:
    explicit ACRDictionarySettingsContainer(CFMutableDictionaryRef dictionary);
    // The same dictionary, through the same accessor; the handlers are registered anew.
    ACRDictionarySettingsContainer(ACRDictionarySettingsContainer const& other);
    ~ACRDictionarySettingsContainer() override;

    IKeyValueAccessor* QueryKeyValueAccessor() const override;

private:
    ASharedObjectPtr<IKeyValueAccessor> fAccessor;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
