// The string setting value.
#include "values/AStringValue.h"

#include <vector>

#include "values/AStoredKey.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Holds one text as a setting value, along with the names kept by the base class. The creation
// functions obtain an object from the registry, then either derive both names from the text or
// store the given ones. Copying, writing and reading all let the base class handle its part first,
// then deal with the text.
const CFStringRef sStringValueTypeName = CFSTR("AStringValue");
}  // namespace

AStringValue::AClassFactory<AStringValue> AStringValue::sFactory(AStringValue::kTypeName);
namespace {
// The comma expression runs Register during static initialisation. It must stay below sFactory,
// because objects in one source file are initialised in the order they are defined.
const bool sRegistered = (AStringValue::sFactory.Register(), true);
}  // namespace

AStringValue* AStringValue::CreateFromParameters(AQWString const& text) {
    return CreateFromValue<AStringValue>(text);
}

AStringValue* AStringValue::CreateFromParameters(AQWString const& codeName,
                                                 AQWString const& userName,
                                                 AQWString const& value) {
    return CreateWithNames<AStringValue>(codeName, userName, value);
}

void AStringValue::FinalConstruct(AConstructParam* param) {
    ASettingValue::FinalConstruct(param);
    AStringValue const* source = SourceOf<AStringValue>(param);
    if (source == nullptr) {
        return;
    }
    // Without a source, the early return above keeps fValue as the base step left it.
    fValue = source->fValue;
}

AQWString AStringValue::GetTypeName() const {
    return AQWString(sStringValueTypeName);
}

bool AStringValue::isLessThan(ISettingValue const* other) const {
    auto const* text = SameKindAs<AStringValue>(other);
    if (text == nullptr) {
        return false;
    }
    // Orders by value, while isLessThanCustom orders by code name. With code "a", value "z"
    // against code "b", value "y", the two answers differ.
    return GetValue() < text->GetValue();
}

void AStringValue::FinalizeFromUniqueName(AQWString const& name) {
    AQWString first;
    if (FirstPieceNamingAnother(name, first)) {
        InitializeFromValue(first);
    }
}

void AStringValue::GetAttributes(ADictionary& attributes) const {
    ASettingValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kStringValueTag), fValue);
}

bool AStringValue::GetStringForKey(AQWString const& tag, AQWString& out) const {
    if (tag == kStringValueTag) {
        out = fValue;
        return true;
    }
    return ASettingValue::GetStringForKey(tag, out);
}

void AStringValue::Serialize(ISettingValueCoder* coder) const {
    ASettingValue::Serialize(coder);
    // Deserialize reads this entry through kValueStoredKey, so both constants must name the same
    // key.
    coder->WriteStringForKey(AQWString(kSettingValueKey), fValue);
}

void AStringValue::Deserialize(ISettingValueDecoder const* decoder) {
    ASettingValue::Deserialize(decoder);
    // The status is not checked: a failed read leaves fValue unchanged.
    decoder->ReadStringForKey(kValueStoredKey, fValue);
    // The base step has just settled this flag and copied the code name into a missing user name.
    // Here the text replaces that copy: code "x1" with value "Hello" shows "Hello".
    if (IsRuntimeUserName()) {
        SetUserName(fValue);
    }
}

AQWString const& AStringValue::GetValue() const {
    return fValue;
}

void AStringValue::SetValue(AQWString const& value) {
    // Changes the value alone; InitializeFromValue also replaces both names.
    fValue = value;
}

void AStringValue::InitializeFromValue(AQWString const& value) {
    fValue = value;
    SetCodeName(value);
    SetUserName(value);
    // Marked as derived, the user name is left out by Serialize and rebuilt from the text by
    // Deserialize.
    SetIsRuntimeUserName(true);
}

}  // namespace com_qw_dropwell_util_2_3_3
