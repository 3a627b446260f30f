/*
 * Lets the inherited paper-size step settle the value, then examines the result: a custom size
 * whose paper and page rectangles coincide is exchanged for a clone of the setting's
 * custom-borderless value that carries the same rectangles. The value is assigned only as the last
 * step, so an early return leaves the paper-size step's result in place.
 */
#include "heuristics/AJSReadFromJobTicketCustomBorderlessHeuristic.h"

#include <limits>

#include "engine/ASetting.h"
#include "engine/QWSettingValue.h"
#include "values/APaperSize.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::APaperSize;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

// Only the paper-size step's failures pass on; any later failure leaves the value as that
// step left it (an emptied value among them).
void AJSReadFromJobTicketCustomBorderlessHeuristic::Execute(ASettingValueResource& value) {
    AJSReadFromJobTicketPaperSizeHeuristic::Execute(value);
    try {
        APaperSize const* size = QWSettingValue::ValueToPaperSize(value);
        const PMRect paperRect = size->GetPaperRect();
        const PMRect pageRect = size->GetPageRect();
        if (!size->IsCustom()) return;
        // Coinciding rectangles mean no margins. The tolerance is only the machine epsilon, so a
        // margin of 1 point on one edge keeps the plain custom size.
        if (!APaperSize::EqualPMRect(paperRect, pageRect, std::numeric_limits<double>::epsilon())) {
            return;
        }
        const ASettingValueResource borderless = HeuristicSetting()->FindValueMatchingCodeName(
            AQWString(com_qw_dropwell_util_2_3_3::kCustomBorderlessPaperSizeCodeName));
        if (borderless.empty()) return;
        // The rectangles go into a clone, so that the dimensions of this one reading are not
        // written into the value found in the setting.
        ASettingValueResource result = borderless.Clone();
        APaperSize* resultSize = QWSettingValue::ValueToPaperSize(result);
        resultSize->SetPaperRect(paperRect);
        resultSize->SetPageRect(pageRect);
        value = result;
    } catch (...) {
    }
}

AJSReadFromJobTicketCustomBorderlessHeuristic::AClassFactory<AJSReadFromJobTicketCustomBorderlessHeuristic> AJSReadFromJobTicketCustomBorderlessHeuristic::sFactory("AJSReadFromJobTicketCustomBorderlessHeuristic");

namespace {
const bool sRegistered = (AJSReadFromJobTicketCustomBorderlessHeuristic::sFactory.Register(), true);
}
