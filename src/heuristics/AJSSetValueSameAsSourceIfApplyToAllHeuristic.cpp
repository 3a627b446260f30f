/*
 * Copies the source's new value to the target only while a flag setting of the job is on. The flag
 * is read afresh on each run, and the store itself is the inherited Execute.
 */
#include "heuristics/AJSSetValueSameAsSourceIfApplyToAllHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

void AJSSetValueSameAsSourceIfApplyToAllHeuristic::Execute(ASettingValueResource oldValue,
                                                           ASettingValueResource newValue) {
    // A missing, empty or unreadable flag setting counts as not "true".
    bool applyToAll = false;
    // JobSetting throws without a job or when the job lacks the flag, and the catch below turns
    // that into no copy.
    try {
        ASetting* flag =
            JobSetting(AQWString(kSettingCodeNames[kQWGrayBalanceApplyMidtoneToAll]));
        applyToAll = flag->GetValue().ToCodeString() ==
                     AQWString(com_qw_dropwell_util_2_3_3::kTrueCodeName);
    } catch (...) {
        applyToAll = false;
    }
    // Stands outside the try, so a failure to find or set the target reaches the caller instead of
    // passing for a flag that is off.
    if (applyToAll) AJSSetValueSameAsSourceHeuristic::Execute(oldValue, newValue);
}

AJSSetValueSameAsSourceIfApplyToAllHeuristic::AClassFactory<AJSSetValueSameAsSourceIfApplyToAllHeuristic> AJSSetValueSameAsSourceIfApplyToAllHeuristic::sFactory("AJSSetValueSameAsSourceIfApplyToAllHeuristic");

namespace {
const bool sRegistered = (AJSSetValueSameAsSourceIfApplyToAllHeuristic::sFactory.Register(), true);
}
