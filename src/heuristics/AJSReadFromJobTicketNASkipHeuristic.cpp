#include "heuristics/AJSReadFromJobTicketNASkipHeuristic.h"

#include "engine/ASetting.h"

using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// An empty current value empties the value read, so the setting stays as it was.
void AJSReadFromJobTicketNASkipHeuristic::Execute(ASettingValueResource& value) {
    ASetting* setting = HeuristicSetting();
    if (IsNotApplicable(*setting)) value = setting->GetValue();
}

AJSReadFromJobTicketNASkipHeuristic::AClassFactory<AJSReadFromJobTicketNASkipHeuristic> AJSReadFromJobTicketNASkipHeuristic::sFactory("AJSReadFromJobTicketNASkipHeuristic");

namespace {
const bool sRegistered = (AJSReadFromJobTicketNASkipHeuristic::sFactory.Register(), true);
}
