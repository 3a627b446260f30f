// IJSGVVHeuristic: a GetValidValues heuristic; it may change, in place, the pick of value
// references a setting is about to answer.
#ifndef QW_ENGINE_IJSGVVHEURISTIC_H
#define QW_ENGINE_IJSGVVHEURISTIC_H

#include "engine/IJSHeuristic.h"
#include "foundation/ValuePick.h"

class IJSGVVHeuristic : public IJSHeuristic {
public:
    virtual void Execute(ValuePick<unsigned int>& pick) = 0;
};

#endif
