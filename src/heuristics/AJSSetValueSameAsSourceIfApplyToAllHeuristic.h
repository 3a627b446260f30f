// AJSSetValueSameAsSourceIfApplyToAllHeuristic: makes the target follow the source
// while the job's QWGrayBalanceApplyMidtoneToAll is "true".
#ifndef QW_HEURISTICS_AJSSETVALUESAMEASSOURCEIFAPPLYTOALLHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUESAMEASSOURCEIFAPPLYTOALLHEURISTIC_H

#include "heuristics/AJSSetValueSameAsSourceHeuristic.h"

class AJSSetValueSameAsSourceIfApplyToAllHeuristic : public AJSSetValueSameAsSourceHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueSameAsSourceIfApplyToAllHeuristic> sFactory;
};

#endif
