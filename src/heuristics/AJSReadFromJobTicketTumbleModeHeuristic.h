// AJSReadFromJobTicketTumbleModeHeuristic: while the setting is not
// applicable, the value read becomes the setting's "simplex" value.
#ifndef QW_HEURISTICS_AJSREADFROMJOBTICKETTUMBLEMODEHEURISTIC_H
#define QW_HEURISTICS_AJSREADFROMJOBTICKETTUMBLEMODEHEURISTIC_H

#include "heuristics/AJSReadFromJobTicketHeuristic.h"

class AJSReadFromJobTicketTumbleModeHeuristic : public AJSReadFromJobTicketHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

    static AClassFactory<AJSReadFromJobTicketTumbleModeHeuristic> sFactory;
};

#endif
