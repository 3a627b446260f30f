// AJSReadFromJobTicketCustomBorderlessHeuristic: the paper-size
// rule, then a custom size without margins becomes the setting's "custom-borderless" value
// with the rectangles read.
#ifndef QW_HEURISTICS_AJSREADFROMJOBTICKETCUSTOMBORDERLESSHEURISTIC_H
#define QW_HEURISTICS_AJSREADFROMJOBTICKETCUSTOMBORDERLESSHEURISTIC_H

#include "heuristics/AJSReadFromJobTicketPaperSizeHeuristic.h"

class AJSReadFromJobTicketCustomBorderlessHeuristic : public AJSReadFromJobTicketPaperSizeHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

    static AClassFactory<AJSReadFromJobTicketCustomBorderlessHeuristic> sFactory;
};

#endif
