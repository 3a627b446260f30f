// AJSSetValueHeuristic: the base of the set-value heuristics. It ties a source setting, whose
// change runs it, to a target setting (the setting code name it serves); its dictionary
// carries the source under "SourceSettingName" (kSourceNameKey) beside the class name.
#ifndef QW_HEURISTICS_AJSSETVALUEHEURISTIC_H
#define QW_HEURISTICS_AJSSETVALUEHEURISTIC_H

#include <CoreFoundation/CoreFoundation.h>

#include "engine/IJSSVHeuristic.h"
#include "heuristics/AJSBaseHeuristic.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {
class ASetting;
}

// "SourceSettingName": the code name of the source setting in a set-value dictionary.
extern const CFStringRef kSourceNameKey;

class AJSSetValueHeuristic : public AJSBaseHeuristic<IJSSVHeuristic> {
public:
    // The base's work, then, for a clone, the prototype's source.
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param);

    com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const override;
    // The class name, then the source: a missing "SourceSettingName" raises
    // AQWNotFoundException, one that is not a string AQWNotReadyException; the source is
    // then unchanged.
    void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) override;

    void SetSourceCodeName(com_qw_dropwell_util_2_3_3::AQWString const& codeName) override;
    com_qw_dropwell_util_2_3_3::AQWString const& GetSourceCodeName() const override;
    void SetTargetCodeName(com_qw_dropwell_util_2_3_3::AQWString const& codeName) override;
    com_qw_dropwell_util_2_3_3::AQWString const& GetTargetCodeName() const override;

    // The job's source and target settings, not owned; AQWNotFoundException when the code
    // name names no setting of the job, AQWNotReadyException without a job.
    com_qw_dropwell_util_2_3_3::ASetting* GetSource() const;
    com_qw_dropwell_util_2_3_3::ASetting* GetTarget() const;

protected:
    AJSSetValueHeuristic() = default;
    ~AJSSetValueHeuristic() override = default;

    // The job's setting of that code name (as GetSource and GetTarget).
    com_qw_dropwell_util_2_3_3::ASetting* JobSetting(
        com_qw_dropwell_util_2_3_3::AQWString const& codeName) const;

private:
    com_qw_dropwell_util_2_3_3::AQWString fSourceCodeName;
};

#endif
