// AJSSetValuePaperTypeHagakiHeuristic: when the source becomes "automatic",
// moves the paper source from "Hagaki" to "Tray1", when the printer offers it.
#ifndef QW_HEURISTICS_AJSSETVALUEPAPERTYPEHAGAKIHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUEPAPERTYPEHAGAKIHEURISTIC_H

#include "heuristics/AJSSetValueHeuristic.h"

class AJSSetValuePaperTypeHagakiHeuristic : public AJSSetValueHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValuePaperTypeHagakiHeuristic> sFactory;
};

#endif
