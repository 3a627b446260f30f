/*
 * Registers the heuristic's factory during static initialization and passes the pick to the shared
 * base, which replaces the whole pick by one disabled state instead of removing single entries.
 */
#include "heuristics/AJSGetValidValuesDuplexESHeuristic.h"

#include "engine/EnabledState.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGetValidValuesDuplexESHeuristic::AClassFactory<AJSGetValidValuesDuplexESHeuristic>
    AJSGetValidValuesDuplexESHeuristic::sFactory(kHeuristicClassKeys[2]);

namespace {
const bool sRegistered = (AJSGetValidValuesDuplexESHeuristic::sFactory.Register(), true);
}  // namespace

void AJSGetValidValuesDuplexESHeuristic::Execute(ValuePick<unsigned int>& pick) {
    DisableWhenOutside(pick);
}
