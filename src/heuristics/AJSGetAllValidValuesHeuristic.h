// AJSGetAllValidValuesHeuristic: the base of every GetAllValidValues heuristic. It adds
// nothing to the common base; each class erases entries of a setting's map of values.
#ifndef QW_HEURISTICS_AJSGETALLVALIDVALUESHEURISTIC_H
#define QW_HEURISTICS_AJSGETALLVALIDVALUESHEURISTIC_H

#include "engine/IJSGAVVHeuristic.h"
#include "heuristics/AJSBaseHeuristic.h"

class AJSGetAllValidValuesHeuristic : public AJSBaseHeuristic<IJSGAVVHeuristic> {
protected:
    AJSGetAllValidValuesHeuristic() = default;
    ~AJSGetAllValidValuesHeuristic() override = default;
};

#endif
