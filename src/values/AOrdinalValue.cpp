// The ordinal setting value.
#include "values/AOrdinalValue.h"

#include "values/AStoredKey.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Gives a setting value a rank, fOrdinal, and carries it through copying, comparison, attribute
// export and storage. Copying, export and storage run the ASettingValue step first and then handle
// the ordinal. Key lookup goes the other way, answering its own tag and passing other tags down.
const CFStringRef sOrdinalValueTypeName = CFSTR("AOrdinalValue");
}  // namespace

AOrdinalValue::AClassFactory<AOrdinalValue> AOrdinalValue::sFactory(AOrdinalValue::kTypeName);
namespace {
const bool sRegistered = (AOrdinalValue::sFactory.Register(), true);
}  // namespace

void AOrdinalValue::FinalConstruct(AConstructParam* param) {
    ASettingValue::FinalConstruct(param);
    AOrdinalValue const* source = SourceOf<AOrdinalValue>(param);
    // Without a source of an ordinal kind the ordinal keeps its default of 0.
    if (source == nullptr) {
        return;
    }
    fOrdinal = source->fOrdinal;
}

AQWString AOrdinalValue::GetTypeName() const {
    return AQWString(sOrdinalValueTypeName);
}

bool AOrdinalValue::isLessThan(ISettingValue const* other) const {
    auto const* ordinal = SameKindAs<AOrdinalValue>(other);
    if (ordinal == nullptr) {
        return false;
    }
    // Both sides go through the virtual getter, so a subclass that overrides it is ranked by its
    // own answer. Equal ordinals give false in both directions, as a strict ordering for sorting
    // requires.
    return GetOrdinalValue() < ordinal->GetOrdinalValue();
}

void AOrdinalValue::GetAttributes(ADictionary& attributes) const {
    ASettingValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kXMLOrderTag), fOrdinal);
}

bool AOrdinalValue::GetIntegerForKey(AQWString const& tag, int& out) const {
    if (tag == kXMLOrderTag) {
        out = fOrdinal;
        return true;
    }
    return ASettingValue::GetIntegerForKey(tag, out);
}

void AOrdinalValue::Serialize(ISettingValueCoder* coder) const {
    ASettingValue::Serialize(coder);
    coder->WriteIntegerForKey(AQWString(kSettingValueOrdinalKey), fOrdinal);
}

void AOrdinalValue::Deserialize(ISettingValueDecoder const* decoder) {
    ASettingValue::Deserialize(decoder);
    decoder->ReadIntegerForKey(kOrdinalStoredKey, fOrdinal);
}

int AOrdinalValue::GetOrdinalValue() const {
    return fOrdinal;
}

void AOrdinalValue::SetOrdinalValue(int ordinal) {
    fOrdinal = ordinal;
}

}  // namespace com_qw_dropwell_util_2_3_3
