/*
 * Forces the tumble value read to the setting's own simplex value when the setting does not apply;
 * an applicable setting keeps what was read.
 */
#include "heuristics/AJSReadFromJobTicketTumbleModeHeuristic.h"

#include "engine/ASetting.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

void AJSReadFromJobTicketTumbleModeHeuristic::Execute(ASettingValueResource& value) {
    ASetting* setting = HeuristicSetting();
    if (!IsNotApplicable(*setting)) return;
    // The simplex value is looked up in the setting, not built here, so a setting that has none
    // leaves the value read in place.
    const ASettingValueResource simplex = setting->FindValueMatchingCodeName(
        AQWString(com_qw_dropwell_util_2_3_3::kTumbleSimplexCodeName));
    if (!simplex.empty()) value = simplex;
}

AJSReadFromJobTicketTumbleModeHeuristic::AClassFactory<AJSReadFromJobTicketTumbleModeHeuristic> AJSReadFromJobTicketTumbleModeHeuristic::sFactory("AJSReadFromJobTicketTumbleModeHeuristic");

namespace {
const bool sRegistered = (AJSReadFromJobTicketTumbleModeHeuristic::sFactory.Register(), true);
}
