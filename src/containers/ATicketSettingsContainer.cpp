/*
 * Connects the base's handler lookup to a ticket: a registered handler calls a standard handler,
 * which prefixes the key and works on the handle from GetTicket. The paper type has a reader of
 * its own that wins over the wildcard one, while its writes and probes take the common route. The
 * concrete class holds the ticket handle, registers the handlers in both constructors and removes
 * them in its destructor.
 */
#include "containers/ATicketSettingsContainer.h"

#include <cxxabi.h>

#include <vector>

#include "containers/AKeyValueAccessorFactory.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "values/APaperType.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Readers, writer and prober must all build their keys here, or a read would miss what a write had
// stored.
AQWString ItemKey(AQWString const& key) {
    return AQWString(kPrintSettingsItemKeyPrefix, kQWStringCategoryImmutable) + key.GetCFString();
}

AQWString const& PaperTypeName() {
    static const AQWString sName(kSettingCodeNames[kQWPaperType], kQWStringCategoryImmutable);
    return sName;
}

// A paper type's stored form keeps neither the custom-media mark nor the dummy and original
// names; its code name ("custom+<ID>+<dummy>+<original>") holds them, so read them again.
void RestoreCustomMedia(APaperType* paperType) {
    if (paperType->IsCustomMedia()) return;
    AQWString codeName = paperType->GetCodeName();
    // The '+' is the whole test: "custom+5+A+B" is parsed again, while a name without one leaves
    // the paper type as it is.
    if (codeName.Find(UniChar('+'), 0, true, false) != AQWString::kNotFound) {
        paperType->InitializeFromUniqueName(codeName);
    }
}

}  // namespace

ISettingsContainer* ATicketSettingsContainer::Create(AOstrelTicket const& ticket) {
    return CreateSharedObject<ACRTicketSettingsContainer>(ticket);
}

void ATicketSettingsContainer::RegisterAll() {
    ASettingsContainerBase::RegisterAll();
    // Filed under the exact code name, so the lookup finds it before it tries "*".
    RegisterReader(PaperTypeName(), [this](ASetting const& setting, ASettingValueResource& value) {
        return MediaTypeReader(setting, setting.GetCodeName(), value);
    });
}

void ATicketSettingsContainer::UnregisterAll() {
    UnregisterReader(PaperTypeName());
    ASettingsContainerBase::UnregisterAll();
}

bool ATicketSettingsContainer::StandardReader(ASetting const& setting, AQWString const& key,
                                              ASettingValueResource& value) const {
    ASettingValueResource read;
    try {
        GetTicket().Get(ItemKey(key), &read, setting.GetTypeTag());
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    // Reached after a failed Get as well, so the caller's earlier value is replaced either way.
    value = read;
    return !value.empty();
}

bool ATicketSettingsContainer::StandardWriter(ASetting const&, AQWString const& key,
                                              ASettingValueResource const& value) {
    try {
        const AQWString itemKey = ItemKey(key);
        // An empty value is never stored as an item; it takes the item away, so a later read finds
        // nothing.
        if (value.empty()) {
            GetTicket().DeleteItem(itemKey);
        } else {
            GetTicket().Add(itemKey, value, false);
        }
        return true;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return false;
    }
}

bool ATicketSettingsContainer::StandardProber(ASetting const&, AQWString const& key) const {
    return GetTicket().IsPresent(ItemKey(key));
}

bool ATicketSettingsContainer::MediaTypeReader(ASetting const& setting, AQWString const& key,
                                               ASettingValueResource& value) const {
    ASettingValueResource read;
    try {
        GetTicket().Get(ItemKey(key), &read, setting.GetTypeTag());
        // An exception from here on ends only the custom media work: control falls through to the
        // assignment below, and whatever was read is still handed back.
        APaperType* paperType = QWSettingValue::ValueToPaperType(read);
        RestoreCustomMedia(paperType);
        if (paperType->IsCustomMedia()) {
            ASettingValueResource model =
                setting.FindValueMatchingCodeName(paperType->GetDummyMediaName());
            ASettingValueResource original =
                setting.FindValueMatchingCodeName(paperType->GetOriginalMediaName());
            // Leaves before value is assigned, unlike the exception path, which still assigns it.
            if (model.empty() || original.empty()) return false;
            // Learnt once: a second read finds the custom media among the values already.
            if (setting.FindValueMatchingCodeName(paperType->GetCodeName()).empty()) {
                std::vector<AQWString> codeNames{
                    AQWString(kSettingCodeNames[kQWColorSyncProfile], kQWStringCategoryImmutable)};
                // Readers get the setting as const, yet learning a media changes it, so a read can
                // have this side effect on the setting. The setting passed in must therefore not
                // be an object defined const.
                const_cast<ASetting&>(setting).AddValueAndCopyConstraints(read, model, original,
                                                                          codeNames);
            }
        }
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    value = read;
    return !value.empty();
}

ACRTicketSettingsContainer::ACRTicketSettingsContainer(AOstrelTicket const& ticket)
    : fTicket(static_cast<AQWString const*>(nullptr)) {
    // Registering before the ticket is in place is fine, as the handlers ask for GetTicket only
    // when they are called.
    RegisterAll();
    ticket.ShallowCopy(&fTicket);
}

ACRTicketSettingsContainer::ACRTicketSettingsContainer(ACRTicketSettingsContainer const& other)
    : ATicketSettingsContainer(other),
      fTicket(static_cast<AQWString const*>(nullptr)),
      fAccessor(other.fAccessor) {
    // The base's copy has empty maps, so without this call the copy would read nothing and accept
    // writes without storing them.
    RegisterAll();
    other.fTicket.ShallowCopy(&fTicket);
}

ACRTicketSettingsContainer::~ACRTicketSettingsContainer() {
    // The handlers depend on GetTicket, which is pure virtual in the base class, so they go while
    // the object is still of this class.
    UnregisterAll();
    fAccessor.Reset(nullptr);
}

IKeyValueAccessor* ACRTicketSettingsContainer::QueryKeyValueAccessor() const {
    if (!fAccessor) {
        // Reset adopts the new reference without adding one. A null result leaves the handle
        // empty, which is why the next call tries again.
        fAccessor.Reset(AKeyValueAccessorFactory::CreateWithTicket(fTicket.GetPMTicketRef()));
        if (!fAccessor) return nullptr;
    }
    // The first call thus ends with two references, one kept in fAccessor and one for the caller.
    // Without this step the caller's Release would give up the kept one.
    fAccessor->AddRef();
    return fAccessor.get();
}

// fTicket is mutable, so the const readers and prober can get a handle that is not const.
AOstrelTicket& ACRTicketSettingsContainer::GetTicket() const {
    return fTicket;
}

}  // namespace com_qw_dropwell_util_2_3_3
