// AJSSetValueSetDefaultRGBHeuristic: resets the target when the source becomes
// "AdobeRGB".
#ifndef QW_HEURISTICS_AJSSETVALUESETDEFAULTRGBHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUESETDEFAULTRGBHEURISTIC_H

#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

// Narrows the base heuristic to one new value and adds no state per object.
class AJSSetValueSetDefaultRGBHeuristic : public AJSSetValueSetDefaultHeuristic {
public:
    // The old value is not tested, so AdobeRGB following AdobeRGB also passes.
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueSetDefaultRGBHeuristic> sFactory;
};

#endif
