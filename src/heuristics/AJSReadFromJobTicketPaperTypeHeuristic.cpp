/*
 * Swaps the paper type read for the setting's own value of the same code name, so later code works
 * with the setting's value.
 */
#include "heuristics/AJSReadFromJobTicketPaperTypeHeuristic.h"

#include "engine/ASetting.h"

using com_qw_dropwell_util_2_3_3::ASettingValueResource;

void AJSReadFromJobTicketPaperTypeHeuristic::Execute(ASettingValueResource& value) {
    const ASettingValueResource own = HeuristicSetting()->FindValueMatchingCodeName(value.ToCodeString());
    // A code name the setting lacks leaves the value as read.
    if (!own.empty()) value = own;
}

AJSReadFromJobTicketPaperTypeHeuristic::AClassFactory<AJSReadFromJobTicketPaperTypeHeuristic> AJSReadFromJobTicketPaperTypeHeuristic::sFactory("AJSReadFromJobTicketPaperTypeHeuristic");

namespace {
const bool sRegistered = (AJSReadFromJobTicketPaperTypeHeuristic::sFactory.Register(), true);
}
