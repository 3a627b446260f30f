// AJSSetValueSameAsSourceHeuristic: stores the source's new value in the target,
// equal or not, so that the target's own set-value heuristics run.
#ifndef QW_HEURISTICS_AJSSETVALUESAMEASSOURCEHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUESAMEASSOURCEHEURISTIC_H

#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

class AJSSetValueSameAsSourceHeuristic : public AJSSetValueSetDefaultHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueSameAsSourceHeuristic> sFactory;
};

#endif
