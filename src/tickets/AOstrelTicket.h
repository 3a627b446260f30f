// AOstrelTicket: the ticket handle through which settings are read and written. A setting is an
// item of its own under "com.qw.print.PrintSettingsST." + its code name, holding the value's
// dictionary form; the few settings that live under the print system's own keys go through the
// handle's key, adder and getter tables. The plain typed writes and reads use keys as given.
#ifndef QW_TICKETS_AOSTRELTICKET_H
#define QW_TICKETS_AOSTRELTICKET_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <functional>

#include "attributes/AAttribVal.h"
#include "foundation/AQWString.h"
#include "tickets/AFunctionRegistry.h"
#include "tickets/ATicket.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

// The prefix of a setting's item key.
extern CFStringRef const kPrintSettingsItemKeyPrefix;  // "com.qw.print.PrintSettingsST."

class AOstrelTicket : public ATicket {
public:
    typedef std::function<AQWString()> KeyFunction;
    typedef std::function<void(ASettingValueResource const&, bool)> AdderFunction;
    typedef std::function<void(ASettingValueResource*)> GetterFunction;

    // These four fill the handler tables, bound to the new handle (a copy registers its own).
    AOstrelTicket(PMTicketRef ticket, bool owns, AQWString const* clientID = nullptr);
    explicit AOstrelTicket(AQWString const& ticketType, AQWString const* clientID = nullptr);
    explicit AOstrelTicket(AQWString const* clientID = nullptr);
    // Shares other's ticket.
    AOstrelTicket(AOstrelTicket const& other);
    // Tickets read from their dictionary or XML form (written with the empty client identifier).
    // These have no handlers: every setting is a plain item under its own key.
    explicit AOstrelTicket(CFDictionaryRef ticketDictionary);
    explicit AOstrelTicket(CFDataRef ticketXML);
    // Shares other's ticket; the handler tables stay this handle's own.
    AOstrelTicket& operator=(AOstrelTicket const& other);
    ~AOstrelTicket() override;

    // The item key of a setting.
    static AQWString ItemKey(AQWString const& codeName);

    // Setting values. The key is translated once through the key table; an adder or getter
    // filed under the translated key does the work, else the value is the item itself: the
    // value's dictionary form (NaN for an empty handle), read back as a new value of the type
    // named (anything but a dictionary reads as an empty value). No ticket raises
    // AQWNotReadyException, a failing call AQWException with its status (the output unchanged).
    void Add(AQWString const& key, ASettingValueResource const& value, bool locked);
    void Get(AQWString const& key, ASettingValueResource* value, AQWString const& typeName) const;
    // Whether the ticket holds the translated key's item; adders and getters play no part.
    bool IsPresent(AQWString const& key) const;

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

    // --- handlers (reached through the tables)

    // The print system's duplexing key.
    AQWString GetTumbleModeKey();
    // The value's integer as the duplexing number; an empty value raises
    // AQWBadParameterException before anything is written.
    void AddTumbleMode(AQWString const& key, ASettingValueResource const& value, bool locked);
    // The duplexing number as an integer value: 2 "duplex", 3 "duplex-tumble",
    // 4 "simplex-tumble", any other "simplex"; a missing item raises its status.
    void GetTumbleMode(AQWString const& key, ASettingValueResource* value);
    // The paper of the paper-info sub-ticket.
    void GetPaperSize(AQWString const& key, ASettingValueResource* value);
    // The job's sides imaged, corrected for the page ranges and the page set; always answers.
    void GetTotalSidesImaged(AQWString const& key, ASettingValueResource* value);
    // The job name; empty when it cannot be read.
    void GetDocumentName(AQWString const& key, ASettingValueResource* value);
    // The colour-matching mode as an integer value; an unreadable item leaves the output as it was.
    void GetColorMatching(AQWString const& key, ASettingValueResource* value);

private:
    void RegisterHandlerFxns();
    AQWString TranslateKey(AQWString const& key) const;

    AFunctionRegistry<KeyFunction> fKeyFunctions;
    AFunctionRegistry<AdderFunction> fAdders;
    AFunctionRegistry<GetterFunction> fGetters;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
