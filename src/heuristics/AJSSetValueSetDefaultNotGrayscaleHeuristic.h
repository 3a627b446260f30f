// AJSSetValueSetDefaultNotGrayscaleHeuristic: resets the target unless the source
// becomes "grayscale".
#ifndef QW_HEURISTICS_AJSSETVALUESETDEFAULTNOTGRAYSCALEHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUESETDEFAULTNOTGRAYSCALEHEURISTIC_H

#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

// Adds just a condition to the base heuristic, which still does the resetting.
class AJSSetValueSetDefaultNotGrayscaleHeuristic : public AJSSetValueSetDefaultHeuristic {
public:
    // The new value alone decides; the old one is merely passed on to the base.
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueSetDefaultNotGrayscaleHeuristic> sFactory;
};

#endif
