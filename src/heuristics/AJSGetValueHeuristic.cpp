// The re-entry guard of the GetValue heuristics.
#include "heuristics/AJSGetValueHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWNotFoundException.h"
#include "values/APaperSize.h"

namespace {

// Marks the heuristic as running for the life of the scope, also when a failure ends it.
class ARunningMark {
public:
    explicit ARunningMark(bool& flag) : fFlag(flag) { fFlag = true; }
    ~ARunningMark() { fFlag = false; }
    ARunningMark(ARunningMark const&) = delete;
    ARunningMark& operator=(ARunningMark const&) = delete;

private:
    bool& fFlag;
};

}  // namespace

void AJSGetValueHeuristic::Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) {
    if (fExecuting) {
        return;
    }
    ARunningMark mark(fExecuting);
    auto const* given = value.get();
    ExecuteGetValue(value);
    if (!value.empty() && value.get() != given) AnswerOwnValue(value);
}

void AJSGetValueHeuristic::AnswerOwnValue(
    com_qw_dropwell_util_2_3_3::ASettingValueResource& value) const {
    using namespace com_qw_dropwell_util_2_3_3;
    // A custom size is its geometry: the setting's own "custom" would lose it.
    if (auto const* size = dynamic_cast<APaperSize const*>(value.get())) {
        if (size->IsCustom()) return;
    }
    AJobSettings const* job = GetJobSettings();
    if (job == nullptr) return;
    try {
        ASetting const* own = job->SettingFromCodeName(GetSettingCodeName());
        ASettingValueResource const mine =
            own->ResolveValueReference(own->MakeValueReferenceNoAdd(value));
        if (!mine.empty()) value = mine;
    } catch (AQWNotFoundException const&) {
        // The setting holds no value of that code name (or is not in the job): the value
        // reported is handed out as it is.
    }
}
