// The integer setting value.
#include "values/AIntegerValue.h"

#include <charconv>
#include <vector>

#include "values/AStoredKey.h"
#include "values/AValueTextScanner.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Holds an int together with a printer ID string and carries both through copying, attributes and
// storage. InitializeFromValue makes the code name, "i" and the decimal number, and
// FinalizeFromUniqueName reads that form back, so the two have to change together. The user name
// is the plain number; when flagged as made from the value, it is made again after a read.
const CFStringRef sIntegerValueTypeName = CFSTR("AIntegerValue");
const AStoredKey kPrinterIDKey(CFSTR("ID"));

AQWString Decimal(int value) {
    // The longest text, "-2147483648", has 11 characters. to_chars writes no terminator and is
    // given one byte less than the array, so the end pointer it returns is at most text + 11 and
    // the zero fits.
    char text[12];  // a 32-bit number and the terminator
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    return AQWString(text);
}
}  // namespace

AIntegerValue::AClassFactory<AIntegerValue> AIntegerValue::sFactory(AIntegerValue::kTypeName);
namespace {
// Needs sFactory constructed first, so it has to follow that definition.
const bool sRegistered = (AIntegerValue::sFactory.Register(), true);
}  // namespace

AIntegerValue* AIntegerValue::CreateFromParameters(int value) {
    return CreateFromValue<AIntegerValue>(value);
}

AIntegerValue* AIntegerValue::CreateFromParameters(AQWString const& codeName,
                                                   AQWString const& userName, int value) {
    return CreateWithNames<AIntegerValue>(codeName, userName, value);
}

void AIntegerValue::FinalConstruct(AConstructParam* param) {
    ASettingValue::FinalConstruct(param);
    AIntegerValue const* source = SourceOf<AIntegerValue>(param);
    if (source == nullptr) {
        return;
    }
    fValue = source->fValue;
    fPrinterID = source->fPrinterID;
}

AQWString AIntegerValue::GetTypeName() const {
    return AQWString(sIntegerValueTypeName);
}

bool AIntegerValue::isLessThan(ISettingValue const* other) const {
    auto const* integer = SameKindAs<AIntegerValue>(other);
    if (integer == nullptr) {
        return false;
    }
    // Only the number counts: two values of 5 with different printer IDs are not less either way.
    return GetValue() < integer->GetValue();
}

void AIntegerValue::FinalizeFromUniqueName(AQWString const& name) {
    AQWString first;
    if (!FirstPieceNamingAnother(name, first)) {
        return;
    }
    // Literal is asked for a lower-case i, so lowering the piece lets "I12" match as well. It then
    // gives the value 12, the code name "i12" and the user name "12". A piece that does not scan
    // leaves the value and names unchanged.
    first.Lowercase();
    AValueTextScanner scanner(first);
    int value = 0;
    if (scanner.Literal('i') && scanner.Integer(value)) {
        InitializeFromValue(value);
    }
}

void AIntegerValue::GetAttributes(ADictionary& attributes) const {
    ASettingValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kIntegerValueTag), fValue);
    attributes.SetData(AQWString(kDeviceIDTag), fPrinterID);
}

bool AIntegerValue::GetStringForKey(AQWString const& tag, AQWString& out) const {
    if (tag == kDeviceIDTag) {
        out = fPrinterID;
        return true;
    }
    return ASettingValue::GetStringForKey(tag, out);
}

bool AIntegerValue::GetIntegerForKey(AQWString const& tag, int& out) const {
    if (tag == kIntegerValueTag) {
        out = fValue;
        return true;
    }
    return ASettingValue::GetIntegerForKey(tag, out);
}

void AIntegerValue::Serialize(ISettingValueCoder* coder) const {
    ASettingValue::Serialize(coder);
    coder->WriteIntegerForKey(AQWString(kSettingValueKey), fValue);
    // An empty ID gets no entry. Reading such a form from a dictionary finds no key and leaves
    // fPrinterID as it was, which is empty in a new value.
    if (!fPrinterID.IsEmpty()) {
        coder->WriteStringForKey(AQWString(kPrinterIDKey), fPrinterID);
    }
}

void AIntegerValue::Deserialize(ISettingValueDecoder const* decoder) {
    ASettingValue::Deserialize(decoder);
    decoder->ReadIntegerForKey(kValueStoredKey, fValue);
    decoder->ReadStringForKey(kPrinterIDKey, fPrinterID);
    // Has to follow the read of fValue, from which the name is made.
    if (IsRuntimeUserName()) {
        SetUserName(Decimal(fValue));
    }
}

int AIntegerValue::GetValue() const {
    return fValue;
}

void AIntegerValue::SetPrinterID(AQWString const& printerID) {
    fPrinterID = printerID;
}

AQWString AIntegerValue::GetPrinterID() const {
    return fPrinterID;
}

// The names are not made again: after InitializeFromValue(5), SetValue(7) keeps the code name
// "i5".
void AIntegerValue::SetValue(int value) {
    fValue = value;
}

void AIntegerValue::InitializeFromValue(int value) {
    fValue = value;
    SetCodeName(AQWString("i") + Decimal(value));
    SetUserName(Decimal(value));
    SetIsRuntimeUserName(true);
}

}  // namespace com_qw_dropwell_util_2_3_3
