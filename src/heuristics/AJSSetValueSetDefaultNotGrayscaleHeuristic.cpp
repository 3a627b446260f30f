/*
 * Puts a guard in front of the base heuristic: a new value with the grayscale code name ends the
 * call, and other values are passed on to the base Execute.
 */
#include "heuristics/AJSSetValueSetDefaultNotGrayscaleHeuristic.h"

#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

void AJSSetValueSetDefaultNotGrayscaleHeuristic::Execute(ASettingValueResource oldValue,
                                                         ASettingValueResource newValue) {
    if (newValue.ToCodeString() == AQWString(com_qw_dropwell_util_2_3_3::kColorGrayscaleCodeName)) {
        return;
    }
    AJSSetValueSetDefaultHeuristic::Execute(oldValue, newValue);
}

AJSSetValueSetDefaultNotGrayscaleHeuristic::AClassFactory<AJSSetValueSetDefaultNotGrayscaleHeuristic> AJSSetValueSetDefaultNotGrayscaleHeuristic::sFactory("AJSSetValueSetDefaultNotGrayscaleHeuristic");

namespace {
// The factory is defined above this line because objects in one source file are initialised in
// order, so Register runs on a constructed factory.
const bool sRegistered = (AJSSetValueSetDefaultNotGrayscaleHeuristic::sFactory.Register(), true);
}
