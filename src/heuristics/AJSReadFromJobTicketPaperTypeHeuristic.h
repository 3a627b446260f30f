// AJSReadFromJobTicketPaperTypeHeuristic: the value read becomes the
// setting's own value of the same code name, when it has one.
#ifndef QW_HEURISTICS_AJSREADFROMJOBTICKETPAPERTYPEHEURISTIC_H
#define QW_HEURISTICS_AJSREADFROMJOBTICKETPAPERTYPEHEURISTIC_H

#include "heuristics/AJSReadFromJobTicketHeuristic.h"

class AJSReadFromJobTicketPaperTypeHeuristic : public AJSReadFromJobTicketHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

    static AClassFactory<AJSReadFromJobTicketPaperTypeHeuristic> sFactory;
};

#endif
