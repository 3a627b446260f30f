// The re-entry guard of the GetValue heuristics.
#include "heuristics/AJSGetValueHeuristic.h"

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
    ExecuteGetValue(value);
}
