/*
 * Registers the heuristic's factory and has the shared base erase the automatic feed; the last
 * argument, true, keeps a pick whose list holds nothing but that value unchanged.
 */
#include "heuristics/AJSGetValidValuesDuplexFeedHeuristic.h"

#include "engine/EnabledState.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGetValidValuesDuplexFeedHeuristic::AClassFactory<AJSGetValidValuesDuplexFeedHeuristic>
    AJSGetValidValuesDuplexFeedHeuristic::sFactory(kHeuristicClassKeys[5]);

namespace {
const bool sRegistered = (AJSGetValidValuesDuplexFeedHeuristic::sFactory.Register(), true);
}  // namespace

void AJSGetValidValuesDuplexFeedHeuristic::Execute(ValuePick<unsigned int>& pick) {
    EraseWhenOutside(pick, kDuplexFeedAutomaticCodeName, true);
}
