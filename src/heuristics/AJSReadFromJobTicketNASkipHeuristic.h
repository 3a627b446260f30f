// AJSReadFromJobTicketNASkipHeuristic: while the setting is not applicable,
// the value read becomes the setting's current value (so the setting keeps it).
#ifndef QW_HEURISTICS_AJSREADFROMJOBTICKETNASKIPHEURISTIC_H
#define QW_HEURISTICS_AJSREADFROMJOBTICKETNASKIPHEURISTIC_H

#include "heuristics/AJSReadFromJobTicketHeuristic.h"

class AJSReadFromJobTicketNASkipHeuristic : public AJSReadFromJobTicketHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

    static AClassFactory<AJSReadFromJobTicketNASkipHeuristic> sFactory;
};

#endif
