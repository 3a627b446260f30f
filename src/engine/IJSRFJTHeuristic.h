// IJSRFJTHeuristic: a ReadFromJobTicket heuristic; it may replace or empty the value a
// container read for its setting before the setting stores it.
#ifndef QW_ENGINE_IJSRFJTHEURISTIC_H
#define QW_ENGINE_IJSRFJTHEURISTIC_H

#include "engine/IJSHeuristic.h"

class IJSRFJTHeuristic : public IJSHeuristic {
public:
    virtual void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) = 0;
};

#endif
