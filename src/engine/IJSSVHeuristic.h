// IJSSVHeuristic: a SetValue heuristic, held by the job; it reacts to a change of its source
// setting, as a rule by setting its target setting through the job.
#ifndef QW_ENGINE_IJSSVHEURISTIC_H
#define QW_ENGINE_IJSSVHEURISTIC_H

#include "engine/IJSHeuristic.h"

class IJSSVHeuristic : public IJSHeuristic {
public:
    virtual void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource oldValue,
                         com_qw_dropwell_util_2_3_3::ASettingValueResource newValue) = 0;
    virtual void SetSourceCodeName(com_qw_dropwell_util_2_3_3::AQWString const& codeName) = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString const& GetSourceCodeName() const = 0;
    // The target is the setting code name the heuristic serves.
    virtual void SetTargetCodeName(com_qw_dropwell_util_2_3_3::AQWString const& codeName) = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString const& GetTargetCodeName() const = 0;
};

#endif
