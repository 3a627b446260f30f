// AJSSetValueSetDefaultHeuristic: resets the target to its default
// (MakeValid with heuristics on) whenever the source changes; the conditional resets call its
// Execute directly.
#ifndef QW_HEURISTICS_AJSSETVALUESETDEFAULTHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUESETDEFAULTHEURISTIC_H

#include "heuristics/AJSSetValueHeuristic.h"

class AJSSetValueSetDefaultHeuristic : public AJSSetValueHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueSetDefaultHeuristic> sFactory;
};

#endif
