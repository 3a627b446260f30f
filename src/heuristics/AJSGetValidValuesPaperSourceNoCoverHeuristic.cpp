/*
 * Hands the paper-source heuristic a tolerance of 0.0, leaves all filtering to that base, and
 * registers the factory under kHeuristicClassKeys[1] during static initialization.
 */
#include "heuristics/AJSGetValidValuesPaperSourceNoCoverHeuristic.h"

#include "runtime/RegisteredClassKeys.h"

AJSGetValidValuesPaperSourceNoCoverHeuristic::AClassFactory<
    AJSGetValidValuesPaperSourceNoCoverHeuristic>
    AJSGetValidValuesPaperSourceNoCoverHeuristic::sFactory(kHeuristicClassKeys[1]);

namespace {
const bool sRegistered = (AJSGetValidValuesPaperSourceNoCoverHeuristic::sFactory.Register(), true);
}  // namespace

AJSGetValidValuesPaperSourceNoCoverHeuristic::AJSGetValidValuesPaperSourceNoCoverHeuristic()
    : AJSGetValidValuesPaperSourceHeuristic(0.0) {}
