// AJSGVVPaperTypeHeuristic: removes from the paper type's pick every placeholder medium (code
// name beginning with "dummy-"); the default is left as it is.
#ifndef QW_HEURISTICS_AJSGVVPAPERTYPEHEURISTIC_H
#define QW_HEURISTICS_AJSGVVPAPERTYPEHEURISTIC_H

#include "heuristics/AJSGetValidValuesHeuristic.h"

class AJSGVVPaperTypeHeuristic : public AJSGetValidValuesHeuristic {
public:
    void Execute(ValuePick<unsigned int>& pick) override;

    static AClassFactory<AJSGVVPaperTypeHeuristic> sFactory;
};

#endif
