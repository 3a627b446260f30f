// AJSReadFromJobTicketPaperSizeHeuristic: maps a paper size read onto one of
// the setting's sizes (by code name, alternate code name, PPD name, then localized name) whose
// size agrees within a point, keeping the geometry read; a size that matches none becomes the
// setting's custom size. While size reading is locked the value read is dropped.
#ifndef QW_HEURISTICS_AJSREADFROMJOBTICKETPAPERSIZEHEURISTIC_H
#define QW_HEURISTICS_AJSREADFROMJOBTICKETPAPERSIZEHEURISTIC_H

#include "heuristics/AJSReadFromJobTicketHeuristic.h"

class AJSReadFromJobTicketPaperSizeHeuristic : public AJSReadFromJobTicketHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

    static AClassFactory<AJSReadFromJobTicketPaperSizeHeuristic> sFactory;
};

#endif
