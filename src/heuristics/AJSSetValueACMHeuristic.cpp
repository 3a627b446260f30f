#include "heuristics/AJSSetValueACMHeuristic.h"

#include "foundation/AQWException.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// A failure of the library's family (an empty value, a missing target, a failing reset or a
// heuristic it runs) ends the run quietly; the target keeps what the reset did so far.
// Exceptions of other types pass on.
void AJSSetValueACMHeuristic::Execute(ASettingValueResource oldValue,
                                      ASettingValueResource newValue) {
    try {
        if (newValue.ToCodeString() == AQWString(com_qw_dropwell_util_2_3_3::kTrueCodeName)) {
            AJSSetValueSetDefaultHeuristic::Execute(oldValue, newValue);
        }
    } catch (com_qw_dropwell_util_2_3_3::AQWException const&) {
    }
}

AJSSetValueACMHeuristic::AClassFactory<AJSSetValueACMHeuristic> AJSSetValueACMHeuristic::sFactory("AJSSetValueACMHeuristic");

namespace {
const bool sRegistered = (AJSSetValueACMHeuristic::sFactory.Register(), true);
}
