// IJSGVHeuristic: a GetValue heuristic; it may replace the value a setting is about to
// answer.
#ifndef QW_ENGINE_IJSGVHEURISTIC_H
#define QW_ENGINE_IJSGVHEURISTIC_H

#include "engine/IJSHeuristic.h"

class IJSGVHeuristic : public IJSHeuristic {
public:
    virtual void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) = 0;
};

#endif
