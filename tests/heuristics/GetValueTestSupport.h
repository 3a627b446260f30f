// Test support for the GetValue heuristics, beside HeuristicTestSupport.h: paper sizes with
// their flags, integer and boolean values, settings without a value or without a value table,
// and not-applicable enabled states.
#ifndef QW_TESTS_HEURISTICS_GETVALUETESTSUPPORT_H
#define QW_TESTS_HEURISTICS_GETVALUETESTSUPPORT_H

#include <PrintCore/PrintCore.h>

#include <memory>
#include <string>
#include <vector>

#include "HeuristicTestSupport.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/EngineTestSupport.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWString.h"
#include "values/AIntegerValue.h"
#include "values/APaperSize.h"
#include "values/ASettingValueResource.h"

namespace get_value_test {

using com_qw_dropwell_util_2_3_3::AIntegerValue;
using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::APaperSize;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

struct PaperSpec {
    char const* codeName;
    double width;
    double height;
    bool fullBleed = false;
    bool banner = false;
    bool autoDuplex = false;
    bool manualDuplex = false;
};

// A paper size of width x height points whose paper rectangle starts at the origin; the page
// rectangle is inset by `margin` on every side (none for a borderless size).
inline ASettingValueResource Paper(PaperSpec const& spec, double margin = 9.0) {
    ASettingValueResource value = heuristic_test::PaperSize(spec.codeName, spec.width, spec.height);
    APaperSize* const size = QWSettingValue::ValueToPaperSize(value);
    const double inset = spec.fullBleed ? 0.0 : margin;
    size->SetPageRect(PMRect{inset, inset, spec.height - inset, spec.width - inset});
    size->SetFullBleed(spec.fullBleed);
    size->SetBanner(spec.banner);
    size->SetAutoDuplex(spec.autoDuplex);
    size->SetManualDuplex(spec.manualDuplex);
    return value;
}

// The sizes most tests use: letter with both duplex flags and its twin, A4 and its twin.
inline ASettingValueResource Letter() {
    return Paper({"na-letter", 612, 792, false, false, true, true});
}
inline ASettingValueResource LetterBorderless() {
    return Paper({"na-letter-borderless", 612, 792, true, false, true, true});
}
inline ASettingValueResource A4() {
    return Paper({"iso-a4", 595, 842});
}
inline ASettingValueResource A4Borderless() {
    return Paper({"iso-a4-borderless", 595, 842, true});
}

// A paper size with its own page rectangle.
inline ASettingValueResource PaperWithRects(char const* codeName, PMRect paper, PMRect page) {
    ASettingValueResource value = heuristic_test::PaperSize(codeName, paper);
    QWSettingValue::ValueToPaperSize(value)->SetPageRect(page);
    return value;
}

inline APaperSize* AsPaper(ASettingValueResource const& value) {
    return QWSettingValue::ValueToPaperSize(value);
}

inline ASettingValueResource Integer(int n) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(n));
}

inline ASettingValueResource Bool(bool value) {
    return QWSettingValue::BoolToValue(value);
}

inline std::string Code(ASettingValueResource const& value) {
    return engine_test::Code(value);
}

// A new setting of the job whose values (references 1, 2, ... in order) form its default
// pick; its value is values[current], or none when current is negative.
inline ASetting* AddValues(AJobSettings& job, char const* codeName,
                           std::vector<ASettingValueResource> const& values, int current = 0) {
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString(codeName), AQWString(codeName), false));
    if (!values.empty()) {
        ValuePick<ASettingValueResource> pick;
        pick.values() = values;
        pick.defaultVal() = values.front();
        setting->SetDefaultValidValues(pick);
        if (current >= 0) setting->SetValue(values[current], false, false);
    }
    job.AddSetting(setting.get());
    return setting.release();
}

// A setting without a value table that holds `value` (maybe empty).
inline ASetting* AddFree(AJobSettings& job, char const* codeName,
                         ASettingValueResource const& value) {
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString(codeName), AQWString(codeName), false));
    if (!value.empty()) setting->SetValue(value, false, false);
    job.AddSetting(setting.get());
    return setting.release();
}

// Puts the setting into a not-applicable (or any other) enabled state through its companion.
inline void SetState(ASetting* setting, com_qw_dropwell_util_2_3_3::EnabledState state,
                     char const* stateCodeName) {
    ASetting* companion = setting->GetEnabledStateSetting(true);
    companion->MakeValueReferenceAdd(ASettingValueResource(AIntegerValue::CreateFromParameters(
        AQWString(stateCodeName), AQWString(), static_cast<int>(state))));
    setting->SetEnabledState(state, false);
}

}  // namespace get_value_test

#endif
