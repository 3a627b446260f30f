// ATicketSettingsContainer: a job's settings as items of a Printing Manager ticket, each under
// "com.qw.print.PrintSettingsST." + the setting's code name, through the setting-level ticket
// adapter. Reading the paper type teaches the setting a custom media named in the ticket.
#ifndef QW_CONTAINERS_ATICKETSETTINGSCONTAINER_H
#define QW_CONTAINERS_ATICKETSETTINGSCONTAINER_H

#include "containers/ASettingsContainerBase.h"
#include "containers/ASharedObject.h"
#include "tickets/AOstrelTicket.h"

namespace com_qw_dropwell_util_2_3_3 {

class ATicketSettingsContainer : public ASettingsContainerBase {
public:
    // One reference for the caller, over the same Printing Manager ticket as `ticket` (retained
    // once more); null when it cannot be made, a handle without a ticket included. Never throws.
    static ISettingsContainer* Create(AOstrelTicket const& ticket);

    void RegisterAll() override;
    void UnregisterAll() override;
    // The item decoded as the setting's value class; every failure is dropped and leaves value
    // empty (false).
    bool StandardReader(ASetting const& setting, AQWString const& key,
                        ASettingValueResource& value) const override;
    // Stores the item unlocked, or deletes it for an empty value; any failure answers false.
    bool StandardWriter(ASetting const& setting, AQWString const& key,
                        ASettingValueResource const& value) override;
    // Whether the item is there; the adapter's exceptions pass.
    bool StandardProber(ASetting const& setting, AQWString const& key) const override;
    // The paper type: a custom media whose dummy and original media are both values of the
    // setting becomes one too (once), valid where the dummy is, before it is handed back. A
    // missing dummy or original answers false and leaves value as it was.
    virtual bool MediaTypeReader(ASetting const& setting, AQWString const& key,
                                 ASettingValueResource& value) const;
    virtual AOstrelTicket& GetTicket() const = 0;

protected:
    ATicketSettingsContainer() = default;
    ATicketSettingsContainer(ATicketSettingsContainer const& other) = default;
};

class ACRTicketSettingsContainer : public ATicketSettingsContainer {
public:
    // Raises AQWNotReadyException for a handle without a ticket.
    explicit ACRTicketSettingsContainer(AOstrelTicket const& ticket);
    // An owner of its own of other's ticket, the accessor shared, the handlers registered anew.
    ACRTicketSettingsContainer(ACRTicketSettingsContainer const& other);
    ~ACRTicketSettingsContainer() override;

    // Made on the first call and kept; each answer a new reference (null when it cannot be
    // made, tried again next time). Raw item keys, no prefix.
    IKeyValueAccessor* QueryKeyValueAccessor() const override;
    AOstrelTicket& GetTicket() const override;

private:
    mutable AOstrelTicket fTicket;
    mutable ASharedObjectPtr<IKeyValueAccessor> fAccessor;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
