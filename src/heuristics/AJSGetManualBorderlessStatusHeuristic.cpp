// The manual-borderless status of the selected physical paper size.
#include "heuristics/AJSGetManualBorderlessStatusHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "values/APaperSize.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::APaperSize;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kEnabledStateNotApplicableBit;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::kTrueCodeName;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

AJSGetManualBorderlessStatusHeuristic::AClassFactory<AJSGetManualBorderlessStatusHeuristic>
    AJSGetManualBorderlessStatusHeuristic::sFactory("AJSGetManualBorderlessStatusHeuristic");

namespace {
// Registers the class during static initialisation; it must follow sFactory, which is constructed
// just above.
const bool sRegistered = (AJSGetManualBorderlessStatusHeuristic::sFactory.Register(), true);

enum {
    kNoJobStatus = 0,
    kBorderlessSizeStatus = 1,
    kUnavailableStatus = 2,
    kHasCounterpartStatus = 3
};

// The setting is used directly as an index, so it must be a valid position in kSettingCodeNames.
AQWString Name(int setting) {
    return AQWString(kSettingCodeNames[setting]);
}

// An empty value counts as not true, as does any code name other than kTrueCodeName.
bool IsTrue(ASettingValueResource const& value) {
    return !value.empty() && value.ToCodeString() == AQWString(kTrueCodeName);
}

}  // namespace

AJSGetManualBorderlessStatusHeuristic::AJSGetManualBorderlessStatusHeuristic()
    : fCache(new PaperSizesCache()) {}

AJSGetManualBorderlessStatusHeuristic::~AJSGetManualBorderlessStatusHeuristic() = default;

// Returns 1, 2 or 3 and lets no exception out, since each step runs inside a catch-all.
int AJSGetManualBorderlessStatusHeuristic::ComputeStatus(AJobSettings const& job) {
    // The rules in their fixed order; the first that applies decides. The first two are
    // passed over when their setting can't be read.
    try {
        if ((job.GetSettingEnabledState(Name(kQWManualBorderless)) &
             kEnabledStateNotApplicableBit) != 0) {
            return kUnavailableStatus;
        }
    } catch (...) {
    }
    try {
        if (IsTrue(job.GetSettingValue(Name(kQWInvalidPaperSize)))) {
            return kUnavailableStatus;
        }
    } catch (...) {
    }
    try {
        const ASettingValueResource selected =
            job.SettingFromCodeName(Name(kQWSelectedPhysicalPaperSize))->GetValue();
        // Tested before the conversion, so ValueToPaperSize is given only a value that holds
        // something.
        if (selected.empty()) {
            return kUnavailableStatus;
        }
        APaperSize const* size = QWSettingValue::ValueToPaperSize(selected);
        if (size->GetBanner()) {
            return kUnavailableStatus;
        }
        // A custom full-bleed size does not stop here: it goes on to the manual-borderless flag
        // and the counterpart lookup, and so ends as 2 or 3.
        if (size->GetFullBleed() && !size->IsCustom()) {
            return kBorderlessSizeStatus;
        }
        // This inner try keeps an unreadable flag from reaching the outer catch, which would
        // answer kUnavailableStatus. Unreadable, empty and true all continue to the lookup; only a
        // readable value other than true stops here.
        try {
            const ASettingValueResource isManual =
                job.GetSettingValue(Name(kQWPhysicalPaperSizeIsManualBorderless));
            if (!isManual.empty() && !IsTrue(isManual)) {
                return kUnavailableStatus;
            }
        } catch (...) {
        }
        // The lookup needs somewhere to put the size it finds, but only its yes or no decides the
        // status.
        ASettingValueResource counterpart;
        return fCache->GetBorderlessAnalog(selected, counterpart, job) ? kHasCounterpartStatus
                                                                       : kUnavailableStatus;
    } catch (...) {
        // Reached when the selected size can't be read or converted, or when the lookup itself
        // fails.
        return kUnavailableStatus;
    }
}

// An empty value stays empty; otherwise the incoming value is replaced whatever it was, as the
// status comes from the job alone.
void AJSGetManualBorderlessStatusHeuristic::ExecuteGetValue(ASettingValueResource& value) {
    AJobSettings const* job = GetJobSettings();
    // Without a job there is no setting to take the status value from.
    if (value.empty() || job == nullptr) {
        return;
    }
    const int status = ComputeStatus(*job);
    // The new value is made for the setting this heuristic serves. Exceptions from finding the
    // setting or creating the value reach the caller, and the old value is then still in place.
    value = QWSettingValue::CreateManualBorderlessStatusValue(
        job->SettingFromCodeName(GetSettingCodeName()), status);
}
