// AJSSetValuePaperSourceAutomaticHeuristic: when the source becomes "Hagaki",
// moves the paper type from "automatic" to plain paper, when the printer offers it.
#ifndef QW_HEURISTICS_AJSSETVALUEPAPERSOURCEAUTOMATICHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUEPAPERSOURCEAUTOMATICHEURISTIC_H

#include "heuristics/AJSSetValueHeuristic.h"

class AJSSetValuePaperSourceAutomaticHeuristic : public AJSSetValueHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValuePaperSourceAutomaticHeuristic> sFactory;
};

#endif
