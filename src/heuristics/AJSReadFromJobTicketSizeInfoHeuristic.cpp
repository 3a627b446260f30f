/*
 * Substitutes the setting's current value for the value read, and changes the setting's weight,
 * only while size reading is locked; otherwise both stay untouched.
 */
#include "heuristics/AJSReadFromJobTicketSizeInfoHeuristic.h"

#include "engine/ASetting.h"

using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// Never throws: any failure leaves the value read as it was.
void AJSReadFromJobTicketSizeInfoHeuristic::Execute(ASettingValueResource& value) {
    try {
        if (!IsSizeReadingLocked()) return;
        ASetting* setting = HeuristicSetting();
        // Fetched before SetWeight but assigned after it, so a throw from either step leaves the
        // value read intact.
        const ASettingValueResource current = setting->GetValue();
        setting->SetWeight(setting->GetTicketWeight());
        value = current;
    } catch (...) {
    }
}

AJSReadFromJobTicketSizeInfoHeuristic::AClassFactory<AJSReadFromJobTicketSizeInfoHeuristic> AJSReadFromJobTicketSizeInfoHeuristic::sFactory("AJSReadFromJobTicketSizeInfoHeuristic");

namespace {
const bool sRegistered = (AJSReadFromJobTicketSizeInfoHeuristic::sFactory.Register(), true);
}
