/*
 * Answers settings queries from the options of a PPD parsed by libcups. RegisterAll binds a
 * reader, a writer and a prober to the code name of each installable option; a read goes through
 * InstallableOptionsReader, which turns the option's default choice into one of the setting's own
 * values, while a probe asks just whether the option exists. The handlers capture the container
 * and reach the PPD through GetPPDFile when they run, so they depend on the object that registered
 * them. The concrete class therefore registers in each of its constructors and unregisters in its
 * destructor.
 */
#include "ppd/APPDFileSettingsContainer.h"

#include <cups/ppd.h>

#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "foundation/CF_auto_ptr.h"
#include "values/ABooleanValue.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

int const kInstallableOptions[] = {kQWLowerTrayInstalled, kQWAutoDuplexerInstalled,
                                   kQWRollFeederInstalled, kQWPenConfigOptions};

// Registering and unregistering both build their keys here, so the two match.
AQWString CodeName(int index) {
    return AQWString(kSettingCodeNames[index], kQWStringCategoryImmutable);
}

}  // namespace

APPDFileHolder OpenPPDFileHolder(char const* path) {
    ppd_file_t* const ppd = path != nullptr ? ppdOpenFile(path) : nullptr;
    if (ppd == nullptr) return APPDFileHolder();
    // The deleter is attached only to a PPD that did open: a shared_ptr built from null with a
    // deleter would still call it.
    return APPDFileHolder(ppd, [](ppd_file_t* opened) { ppdClose(opened); });
}

ISettingsContainer* APPDFileSettingsContainer::Create(ppd_file_s* ppd) {
    if (ppd == nullptr)
        return nullptr;
    return CreateSharedObject<ACRPPDFileSettingsContainer>(ppd);
}

ISettingsContainer* APPDFileSettingsContainer::Create(APPDFileHolder const& ppd) {
    // Tests the stored pointer, not the owner, so a holder without a count passes as long as it
    // points to a PPD.
    if (!ppd) return nullptr;
    return CreateSharedObject<ACRPPDFileSettingsContainer>(ppd);
}

IKeyValueAccessor* APPDFileSettingsContainer::QueryKeyValueAccessor() const {
    return nullptr;
}

void APPDFileSettingsContainer::RegisterAll() {
    ASettingsContainerBase::RegisterAll();
    for (int index : kInstallableOptions) {
        AQWString const key = CodeName(index);
        // The key is captured by value because the local one ends with each turn of the loop.
        Register(
            key,
            [this, key](ASetting const& setting, ASettingValueResource& value) {
                return InstallableOptionsReader(setting, key, value);
            },
            [this, key](ASetting const& setting, ASettingValueResource const& value) {
                return NoOpWriter(setting, key, value);
            },
            [this, key](ASetting const& setting) { return StandardProber(setting, key); });
    }
}

void APPDFileSettingsContainer::UnregisterAll() {
    for (int index : kInstallableOptions)
        Unregister(CodeName(index));
    ASettingsContainerBase::UnregisterAll();
}

bool APPDFileSettingsContainer::StandardReader(ASetting const&, AQWString const&,
                                               ASettingValueResource&) const {
    return false;
}

bool APPDFileSettingsContainer::StandardWriter(ASetting const&, AQWString const&,
                                               ASettingValueResource const&) {
    return false;
}

bool APPDFileSettingsContainer::StandardProber(ASetting const&, AQWString const& key) const {
    ppd_file_t* const ppd = GetPPDFile();
    // Presence does not promise a readable value: a probe can succeed where
    // InstallableOptionsReader finds no match.
    return ppd != nullptr && ppdFindOption(ppd, key.GetCString()) != nullptr;
}

bool APPDFileSettingsContainer::InstallableOptionsReader(ASetting const& setting,
                                                         AQWString const& key,
                                                         ASettingValueResource& value) const {
    ppd_file_t* const ppd = GetPPDFile();
    if (ppd == nullptr)
        return false;
    ppd_option_t* const option = ppdFindOption(ppd, key.GetCString());
    if (option == nullptr)
        return false;
    // A default choice that is not UTF-8 (a PPD in another encoding) matches no value.
    CF_auto_ptr<CFStringRef> const decoded(
        CFStringCreateWithCString(kCFAllocatorDefault, option->defchoice, kCFStringEncodingUTF8));
    if (!decoded)
        return false;
    AQWString const choice(decoded.get());

    ASettingValueResource match;
    // For a boolean setting "True" looks up the true value; "False", but also "Unknown", looks up
    // the false one.
    if (setting.GetTypeTag() == AQWString(ABooleanValue::kTypeName)) {
        ASettingValueResource const wanted(
            ABooleanValue::CreateFromParameters(choice == AQWString(kPPDTrue)));
        match = setting.FindMatchingValue(
            wanted, [](ASettingValueResource const& candidate, ASettingValueResource const& v) {
                return candidate == v;
            });
    } else {
        match = setting.FindValueMatchingCodeName(choice);
    }
    if (match.empty())
        return false;
    // Finalizing works on a copy, not on the setting's own value. The output is assigned last, so
    // each earlier return leaves it untouched.
    ASettingValueResource copy(match.get()->Copy());
    copy.get()->FinalizeFromUniqueName(match.ToCodeString());
    value = copy;
    return true;
}

ACRPPDFileSettingsContainer::ACRPPDFileSettingsContainer(ppd_file_s* ppd) {
    // The handlers read fPPD through GetPPDFile at call time, so they see the value set after
    // registration.
    RegisterAll();
    // The aliasing constructor with an empty owner: get() answers the PPD, but nothing is counted
    // and no deleter runs.
    fPPD = APPDFileHolder(APPDFileHolder(), ppd);
}

ACRPPDFileSettingsContainer::ACRPPDFileSettingsContainer(APPDFileHolder const& ppd) {
    RegisterAll();
    fPPD = ppd;
}

ACRPPDFileSettingsContainer::ACRPPDFileSettingsContainer(ACRPPDFileSettingsContainer const& other)
    : APPDFileSettingsContainer(other), fPPD(other.fPPD) {
    // Handlers of the other container are bound to its own object; the copy needs ones that read
    // its own fPPD.
    RegisterAll();
}

ACRPPDFileSettingsContainer::~ACRPPDFileSettingsContainer() {
    // Done here and not left to a base destructor, where fPPD is already gone and GetPPDFile no
    // longer has this class's override.
    UnregisterAll();
}

ppd_file_s* ACRPPDFileSettingsContainer::GetPPDFile() const {
    return fPPD.get();
}

}  // namespace com_qw_dropwell_util_2_3_3
