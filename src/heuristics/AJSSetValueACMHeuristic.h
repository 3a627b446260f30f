// AJSSetValueACMHeuristic: resets the target when the source becomes "true";
// failures of the library's exception family end it quietly.
#ifndef QW_HEURISTICS_AJSSETVALUEACMHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUEACMHEURISTIC_H

#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

class AJSSetValueACMHeuristic : public AJSSetValueSetDefaultHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueACMHeuristic> sFactory;
};

#endif
