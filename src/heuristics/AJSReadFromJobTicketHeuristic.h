// AJSReadFromJobTicketHeuristic: the base of the heuristics that fit a value read from a
// settings container to what the setting offers before the setting stores it. It adds no
// state; the helpers read the job afresh on every run.
#ifndef QW_HEURISTICS_AJSREADFROMJOBTICKETHEURISTIC_H
#define QW_HEURISTICS_AJSREADFROMJOBTICKETHEURISTIC_H

#include "engine/IJSRFJTHeuristic.h"
#include "heuristics/AJSBaseHeuristic.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {
class ASetting;
}

class AJSReadFromJobTicketHeuristic : public AJSBaseHeuristic<IJSRFJTHeuristic> {
protected:
    AJSReadFromJobTicketHeuristic() = default;
    ~AJSReadFromJobTicketHeuristic() override = default;

    // The job's setting that holds the heuristic (AQWNotFoundException when there is none,
    // AQWNotReadyException without a job).
    com_qw_dropwell_util_2_3_3::ASetting* HeuristicSetting() const;
    // True when the job's QWSizeInfoReadingLocked holds "true"; a job without that setting,
    // or any failure on the way, reads as unlocked.
    bool IsSizeReadingLocked() const noexcept;
    // True when the setting's enabled state is one of the not-applicable states.
    static bool IsNotApplicable(com_qw_dropwell_util_2_3_3::ASetting const& setting);
};

#endif
