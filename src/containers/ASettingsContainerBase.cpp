/*
 * Finds a handler for a setting in one of three independent maps, by the setting's code name first
 * and by "*" second, then calls it and hands back its answer. The constructors here register
 * nothing, so a subclass must call RegisterAll itself before the container can serve a setting.
 * The handlers made here capture `this` and reach the subclass through the virtual standard
 * handlers, so they are usable only while that subclass object is alive.
 */
#include "containers/ASettingsContainerBase.h"

#include "engine/ASetting.h"

namespace com_qw_dropwell_util_2_3_3 {

CFStringRef const ASettingsContainerBase::kWildcardName = CFSTR("*");

namespace {
// Built on the first call and then shared, so a lookup does not make a new string for its fallback
// name.
AQWString const& Wildcard() {
    static const AQWString sWildcard(ASettingsContainerBase::kWildcardName,
                                     kQWStringCategoryImmutable);
    return sWildcard;
}
}  // namespace

AQWString SettingsContainerBasePrivate::GetSettingCodeName(ASetting const& setting) {
    return setting.GetCodeName();
}

// The maps are left out of the initializer list on purpose: copied lambdas would still hold the
// address of `other` and would act on that object, even after its end.
ASettingsContainerBase::ASettingsContainerBase(ASettingsContainerBase const& other)
    : ISettingsContainer(other) {}

ASettingsContainerBase::~ASettingsContainerBase() {}

bool ASettingsContainerBase::ReadSettingValue(ASetting const& setting,
                                              ASettingValueResource& value) const {
    Reader const* reader = ReaderForName(SettingsContainerBasePrivate::GetSettingCodeName(setting));
    return reader != nullptr && (*reader)(setting, value);
}

bool ASettingsContainerBase::WriteSettingValue(ASetting const& setting,
                                               ASettingValueResource const& value) {
    Writer const* writer = WriterForName(SettingsContainerBasePrivate::GetSettingCodeName(setting));
    // The null test comes first, so a missing writer is never called. A caller cannot tell from
    // true alone that something was stored.
    return writer == nullptr || (*writer)(setting, value);
}

bool ASettingsContainerBase::IsSettingPresent(ASetting const& setting) const {
    Prober const* prober = ProberForName(SettingsContainerBasePrivate::GetSettingCodeName(setting));
    return prober != nullptr && (*prober)(setting);
}

void ASettingsContainerBase::RegisterAll() {
    // One handler serves many settings because the key is taken from the setting at call time, not
    // at registration. The three answers are ignored, so calling RegisterAll twice keeps the first
    // handlers.
    RegisterReader(Wildcard(), [this](ASetting const& setting, ASettingValueResource& value) {
        return StandardReader(setting, setting.GetCodeName(), value);
    });
    RegisterWriter(Wildcard(), [this](ASetting const& setting, ASettingValueResource const& value) {
        return StandardWriter(setting, setting.GetCodeName(), value);
    });
    RegisterProber(Wildcard(), [this](ASetting const& setting) {
        return StandardProber(setting, setting.GetCodeName());
    });
}

void ASettingsContainerBase::UnregisterAll() {
    // From here on a setting without handlers of its own reads as false, probes as false, and
    // accepts writes without storing them.
    UnregisterReader(Wildcard());
    UnregisterWriter(Wildcard());
    UnregisterProber(Wildcard());
}

bool ASettingsContainerBase::RegisterReader(AQWString const& name, Reader const& reader) {
    // emplace leaves an existing entry alone, so replacing a handler means unregistering the name
    // first.
    return fReaders.emplace(name, reader).second;
}

bool ASettingsContainerBase::RegisterWriter(AQWString const& name, Writer const& writer) {
    return fWriters.emplace(name, writer).second;
}

bool ASettingsContainerBase::RegisterProber(AQWString const& name, Prober const& prober) {
    return fProbers.emplace(name, prober).second;
}

bool ASettingsContainerBase::Register(AQWString const& name, Reader const& reader,
                                      Writer const& writer, Prober const& prober) {
    // Each answer is stored before they are combined, as && between the calls would skip the later
    // ones. With only a reader already under the name, the writer and prober are still added and
    // the result is false; nothing is rolled back.
    const bool readerNew = RegisterReader(name, reader);
    const bool writerNew = RegisterWriter(name, writer);
    const bool proberNew = RegisterProber(name, prober);
    return readerNew && writerNew && proberNew;
}

bool ASettingsContainerBase::UnregisterReader(AQWString const& name) {
    // Erasing destroys the stored function, so a pointer got earlier from ReaderForName dangles,
    // and a reader must not remove its own entry while it runs.
    return fReaders.erase(name) != 0;
}

bool ASettingsContainerBase::UnregisterWriter(AQWString const& name) {
    return fWriters.erase(name) != 0;
}

bool ASettingsContainerBase::UnregisterProber(AQWString const& name) {
    return fProbers.erase(name) != 0;
}

bool ASettingsContainerBase::Unregister(AQWString const& name) {
    // A false answer can still have removed something: a name with only a reader loses it here.
    const bool reader = UnregisterReader(name);
    const bool writer = UnregisterWriter(name);
    const bool prober = UnregisterProber(name);
    return reader && writer && prober;
}

bool ASettingsContainerBase::RegisterCodeNameMapping(AQWString const& codeName,
                                                     AQWString const& key) {
    // The key is captured by value because the handlers outlive this call and the caller's string
    // may not.
    return Register(
        codeName,
        [this, key](ASetting const& setting, ASettingValueResource& value) {
            return StandardReader(setting, key, value);
        },
        [this, key](ASetting const& setting, ASettingValueResource const& value) {
            return StandardWriter(setting, key, value);
        },
        [this, key](ASetting const& setting) { return StandardProber(setting, key); });
}

ASettingsContainerBase::Reader const* ASettingsContainerBase::ReaderForName(
    AQWString const& name) const {
    // The fallback is decided for each map alone: a name with its own reader but no writer reads
    // through its own handler and writes through the wildcard one.
    return SettingsContainerBasePrivate::Find(name, Wildcard(), fReaders);
}

ASettingsContainerBase::Writer const* ASettingsContainerBase::WriterForName(
    AQWString const& name) const {
    return SettingsContainerBasePrivate::Find(name, Wildcard(), fWriters);
}

ASettingsContainerBase::Prober const* ASettingsContainerBase::ProberForName(
    AQWString const& name) const {
    return SettingsContainerBasePrivate::Find(name, Wildcard(), fProbers);
}

bool ASettingsContainerBase::NoOpReader(ASetting const&, AQWString const&,
                                        ASettingValueResource&) const {
    // Registered under a name, a handler that calls this hides the wildcard reader; leaving the
    // name out would not.
    return false;
}

bool ASettingsContainerBase::NoOpWriter(ASetting const&, AQWString const&,
                                        ASettingValueResource const&) {
    // Unlike a missing writer, which lets WriteSettingValue answer true, this reports the write as
    // refused.
    return false;
}

bool ASettingsContainerBase::NoOpProber(ASetting const&, AQWString const&) const {
    return false;
}

}  // namespace com_qw_dropwell_util_2_3_3
