// Ticket and template bytes: what reads is written and read again and compares equal; a
// ticket's items are walked with every typed getter and its paper-info sub-ticket, if any,
// becomes a paper size.
#include "FuzzSupport.h"

#include <PrintCore/PrintCore.h>

#include <cstring>
#include <vector>

#include "foundation/AQWException.h"
#include "tickets/AOstrelTicket.h"
#include "values/APaperSize.h"
#include "values/ASettingValueResource.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using qwfuzz::Owned;

bool IsBinary(const uint8_t* data, size_t size) {
    // The size is tested first, so memcmp never reads past a short input: five bytes answer false
    // without a read. The six characters open a binary property list.
    return size >= 6 && std::memcmp(data, "bplist", 6) == 0;
}

// The XML, written from this same ticket, serves as the list of keys, and the ticket is then asked
// about each one. A key that is written but cannot be found or read fails the run.
void WalkItems(PMTicketRef ticket, CFDataRef xml) {
    Owned<CFPropertyListRef> form(
        CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, nullptr));
    qwfuzz::Check(form != nullptr && CFGetTypeID(form.get()) == CFDictionaryGetTypeID(),
                  "a ticket's form is a dictionary");
    // The items dictionary is borrowed from the form, so it is usable only while the form's owner
    // is alive.
    const CFTypeRef items =
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(form.get()), CFSTR("Items"));
    qwfuzz::Check(items != nullptr && CFGetTypeID(items) == CFDictionaryGetTypeID(),
                  "a ticket's form has its items");
    const CFDictionaryRef map = static_cast<CFDictionaryRef>(items);
    // CFDictionaryGetKeysAndValues fills the buffer without knowing its size, so it must hold the
    // full count. The null argument skips the values; an empty dictionary leaves nothing to loop
    // over.
    std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(map)));
    CFDictionaryGetKeysAndValues(map, keys.data(), nullptr);
    for (const void* key : keys) {
        // This cast relies on property-list dictionaries having strings as keys.
        const CFStringRef k = static_cast<CFStringRef>(key);
        qwfuzz::Check(PMTicketContainsItem(ticket, 0, 0, k), "a listed item is present");
        CFTypeRef item = nullptr;
        qwfuzz::Check(PMTicketGetItem(ticket, 0, 0, k, &item) == noErr && item != nullptr,
                      "a listed item reads");
        CFStringRef s = nullptr;
        SInt32 i = 0;
        UInt32 u = 0;
        double d = 0;
        Boolean b = false;
        PMRect r{};
        PMResolution res{};
        // All seven getters are tried on an item whatever its type, so a refusal is expected and
        // the results are ignored. The calls only have to return.
        PMTicketGetCFString(ticket, 0, 0, k, &s);
        PMTicketGetSInt32(ticket, 0, 0, k, &i);
        PMTicketGetUInt32(ticket, 0, 0, k, &u);
        PMTicketGetDouble(ticket, 0, 0, k, &d);
        PMTicketGetBoolean(ticket, 0, 0, k, &b);
        PMTicketGetPMRect(ticket, 0, 0, k, &r);
        PMTicketGetPMResolution(ticket, 0, 0, k, &res);
    }
}

void Ticket(CFDataRef data, bool binary) {
    try {
        AOstrelTicket ticket(data);
        CF_auto_ptr<CFDataRef> xml;
        // The inner try separates failing to write from failing to read. Input that is refused
        // outright ends in the outer handler, while a ticket that was read but does not write is
        // accepted only for binary input.
        try {
            xml = ticket.GetXML();
        } catch (AQWException const&) {
            // The XML form cannot hold every date the binary form can.
            qwfuzz::Check(binary, "a ticket read from XML writes");
            return;
        }
        AOstrelTicket again(xml.get());
        CF_auto_ptr<CFDataRef> second = again.GetXML();
        // This compares bytes, not parsed content, so the writer must give the same order and
        // formatting for the same ticket.
        qwfuzz::Check(CFEqual(xml.get(), second.get()), "a ticket written twice writes alike");
        WalkItems(ticket.GetPMTicketRef(), xml.get());
        if (ticket.IsTicketPresent(AQWString(kPMPaperInfoTicket), 0)) {
            // The sub-ticket comes from the input and may not describe a usable paper, so a
            // refusal here is a normal outcome.
            try {
                ASettingValueResource size(APaperSize::CreateFromParameters(ticket.GetPaperInfoTicket()));
            } catch (AQWException const&) {
            }
        }
    } catch (AQWException const&) {
    }
}

void Template(CFDataRef data, bool binary) {
    PMTemplateRef first = nullptr;
    if (PMTemplateLoadFromXML(data, &first) != noErr) return;
    CFDataRef xml = nullptr;
    const OSStatus written = PMTemplateCreateXML(first, &xml);
    // Deleting before the status is looked at covers both the early return and the normal path.
    // The XML is a separate object and stays usable.
    PMTemplateDelete(&first);
    // The same rule as for tickets: only a template that came from binary input may fail to write.
    if (written != noErr) {
        qwfuzz::Check(binary, "a template read from XML writes");
        return;
    }
    // The owner is made only once writing has succeeded, and it releases the XML when the function
    // ends, after the last comparison.
    Owned<CFDataRef> xmlOwner(xml);
    PMTemplateRef second = nullptr;
    qwfuzz::Check(PMTemplateLoadFromXML(xml, &second) == noErr, "a template written reads");
    CFDataRef again = nullptr;
    qwfuzz::Check(PMTemplateCreateXML(second, &again) == noErr, "a template read writes");
    Owned<CFDataRef> againOwner(again);
    PMTemplateDelete(&second);
    qwfuzz::Check(CFEqual(xml, again), "a template written twice writes alike");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    if (!bytes) return 0;
    // The format is judged once from the raw bytes, because it decides for both tests whether a
    // failure to write is tolerated.
    const bool binary = IsBinary(data, size);
    Ticket(bytes.get(), binary);
    Template(bytes.get(), binary);
    return 0;
}
