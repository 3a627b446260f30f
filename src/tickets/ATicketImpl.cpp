// ATicketImpl: each operation one Printing Manager call on the held ticket.
#include "tickets/ATicketImpl.h"

#include <vector>

#include "foundation/AQWExceptions.h"
#include "tickets/ATicket.h"
#include "tickets/PMStatus.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Returns a string object of its own in both cases, so the impl does not depend on the caller's
// pointer after construction. Only null picks the default: an empty string is a given identifier
// and is kept.
AQWString ClientOrDefault(AQWString const* clientID) {
    return clientID != nullptr ? *clientID : AQWString(kDefaultTicketClientID);
}

}  // namespace

ATicketImpl::ATicketImpl(PMTicketRef ticket, bool owns, AQWString const* clientID)
    : fTicket(nullptr), fOwns(owns), fClientID(ClientOrDefault(clientID)) {
    if (ticket == nullptr) throw AQWBadParameterException();
    fTicket = ticket;
}

// fTicket has to be null before Create runs, because Create refuses a handle that already holds a
// ticket. A failing call leaves through the constructor, so no handle comes about.
ATicketImpl::ATicketImpl(AQWString const& ticketType, AQWString const* clientID)
    : fTicket(nullptr), fOwns(true), fClientID(ClientOrDefault(clientID)) {
    Create(ticketType);
}

ATicketImpl::ATicketImpl(AQWString const* clientID)
    : fTicket(nullptr), fOwns(true), fClientID(ClientOrDefault(clientID)) {}

// fOwns is false only until Create succeeds and sets it, so a finished handle owns the ticket it
// has read.
ATicketImpl::ATicketImpl(CFDictionaryRef ticketDictionary) : fTicket(nullptr), fOwns(false) {
    Create(ticketDictionary);
}

ATicketImpl::ATicketImpl(CFDataRef ticketXML) : fTicket(nullptr), fOwns(false) {
    Create(ticketXML);
}

ATicketImpl::~ATicketImpl() {
    // The null test matters because an empty handle also has fOwns true: after Release, for
    // example, there is nothing left to give back.
    if (fOwns && fTicket != nullptr) PMTicketReleaseAndClear(&fTicket);
}

void ATicketImpl::RequireTicket() const {
    if (fTicket == nullptr) throw AQWNotReadyException();
}

void ATicketImpl::Create(AQWString const& ticketType) {
    if (fTicket != nullptr) throw AQWNotReadyException();
    const OSStatus status = PMTicketCreate(kCFAllocatorDefault, ticketType.GetCFString(), &fTicket);
    // Whatever a failing call left in the field is dropped before the throw. The handle stays
    // empty, so Create can be tried again and the destructor does not release a bad pointer.
    if (status != noErr) fTicket = nullptr;
    ThrowIfPMError(status);
    fOwns = true;
}

void ATicketImpl::Create(CFDataRef ticketXML) {
    if (ticketXML == nullptr) throw AQWBadParameterException();
    if (fTicket != nullptr) throw AQWNotReadyException();
    const OSStatus status = PMXMLToTicket(kCFAllocatorDefault, ticketXML, &fTicket, nullptr);
    if (status != noErr) fTicket = nullptr;
    ThrowIfPMError(status);
    fOwns = true;
}

void ATicketImpl::Create(CFDictionaryRef ticketDictionary) {
    if (ticketDictionary == nullptr) throw AQWBadParameterException();
    // A dictionary that cannot be written as a property list gives null data here, which the XML
    // overload reports as AQWBadParameterException. That overload also makes the check for a held
    // ticket, so the conversion runs before a full handle is refused.
    CF_auto_ptr<CFDataRef> xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, ticketDictionary));
    Create(xml.get());
}

void ATicketImpl::Destroy() {
    RequireTicket();
    if (!fOwns) {
        // The reference is the owner's: only the handle's pointer goes.
        fTicket = nullptr;
        fOwns = true;
        return;
    }
    // The call clears fTicket through the pointer and fOwns is already true, so success leaves the
    // empty state that Create expects.
    ThrowIfPMError(PMTicketReleaseAndClear(&fTicket));
}

PMTicketRef ATicketImpl::Release() {
    RequireTicket();
    PMTicketRef ticket = fTicket;
    // Cleared without a release, so the destructor cannot give back a reference the caller now
    // has. fOwns returns to true even after borrowing, because that is its value in the empty
    // state.
    fTicket = nullptr;
    fOwns = true;
    return ticket;
}

AQWString ATicketImpl::GetType() const {
    CFStringRef type = nullptr;
    ThrowIfPMError(PMTicketGetType(fTicket, &type));
    return AQWString(type, kQWStringCategoryImmutable);
}

int ATicketImpl::GetEnumType() const {
    PMTicketType type = 0;
    ThrowIfPMError(PMTicketGetEnumType(fTicket, &type));
    // Going through SInt16 keeps the sign of the low 16 bits: 0xFFFF comes out as -1, not 65535,
    // while 3 stays 3.
    return static_cast<int>(static_cast<SInt16>(type));
}

CF_auto_ptr<CFDataRef> ATicketImpl::GetXML() const {
    RequireTicket();
    CFDataRef xml = nullptr;
    ThrowIfPMError(PMTicketToXML(fTicket, &xml));
    return CF_auto_ptr<CFDataRef>(xml);
}

bool ATicketImpl::IsItemPresent(AQWString const& key) const {
    RequireTicket();
    return PMTicketContainsItem(fTicket, 0, 0, key.GetCFString());
}

