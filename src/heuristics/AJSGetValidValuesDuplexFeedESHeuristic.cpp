/*
 * Registers the heuristic's factory under its own class key and leaves the decision to the shared
 * base, which acts only when the first listed state is the enabled one.
 */
#include "heuristics/AJSGetValidValuesDuplexFeedESHeuristic.h"

#include "engine/EnabledState.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGetValidValuesDuplexFeedESHeuristic::AClassFactory<AJSGetValidValuesDuplexFeedESHeuristic>
    AJSGetValidValuesDuplexFeedESHeuristic::sFactory(kHeuristicClassKeys[4]);

namespace {
const bool sRegistered = (AJSGetValidValuesDuplexFeedESHeuristic::sFactory.Register(), true);
}  // namespace

void AJSGetValidValuesDuplexFeedESHeuristic::Execute(ValuePick<unsigned int>& pick) {
    DisableWhenOutside(pick);
}
