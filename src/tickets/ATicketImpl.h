// ATicketImpl: what every copy of one ATicket handle shares: a Printing Manager ticket, owned or
// borrowed, and the client identifier named as the writer of every change.
#ifndef QW_TICKETS_ATICKETIMPL_H
#define QW_TICKETS_ATICKETIMPL_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include "foundation/AQWString.h"
#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {
class ATicket;
}

// States: empty (no ticket, owns true), owning (ticket, owns true), borrowing (ticket, owns
// false). Null arguments raise AQWBadParameterException first, then a missing ticket
// AQWNotReadyException, then a failing call AQWException with its status.
class ATicketImpl {
public:
    // Takes over the caller's reference when `owns`; a null ticket raises
    // AQWBadParameterException. A null clientID means "com.qw.print.ostrel".
    ATicketImpl(PMTicketRef ticket, bool owns, com_qw_dropwell_util_2_3_3::AQWString const* clientID);
    // A new ticket of that type.
    ATicketImpl(com_qw_dropwell_util_2_3_3::AQWString const& ticketType,
                com_qw_dropwell_util_2_3_3::AQWString const* clientID);
    // No ticket yet.
    explicit ATicketImpl(com_qw_dropwell_util_2_3_3::AQWString const* clientID);
    // A ticket read from its dictionary or XML form; the client identifier is the empty string.
    explicit ATicketImpl(CFDictionaryRef ticketDictionary);
    explicit ATicketImpl(CFDataRef ticketXML);
    ATicketImpl(ATicketImpl const&) = delete;
    ATicketImpl& operator=(ATicketImpl const&) = delete;
    // Gives the reference back when owning (its status not examined).
    virtual ~ATicketImpl();

    // Each raises AQWNotReadyException while a ticket is held, and keeps it.
    void Create(com_qw_dropwell_util_2_3_3::AQWString const& ticketType);
    void Create(CFDataRef ticketXML);
    void Create(CFDictionaryRef ticketDictionary);
    // An owning handle gives its reference back; a borrowing one only forgets the ticket, which
    // stays its owner's. Both end empty.
    void Destroy();
    // The ticket and, when owning, its reference, handed to the caller. A borrowing handle hands
    // out a ticket the caller does not own.
    PMTicketRef Release();

    // No ticket check: the ticket field goes to the Printing Manager as it is.
    com_qw_dropwell_util_2_3_3::AQWString GetType() const;
    int GetEnumType() const;

    CF_auto_ptr<CFDataRef> GetXML() const;
    PMTicketRef GetPMTicketRef() const { return fTicket; }
    com_qw_dropwell_util_2_3_3::AQWString const& GetClientID() const { return fClientID; }

    bool IsItemPresent(com_qw_dropwell_util_2_3_3::AQWString const& key) const;
    // Item locks make no Printing Manager call: nothing is locked, nothing changes.
    bool IsItemLocked(com_qw_dropwell_util_2_3_3::AQWString const& key);
    void LockItem(com_qw_dropwell_util_2_3_3::AQWString const& key);
    void UnlockItem(com_qw_dropwell_util_2_3_3::AQWString const& key);
    void DeleteItem(com_qw_dropwell_util_2_3_3::AQWString const& key);
    void ReleaseItem(com_qw_dropwell_util_2_3_3::AQWString const& key);
    void CopyItem(com_qw_dropwell_util_2_3_3::AQWString const& key,
                  com_qw_dropwell_util_2_3_3::ATicket const& source, bool locked);

    void AddTicket(PMTicketRef subTicket, unsigned int index);
    void RemoveTicket(com_qw_dropwell_util_2_3_3::AQWString const& ticketType, unsigned int index);
    // A failing status answers false.
    bool IsTicketPresent(com_qw_dropwell_util_2_3_3::AQWString const& ticketType,
                         unsigned int index) const;
    // The out handle borrows the sub-ticket (valid while this ticket keeps it) and writes with
    // the default client identifier.
    void GetTicket(com_qw_dropwell_util_2_3_3::AQWString const& ticketType, unsigned int index,
                   com_qw_dropwell_util_2_3_3::ATicket* out) const;
    // The out handle becomes a second owner of this ticket (the retain's status is not
    // examined), with this handle's client identifier.
    void ShallowCopy(com_qw_dropwell_util_2_3_3::ATicket* out) const;
    // The out handle owns a new copy; a copy that did not come about raises
    // AQWBadParameterException and leaves it unchanged.
    void Copy(com_qw_dropwell_util_2_3_3::ATicket* out) const;

    // The top-level string item; the output is unchanged on failure.
    void GetItem(com_qw_dropwell_util_2_3_3::AQWString const& key,
                 com_qw_dropwell_util_2_3_3::AQWString* value) const;
    // A list of booleans written as bytes 0 and 1; count 0 writes an empty item.
    void AddItem(com_qw_dropwell_util_2_3_3::AQWString const& key, bool* values, unsigned int count,
                 bool locked);

    void swap(ATicketImpl& other) noexcept;
    // Borrows the ticket with the default client identifier; the old content goes (its ticket
    // given back when owned). A null ticket raises AQWBadParameterException; the ticket
    // already held changes nothing (an owned one stays owned, the client identifier kept).
    ATicketImpl& operator=(PMTicketRef ticket);

private:
    void RequireTicket() const;

    PMTicketRef fTicket;
    bool fOwns;
    com_qw_dropwell_util_2_3_3::AQWString fClientID;
};

#endif
