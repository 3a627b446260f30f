// AJSSetGlossEnhancerDefaultHeuristic: sets the target to "whole-page-ge" when the
// job's paper type has gloss-enhancer number 2, else to "off-ge".
#ifndef QW_HEURISTICS_AJSSETGLOSSENHANCERDEFAULTHEURISTIC_H
#define QW_HEURISTICS_AJSSETGLOSSENHANCERDEFAULTHEURISTIC_H

#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

class AJSSetGlossEnhancerDefaultHeuristic : public AJSSetValueSetDefaultHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetGlossEnhancerDefaultHeuristic> sFactory;
};

#endif
