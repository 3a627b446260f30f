/*
 * Answers the questions that heuristics for values read from a job ticket put to their job and
 * setting. The helpers treat trouble differently: HeuristicSetting throws when job or setting is
 * absent, while IsSizeReadingLocked turns every failure into "not locked".
 */
#include "heuristics/AJSReadFromJobTicketHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/JobSetting.h"
#include "foundation/AQWNotReadyException.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;

ASetting* AJSReadFromJobTicketHeuristic::HeuristicSetting() const {
    com_qw_dropwell_util_2_3_3::AJobSettings* job = GetJobSettings();
    if (job == nullptr) throw com_qw_dropwell_util_2_3_3::AQWNotReadyException();
    return job->SettingFromCodeName(GetSettingCodeName());
}

bool AJSReadFromJobTicketHeuristic::IsSizeReadingLocked() const noexcept {
    // The lookup can throw, and an exception leaving a noexcept function would terminate the
    // program, so the catch-all has to enclose all of it.
    try {
        com_qw_dropwell_util_2_3_3::AJobSettings* job = GetJobSettings();
        if (job == nullptr) return false;
        ASetting* lock = job->SettingFromCodeName(
            AQWString(com_qw_dropwell_util_2_3_3::kSettingCodeNames[kQWSizeInfoReadingLocked]));
        return lock->GetValue().ToCodeString() ==
               AQWString(com_qw_dropwell_util_2_3_3::kTrueCodeName);
    } catch (...) {
        return false;
    }
}

bool AJSReadFromJobTicketHeuristic::IsNotApplicable(ASetting const& setting) {
    // Tests one bit instead of comparing whole states, so every state that carries the bit counts,
    // whatever else is set in it.
    return (static_cast<uint32_t>(setting.GetEnabledState()) &
            com_qw_dropwell_util_2_3_3::kEnabledStateNotApplicableBit) != 0;
}
