// QWSettingValue: the converters and the finders of a setting's values.
#include "engine/QWSettingValue.h"

#include "engine/ASetting.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/APaperType.h"
#include "values/AStringValue.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The value's answer to the tag through one of its typed questions; AQWNotFoundException
// for an empty handle or a value that does not know the tag.
template <class T>
T Ask(ASettingValueResource const& value, CFStringRef tag,
      bool (ISettingValue::*question)(AQWString const&, T&) const) {
    // Has to come before the call through get() below, because an empty handle has no value to
    // ask.
    if (value.empty()) throw AQWNotFoundException();
    // Starts as 0, false or an empty string, depending on T; this default never reaches the
    // caller, since a question that answers false throws.
    T answer{};
    // The caller passes the question as a member pointer, so one body serves integers, strings and
    // booleans. The parentheses around the ->* expression are needed because a call binds tighter
    // than ->*.
    if (!(value.get()->*question)(AQWString(tag), answer)) throw AQWNotFoundException();
    return answer;
}

// Fixes T to int, so the integer questions below differ from each other only in name and share one
// failure behaviour.
int AskInteger(ASettingValueResource const& value, CFStringRef tag) {
    return Ask<int>(value, tag, &ISettingValue::GetIntegerForKey);
}

}  // namespace

ASettingValueResource FindValueMatchingCodeName(ASetting const* setting,
                                                AQWString const& codeName) {
    // An empty handle is how FindValue reports a miss; turning it into an exception here means the
    // finders built on this function never hand out an empty handle.
    ASettingValueResource found = setting->FindValue(codeName);
    if (found.empty()) throw AQWBadParameterException();
    return found;
}

ASettingValueResource FindValueMatchingIntValue(ASetting const* setting, int n) {
    // The map runs in ascending reference order: of equal integers the oldest value wins.
    for (auto const& entry : setting->GetAllValidValues(true)) {
        // An entry may hold an empty handle, and it must be skipped before get() is used on it.
        if (entry.second.empty()) continue;
        // Declared inside the loop so that no entry sees the number left by the one before.
        int answer = 0;
        // The result of the question must be tested before the number. With n = 0, a value that
        // does not know the tag would otherwise match on the initial 0. Such a value is passed
        // over here, whereas AskInteger throws for it.
        if (entry.second.get()->GetIntegerForKey(AQWString(kIntegerValueTag), answer) &&
            answer == n)
            return entry.second;
    }
    // Also reached when the setting has no valid values at all.
    throw AQWBadParameterException();
}

// Goes through the creator by type name and takes no size from the caller; PaperSizeToValue is the
// way to wrap an existing size.
ASettingValueResource QWSettingValue::CreateMediaSizeValue() {
    return ASettingValueResource(ACRSettingValue::Create(APaperSize::kTypeName));
}

ASettingValueResource QWSettingValue::CreateMediaTypeValue() {
    return ASettingValueResource(ACRSettingValue::Create(APaperType::kTypeName));
}

ASettingValueResource QWSettingValue::BoolToValue(bool value) {
    return ASettingValueResource(ABooleanValue::CreateFromParameters(value));
}

ASettingValueResource QWSettingValue::StringToValue(AQWString const& text) {
    return ASettingValueResource(AStringValue::CreateFromParameters(text));
}

ASettingValueResource QWSettingValue::SInt32ToValue(int value) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(value));
}

// Versions above 0x7FFFFFFF turn negative: 0xFFFFFFFF is stored as -1. Cast the result of
// ValueToAppVersionNumber back to unsigned int to get the version again.
ASettingValueResource QWSettingValue::AppVersionNumberToValue(unsigned int version) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(static_cast<int>(version)));
}

// The handle gets a copy, so it does not depend on how long the caller's size lives.
ASettingValueResource QWSettingValue::PaperSizeToValue(APaperSize const& size) {
    return ASettingValueResource(size.Copy());
}

// Despite its name this makes no new value; it looks up one the setting already has.
ASettingValueResource QWSettingValue::CreateGlossEnhancerValue(ASetting const* setting,
                                                               AQWString const& codeName) {
    return FindValueMatchingCodeName(setting, codeName);
}

ASettingValueResource QWSettingValue::CreateEnabledStateValue(ASetting const* setting,
                                                              AQWString const& codeName) {
    return FindValueMatchingCodeName(setting, codeName);
}

// Searches only the valid values, unlike the two code-name finders above, so a status that a
// heuristic has removed is not found.
ASettingValueResource QWSettingValue::CreateManualBorderlessStatusValue(ASetting const* setting,
                                                                        int status) {
    return FindValueMatchingIntValue(setting, status);
}

// Needs no null check, because value_cast throws for an empty handle or another class before
// GetPrinterID is called.
AQWString QWSettingValue::GetPrintQualityPrinterID(ASettingValueResource const& value) {
    return value_cast<AIntegerValue>(value)->GetPrinterID();
}

// The pointer belongs to the handle's value, so keep a handle for as long as the pointer is used;
// a temporary handle is not enough.
APaperSource* QWSettingValue::ValueToPaperSource(ASettingValueResource const& value) {
    return value_cast<APaperSource>(value);
}

APaperType* QWSettingValue::ValueToPaperType(ASettingValueResource const& value) {
    return value_cast<APaperType>(value);
}

APaperSize* QWSettingValue::ValueToPaperSize(ASettingValueResource const& value) {
    return value_cast<APaperSize>(value);
}

int QWSettingValue::ValueToSupportedCustomMedia(ASettingValueResource const& value) {
    return AskInteger(value, kIntegerValueTag);
}

int QWSettingValue::ValueToGlossEnhancerOption(ASettingValueResource const& value) {
    return AskInteger(value, kIntegerValueTag);
}

int QWSettingValue::ValueToColorOptions(ASettingValueResource const& value) {
    return AskInteger(value, kIntegerValueTag);
}

int QWSettingValue::ValueToOrientation(ASettingValueResource const& value) {
    return AskInteger(value, kIntegerValueTag);
}

int QWSettingValue::ValueToAppVersionNumber(ASettingValueResource const& value) {
    return AskInteger(value, kIntegerValueTag);
}

// A stored 70000 comes back as 70000, so a caller that needs 16 bits must check the range itself.
int QWSettingValue::ValueToSInt16(ASettingValueResource const& value) {
    return AskInteger(value, kIntegerValueTag);
}

AQWString QWSettingValue::ValueToString(ASettingValueResource const& value) {
    return Ask<AQWString>(value, kStringValueTag, &ISettingValue::GetStringForKey);
}

// A false result is the value's own answer; a value that does not know the tag throws instead of
// reading as false.
bool QWSettingValue::ValueToBool(ASettingValueResource const& value) {
    return Ask<bool>(value, kBooleanValueTag, &ISettingValue::GetBooleanForKey);
}

}  // namespace com_qw_dropwell_util_2_3_3
