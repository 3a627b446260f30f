/*
 * Lets the base heuristic run just when the new value's code name is that of AdobeRGB; other new
 * values leave without effect.
 */
#include "heuristics/AJSSetValueSetDefaultRGBHeuristic.h"

#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

void AJSSetValueSetDefaultRGBHeuristic::Execute(ASettingValueResource oldValue,
                                                ASettingValueResource newValue) {
    if (newValue.ToCodeString() != AQWString(com_qw_dropwell_util_2_3_3::kColorAdobeRGBCodeName)) {
        return;
    }
    AJSSetValueSetDefaultHeuristic::Execute(oldValue, newValue);
}

AJSSetValueSetDefaultRGBHeuristic::AClassFactory<AJSSetValueSetDefaultRGBHeuristic> AJSSetValueSetDefaultRGBHeuristic::sFactory("AJSSetValueSetDefaultRGBHeuristic");

namespace {
// Initialised after sFactory, which stands above it, so Register is called on a constructed
// factory.
const bool sRegistered = (AJSSetValueSetDefaultRGBHeuristic::sFactory.Register(), true);
}
