/*
 * Gives access to a ticket's top-level items by key. Create wraps the ticket in a temporary
 * handle, and the accessor's constructor fills a handle of its own from it, so the temporary can
 * end with Create. GetValue and SetValue call the Printing Manager directly, while HasKey and
 * RemoveValue go through the handle.
 */
#include "containers/ATicketKeyValueAccessor.h"

#include <cxxabi.h>

#include "containers/ASharedObject.h"
#include "tickets/ATicketImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Node indexes (0, 0) name the ticket's top level.
const UInt32 kTopLevel = 0;
}  // namespace

IKeyValueAccessor* ATicketKeyValueAccessor::Create(PMTicketRef ticket) {
    if (ticket == nullptr) return nullptr;
    AOstrelTicket borrowed(ticket, false, nullptr);
    return CreateSharedObject<ACRTicketKeyValueAccessor>(borrowed);
}

// SetValue needs this identifier because it bypasses the handle's own methods for adding items.
AQWString const& ACRTicketKeyValueAccessor::ATicketHandle::ClientID() const {
    return fImpl->GetClientID();
}

ACRTicketKeyValueAccessor::ACRTicketKeyValueAccessor(AOstrelTicket const& ticket)
    : fTicket(static_cast<AQWString const*>(nullptr)) {
    ticket.ShallowCopy(&fTicket);
}

ACRTicketKeyValueAccessor::~ACRTicketKeyValueAccessor() {}

bool ACRTicketKeyValueAccessor::HasKey(CFStringRef key) const {
    if (key == nullptr) return false;
    return fTicket.IsItemPresent(AQWString(key, kQWStringCategoryImmutable));
}

CFTypeRef ACRTicketKeyValueAccessor::GetValue(CFStringRef key) const {
    if (key == nullptr) return nullptr;
    try {
        PMTicketRef ticket = fTicket.GetPMTicketRef();
        if (ticket == nullptr) return nullptr;
        CFTypeRef value = nullptr;
        // Any nonzero status becomes null, so the caller cannot tell a missing item from a failed
        // read. No retain is added to the value handed back.
        if (PMTicketGetItem(ticket, kTopLevel, kTopLevel, key, &value) != 0) return nullptr;
        return value;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

bool ACRTicketKeyValueAccessor::SetValue(CFStringRef key, CFTypeRef value, bool locked) {
    if (key == nullptr) return false;
    // A null value means removal, and `locked` then has no effect.
    if (value == nullptr) return RemoveValue(key);
    try {
        PMTicketRef ticket = fTicket.GetPMTicketRef();
        if (ticket == nullptr) return false;
        return PMTicketSetItem(ticket, fTicket.ClientID().GetCFString(), key, value, locked) == 0;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return false;
    }
}

bool ACRTicketKeyValueAccessor::RemoveValue(CFStringRef key) {
    if (key == nullptr) return false;
    try {
        // True means only that DeleteItem did not throw.
        fTicket.DeleteItem(AQWString(key, kQWStringCategoryImmutable));
        return true;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return false;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
