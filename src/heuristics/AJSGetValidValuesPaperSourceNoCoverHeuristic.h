// AJSGetValidValuesPaperSourceNoCoverHeuristic: the paper-source heuristic without a
// tolerance: a custom size must lie within a source's supported range exactly.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESPAPERSOURCENOCOVERHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESPAPERSOURCENOCOVERHEURISTIC_H

#include "heuristics/AJSGetValidValuesPaperSourceHeuristic.h"

class AJSGetValidValuesPaperSourceNoCoverHeuristic : public AJSGetValidValuesPaperSourceHeuristic {
public:
    AJSGetValidValuesPaperSourceNoCoverHeuristic();

    static AClassFactory<AJSGetValidValuesPaperSourceNoCoverHeuristic> sFactory;
};

#endif
