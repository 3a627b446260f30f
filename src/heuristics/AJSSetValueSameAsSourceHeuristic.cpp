#include "heuristics/AJSSetValueSameAsSourceHeuristic.h"

#include "engine/ASetting.h"

using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// Without the equality skip: an equal value is stored again and the target's own set-value
// heuristics run (the job's runner keeps a cycle of them from running for ever).
void AJSSetValueSameAsSourceHeuristic::Execute(ASettingValueResource, ASettingValueResource newValue) {
    GetTarget()->SetValue(newValue, true, false);
}

AJSSetValueSameAsSourceHeuristic::AClassFactory<AJSSetValueSameAsSourceHeuristic> AJSSetValueSameAsSourceHeuristic::sFactory("AJSSetValueSameAsSourceHeuristic");

namespace {
const bool sRegistered = (AJSSetValueSameAsSourceHeuristic::sFactory.Register(), true);
}
