// AJSGetValidValuesDuplexFeedHeuristic: Removes the automatic two-sided feed ("automatic") from the
// pick while the custom paper size lies outside the size constraint, but never the last value of
// the list.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXFEEDHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXFEEDHEURISTIC_H

#include "heuristics/AJSGetValidValuesDuplexHeuristicBase.h"

class AJSGetValidValuesDuplexFeedHeuristic : public AJSGetValidValuesDuplexHeuristicBase {
public:
    void Execute(ValuePick<unsigned int>& pick) override;

    static AClassFactory<AJSGetValidValuesDuplexFeedHeuristic> sFactory;
};

#endif