bool ATicketImpl::IsItemLocked(AQWString const&) {
    RequireTicket();
    return false;
}

void ATicketImpl::LockItem(AQWString const&) {
    RequireTicket();
}

void ATicketImpl::UnlockItem(AQWString const&) {
    RequireTicket();
}

void ATicketImpl::DeleteItem(AQWString const& key) {
    RequireTicket();
    ThrowIfPMError(PMTicketDeleteItem(fTicket, fClientID.GetCFString(), key.GetCFString()));
}

void ATicketImpl::ReleaseItem(AQWString const& key) {
    RequireTicket();
    ThrowIfPMError(PMTicketReleaseItem(fTicket, key.GetCFString()));
}

void ATicketImpl::CopyItem(AQWString const& key, ATicket const& source, bool locked) {
    RequireTicket();
    // The source ticket comes first and the held one second. Only this handle is checked for a
    // ticket; the source's pointer is passed on as it is, and its client identifier plays no part.
    ThrowIfPMError(PMTicketCopyItem(source.GetPMTicketRef(), fTicket, fClientID.GetCFString(),
                                    key.GetCFString(), locked));
}

void ATicketImpl::AddTicket(PMTicketRef subTicket, unsigned int index) {
    RequireTicket();
    ThrowIfPMError(PMTicketSetTicket(fTicket, subTicket, index));
}

void ATicketImpl::RemoveTicket(AQWString const& ticketType, unsigned int index) {
    RequireTicket();
    ThrowIfPMError(PMTicketRemoveTicket(fTicket, ticketType.GetCFString(), index));
}

bool ATicketImpl::IsTicketPresent(AQWString const& ticketType, unsigned int index) const {
    RequireTicket();
    PMTicketRef sub = nullptr;
    // A failing status and a missing sub-ticket both answer false; GetTicket is the call that
    // reports the status.
    return PMTicketGetTicket(fTicket, ticketType.GetCFString(), index, &sub) == noErr &&
           sub != nullptr;
}

void ATicketImpl::GetTicket(AQWString const& ticketType, unsigned int index, ATicket* out) const {
    if (out == nullptr) throw AQWBadParameterException();
    RequireTicket();
    PMTicketRef sub = nullptr;
    ThrowIfPMError(PMTicketGetTicket(fTicket, ticketType.GetCFString(), index, &sub));
    // A null sub-ticket is refused by this constructor, so out is not touched until a valid handle
    // exists. Owning would be wrong here, since no reference was taken and the destructor would
    // release the parent's.
    ATicket borrowed(sub, false, nullptr);
    out->fImpl = borrowed.fImpl;
}

void ATicketImpl::ShallowCopy(ATicket* out) const {
    if (out == nullptr) throw AQWBadParameterException();
    RequireTicket();
    // The new handle's destructor will release once, so it needs a reference of its own. If this
    // handle holds one reference, the retain makes two, and each ATicketImpl gives back one.
    PMTicketRetain(fTicket);
    ATicket owner(fTicket, true, &fClientID);
    out->fImpl = owner.fImpl;
}

void ATicketImpl::Copy(ATicket* out) const {
    if (out == nullptr) throw AQWBadParameterException();
    RequireTicket();
    PMTicketRef copy = nullptr;
    PMTicketCopy(kCFAllocatorDefault, fTicket, &copy);
    // The null check in this constructor is what detects a copy that did not come about, since out
    // is assigned only after it.
    ATicket owner(copy, true, &fClientID);
    out->fImpl = owner.fImpl;
}

void ATicketImpl::GetItem(AQWString const& key, AQWString* value) const {
    if (value == nullptr) throw AQWBadParameterException();
    RequireTicket();
    CFStringRef string = nullptr;
    ThrowIfPMError(PMTicketGetCFString(fTicket, 0, 0, key.GetCFString(), &string));
    // The string is built completely before the swap, so an exception on the way leaves the
    // caller's value as it was.
    AQWString read(string, kQWStringCategoryImmutable);
    value->Swap(read);
}

void ATicketImpl::AddItem(AQWString const& key, bool* values, unsigned int count, bool locked) {
    if (values == nullptr) throw AQWBadParameterException();
    // The item is stored as one byte per value whatever the size of bool, so count is also the
    // length in bytes: true, false, true becomes 1, 0, 1 with length 3. A null values pointer is
    // refused even when count is 0.
    std::vector<UInt8> bytes(count);
    for (unsigned int i = 0; i < count; ++i) bytes[i] = values[i] ? 1 : 0;
    RequireTicket();
    ThrowIfPMError(PMTicketSetBytes(fTicket, fClientID.GetCFString(), key.GetCFString(),
                                    bytes.data(), count, locked));
}

void ATicketImpl::swap(ATicketImpl& other) noexcept {
    std::swap(fTicket, other.fTicket);
    std::swap(fOwns, other.fOwns);
    fClientID.Swap(other.fClientID);
}

ATicketImpl& ATicketImpl::operator=(PMTicketRef ticket) {
    // The ticket already held stays as it is held: borrowing it would give it back first.
    if (ticket != nullptr && ticket == fTicket) return *this;
    // A null ticket raises in this constructor, before anything has changed. After the swap the
    // temporary holds the old ticket, ownership flag and client identifier, and its destructor
    // releases the old ticket if it was owned.
    ATicketImpl borrowed(ticket, false, nullptr);
    swap(borrowed);
    return *this;
}
