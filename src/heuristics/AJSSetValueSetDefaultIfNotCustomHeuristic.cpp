/*
 * Puts one guard before the inherited reset: a custom new paper size returns early and leaves the
 * target alone.
 */
#include "heuristics/AJSSetValueSetDefaultIfNotCustomHeuristic.h"

#include "engine/QWSettingValue.h"
#include "values/APaperSize.h"

using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

void AJSSetValueSetDefaultIfNotCustomHeuristic::Execute(ASettingValueResource oldValue,
                                                        ASettingValueResource newValue) {
    // The new value is read as a paper size, so the source must be a paper size setting; the
    // target need not be.
    if (QWSettingValue::ValueToPaperSize(newValue)->IsCustom()) return;
    AJSSetValueSetDefaultHeuristic::Execute(oldValue, newValue);
}

AJSSetValueSetDefaultIfNotCustomHeuristic::AClassFactory<AJSSetValueSetDefaultIfNotCustomHeuristic> AJSSetValueSetDefaultIfNotCustomHeuristic::sFactory("AJSSetValueSetDefaultIfNotCustomHeuristic");

namespace {
const bool sRegistered = (AJSSetValueSetDefaultIfNotCustomHeuristic::sFactory.Register(), true);
}
