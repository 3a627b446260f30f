// Whether the selected physical paper size has a borderless twin.
#include "heuristics/AJSGetValueHasBorderlessAnalogHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

AJSGetValueHasBorderlessAnalogHeuristic::AClassFactory<AJSGetValueHasBorderlessAnalogHeuristic>
    AJSGetValueHasBorderlessAnalogHeuristic::sFactory("AJSGetValueHasBorderlessAnalogHeuristic");

namespace {
const bool sRegistered = (AJSGetValueHasBorderlessAnalogHeuristic::sFactory.Register(), true);
}

AJSGetValueHasBorderlessAnalogHeuristic::AJSGetValueHasBorderlessAnalogHeuristic()
    : fCache(new PaperSizesCache()) {}

AJSGetValueHasBorderlessAnalogHeuristic::~AJSGetValueHasBorderlessAnalogHeuristic() = default;

// The incoming value decides only whether an answer is given: an empty one stays empty, any other
// is overwritten. The size examined comes from the job, not from value.
void AJSGetValueHasBorderlessAnalogHeuristic::ExecuteGetValue(ASettingValueResource& value) {
    if (value.empty()) {
        return;
    }
    // Stays false without a job or without a selected size, so both cases are answered "false"
    // rather than left as they came.
    bool answer = false;
    AJobSettings const* job = GetJobSettings();
    if (job != nullptr) {
        // No failure is caught here: a job without this setting ends the call with an exception,
        // before value is assigned.
        const ASettingValueResource selected =
            job->SettingFromCodeName(AQWString(kSettingCodeNames[kQWSelectedPhysicalPaperSize]))
                ->GetValue();
        if (!selected.empty()) {
            ASettingValueResource counterpart;
            // Only the returned flag counts; the twin itself is dropped with counterpart.
            answer = fCache->GetBorderlessAnalog(selected, counterpart, *job);
        }
    }
    value = QWSettingValue::BoolToValue(answer);
}
