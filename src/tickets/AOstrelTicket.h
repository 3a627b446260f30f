// AOstrelTicket: the ticket handle through which settings are read and written; here its plain
// typed writes, its string read and its two well-known sub-tickets.
#ifndef QW_TICKETS_AOSTRELTICKET_H
#define QW_TICKETS_AOSTRELTICKET_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include "attributes/AAttribVal.h"
#include "foundation/AQWString.h"
#include "tickets/ATicket.h"

namespace com_qw_dropwell_util_2_3_3 {

class AOstrelTicket : public ATicket {
public:
    AOstrelTicket(PMTicketRef ticket, bool owns, AQWString const* clientID = nullptr);
    explicit AOstrelTicket(AQWString const& ticketType, AQWString const* clientID = nullptr);
    explicit AOstrelTicket(AQWString const* clientID = nullptr);
    // Shares other's ticket.
    AOstrelTicket(AOstrelTicket const& other);
    // Tickets read from their dictionary or XML form (written with the empty client identifier).
    explicit AOstrelTicket(CFDictionaryRef ticketDictionary);
    explicit AOstrelTicket(CFDataRef ticketXML);
    // Shares other's ticket.
    AOstrelTicket& operator=(AOstrelTicket const& other);
    ~AOstrelTicket() override;

    // Plain typed writes at the top level, under the key as given, with the handle's client
    // identifier and `locked` as the lock flag.
    void Add(AQWString const& key, AQWString const& value, bool locked);
    void Add(AQWString const& key, PMRect const& value, bool locked);
    void Add(AQWString const& key, PMResolution const& value, bool locked);
    // By the value's type: FLOAT a double, INTEGER a 32-bit integer, STRING a string, BOOLEAN a
    // boolean, ARRAY a list of its values; any other type raises AQWInternalException.
    void Add(AQWString const& key, AAttribVal const& value, bool locked);
    // A list item of the first `count` values, all of the first one's type (another type raises
    // AQWNotReadyException and writes nothing). Count 0 writes nothing and checks nothing; a
    // null `values` with a count raises AQWBadParameterException.
    void Add(AQWString const& key, AAttribVal* values, unsigned int count, bool locked);

    // The top-level string item; the output is unchanged on failure.
    void Get(AQWString const& key, AQWString* value) const;

    // Handles borrowing this ticket's first paper-info or print-settings sub-ticket, writing
    // with the default client identifier; a missing sub-ticket raises its status.
    AOstrelTicket GetPaperInfoTicket() const;
    AOstrelTicket GetPrintSettingsTicket() const;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
