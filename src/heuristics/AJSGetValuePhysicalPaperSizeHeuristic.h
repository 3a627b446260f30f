// AJSGetValuePhysicalPaperSizeHeuristic: a custom paper size that has no dimensions yet (an
// all-zero paper rectangle) is handed out as the current logical paper size ("QWPaperInfo").
#ifndef QW_HEURISTICS_AJSGETVALUEPHYSICALPAPERSIZEHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALUEPHYSICALPAPERSIZEHEURISTIC_H

#include "heuristics/AJSGetValueHeuristic.h"

class AJSGetValuePhysicalPaperSizeHeuristic : public AJSGetValueHeuristic {
public:
    static AClassFactory<AJSGetValuePhysicalPaperSizeHeuristic> sFactory;

    // Replaces value, a paper size, by the job's "QWPaperInfo" value (its GetValue heuristics
    // applied) when it is custom with an all-zero paper rectangle. A value that is no paper size
    // raises AQWBadParameterException, a job without "QWPaperInfo" AQWNotFoundException.
    static void ReplaceZeroCustomSize(com_qw_dropwell_util_2_3_3::ASettingValueResource& value,
                                      com_qw_dropwell_util_2_3_3::AJobSettings const& job);

protected:
    void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;
};

#endif
