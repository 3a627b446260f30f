// AOstrelTemplate: setting values in template entries.
#include "tickets/AOstrelTemplate.h"

#include "foundation/AArray.h"
#include "foundation/AQWExceptions.h"
#include "tickets/ATemplateImpl.h"
#include "tickets/PMStatus.h"
#include "values/SettingValueConversions.h"

namespace com_qw_dropwell_util_2_3_3 {

AOstrelTemplate::AOstrelTemplate() : ATemplate() {}

AOstrelTemplate::AOstrelTemplate(PMTemplateRef pmTemplate, bool owns)
    : ATemplate(pmTemplate, owns) {}

AOstrelTemplate::AOstrelTemplate(AOstrelTemplate const& other) : ATemplate(other) {}

AOstrelTemplate& AOstrelTemplate::operator=(AOstrelTemplate const& other) {
    ATemplate::operator=(other);
    return *this;
}

AOstrelTemplate::~AOstrelTemplate() = default;

void AOstrelTemplate::RegisterHandlerFxns() {}

// Shared check for the direct template calls: SetDefault and GetDefault pass its result on, while
// the CFArrayRef and PMTicketRef overloads call it only for its exception.
PMTemplateRef AOstrelTemplate::RequireTemplate() const {
    PMTemplateRef pmTemplate = get();
    if (pmTemplate == nullptr) throw AQWNotReadyException();
    return pmTemplate;
}

void AOstrelTemplate::Add(AQWString const& key, int valueType, int constraintType) {
    // A filed handler replaces the template write altogether. It gets neither the key nor
    // valueType and constraintType, so it must know its entry itself.
    if (fAdders.IsRegistered(key)) {
        fAdders.Lookup(key)();
        return;
    }
    fImpl->Add(key, valueType, constraintType);
}

void AOstrelTemplate::SetDefault(AQWString const& key, ASettingValueResource const& value) {
    if (fDefaultSetters.IsRegistered(key)) {
        fDefaultSetters.Lookup(key)(value);
        return;
    }
    ACFTypeResource stored = ToSimpleCFType(value);
    ThrowIfPMError(PMTemplateSetCFDefaultValue(RequireTemplate(), key.GetCFString(), stored.get()));
}

void AOstrelTemplate::GetDefault(AQWString const& key, ASettingValueResource* value,
                                 AQWString const& typeName) const {
    if (value == nullptr) throw AQWBadParameterException();
    // A handler writes through value directly and isn't told typeName, so on this path it is up to
    // the handler to leave the output unchanged on failure.
    if (fDefaultGetters.IsRegistered(key)) {
        fDefaultGetters.Lookup(key)(value);
        return;
    }
    CFTypeRef stored = nullptr;
    ThrowIfPMError(PMTemplateGetCFDefaultValue(RequireTemplate(), key.GetCFString(), &stored));
    *value = FromSimpleCFType(stored, typeName);
}

void AOstrelTemplate::SetConstraint(AQWString const& key, ValueList const& values) {
    // Tested before the handler lookup, so a constraint handler is never called with an empty
    // list.
    if (values.empty()) return;
    if (fConstraintSetters.IsRegistered(key)) {
        fConstraintSetters.Lookup(key)(values);
        return;
    }
    AArray array(static_cast<long>(values.size()));
    for (ASettingValueResource const& value : values) {
        ACFTypeResource stored = ToSimpleCFType(value);
        array.Append(stored.get());
    }
    // Only the write is inside the try. A value that ToSimpleCFType can't convert raises its own
    // exception type from the loop above, before the template is touched.
    try {
        SetConstraint(key, static_cast<CFArrayRef>(array.GetMutable()));
    } catch (AQWException const& e) {
        throw AQWException(e.GetCode(), nullptr, 0, nullptr);
    }
}

void AOstrelTemplate::GetConstraint(AQWString const& key, ValueList* values,
                                    AQWString const& typeName) const {
    if (values == nullptr) throw AQWBadParameterException();
    // Asked before the list is cleared: a handler receives the caller's list with its old contents
    // and must empty it itself if it wants a fresh one.
    if (fConstraintGetters.IsRegistered(key)) {
        fConstraintGetters.Lookup(key)(values);
        return;
    }
    values->clear();
    CFArrayRef array = nullptr;
    GetConstraint(key, &array);
    // Counting a null array as 0 skips the loop and leaves the list empty; CFArrayGetCount must
    // not be given null.
    const CFIndex count = array == nullptr ? 0 : CFArrayGetCount(array);
    for (CFIndex i = 0; i < count; ++i) {
        values->push_back(FromSimpleCFType(CFArrayGetValueAtIndex(array, i), typeName));
    }
}

void AOstrelTemplate::GetVariantPick(AQWString const& key, ValuePick<ASettingValueResource>* pick,
                                     AQWString const& typeName) const {
    if (pick == nullptr) throw AQWBadParameterException();
    // GetDefault and GetConstraint don't consult fKeyFunctions, so the key is translated once here
    // and both reads use the same entry. Their handlers are therefore looked up under the
    // translated key.
    const AQWString effective = fKeyFunctions.IsRegistered(key) ? fKeyFunctions.Lookup(key)() : key;
    ASettingValueResource defaultValue;
    ValueList values;
    GetDefault(effective, &defaultValue, typeName);
    try {
        GetConstraint(effective, &values, typeName);
    } catch (...) {
        // A missing or unreadable list leaves a pick of the default alone.
    }
    // Built aside and swapped in last, so pick keeps its old contents if anything before this
    // raises.
    ValuePick<ASettingValueResource> read(values, defaultValue);
    pick->swap(read);
}

void AOstrelTemplate::SetConstraint(AQWString const& key, CFArrayRef values) {
    RequireTemplate();
    fImpl->SetCFArrayConstraintValue(key, values);
}

void AOstrelTemplate::SetConstraint(AQWString const& key, PMTicketRef listTicket) {
    RequireTemplate();
    fImpl->SetPMTicketListConstraint(key, listTicket);
}

void AOstrelTemplate::GetConstraint(AQWString const& key, CFArrayRef* values) const {
    if (values == nullptr) throw AQWNotReadyException();
    RequireTemplate();
    fImpl->GetCFArrayConstraintValue(key, values);
}

}  // namespace com_qw_dropwell_util_2_3_3
