// AJSSetValueColorSyncAMCAutomaticHeuristic: when the source becomes
// "application-managed" or "colorsync", moves the paper type from "automatic" to the
// premium glossy photo paper, when the printer offers it.
#ifndef QW_HEURISTICS_AJSSETVALUECOLORSYNCAMCAUTOMATICHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUECOLORSYNCAMCAUTOMATICHEURISTIC_H

#include "heuristics/AJSSetValueHeuristic.h"

class AJSSetValueColorSyncAMCAutomaticHeuristic : public AJSSetValueHeuristic {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                 com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) override;

    static AClassFactory<AJSSetValueColorSyncAMCAutomaticHeuristic> sFactory;
};

#endif
