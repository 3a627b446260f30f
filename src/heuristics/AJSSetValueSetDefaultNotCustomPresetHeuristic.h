// AJSSetValueSetDefaultNotCustomPresetHeuristic: resets the target unless the target
// itself holds the "custom" preset.
#ifndef QW_HEURISTICS_AJSSETVALUESETDEFAULTNOTCUSTOMPRESETHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUESETDEFAULTNOTCUSTOMPRESETHEURISTIC_H

#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

class AJSSetValueSetDefaultNotCustomPresetHeuristic : public AJSSetValueSetDefaultHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueSetDefaultNotCustomPresetHeuristic> sFactory;
};

#endif
