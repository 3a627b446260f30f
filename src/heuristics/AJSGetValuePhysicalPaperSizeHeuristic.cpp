// The zero-custom-size replacement.
#include "heuristics/AJSGetValuePhysicalPaperSizeHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "values/APaperSize.h"

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::APaperSize;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

AJSGetValuePhysicalPaperSizeHeuristic::AClassFactory<AJSGetValuePhysicalPaperSizeHeuristic>
    AJSGetValuePhysicalPaperSizeHeuristic::sFactory("AJSGetValuePhysicalPaperSizeHeuristic");

namespace {
const bool sRegistered = (AJSGetValuePhysicalPaperSizeHeuristic::sFactory.Register(), true);
}

// Static, so that the borderless heuristic applies the same rule without an object of this class.
void AJSGetValuePhysicalPaperSizeHeuristic::ReplaceZeroCustomSize(ASettingValueResource& value,
                                                                  AJobSettings const& job) {
    APaperSize const* size = QWSettingValue::ValueToPaperSize(value);
    if (!size->IsCustom()) {
        return;
    }
    const PMRect paper = size->GetPaperRect();
    // Compares each edge with 0.0 exactly, not the width or height: a rectangle with bottom 792
    // and right 612 is kept, and a single edge that is not zero is enough to keep it.
    if (paper.top != 0.0 || paper.left != 0.0 || paper.bottom != 0.0 || paper.right != 0.0) {
        return;
    }
    // The logical paper size may have no value, so value can be empty afterwards; a caller has to
    // test it before treating it as a paper size again.
    value = job.GetSettingValue(AQWString(kSettingCodeNames[kQWPaperInfo]));
}

void AJSGetValuePhysicalPaperSizeHeuristic::ExecuteGetValue(ASettingValueResource& value) {
    // Both tests must precede the call, which reads value as a paper size at once and takes the
    // job by reference.
    if (value.empty() || GetJobSettings() == nullptr) {
        return;
    }
    ReplaceZeroCustomSize(value, *GetJobSettings());
}
