// AJSGetValidValuesHeuristic: the base of every GetValidValues heuristic. It adds nothing to
// the common base; each class narrows a setting's pick of value references in Execute.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESHEURISTIC_H

#include "engine/IJSGVVHeuristic.h"
#include "heuristics/AJSBaseHeuristic.h"

class AJSGetValidValuesHeuristic : public AJSBaseHeuristic<IJSGVVHeuristic> {
protected:
    AJSGetValidValuesHeuristic() = default;
    ~AJSGetValidValuesHeuristic() override = default;
};

#endif
