// AJSSetValueSetDefaultIfNotCustomHeuristic: resets the target unless the source's
// new paper size is custom ("custom" or "custom-borderless").
#ifndef QW_HEURISTICS_AJSSETVALUESETDEFAULTIFNOTCUSTOMHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUESETDEFAULTIFNOTCUSTOMHEURISTIC_H

#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

class AJSSetValueSetDefaultIfNotCustomHeuristic : public AJSSetValueSetDefaultHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueSetDefaultIfNotCustomHeuristic> sFactory;
};

#endif
