#include "heuristics/AJSSetValueColorSyncAMCAutomaticHeuristic.h"

#include "engine/JobSetting.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;

// The setting changed is fixed by the class, whatever the target code name says.
void AJSSetValueColorSyncAMCAutomaticHeuristic::Execute(ASettingValueResource,
                                                        ASettingValueResource newValue) {
    const AQWString trigger = newValue.ToCodeString();
    if (trigger != AQWString(com_qw_dropwell_util_2_3_3::kColorAppManagedCodeName) &&
        trigger != AQWString(com_qw_dropwell_util_2_3_3::kColorSyncCodeName)) {
        return;
    }
    MoveSettingAway(AQWString(kSettingCodeNames[kQWPaperType]), AQWString(CFSTR("automatic")),
                    AQWString(CFSTR("qw-superior-gloss-photo-paper")));
}

AJSSetValueColorSyncAMCAutomaticHeuristic::AClassFactory<AJSSetValueColorSyncAMCAutomaticHeuristic>
    AJSSetValueColorSyncAMCAutomaticHeuristic::sFactory(
        "AJSSetValueColorSyncAMCAutomaticHeuristic");

namespace {
const bool sRegistered = (AJSSetValueColorSyncAMCAutomaticHeuristic::sFactory.Register(), true);
}
