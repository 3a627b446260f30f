// AJSReadFromJobTicketSizeInfoHeuristic: while size reading is locked, the
// value read becomes the setting's current value and the setting takes its ticket weight.
#ifndef QW_HEURISTICS_AJSREADFROMJOBTICKETSIZEINFOHEURISTIC_H
#define QW_HEURISTICS_AJSREADFROMJOBTICKETSIZEINFOHEURISTIC_H

#include "heuristics/AJSReadFromJobTicketHeuristic.h"

class AJSReadFromJobTicketSizeInfoHeuristic : public AJSReadFromJobTicketHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

    static AClassFactory<AJSReadFromJobTicketSizeInfoHeuristic> sFactory;
};

#endif
