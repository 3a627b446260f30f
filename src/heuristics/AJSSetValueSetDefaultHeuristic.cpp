#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

#include "engine/ASetting.h"

using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// Neither value is looked at: the target's default already reflects the source's new value.
void AJSSetValueSetDefaultHeuristic::Execute(ASettingValueResource, ASettingValueResource) {
    GetTarget()->MakeValid(true);
}

AJSSetValueSetDefaultHeuristic::AClassFactory<AJSSetValueSetDefaultHeuristic> AJSSetValueSetDefaultHeuristic::sFactory("AJSSetValueSetDefaultHeuristic");

namespace {
const bool sRegistered = (AJSSetValueSetDefaultHeuristic::sFactory.Register(), true);
}
