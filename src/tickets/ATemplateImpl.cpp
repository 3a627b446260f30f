// ATemplateImpl: each operation one Printing Manager call on the held template.
#include "tickets/ATemplateImpl.h"

#include "foundation/AQWExceptions.h"
#include "tickets/ATicket.h"
#include "tickets/PMStatus.h"

using namespace com_qw_dropwell_util_2_3_3;

// An empty object is marked as owning, so that a template it later loads is deleted with it.
// Destroy and Release restore this state.
ATemplateImpl::ATemplateImpl() : fTemplate(nullptr), fOwns(true) {}

ATemplateImpl::ATemplateImpl(PMTemplateRef pmTemplate, bool owns)
    : fTemplate(pmTemplate), fOwns(owns) {
    if (pmTemplate == nullptr) throw AQWBadParameterException();
}

ATemplateImpl::~ATemplateImpl() {
    if (fOwns && fTemplate != nullptr) PMTemplateDelete(&fTemplate);
}

void ATemplateImpl::RequireTemplate() const {
    if (fTemplate == nullptr) throw AQWNotReadyException();
}

void ATemplateImpl::Create() {
    if (fTemplate != nullptr) throw AQWNotReadyException();
    const OSStatus status = PMTemplateCreate(&fTemplate);
    // Clears whatever a failed call may have left in the field, so the destructor cannot delete an
    // invalid reference.
    if (status != noErr) fTemplate = nullptr;
    ThrowIfPMError(status);
    fOwns = true;
}

void ATemplateImpl::Destroy() {
    RequireTemplate();
    // The delete works on a local copy: if it fails, the field still holds the template and the
    // object is unchanged.
    PMTemplateRef pmTemplate = fTemplate;
    ThrowIfPMError(PMTemplateDelete(&pmTemplate));
    fTemplate = nullptr;
    fOwns = true;
}

// The ownership flag is not reported to the caller, who must know whether the template was owned
// here and now needs deleting.
PMTemplateRef ATemplateImpl::Release() {
    RequireTemplate();
    PMTemplateRef pmTemplate = fTemplate;
    fTemplate = nullptr;
    fOwns = true;
    return pmTemplate;
}

void ATemplateImpl::Remove(AQWString const& key) {
    RequireTemplate();
    ThrowIfPMError(PMTemplateRemoveEntry(fTemplate, key.GetCFString()));
}

CF_auto_ptr<CFDataRef> ATemplateImpl::GetXML() const {
    RequireTemplate();
    CFDataRef xml = nullptr;
    ThrowIfPMError(PMTemplateCreateXML(fTemplate, &xml));
    // The Create call hands over a reference, which the returned pointer then releases.
    return CF_auto_ptr<CFDataRef>(xml);
}

void ATemplateImpl::ReadXML(CFDataRef xml) {
    if (fTemplate != nullptr) throw AQWNotReadyException();
    PMTemplateRef loaded = nullptr;
    ThrowIfPMError(PMTemplateLoadFromXML(xml, &loaded));
    // Ownership is not set here because an empty object already counts as owning; a new way of
    // emptying it must keep that true.
    fTemplate = loaded;
}

ATemplateImpl& ATemplateImpl::operator=(PMTemplateRef pmTemplate) {
    // The template already held stays as it is held: borrowing it would delete it first.
    if (pmTemplate != nullptr && pmTemplate == fTemplate) return *this;
    // A null template raises here, before the swap, so the one already held is kept.
    ATemplateImpl borrowed(pmTemplate, false);
    // After the swap the temporary holds the former template and deletes it on return if it was
    // owned.
    swap(borrowed);
    return *this;
}

void ATemplateImpl::swap(ATemplateImpl& other) noexcept {
    std::swap(fTemplate, other.fTemplate);
    std::swap(fOwns, other.fOwns);
}

void ATemplateImpl::Add(AQWString const& key, int valueType, int constraintType) {
    RequireTemplate();
    ThrowIfPMError(PMTemplateMakeEntry(fTemplate, key.GetCFString(), valueType, constraintType));
}

void ATemplateImpl::SetCFArrayConstraintValue(AQWString const& key, CFArrayRef values) {
    ThrowIfPMError(PMTemplateSetCFArrayConstraintValue(fTemplate, key.GetCFString(), values));
}

void ATemplateImpl::GetCFArrayConstraintValue(AQWString const& key, CFArrayRef* values) {
    ThrowIfPMError(PMTemplateGetCFArrayConstraintValue(fTemplate, key.GetCFString(), values));
}

void ATemplateImpl::SetPMTicketListConstraint(AQWString const& key, PMTicketRef listTicket) {
    ThrowIfPMError(PMTemplateSetPMTicketListConstraint(fTemplate, key.GetCFString(), listTicket));
}

void ATemplateImpl::GetListTicketConstraintValue(AQWString const& key, ATicket* out) {
    if (out == nullptr) throw AQWBadParameterException();
    PMTicketRef list = nullptr;
    // The list ticket goes into a handle that does not own it, and `out` is assigned only after
    // the call has succeeded.
    ThrowIfPMError(PMTemplateGetListTicketConstraintValue(fTemplate, key.GetCFString(), &list));
    *out = ATicket(list, false, nullptr);
}
