// ISettingsContainer: a place where a job's settings are read and written (a ticket, a
// dictionary, CUPS options, a PPD's defaults). Containers are counted with AddRef/Release;
// the key-value store beneath one is reached through IKeyValueAccessor.
#ifndef QW_ENGINE_ISETTINGSCONTAINER_H
#define QW_ENGINE_ISETTINGSCONTAINER_H

#include <cstdint>

#include "engine/IKeyValueAccessor.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class ASetting;

class ISettingsContainer {
public:
    // True when the container holds a value for the setting (found by its code name).
    virtual bool IsSettingPresent(ASetting const& setting) const = 0;
    // True when a value for the setting was read into value; false when there is none.
    virtual bool ReadSettingValue(ASetting const& setting, ASettingValueResource& value) const = 0;
    // Stores value for the setting; an empty value removes what the container holds for it.
    virtual bool WriteSettingValue(ASetting const& setting, ASettingValueResource const& value) = 0;
    // The store beneath the container as a new reference, or null.
    virtual IKeyValueAccessor* QueryKeyValueAccessor() const = 0;
    // The new count.
    virtual int64_t AddRef() const = 0;
    // The new count; at zero the object has destroyed itself.
    virtual int64_t Release() const = 0;
    virtual ~ISettingsContainer() {}
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
