// The base setting value.
#include "values/ASettingValue.h"

#include <vector>

#include "foundation/AQWInternalException.h"
#include "values/AStoredKey.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
const AStoredKey kUserNameKey(CFSTR("user-name"));
const CFStringRef sSettingValueTypeName = CFSTR("ASettingValue");
}  // namespace

ASettingValue::AClassFactory<ASettingValue> ASettingValue::sFactory(ASettingValue::kTypeName);
namespace {
const bool sRegistered = (ASettingValue::sFactory.Register(), true);
}  // namespace

// A decoder takes precedence: when one is given, a source is ignored. With no parameter, or
// neither of the two, the value keeps its defaults.
void ASettingValue::FinalConstruct(AConstructParam* param) {
    if (param == nullptr) {
        return;
    }
    if (param->fDecoder != nullptr) {
        // Deserialize is virtual, so this one call also reads the entries of the derived class.
        Deserialize(param->fDecoder);
        return;
    }
    if (param->fSource == nullptr) {
        return;
    }
    auto const* source = dynamic_cast<ASettingValue const*>(param->fSource);
    // A source outside this family is an error and raises, rather than leaving a half-made copy.
    if (source == nullptr) {
        throw AQWInternalException();
    }
    fCodeName = source->fCodeName;
    fUserName = source->fUserName;
    fIsRuntimeUserName = source->fIsRuntimeUserName;
}

void ASettingValue::SetCodeName(AQWString const& codeName) {
    fCodeName = codeName;
}

void ASettingValue::SetUserName(AQWString const& userName) {
    fUserName = userName;
}

AQWString ASettingValue::GetTypeName() const {
    return AQWString(sSettingValueTypeName);
}

AQWString ASettingValue::GetCodeName() const {
    return fCodeName;
}

AQWString ASettingValue::GetUserName() const {
    return fUserName;
}

// The comparisons read the other's code name in place when it is a value of this family;
// another implementation of the interface gives its code name by copy.
// A null other is neither equal nor greater.
bool ASettingValue::isEqual(ISettingValue const* other) const {
    if (auto const* value = SameKindAs<ASettingValue>(other)) {
        return fCodeName == value->fCodeName;
    }
    return other != nullptr && fCodeName == other->GetCodeName();
}

bool ASettingValue::isLessThan(ISettingValue const* other) const {
    if (auto const* value = SameKindAs<ASettingValue>(other)) {
        return fCodeName < value->fCodeName;
    }
    return other != nullptr && fCodeName < other->GetCodeName();
}

bool ASettingValue::isLessThanCustom(ISettingValue const* other) const {
    // The qualified call bypasses overrides of isLessThan. A resolution, which isLessThan orders
    // by its horizontal number, is still ordered by code name here.
    return ASettingValue::isLessThan(other);
}

AQWString ASettingValue::GetUniqueName() const {
    return fCodeName;
}

// Keeps the text before the first separator: "i600x600+abc" gives "i600x600", and a name that
// starts with the separator gives an empty code name. The user name is not touched.
void ASettingValue::InitializeFromUniqueName(AQWString const& name) {
    const unsigned int plus = name.Find(kAttributeSeparator, 0, true, false);
    if (plus == AQWString::kNotFound) {
        fCodeName = name;
        return;
    }
    fCodeName = name.GetSubString(0, plus);
}

// A hook for derived classes that can read their value out of the name, as AResolutionValue does;
// the base has no value to set.
void ASettingValue::FinalizeFromUniqueName(AQWString const&) {}

// Returns true only when the first piece differs from the current code name. On false, piece is
// left as it was, so callers must test the result first.
bool ASettingValue::FirstPieceNamingAnother(AQWString const& name, AQWString& piece) const {
    std::vector<AQWString> pieces;
    name.ParseDelimitedString(kAttributeSeparator, pieces);
    if (pieces.empty() || pieces[0] == GetCodeName()) {
        return false;
    }
    piece = pieces[0];
    return true;
}

void ASettingValue::GetAttributes(ADictionary& attributes) const {
    attributes.SetData(AQWString(kCodeNameTag), fCodeName);
    attributes.SetData(AQWString(kUserNameTag), fUserName);
}

// The end of the chain of lookups: derived classes pass on the tags they don't know. For an
// unknown tag the result is false and out is unchanged.
bool ASettingValue::GetStringForKey(AQWString const& tag, AQWString& out) const {
    if (tag == kCodeNameTag) {
        out = fCodeName;
        return true;
    }
    if (tag == kUserNameTag) {
        out = fUserName;
        return true;
    }
    return false;
}

// The base holds no boolean, integer, float or rectangle, so this getter and the next three refuse
// each tag and leave the output alone.
bool ASettingValue::GetBooleanForKey(AQWString const&, bool&) const {
    return false;
}

bool ASettingValue::GetIntegerForKey(AQWString const&, int&) const {
    return false;
}

bool ASettingValue::GetFloatForKey(AQWString const&, double&) const {
    return false;
}

bool ASettingValue::GetRectForKey(AQWString const&, PMRect&) const {
    return false;
}

void ASettingValue::Serialize(ISettingValueCoder* coder) const {
    coder->WriteStringForKey(AQWString(kSettingValueCodeNameKey), fCodeName);
    // A user name made at run time is left out on purpose: its absence tells Deserialize to make
    // it anew.
    if (!fIsRuntimeUserName) {
        coder->WriteStringForKey(AQWString(kUserNameKey), fUserName);
    }
}

void ASettingValue::Deserialize(ISettingValueDecoder const* decoder) {
    // The code name has to be read first, because it is the fallback for the user name.
    decoder->ReadStringForKey(kCodeNameStoredKey, fCodeName);
    // With no user name read, the code name takes its place and the mark is set, which derived
    // classes such as AResolutionValue check to build a better one. When a name is read, the mark
    // keeps its earlier state.
    if (decoder->ReadStringForKey(kUserNameKey, fUserName) != kDecodeRead) {
        fIsRuntimeUserName = true;
        fUserName = fCodeName;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
