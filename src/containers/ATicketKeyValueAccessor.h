// ATicketKeyValueAccessor: the key-value view of a Printing Manager ticket's top-level items,
// under the keys exactly as given. The accessor owns a reference to the ticket and writes with
// the client identifier of the handle it was made from.
#ifndef QW_CONTAINERS_ATICKETKEYVALUEACCESSOR_H
#define QW_CONTAINERS_ATICKETKEYVALUEACCESSOR_H

#include <PrintCore/PrintCore.h>

#include "engine/IKeyValueAccessor.h"
#include "foundation/AQWString.h"
#include "tickets/AOstrelTicket.h"

namespace com_qw_dropwell_util_2_3_3 {

class ATicketKeyValueAccessor : public IKeyValueAccessor {
public:
    // One reference for the caller, over the ticket with the default client identifier; null
    // for a null ticket or when the accessor cannot be made.
    static IKeyValueAccessor* Create(PMTicketRef ticket);
};

class ACRTicketKeyValueAccessor : public ATicketKeyValueAccessor {
public:
    // A second owner of ticket's Printing Manager ticket, with its client identifier; a handle
    // without a ticket raises AQWNotReadyException.
    explicit ACRTicketKeyValueAccessor(AOstrelTicket const& ticket);
    // Shares the ticket of other.
    ACRTicketKeyValueAccessor(ACRTicketKeyValueAccessor const& other) = default;
    ACRTicketKeyValueAccessor& operator=(ACRTicketKeyValueAccessor const&) = delete;
    ~ACRTicketKeyValueAccessor() override;

    // The Printing Manager's exceptions pass.
    bool HasKey(CFStringRef key) const override;
    // These three catch every failure: null or false.
    CFTypeRef GetValue(CFStringRef key) const override;
    bool SetValue(CFStringRef key, CFTypeRef value, bool locked) override;
    bool RemoveValue(CFStringRef key) override;

private:
    // The ticket handle with its writer's name in reach.
    class ATicketHandle : public AOstrelTicket {
    public:
        using AOstrelTicket::AOstrelTicket;
        AQWString const& ClientID() const;
    };

    ATicketHandle fTicket;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
