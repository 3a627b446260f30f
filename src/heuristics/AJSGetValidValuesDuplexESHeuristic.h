// AJSGetValidValuesDuplexESHeuristic: Disables the two-sided companion (enabled state
// "mutable-disabled") while the custom paper size lies outside the size constraint.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXESHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXESHEURISTIC_H

#include "heuristics/AJSGetValidValuesDuplexHeuristicBase.h"

class AJSGetValidValuesDuplexESHeuristic : public AJSGetValidValuesDuplexHeuristicBase {
public:
    void Execute(ValuePick<unsigned int>& pick) override;

    static AClassFactory<AJSGetValidValuesDuplexESHeuristic> sFactory;
};

#endif
