// AJSGetValidValuesDuplexHeuristic: Removes two-sided printing (the value "true") from the pick of
// a boolean setting while the custom paper size lies outside the size constraint.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXHEURISTIC_H

#include "heuristics/AJSGetValidValuesDuplexHeuristicBase.h"

class AJSGetValidValuesDuplexHeuristic : public AJSGetValidValuesDuplexHeuristicBase {
public:
    void Execute(ValuePick<unsigned int>& pick) override;

    static AClassFactory<AJSGetValidValuesDuplexHeuristic> sFactory;
};

#endif
