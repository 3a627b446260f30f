// ATicket: a value handle on one Printing Manager job ticket. Copies share one ATicketImpl;
// every operation is one Printing Manager call, a failing status an AQWException carrying it.
#ifndef QW_TICKETS_ATICKET_H
#define QW_TICKETS_ATICKET_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <memory>

#include "foundation/AQWString.h"
#include "foundation/CF_auto_ptr.h"

class ATicketImpl;

namespace com_qw_dropwell_util_2_3_3 {

// The writer named by handles made without a client identifier.
extern CFStringRef const kDefaultTicketClientID;  // "com.qw.print.ostrel"

class ATicket {
public:
    // Wraps `ticket` (not retained): with owns true the handle takes over the caller's
    // reference. A null ticket raises AQWBadParameterException; a null clientID names the
    // default writer.
    ATicket(PMTicketRef ticket, bool owns, AQWString const* clientID = nullptr);
    // A new ticket of that type.
    explicit ATicket(AQWString const& ticketType, AQWString const* clientID = nullptr);
    // No ticket yet.
    explicit ATicket(AQWString const* clientID = nullptr);
    // Tickets read from their dictionary or XML form; these handles write with the empty string
    // as client identifier.
    explicit ATicket(CFDictionaryRef ticketDictionary);
    explicit ATicket(CFDataRef ticketXML);
    ATicket(ATicket const& other) = default;
    ATicket& operator=(ATicket const& other) = default;
    virtual ~ATicket();

    // Raises AQWNotReadyException while a ticket is held.
    void Create(AQWString const& ticketType);
    // An owning handle gives its reference back; a borrowing handle (a session's ticket, a
    // sub-ticket, a list ticket) only forgets the ticket, leaving its owner's count alone.
    void Destroy();
    // Hands the ticket out and empties the handle. The caller takes over the handle's
    // reference when it owned one; from a borrowing handle the caller gets a ticket it does not
    // own and must not release.
    PMTicketRef Release();
    // No ticket check: a handle without a ticket raises the Printing Manager's status.
    AQWString GetType() const;
    CF_auto_ptr<CFDataRef> GetXML() const;
    PMTicketRef GetPMTicketRef() const;
    operator PMTicketRef() const { return GetPMTicketRef(); }

    bool IsItemPresent(AQWString const& key) const;
    // Item locks are not reached: IsItemLocked answers false, the others change nothing.
    bool IsItemLocked(AQWString const& key);
    void LockItem(AQWString const& key);
    void UnlockItem(AQWString const& key);
    void DeleteItem(AQWString const& key);
    void ReleaseItem(AQWString const& key);
    // Copies the item from `source` under this handle's client identifier.
    void CopyItem(AQWString const& key, ATicket const& source, bool locked);

    void AddTicket(PMTicketRef subTicket, unsigned int index);
    void RemoveTicket(AQWString const& ticketType, unsigned int index);
    bool IsTicketPresent(AQWString const& ticketType, unsigned int index);
    // The out handle borrows the sub-ticket, valid while this ticket keeps it, and writes with
    // the default client identifier.
    void GetTicket(AQWString const& ticketType, unsigned int index, ATicket* out) const;
    // A second owner of the same ticket, with this handle's client identifier.
    void ShallowCopy(ATicket* out) const;
    // The owner of a new copy of the ticket, with this handle's client identifier.
    void Copy(ATicket* out) const;

protected:
    friend class ::ATicketImpl;
    std::shared_ptr<ATicketImpl> fImpl;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
