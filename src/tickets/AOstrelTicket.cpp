// AOstrelTicket: plain typed writes and reads over the shared ticket implementation.
#include "tickets/AOstrelTicket.h"

#include <vector>

#include "foundation/AQWExceptions.h"
#include "foundation/CF_auto_ptr.h"
#include "tickets/ATicketImpl.h"
#include "tickets/PMStatus.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

const CFStringRef kPaperInfoTicket = CFSTR("com.apple.print.PaperInfoTicket");
const CFStringRef kPrintSettingsTicket = CFSTR("com.apple.print.PrintSettingsTicket");

}  // namespace

AOstrelTicket::AOstrelTicket(PMTicketRef ticket, bool owns, AQWString const* clientID)
    : ATicket(ticket, owns, clientID) {}

AOstrelTicket::AOstrelTicket(AQWString const& ticketType, AQWString const* clientID)
    : ATicket(ticketType, clientID) {}

AOstrelTicket::AOstrelTicket(AQWString const* clientID) : ATicket(clientID) {}

AOstrelTicket::AOstrelTicket(AOstrelTicket const& other) : ATicket(other) {}

AOstrelTicket::AOstrelTicket(CFDictionaryRef ticketDictionary) : ATicket(ticketDictionary) {}

AOstrelTicket::AOstrelTicket(CFDataRef ticketXML) : ATicket(ticketXML) {}

AOstrelTicket& AOstrelTicket::operator=(AOstrelTicket const& other) {
    ATicket::operator=(other);
    return *this;
}

AOstrelTicket::~AOstrelTicket() = default;

namespace {

// The held ticket, or AQWNotReadyException.
PMTicketRef TicketOf(ATicketImpl const& impl) {
    PMTicketRef ticket = impl.GetPMTicketRef();
    if (ticket == nullptr) throw AQWNotReadyException();
    return ticket;
}

}  // namespace

void AOstrelTicket::Add(AQWString const& key, AQWString const& value, bool locked) {
    ThrowIfPMError(PMTicketSetCFString(TicketOf(*fImpl), fImpl->GetClientID().GetCFString(),
                                       key.GetCFString(), value.GetCFString(), locked));
}

void AOstrelTicket::Add(AQWString const& key, PMRect const& value, bool locked) {
    ThrowIfPMError(PMTicketSetPMRect(TicketOf(*fImpl), fImpl->GetClientID().GetCFString(),
                                     key.GetCFString(), &value, locked));
}

void AOstrelTicket::Add(AQWString const& key, PMResolution const& value, bool locked) {
    ThrowIfPMError(PMTicketSetPMResolution(TicketOf(*fImpl), fImpl->GetClientID().GetCFString(),
                                           key.GetCFString(), &value, locked));
}

void AOstrelTicket::Add(AQWString const& key, AAttribVal const& value, bool locked) {
    const CFStringRef client = fImpl->GetClientID().GetCFString();
    switch (value.GetType()) {
        case kAttribTypeFloat:
            ThrowIfPMError(PMTicketSetDouble(TicketOf(*fImpl), client, key.GetCFString(),
                                             value.GetFloat(), locked));
            return;
        case kAttribTypeInteger:
            ThrowIfPMError(PMTicketSetSInt32(TicketOf(*fImpl), client, key.GetCFString(),
                                             value.GetInteger(), locked));
            return;
        case kAttribTypeString:
            Add(key, value.GetString(), locked);
            return;
        case kAttribTypeBoolean:
            ThrowIfPMError(PMTicketSetBoolean(TicketOf(*fImpl), client, key.GetCFString(),
                                              value.GetBoolean(), locked));
            return;
        case kAttribTypeArray: {
            std::vector<AAttribVal> values(value.GetArray());
            Add(key, values.data(), static_cast<unsigned int>(values.size()), locked);
            return;
        }
        default:
            throw AQWInternalException();
    }
}

void AOstrelTicket::Add(AQWString const& key, AAttribVal* values, unsigned int count, bool locked) {
    if (count == 0) return;
    if (values == nullptr) throw AQWBadParameterException();
    const CFStringRef client = fImpl->GetClientID().GetCFString();
    switch (values[0].GetType()) {
        case kAttribTypeInteger: {
            std::vector<SInt32> numbers(count);
            for (unsigned int i = 0; i < count; ++i) numbers[i] = values[i].GetInteger();
            ThrowIfPMError(PMTicketSetSInt32Array(TicketOf(*fImpl), client, key.GetCFString(),
                                                  numbers.data(), count, locked));
            return;
        }
        case kAttribTypeFloat: {
            std::vector<double> numbers(count);
            for (unsigned int i = 0; i < count; ++i) numbers[i] = values[i].GetFloat();
            ThrowIfPMError(PMTicketSetDoubleArray(TicketOf(*fImpl), client, key.GetCFString(),
                                                  numbers.data(), count, locked));
            return;
        }
        case kAttribTypeBoolean: {
            std::unique_ptr<bool[]> flags(new bool[count]);
            for (unsigned int i = 0; i < count; ++i) flags[i] = values[i].GetBoolean();
            fImpl->AddItem(key, flags.get(), count, locked);
            return;
        }
        case kAttribTypeString: {
            std::vector<AQWString> strings;
            strings.reserve(count);
            for (unsigned int i = 0; i < count; ++i) strings.push_back(values[i].GetString());
            CF_auto_ptr<CFMutableArrayRef> array(
                CFArrayCreateMutable(kCFAllocatorDefault, count, &kCFTypeArrayCallBacks));
            if (!array) throw std::bad_alloc();
            for (AQWString const& string : strings) {
                CFArrayAppendValue(array.get(), string.GetCFString());
            }
            ThrowIfPMError(PMTicketSetCFArray(TicketOf(*fImpl), client, key.GetCFString(),
                                              array.get(), locked));
            return;
        }
        default:
            throw AQWInternalException();
    }
}

void AOstrelTicket::Get(AQWString const& key, AQWString* value) const {
    fImpl->GetItem(key, value);
}

AOstrelTicket AOstrelTicket::GetPaperInfoTicket() const {
    AOstrelTicket sub(static_cast<AQWString const*>(nullptr));
    GetTicket(AQWString(kPaperInfoTicket), 0, &sub);
    return sub;
}

AOstrelTicket AOstrelTicket::GetPrintSettingsTicket() const {
    AOstrelTicket sub(static_cast<AQWString const*>(nullptr));
    GetTicket(AQWString(kPrintSettingsTicket), 0, &sub);
    return sub;
}

}  // namespace com_qw_dropwell_util_2_3_3
