// QWSettingValue: the converters and the finders of a setting's values.
#include "engine/QWSettingValue.h"

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/AStringValue.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The value's answer to an integer tag; AQWNotFoundException without one.
int AskInteger(ASettingValueResource const& value, CFStringRef tag) {
    if (value.empty()) throw AQWNotFoundException();
    int answer = 0;
    if (!value.get()->GetIntegerForKey(AQWString(tag), answer)) throw AQWNotFoundException();
    return answer;
}

}  // namespace

ASettingValueResource QWSettingValue::CreateMediaSizeValue() {
    return ASettingValueResource(ACRSettingValue::Create("APaperSize"));
}

ASettingValueResource QWSettingValue::CreateMediaTypeValue() {
    return ASettingValueResource(ACRSettingValue::Create("APaperType"));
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

ASettingValueResource QWSettingValue::AppVersionNumberToValue(unsigned int version) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(static_cast<int>(version)));
}

AQWString QWSettingValue::GetPrintQualityPrinterID(ASettingValueResource const& value) {
    return value_cast<AIntegerValue>(value)->GetPrinterID();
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

int QWSettingValue::ValueToSInt16(ASettingValueResource const& value) {
    return AskInteger(value, kIntegerValueTag);
}

AQWString QWSettingValue::ValueToString(ASettingValueResource const& value) {
    if (value.empty()) throw AQWNotFoundException();
    AQWString answer;
    if (!value.get()->GetStringForKey(AQWString(kStringValueTag), answer))
        throw AQWNotFoundException();
    return answer;
}

bool QWSettingValue::ValueToBool(ASettingValueResource const& value) {
    if (value.empty()) throw AQWNotFoundException();
    bool answer = false;
    if (!value.get()->GetBooleanForKey(AQWString(kBooleanValueTag), answer))
        throw AQWNotFoundException();
    return answer;
}

}  // namespace com_qw_dropwell_util_2_3_3
