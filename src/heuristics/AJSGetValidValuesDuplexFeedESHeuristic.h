// AJSGetValidValuesDuplexFeedESHeuristic: Disables the two-sided feed's companion (enabled state
// "mutable-disabled") while the custom paper size lies outside the size constraint.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXFEEDESHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXFEEDESHEURISTIC_H

#include "heuristics/AJSGetValidValuesDuplexHeuristicBase.h"

class AJSGetValidValuesDuplexFeedESHeuristic : public AJSGetValidValuesDuplexHeuristicBase {
public:
    void Execute(ValuePick<unsigned int>& pick) override;

    static AClassFactory<AJSGetValidValuesDuplexFeedESHeuristic> sFactory;
};

#endif
