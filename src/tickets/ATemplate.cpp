// ATemplate: forwards every operation to the shared ATemplateImpl.
#include "tickets/ATemplate.h"

#include "tickets/ATemplateImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

ATemplate::ATemplate() : fImpl(new ATemplateImpl()) {}

ATemplate::ATemplate(PMTemplateRef pmTemplate, bool owns)
    : fImpl(new ATemplateImpl(pmTemplate, owns)) {}

ATemplate::~ATemplate() = default;

void ATemplate::Create() {
    fImpl->Create();
}

void ATemplate::Destroy() {
    fImpl->Destroy();
}

// Empties the shared implementation, so every copy of this handle is left without a template, not
// just this one.
PMTemplateRef ATemplate::Release() {
    return fImpl->Release();
}

void ATemplate::Remove(AQWString const& key) {
    fImpl->Remove(key);
}

CF_auto_ptr<CFDataRef> ATemplate::GetXML() const {
    return fImpl->GetXML();
}

void ATemplate::ReadXML(CFDataRef xml) {
    fImpl->ReadXML(xml);
}

PMTemplateRef ATemplate::get() const {
    return fImpl->get();
}

// Assigns into the shared implementation, which is why all copies see the change; assigning
// another ATemplate instead makes this handle alone share that one's implementation.
ATemplate& ATemplate::operator=(PMTemplateRef pmTemplate) {
    *fImpl = pmTemplate;
    return *this;
}

}  // namespace com_qw_dropwell_util_2_3_3
