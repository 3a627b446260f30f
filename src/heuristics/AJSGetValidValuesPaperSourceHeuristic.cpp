/*
 * Narrows a pick of paper sources to those that can take the job's custom paper size. Execute
 * reads the physical paper size and returns without change when it is empty or not custom.
 * Otherwise it resolves each reference through the heuristic's own setting and lets Accepts judge
 * it, which in turn compares the paper with the source's supported range.
 */
#include "heuristics/AJSGetValidValuesPaperSourceHeuristic.h"

#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWString.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/ASettingValueResource.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGetValidValuesPaperSourceHeuristic::AClassFactory<AJSGetValidValuesPaperSourceHeuristic>
    AJSGetValidValuesPaperSourceHeuristic::sFactory(kHeuristicClassKeys[0]);

namespace {
const bool sRegistered = (AJSGetValidValuesPaperSourceHeuristic::sFactory.Register(), true);
}  // namespace

// The tolerance widens both ends of a source's range, in the unit of the paper rectangle.
AJSGetValidValuesPaperSourceHeuristic::AJSGetValidValuesPaperSourceHeuristic() : fTolerance(1.0) {}

AJSGetValidValuesPaperSourceHeuristic::AJSGetValidValuesPaperSourceHeuristic(double tolerance)
    : fTolerance(tolerance) {}

void AJSGetValidValuesPaperSourceHeuristic::FinalConstruct(
    ACRJSHeuristicEnvir::AConstructParam* param) {
    AJSGetValidValuesHeuristic::FinalConstruct(param);
    if (param != nullptr && param->fPrototype != nullptr) {
        auto const* prototype =
            dynamic_cast<AJSGetValidValuesPaperSourceHeuristic const*>(param->fPrototype);
        if (prototype != nullptr) fTolerance = prototype->fTolerance;
    }
}

bool AJSGetValidValuesPaperSourceHeuristic::PaperSourceSupportsPaperSize(
    APaperSource const* source, PMRect const& paperRect) const {
    // Both flags are needed to skip the measurement; a source with only one of them is still
    // compared with its range.
    if (source->SupportsCustomPaperSizes() && source->GetMediaSizesValidationIgnore()) {
        return true;
    }
    const PMRect range = source->GetSupportedPaperSizes();
    const double width = paperRect.right - paperRect.left;
    const double height = paperRect.bottom - paperRect.top;
    // With a tolerance of 1 and a largest width of 612, a width of 612.8 passes and 613.5 does
    // not.
    return range.left - fTolerance <= width && width <= range.right + fTolerance &&
           range.top - fTolerance <= height && height <= range.bottom + fTolerance;
}

bool AJSGetValidValuesPaperSourceHeuristic::Accepts(ASettingValueResource const& value,
                                                    PMRect const& paperRect) const {
    // A reference that names no value (the empty default of a pick) is simply not accepted.
    if (value.empty()) return false;
    APaperSource const* source = QWSettingValue::ValueToPaperSource(value);
    // An all-zero rectangle has no dimensions to compare, so the source only has to support custom
    // sizes.
    if (paperRect.top == 0.0 && paperRect.left == 0.0 && paperRect.bottom == 0.0 &&
        paperRect.right == 0.0) {
        return source->SupportsCustomPaperSizes();
    }
    return PaperSourceSupportsPaperSize(source, paperRect);
}

void AJSGetValidValuesPaperSourceHeuristic::Execute(ValuePick<unsigned int>& pick) {
    AJobSettings* const job = &RequireJob();
    ASetting const* physical =
        job->SettingFromCodeName(AQWString(kSettingCodeNames[kQWPhysicalPaperSize]));
    const ASettingValueResource value = physical->GetValue();
    if (value.empty()) return;
    APaperSize const* size = QWSettingValue::ValueToPaperSize(value);
    if (!size->IsCustom()) return;
    const PMRect paperRect = size->GetPaperRect();
    ASetting const* own = job->SettingFromCodeName(GetSettingCodeName());

    // Built apart from pick, so an exception while a reference is being judged leaves the caller's
    // pick whole.
    ValuePick<unsigned int> narrowed;
    for (unsigned int reference : pick.values()) {
        if (Accepts(own->ResolveValueReference(reference), paperRect)) {
            narrowed.values().push_back(reference);
        }
    }
    // The default is judged by itself, whether or not the list holds it. If it is refused, the
    // first source kept takes its place; if none was kept, the default stays as a new ValuePick
    // has it.
    if (Accepts(own->ResolveValueReference(pick.defaultVal()), paperRect)) {
        narrowed.defaultVal() = pick.defaultVal();
    } else if (!narrowed.values().empty()) {
        narrowed.defaultVal() = narrowed.values().front();
    }
    pick = narrowed;
}
