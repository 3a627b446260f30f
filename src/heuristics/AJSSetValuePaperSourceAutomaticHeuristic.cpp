/*
 * Hands the paper type setting, with the automatic and plain code names, to MoveSettingAway once
 * the source's new value is the Hagaki paper source; for other values it does nothing.
 */
#include "heuristics/AJSSetValuePaperSourceAutomaticHeuristic.h"

#include "engine/JobSetting.h"
#include "heuristics/SetValueHeuristicConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;

// The setting changed is fixed by the class, whatever the target code name says.
void AJSSetValuePaperSourceAutomaticHeuristic::Execute(ASettingValueResource,
                                                       ASettingValueResource newValue) {
    // Only the new value is tested, so storing Hagaki over Hagaki gets past this line too.
    if (newValue.ToCodeString() != AQWString(kHagakiPaperSource)) return;
    MoveSettingAway(AQWString(kSettingCodeNames[kQWPaperType]), AQWString(kAutomaticPaperType),
                    AQWString(kPlainPaperType));
}

AJSSetValuePaperSourceAutomaticHeuristic::AClassFactory<AJSSetValuePaperSourceAutomaticHeuristic>
    AJSSetValuePaperSourceAutomaticHeuristic::sFactory("AJSSetValuePaperSourceAutomaticHeuristic");

namespace {
const bool sRegistered = (AJSSetValuePaperSourceAutomaticHeuristic::sFactory.Register(), true);
}
