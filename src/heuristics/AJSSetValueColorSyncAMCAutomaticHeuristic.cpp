/*
 * Reacts to a colour-management choice by moving the paper type off "automatic". Three checks must
 * pass in turn: the new value is one of the two trigger code names, the paper type is "automatic"
 * now, and the paper type setting has the replacement. For example, "colorsync" with "automatic"
 * ends in "qw-superior-gloss-photo-paper".
 */
#include "heuristics/AJSSetValueColorSyncAMCAutomaticHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// The setting changed is fixed by the class, whatever the target code name says. A
// replacement the printer does not offer changes nothing.
void AJSSetValueColorSyncAMCAutomaticHeuristic::Execute(ASettingValueResource, ASettingValueResource newValue) {
    const AQWString trigger = newValue.ToCodeString();
    if (!(trigger == AQWString(com_qw_dropwell_util_2_3_3::kColorAppManagedCodeName) ||
          trigger == AQWString(com_qw_dropwell_util_2_3_3::kColorSyncCodeName))) return;
    ASetting* setting = JobSetting(AQWString(kSettingCodeNames[kQWPaperType]));
    // A paper type already set to something else is kept, so a second run after a successful move
    // stops here.
    if (setting->GetValue().ToCodeString() != AQWString(CFSTR("automatic"))) return;
    const ASettingValueResource replacement = setting->FindValueMatchingCodeName(AQWString(CFSTR("qw-superior-gloss-photo-paper")));
    if (replacement.empty()) return;
    setting->SetValue(replacement, true, true);
}

AJSSetValueColorSyncAMCAutomaticHeuristic::AClassFactory<AJSSetValueColorSyncAMCAutomaticHeuristic> AJSSetValueColorSyncAMCAutomaticHeuristic::sFactory("AJSSetValueColorSyncAMCAutomaticHeuristic");

namespace {
const bool sRegistered = (AJSSetValueColorSyncAMCAutomaticHeuristic::sFactory.Register(), true);
}
