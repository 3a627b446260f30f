// AJSGetValidValuesHeuristic: the base of every GetValidValues heuristic; each class narrows a
// setting's pick of value references in Execute. Without a job (after SetJobSettings(nullptr),
// or a clone made without one) Execute raises AQWNotReadyException and leaves the pick.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESHEURISTIC_H

#include "engine/IJSGVVHeuristic.h"
#include "foundation/AQWNotReadyException.h"
#include "heuristics/AJSBaseHeuristic.h"

class AJSGetValidValuesHeuristic : public AJSBaseHeuristic<IJSGVVHeuristic> {
protected:
    AJSGetValidValuesHeuristic() = default;
    ~AJSGetValidValuesHeuristic() override = default;

    // The job the heuristic works on; AQWNotReadyException when it has none.
    com_qw_dropwell_util_2_3_3::AJobSettings& RequireJob() const {
        com_qw_dropwell_util_2_3_3::AJobSettings* const job = GetJobSettings();
        if (job == nullptr) throw com_qw_dropwell_util_2_3_3::AQWNotReadyException();
        return *job;
    }
};

#endif
