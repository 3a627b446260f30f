// The resolution setting value.
#include "values/AResolutionValue.h"

#include <charconv>
#include <vector>

#include "values/AStoredKey.h"
#include "values/AValueTextScanner.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
const CFStringRef sResolutionValueTypeName = CFSTR("AResolutionValue");
const AStoredKey kResolutionValueHKey(CFSTR("horizontal-res"));
const AStoredKey kResolutionValueVKey(CFSTR("vertical-res"));

// "<h>x<v>" of the whole parts.
AQWString Dimensions(PMResolution const& value) {
    // Each number takes at most 11 characters, as in "-2147483648", so 11 + 1 + 11 + 1 makes 24. A
    // wider number type would need a larger buffer, because the results of to_chars are not
    // checked for errors.
    char text[24];  // two 32-bit numbers, "x" and the terminator
    // Keeps the last byte out of reach of to_chars, which writes no terminator itself.
    char* const last = text + sizeof text - 1;
    char* end = std::to_chars(text, last, SaturatingInt32(value.hRes)).ptr;
    *end++ = 'x';
    end = std::to_chars(end, last, SaturatingInt32(value.vRes)).ptr;
    *end = '\0';
    return AQWString(text);
}
}  // namespace

AResolutionValue::AClassFactory<AResolutionValue> AResolutionValue::sFactory(
    AResolutionValue::kTypeName);
namespace {
const bool sRegistered = (AResolutionValue::sFactory.Register(), true);
}  // namespace

AResolutionValue* AResolutionValue::CreateFromParameters(PMResolution const& value) {
    return CreateFromValue<AResolutionValue>(value);
}

AResolutionValue* AResolutionValue::CreateFromParameters(AQWString const& codeName,
                                                         AQWString const& userName,
                                                         PMResolution const& value) {
    return CreateWithNames<AResolutionValue>(codeName, userName, value);
}

// The base call copies the names; only the resolution itself is left to copy here.
void AResolutionValue::FinalConstruct(AConstructParam* param) {
    ASettingValue::FinalConstruct(param);
    AResolutionValue const* source = SourceOf<AResolutionValue>(param);
    if (source == nullptr) {
        return;
    }
    fValue = source->fValue;
}

AQWString AResolutionValue::GetTypeName() const {
    return AQWString(sResolutionValueTypeName);
}

// Replaces the base ordering by code name. 600 by 1200 and 600 by 600 are each not less than the
// other, although isEqual, which goes by code name, can tell them apart. A null or a value of
// another kind gives false.
bool AResolutionValue::isLessThan(ISettingValue const* other) const {
    auto const* resolution = SameKindAs<AResolutionValue>(other);
    if (resolution == nullptr) {
        return false;
    }
    return GetValue().hRes < resolution->GetValue().hRes;
}

void AResolutionValue::FinalizeFromUniqueName(AQWString const& name) {
    AQWString first;
    // Stops when the first piece is already this value's code name, so a value that has its name
    // keeps its exact fractions.
    if (!FirstPieceNamingAnother(name, first)) {
        return;
    }
    // Lowercasing first lets "I600X1200" match the lowercase letters tested below. It yields 600
    // by 1200, and InitializeFromValue then sets the code name "i600x1200". If any step of the
    // scan fails, value and names stay unchanged.
    first.Lowercase();
    AValueTextScanner scanner(first);
    int horizontal = 0;
    int vertical = 0;
    if (scanner.Literal('i') && scanner.Integer(horizontal) && scanner.Literal('x') &&
        scanner.Integer(vertical)) {
        InitializeFromValue(
            PMResolution{static_cast<double>(horizontal), static_cast<double>(vertical)});
    }
}

void AResolutionValue::GetAttributes(ADictionary& attributes) const {
    ASettingValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kResolutionHTag), fValue.hRes);
    attributes.SetData(AQWString(kResolutionVTag), fValue.vRes);
}

bool AResolutionValue::GetFloatForKey(AQWString const& tag, double& out) const {
    if (tag == kResolutionHTag) {
        out = fValue.hRes;
        return true;
    }
    if (tag == kResolutionVTag) {
        out = fValue.vRes;
        return true;
    }
    return ASettingValue::GetFloatForKey(tag, out);
}

void AResolutionValue::Serialize(ISettingValueCoder* coder) const {
    ASettingValue::Serialize(coder);
    // The full numbers are stored, since the names hold whole parts only and could not restore a
    // fraction.
    coder->WriteFloatForKey(AQWString(kResolutionValueHKey), fValue.hRes);
    coder->WriteFloatForKey(AQWString(kResolutionValueVKey), fValue.vRes);
}

void AResolutionValue::Deserialize(ISettingValueDecoder const* decoder) {
    ASettingValue::Deserialize(decoder);
    decoder->ReadFloatForKey(kResolutionValueHKey, fValue.hRes);
    decoder->ReadFloatForKey(kResolutionValueVKey, fValue.vRes);
    // Without a stored user name the base call has put the code name there, for example
    // "i600x600". This turns it into "600x600", and must follow the two reads because it is made
    // from the new value.
    if (IsRuntimeUserName()) {
        SetUserName(Dimensions(fValue));
    }
}

PMResolution const& AResolutionValue::GetValue() const {
    return fValue;
}

// Changes the number alone; the names still describe the earlier value. InitializeFromValue
// changes both together.
void AResolutionValue::SetValue(PMResolution const& value) {
    fValue = value;
}

// 600.5 by 300 is kept exactly, with the code name "i600x300" and the user name "600x300". Marking
// the user name as made at run time keeps it out of Serialize, and Deserialize builds it again.
void AResolutionValue::InitializeFromValue(PMResolution const& value) {
    fValue = value;
    SetCodeName(AQWString("i") + Dimensions(value));
    SetUserName(Dimensions(value));
    SetIsRuntimeUserName(true);
}

}  // namespace com_qw_dropwell_util_2_3_3
