/*
 * Keeps settings as entries of a mutable CoreFoundation dictionary, converting between setting
 * values and their CF forms on the way. The standard reader, writer and prober reach the
 * dictionary through the accessor that QueryKeyValueAccessor hands out with a reference added, and
 * release it when they return. A container without an accessor reads as empty, probes as false and
 * refuses writes. A copied container shares the accessor, so writes through one are seen by the
 * other.
 */
#include "containers/ADictionarySettingsContainer.h"

#include "containers/ADictionaryKeyValueAccessor.h"
#include "engine/ASetting.h"
#include "values/SettingValueConversions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// The accessor of a container, released when done.
ASharedObjectPtr<IKeyValueAccessor> AccessorOf(ISettingsContainer const& container) {
    ASharedObjectPtr<IKeyValueAccessor> accessor;
    accessor.Reset(container.QueryKeyValueAccessor());
    return accessor;
}
}  // namespace

ISettingsContainer* ADictionarySettingsContainer::Create(CFMutableDictionaryRef dictionary) {
    if (dictionary == nullptr) return nullptr;
    return CreateSharedObject<ACRDictionarySettingsContainer>(dictionary);
}

bool ADictionarySettingsContainer::StandardReader(ASetting const& setting, AQWString const& key,
                                                  ASettingValueResource& value) const {
    // Decoding goes into a fresh value, so a missing entry clears what the caller passed in
    // instead of leaving an old value there.
    ASettingValueResource read;
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (accessor) {
        CFTypeRef entry = accessor->GetValue(key.GetCFString());
        if (entry != nullptr) FromCFType(entry, &read, setting.GetTypeTag());
    }
    value = read;
    return !value.empty();
}

bool ADictionarySettingsContainer::StandardWriter(ASetting const&, AQWString const& key,
                                                  ASettingValueResource const& value) {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (!accessor) return false;
    if (value.empty()) {
        accessor->RemoveValue(key.GetCFString());
    } else {
        // form owns the converted object until SetValue has returned.
        ACFTypeResource form = ToCFType(value);
        accessor->SetValue(key.GetCFString(), form.get(), false);
    }
    return true;
}

bool ADictionarySettingsContainer::StandardProber(ASetting const&, AQWString const& key) const {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    return accessor && accessor->HasKey(key.GetCFString());
}

ACRDictionarySettingsContainer::ACRDictionarySettingsContainer(CFMutableDictionaryRef dictionary) {
    RegisterAll();
    fAccessor.Reset(ADictionaryKeyValueAccessor::Create(dictionary));
}

ACRDictionarySettingsContainer::ACRDictionarySettingsContainer(
    ACRDictionarySettingsContainer const& other)
    : ADictionarySettingsContainer(other), fAccessor(other.fAccessor) {
    RegisterAll();
}

ACRDictionarySettingsContainer::~ACRDictionarySettingsContainer() {
    fAccessor.Reset(nullptr);
    UnregisterAll();
}

IKeyValueAccessor* ACRDictionarySettingsContainer::QueryKeyValueAccessor() const {
    IKeyValueAccessor* accessor = fAccessor.get();
    // The added reference belongs to the caller, which may go on using the accessor after the
    // container is gone.
    if (accessor != nullptr) accessor->AddRef();
    return accessor;
}

}  // namespace com_qw_dropwell_util_2_3_3
