// The boolean setting value.
#include "values/ABooleanValue.h"

#include "values/AStoredKey.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Holds one bool and carries it between its forms: a new object, a pair of names, an attribute
// dictionary and stored entries. FinalConstruct copies the value from a source after the base
// step, InitializeFromValue makes both names from it, and Serialize and Deserialize handle it
// after the base class's part. A user name made from the value is flagged as such and made again
// on reading, so it follows the stored value.
const CFStringRef sBooleanValueTypeName = CFSTR("ABooleanValue");
const CFStringRef kDefaultTrueCodeName = CFSTR("true");
const CFStringRef kDefaultFalseCodeName = CFSTR("false");
const CFStringRef kDefaultTrueUserName = CFSTR("On");
const CFStringRef kDefaultFalseUserName = CFSTR("Off");
}  // namespace

ABooleanValue::AClassFactory<ABooleanValue> ABooleanValue::sFactory(ABooleanValue::kTypeName);
namespace {
// Must stay below sFactory: objects of one source file are initialized in the order of their
// definitions, and Register needs a constructed factory.
const bool sRegistered = (ABooleanValue::sFactory.Register(), true);
}  // namespace

ABooleanValue* ABooleanValue::CreateFromParameters(bool value) {
    return CreateFromValue<ABooleanValue>(value);
}

ABooleanValue* ABooleanValue::CreateFromParameters(AQWString const& codeName,
                                                   AQWString const& userName, bool value) {
    return CreateWithNames<ABooleanValue>(codeName, userName, value);
}

void ABooleanValue::FinalConstruct(AConstructParam* param) {
    ASettingValue::FinalConstruct(param);
    ABooleanValue const* source = SourceOf<ABooleanValue>(param);
    if (source == nullptr) {
        return;
    }
    fValue = source->fValue;
}

AQWString ABooleanValue::GetTypeName() const {
    return AQWString(sBooleanValueTypeName);
}

bool ABooleanValue::isLessThan(ISettingValue const* other) const {
    auto const* boolean = SameKindAs<ABooleanValue>(other);
    if (boolean == nullptr) {
        return false;
    }
    // True only for false against true; equal values are not less either way, which keeps the
    // ordering strict.
    return !GetValue() && boolean->GetValue();
}

void ABooleanValue::InitializeFromUniqueName(AQWString const& name) {
    // Lowercase works in place and name is const, so a copy is lowered: "TRUE" reaches the base
    // class as "true", the spelling of the default code name.
    AQWString lowered(name);
    lowered.Lowercase();
    ASettingValue::InitializeFromUniqueName(lowered);
}

void ABooleanValue::GetAttributes(ADictionary& attributes) const {
    ASettingValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kBooleanValueTag), fValue);
}

bool ABooleanValue::GetBooleanForKey(AQWString const& tag, bool& out) const {
    if (tag == kBooleanValueTag) {
        out = fValue;
        return true;
    }
    return ASettingValue::GetBooleanForKey(tag, out);
}

void ABooleanValue::Serialize(ISettingValueCoder* coder) const {
    ASettingValue::Serialize(coder);
    coder->WriteBooleanForKey(AQWString(kSettingValueKey), fValue);
}

void ABooleanValue::Deserialize(ISettingValueDecoder const* decoder) {
    ASettingValue::Deserialize(decoder);
    decoder->ReadBooleanForKey(kValueStoredKey, fValue);
    // Comes after the read because the name depends on the value: a stored true gives "On".
    if (IsRuntimeUserName()) {
        SetUserName(AQWString(fValue ? kDefaultTrueUserName : kDefaultFalseUserName));
    }
}

bool ABooleanValue::GetValue() const {
    return fValue;
}

// Leaves the names alone: after InitializeFromValue(true), SetValue(false) still has the code name
// "true".
void ABooleanValue::SetValue(bool value) {
    fValue = value;
}

void ABooleanValue::InitializeFromValue(bool value) {
    fValue = value;
    SetCodeName(AQWString(value ? kDefaultTrueCodeName : kDefaultFalseCodeName));
    SetUserName(AQWString(value ? kDefaultTrueUserName : kDefaultFalseUserName));
    SetIsRuntimeUserName(true);
}

}  // namespace com_qw_dropwell_util_2_3_3
