/*
 * Mirrors AJSSetValuePaperSourceAutomaticHeuristic: there the choice of Hagaki gives up the
 * automatic paper type, here the choice of the automatic paper type gives up Hagaki. The setting
 * chosen last is the one that stands.
 */
#include "heuristics/AJSSetValuePaperTypeHagakiHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "heuristics/SetValueHeuristicConstants.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// The setting changed is fixed by the class, whatever the target code name says. A
// replacement the printer does not offer changes nothing.
void AJSSetValuePaperTypeHagakiHeuristic::Execute(ASettingValueResource, ASettingValueResource newValue) {
    const AQWString trigger = newValue.ToCodeString();
    if (!(trigger == AQWString(kAutomaticPaperType))) return;
    ASetting* setting = JobSetting(AQWString(kSettingCodeNames[kQWPaperSource]));
    // Another paper source does not clash with "automatic" and is kept.
    if (setting->GetValue().ToCodeString() != AQWString(kHagakiPaperSource)) return;
    const ASettingValueResource replacement = setting->FindValueMatchingCodeName(AQWString(kTray1PaperSource));
    if (replacement.empty()) return;
    // The two heuristics do not chase each other: the paper source is now "Tray1", which fails the
    // mirror heuristic's test for "Hagaki".
    setting->SetValue(replacement, true, true);
}

AJSSetValuePaperTypeHagakiHeuristic::AClassFactory<AJSSetValuePaperTypeHagakiHeuristic> AJSSetValuePaperTypeHagakiHeuristic::sFactory("AJSSetValuePaperTypeHagakiHeuristic");

namespace {
const bool sRegistered = (AJSSetValuePaperTypeHagakiHeuristic::sFactory.Register(), true);
}
