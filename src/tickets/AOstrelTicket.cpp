// AOstrelTicket: setting values, plain typed writes and reads over the shared ticket
// implementation.
#include "tickets/AOstrelTicket.h"

#include <vector>

#include "foundation/AQWExceptions.h"
#include "foundation/CF_auto_ptr.h"
#include "tickets/ATicketImpl.h"
#include "tickets/PMStatus.h"
#include "values/SettingValueConversions.h"

namespace com_qw_dropwell_util_2_3_3 {

// Ends in a dot so that ItemKey can append a code name directly: the code name Copies gives
// com.qw.print.PrintSettingsST.Copies.
CFStringRef const kPrintSettingsItemKeyPrefix = CFSTR("com.qw.print.PrintSettingsST.");

namespace {

const CFStringRef kPaperInfoTicket = CFSTR("com.apple.print.PaperInfoTicket");
const CFStringRef kPrintSettingsTicket = CFSTR("com.apple.print.PrintSettingsTicket");

}  // namespace

AOstrelTicket::AOstrelTicket(PMTicketRef ticket, bool owns, AQWString const* clientID)
    : ATicket(ticket, owns, clientID) {
    RegisterHandlerFxns();
}

AOstrelTicket::AOstrelTicket(AQWString const& ticketType, AQWString const* clientID)
    : ATicket(ticketType, clientID) {
    RegisterHandlerFxns();
}

AOstrelTicket::AOstrelTicket(AQWString const* clientID) : ATicket(clientID) {
    RegisterHandlerFxns();
}

// Hands only the base part on. Handlers come from this object's own RegisterHandlerFxns call, so
// those filed separately on other don't come along.
AOstrelTicket::AOstrelTicket(AOstrelTicket const& other) : ATicket(other) {
    RegisterHandlerFxns();
}

AOstrelTicket::AOstrelTicket(CFDictionaryRef ticketDictionary) : ATicket(ticketDictionary) {}

AOstrelTicket::AOstrelTicket(CFDataRef ticketXML) : ATicket(ticketXML) {}

AOstrelTicket& AOstrelTicket::operator=(AOstrelTicket const& other) {
    // Only the base part is assigned; handlers filed on this object stay in force for the ticket
    // it now holds.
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

AQWString AOstrelTicket::ItemKey(AQWString const& codeName) {
    return AQWString(kPrintSettingsItemKeyPrefix) + codeName;
}

// Translation goes one step: the answer of a key function isn't looked up again. If the function
// under A answers B, Add and Get look for a handler under B and otherwise use the ticket's item B.
AQWString AOstrelTicket::TranslateKey(AQWString const& key) const {
    if (!fKeyFunctions.IsRegistered(key)) return key;
    return fKeyFunctions.Lookup(key)();
}

void AOstrelTicket::Add(AQWString const& key, ASettingValueResource const& value, bool locked) {
    const AQWString effective = TranslateKey(key);
    if (fAdders.IsRegistered(effective)) {
        fAdders.Lookup(effective)(value, locked);
        return;
    }
    ACFTypeResource stored = ToSimpleCFType(value);
    ThrowIfPMError(PMTicketSetItem(TicketOf(*fImpl), fImpl->GetClientID().GetCFString(),
                                   effective.GetCFString(), stored.get(), locked));
}

void AOstrelTicket::Get(AQWString const& key, ASettingValueResource* value,
                        AQWString const& typeName) const {
    if (value == nullptr) throw AQWBadParameterException();
    const AQWString effective = TranslateKey(key);
    if (fGetters.IsRegistered(effective)) {
        fGetters.Lookup(effective)(value);
        return;
    }
    // The item is borrowed and isn't released here. The output is assigned only after both the
    // status check and the conversion have succeeded, so a failure on this path leaves the
    // caller's value unchanged.
    CFTypeRef item = nullptr;
    ThrowIfPMError(PMTicketGetItem(TicketOf(*fImpl), 0, 0, effective.GetCFString(), &item));
    *value = FromSimpleCFType(item, typeName);
}

// Asks for the item under the translated key without consulting fGetters, so a key that only a
// getter handler answers is still judged by the ticket's own contents.
bool AOstrelTicket::IsPresent(AQWString const& key) const {
    return IsItemPresent(TranslateKey(key));
}

// The plain typed writes use key as given: neither fKeyFunctions nor fAdders is consulted, unlike
// in the ASettingValueResource overload.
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
            // The overload below takes a pointer to non-const elements, so the list goes into a
            // local vector. An empty list arrives there with count 0 and writes nothing, so an
            // item already under key stays.
            std::vector<AAttribVal> values(value.GetArray());
            Add(key, values.data(), static_cast<unsigned int>(values.size()), locked);
            return;
        }
        default:
            throw AQWInternalException();
    }
}

void AOstrelTicket::Add(AQWString const& key, AAttribVal* values, unsigned int count, bool locked) {
    // Checked before the pointer: null with count 0 does nothing, while null with count 3 raises
    // AQWBadParameterException.
    if (count == 0) return;
    if (values == nullptr) throw AQWBadParameterException();
    const CFStringRef client = fImpl->GetClientID().GetCFString();
    // The first element's type selects the storage for the whole list, and the other elements are
    // read with that type's getter, so callers must pass elements of one type. For the integers 3
    // and 7, numbers becomes {3, 7} and is written with count 2.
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
            // A plain bool array, since a std::vector of bool packs its elements and can't supply
            // the bool pointer that AddItem is given.
            std::unique_ptr<bool[]> flags(new bool[count]);
            for (unsigned int i = 0; i < count; ++i) flags[i] = values[i].GetBoolean();
            fImpl->AddItem(key, flags.get(), count, locked);
            return;
        }
        case kAttribTypeString: {
            std::vector<AQWString> strings;
            strings.reserve(count);
            for (unsigned int i = 0; i < count; ++i) strings.push_back(values[i].GetString());
            // With kCFTypeArrayCallBacks the array retains each string appended to it, so its
            // entries don't depend on the local vector.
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
        // Also reached when the first element is itself an array: nested lists raise instead of
        // being stored.
        default:
            throw AQWInternalException();
    }
}

void AOstrelTicket::Get(AQWString const& key, AQWString* value) const {
    fImpl->GetItem(key, value);
}

AOstrelTicket AOstrelTicket::GetPaperInfoTicket() const {
    // A bare nullptr would fit the dictionary and data constructors as well. The cast selects the
    // one taking a client ID, which gives a handle for GetTicket to fill.
    AOstrelTicket sub(static_cast<AQWString const*>(nullptr));
    GetTicket(AQWString(kPaperInfoTicket), 0, &sub);
    return sub;
}

AOstrelTicket AOstrelTicket::GetPrintSettingsTicket() const {
    // Works as in GetPaperInfoTicket with another key; an exception from GetTicket reaches the
    // caller and no ticket is returned.
    AOstrelTicket sub(static_cast<AQWString const*>(nullptr));
    GetTicket(AQWString(kPrintSettingsTicket), 0, &sub);
    return sub;
}

}  // namespace com_qw_dropwell_util_2_3_3
