#include "heuristics/AJSSetValuePaperTypeHagakiHeuristic.h"

#include "engine/JobSetting.h"
#include "heuristics/SetValueHeuristicConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;

// The setting changed is fixed by the class, whatever the target code name says.
void AJSSetValuePaperTypeHagakiHeuristic::Execute(ASettingValueResource,
                                                  ASettingValueResource newValue) {
    if (newValue.ToCodeString() != AQWString(kAutomaticPaperType)) return;
    MoveSettingAway(AQWString(kSettingCodeNames[kQWPaperSource]), AQWString(kHagakiPaperSource),
                    AQWString(kTray1PaperSource));
}

AJSSetValuePaperTypeHagakiHeuristic::AClassFactory<AJSSetValuePaperTypeHagakiHeuristic>
    AJSSetValuePaperTypeHagakiHeuristic::sFactory("AJSSetValuePaperTypeHagakiHeuristic");

namespace {
const bool sRegistered = (AJSSetValuePaperTypeHagakiHeuristic::sFactory.Register(), true);
}
