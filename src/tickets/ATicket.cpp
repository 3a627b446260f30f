// ATicket: forwards every operation to the shared ATicketImpl.
#include "tickets/ATicket.h"

#include "tickets/ATicketImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

// A CFSTR constant lasts for the whole run of the program, so nothing here retains or releases it.
// ATicketImpl wraps it in an AQWString when a handle is made with a null clientID.
CFStringRef const kDefaultTicketClientID = CFSTR("com.qw.print.ostrel");

// Copies of the handle copy only the shared pointer, so a Create, Destroy or Release through one
// copy is seen by all of them.
ATicket::ATicket(PMTicketRef ticket, bool owns, AQWString const* clientID)
    : fImpl(new ATicketImpl(ticket, owns, clientID)) {}

ATicket::ATicket(AQWString const& ticketType, AQWString const* clientID)
    : fImpl(new ATicketImpl(ticketType, clientID)) {}

ATicket::ATicket(AQWString const* clientID) : fImpl(new ATicketImpl(clientID)) {}

ATicket::ATicket(CFDictionaryRef ticketDictionary) : fImpl(new ATicketImpl(ticketDictionary)) {}

ATicket::ATicket(CFDataRef ticketXML) : fImpl(new ATicketImpl(ticketXML)) {}

// Only the last copy to go deletes the ATicketImpl, whose destructor then gives back an owned
// ticket.
ATicket::~ATicket() = default;

void ATicket::Create(AQWString const& ticketType) {
    fImpl->Create(ticketType);
}

void ATicket::Destroy() {
    fImpl->Destroy();
}

// Every copy of this handle is empty afterwards, not just the one called.
PMTicketRef ATicket::Release() {
    return fImpl->Release();
}

AQWString ATicket::GetType() const {
    return fImpl->GetType();
}

CF_auto_ptr<CFDataRef> ATicket::GetXML() const {
    return fImpl->GetXML();
}

// Lends the pointer without adding a reference; it is null while the handle is empty.
PMTicketRef ATicket::GetPMTicketRef() const {
    return fImpl->GetPMTicketRef();
}

bool ATicket::IsItemPresent(AQWString const& key) const {
    return fImpl->IsItemPresent(key);
}

bool ATicket::IsItemLocked(AQWString const& key) {
    return fImpl->IsItemLocked(key);
}

// Still raises AQWNotReadyException on an empty handle, although it changes nothing otherwise.
void ATicket::LockItem(AQWString const& key) {
    fImpl->LockItem(key);
}

void ATicket::UnlockItem(AQWString const& key) {
    fImpl->UnlockItem(key);
}

void ATicket::DeleteItem(AQWString const& key) {
    fImpl->DeleteItem(key);
}

void ATicket::ReleaseItem(AQWString const& key) {
    fImpl->ReleaseItem(key);
}

void ATicket::CopyItem(AQWString const& key, ATicket const& source, bool locked) {
    fImpl->CopyItem(key, source, locked);
}

void ATicket::AddTicket(PMTicketRef subTicket, unsigned int index) {
    fImpl->AddTicket(subTicket, index);
}

void ATicket::RemoveTicket(AQWString const& ticketType, unsigned int index) {
    fImpl->RemoveTicket(ticketType, index);
}

bool ATicket::IsTicketPresent(AQWString const& ticketType, unsigned int index) {
    return fImpl->IsTicketPresent(ticketType, index);
}

// Points out at a new ATicketImpl, so copies made from out earlier keep their former ticket.
void ATicket::GetTicket(AQWString const& ticketType, unsigned int index, ATicket* out) const {
    fImpl->GetTicket(ticketType, index, out);
}

void ATicket::ShallowCopy(ATicket* out) const {
    fImpl->ShallowCopy(out);
}

// Changes made through the copy do not show here, whereas a ShallowCopy names the very same
// ticket.
void ATicket::Copy(ATicket* out) const {
    fImpl->Copy(out);
}

}  // namespace com_qw_dropwell_util_2_3_3
