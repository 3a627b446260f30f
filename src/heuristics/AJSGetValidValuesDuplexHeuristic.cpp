/*
 * Registers the heuristic's factory and has the shared base erase "true"; the last argument,
 * false, lets the list become empty, in which case the default becomes 0.
 */
#include "heuristics/AJSGetValidValuesDuplexHeuristic.h"

#include "engine/EnabledState.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGetValidValuesDuplexHeuristic::AClassFactory<AJSGetValidValuesDuplexHeuristic>
    AJSGetValidValuesDuplexHeuristic::sFactory(kHeuristicClassKeys[3]);

namespace {
const bool sRegistered = (AJSGetValidValuesDuplexHeuristic::sFactory.Register(), true);
}  // namespace

void AJSGetValidValuesDuplexHeuristic::Execute(ValuePick<unsigned int>& pick) {
    EraseWhenOutside(pick, kTrueCodeName, false);
}
