/*
 * Resets the target to its default unless it currently holds the custom quality preset.
 * AJSSetValueSetDefaultIfNotCustomHeuristic, by contrast, tests the source's new value.
 */
#include "heuristics/AJSSetValueSetDefaultNotCustomPresetHeuristic.h"

#include "engine/ASetting.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// The test is on the target: a target at "custom" keeps it whatever the source becomes.
void AJSSetValueSetDefaultNotCustomPresetHeuristic::Execute(ASettingValueResource oldValue,
                                                            ASettingValueResource newValue) {
    // GetTarget throws here when the job or the target is missing, before anything has changed.
    const AQWString current = GetTarget()->GetValue().ToCodeString();
    if (current == AQWString(com_qw_dropwell_util_2_3_3::kQualityPresetCustomCodeName)) return;
    AJSSetValueSetDefaultHeuristic::Execute(oldValue, newValue);
}

AJSSetValueSetDefaultNotCustomPresetHeuristic::AClassFactory<AJSSetValueSetDefaultNotCustomPresetHeuristic> AJSSetValueSetDefaultNotCustomPresetHeuristic::sFactory("AJSSetValueSetDefaultNotCustomPresetHeuristic");

namespace {
// The comma expression runs Register for its effect; true merely gives the constant a value.
const bool sRegistered = (AJSSetValueSetDefaultNotCustomPresetHeuristic::sFactory.Register(), true);
}
