// The borderless twin of a paper size while manual borderless printing is on.
#include "heuristics/AJSGetValueBorderlessPaperSizeHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "heuristics/AJSGetValuePhysicalPaperSizeHeuristic.h"
#include "values/APaperSize.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::APaperSize;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::kTrueCodeName;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

AJSGetValueBorderlessPaperSizeHeuristic::AClassFactory<AJSGetValueBorderlessPaperSizeHeuristic>
    AJSGetValueBorderlessPaperSizeHeuristic::sFactory("AJSGetValueBorderlessPaperSizeHeuristic");

namespace {
// Must stay below sFactory: statics of one source file are initialized in the order of their
// definitions, so the factory is constructed before Register is called on it.
const bool sRegistered = (AJSGetValueBorderlessPaperSizeHeuristic::sFactory.Register(), true);

// Manual borderless printing is on only when "QWManualBorderless" is "true"; whatever keeps
// the value from being read counts as off.
bool IsManualBorderlessOn(AJobSettings const& job) {
    try {
        const ASettingValueResource manual =
            job.SettingFromCodeName(AQWString(kSettingCodeNames[kQWManualBorderless]))->GetValue();
        return !manual.empty() && manual.ToCodeString() == AQWString(kTrueCodeName);
    } catch (...) {
        return false;
    }
}

}  // namespace

AJSGetValueBorderlessPaperSizeHeuristic::AJSGetValueBorderlessPaperSizeHeuristic()
    : fCache(new PaperSizesCache()) {}

AJSGetValueBorderlessPaperSizeHeuristic::~AJSGetValueBorderlessPaperSizeHeuristic() = default;

// Works on value in place, so each early return hands out what has been reached by then. When
// value ends up as another object than the one given, the base's Execute still looks for the own
// setting's value of that code name.
void AJSGetValueBorderlessPaperSizeHeuristic::ExecuteGetValue(ASettingValueResource& value) {
    AJobSettings const* job = GetJobSettings();
    if (value.empty() || job == nullptr) {
        return;
    }
    const bool manualBorderless = IsManualBorderlessOn(*job);
    // Runs with manual borderless off as well. A custom size with the paper rectangle 0, 0, 0, 0
    // leaves this call as the QWPaperInfo value, and the twin below is then sought for that size.
    // A value that is no paper size raises here, and nothing in this method catches it.
    AJSGetValuePhysicalPaperSizeHeuristic::ReplaceZeroCustomSize(value, *job);
    // The logical paper size may have no value.
    if (!manualBorderless || value.empty()) {
        return;
    }
    APaperSize const* size = QWSettingValue::ValueToPaperSize(value);
    // A banner or a size that is already full bleed is handed out as it stands, without a lookup
    // in the cache.
    if (size->GetBanner() || size->GetFullBleed()) {
        return;
    }
    ASettingValueResource counterpart;
    // The twin is received in a separate resource, so value keeps its size when the lookup reports
    // none.
    if (fCache->GetBorderlessAnalog(value, counterpart, *job)) {
        value = counterpart;
    }
}
