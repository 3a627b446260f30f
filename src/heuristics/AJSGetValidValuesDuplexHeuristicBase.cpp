/*
 * Narrows a pick according to whether the job's custom paper size fits a stored range of widths
 * and heights. The bounds come from a prototype or a dictionary and are held in 1/2400 inch, while
 * paper is measured in points and converted for the comparison. Both decision methods first fetch
 * the custom paper and leave the pick alone if there is none. They then look up values of the
 * heuristic's own setting by code name, and either erase one reference or replace the pick by a
 * single state.
 */
#include "heuristics/AJSGetValidValuesDuplexHeuristicBase.h"

#include <algorithm>
#include <map>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWString.h"
#include "values/APaperSize.h"
#include "values/ASettingValueResource.h"

using namespace com_qw_dropwell_util_2_3_3;

const CFStringRef kSizeConstraintKeyTop = CFSTR("SizeConstraintMinHeight");
const CFStringRef kSizeConstraintKeyLeft = CFSTR("SizeConstraintMinWidth");
const CFStringRef kSizeConstraintKeyRight = CFSTR("SizeConstraintMaxWidth");
const CFStringRef kSizeConstraintKeyBottom = CFSTR("SizeConstraintMaxHeight");

namespace {

// Points in one unit of 1/2400 inch.
const double kPointsPerUnit = 0.03;
// 2^64: no upper bound.
const double kUnbounded = 18446744073709551616.0;

// An absent key leaves the bound at its earlier value, so a dictionary can change some bounds
// only. The number goes through a local, so a failing read does not touch the bound.
void ReadBound(ADictionary const& dictionary, CFStringRef key, double& bound) {
    const AQWString name(key);
    if (!dictionary.ContainsKey(name)) return;
    double value = 0;
    dictionary.GetData(name, &value);
    bound = value;
}

}  // namespace

// PMRect lists its fields as top, left, bottom, right, so the two zeros are the minimums and the
// two large values the maximums.
AJSGetValidValuesDuplexHeuristicBase::AJSGetValidValuesDuplexHeuristicBase()
    : fSizeConstraint{0.0, 0.0, kUnbounded, kUnbounded} {}

void AJSGetValidValuesDuplexHeuristicBase::FinalConstruct(
    ACRJSHeuristicEnvir::AConstructParam* param) {
    AJSGetValidValuesHeuristic::FinalConstruct(param);
    if (param != nullptr && param->fPrototype != nullptr) {
        auto const* prototype =
            dynamic_cast<AJSGetValidValuesDuplexHeuristicBase const*>(param->fPrototype);
        if (prototype != nullptr) fSizeConstraint = prototype->fSizeConstraint;
    }
}

ADictionary AJSGetValidValuesDuplexHeuristicBase::GetDictionary() const {
    ADictionary dictionary = AJSGetValidValuesHeuristic::GetDictionary();
    dictionary.SetData(AQWString(kSizeConstraintKeyTop), fSizeConstraint.top);
    dictionary.SetData(AQWString(kSizeConstraintKeyLeft), fSizeConstraint.left);
    dictionary.SetData(AQWString(kSizeConstraintKeyRight), fSizeConstraint.right);
    dictionary.SetData(AQWString(kSizeConstraintKeyBottom), fSizeConstraint.bottom);
    return dictionary;
}

void AJSGetValidValuesDuplexHeuristicBase::ReadDictionary(ADictionary const& dictionary) {
    // The bounds are then stored one after another; if a later one raises, the earlier ones have
    // already changed.
    AJSGetValidValuesHeuristic::ReadDictionary(dictionary);
    ReadBound(dictionary, kSizeConstraintKeyTop, fSizeConstraint.top);
    ReadBound(dictionary, kSizeConstraintKeyLeft, fSizeConstraint.left);
    ReadBound(dictionary, kSizeConstraintKeyRight, fSizeConstraint.right);
    ReadBound(dictionary, kSizeConstraintKeyBottom, fSizeConstraint.bottom);
}

bool AJSGetValidValuesDuplexHeuristicBase::GetCustomPaperRect(PMRect& paperRect) const {
    ASetting const* physical =
        RequireJob().SettingFromCodeName(AQWString(kSettingCodeNames[kQWPhysicalPaperSize]));
    const ASettingValueResource value = physical->GetValue();
    if (value.empty()) return false;
    APaperSize const* size = QWSettingValue::ValueToPaperSize(value);
    if (!size->IsCustom()) return false;
    paperRect = size->GetPaperRect();
    return true;
}

bool AJSGetValidValuesDuplexHeuristicBase::IsOutside(PMRect const& paperRect) const {
    // A width of 612 points becomes about 20400 units, since 72 / 2400 = 0.03 points per unit.
    const double width = (paperRect.right - paperRect.left) / kPointsPerUnit;
    const double height = (paperRect.bottom - paperRect.top) / kPointsPerUnit;
    // Written as comparisons that are false for NaN, so that a bound or a size that is not a
    // number never puts a size outside.
    return fSizeConstraint.left > width || width > fSizeConstraint.right ||
           fSizeConstraint.top > height || height > fSizeConstraint.bottom;
}

unsigned int AJSGetValidValuesDuplexHeuristicBase::FindOwnValue(CFStringRef codeName) const {
    ASetting const* own = RequireJob().SettingFromCodeName(GetSettingCodeName());
    const AQWString wanted(codeName);
    for (auto const& entry : own->GetAllValidValues(true)) {
        if (entry.second.ToCodeString() == wanted) return entry.first;
    }
    // 0 stands for "not found", and both callers then leave the pick as it is.
    return 0;
}

bool AJSGetValidValuesDuplexHeuristicBase::Erase(ValuePick<unsigned int>& pick,
                                                 unsigned int reference, bool keepLast) {
    std::vector<unsigned int>& list = pick.values();
    const auto found = std::find(list.begin(), list.end(), reference);
    if (found == list.end()) return false;
    if (keepLast && list.size() <= 1) return false;
    list.erase(found);
    // Erasing 7 from 4, 7, 9 with default 7 leaves 4, 9 and default 4; erasing 9 instead leaves
    // the default at 7.
    if (pick.defaultVal() == reference) {
        // An emptied list leaves no value to name: the default becomes the empty reference.
        pick.defaultVal() = list.empty() ? 0u : list.front();
    }
    return true;
}

void AJSGetValidValuesDuplexHeuristicBase::EraseWhenOutside(ValuePick<unsigned int>& pick,
                                                            CFStringRef codeName,
                                                            bool keepLast) const {
    PMRect paperRect;
    if (!GetCustomPaperRect(paperRect)) return;
    const unsigned int reference = FindOwnValue(codeName);
    if (reference == 0) return;
    if (pick.find(reference) == pick.end()) return;
    if (!IsOutside(paperRect)) return;
    Erase(pick, reference, keepLast);
}

void AJSGetValidValuesDuplexHeuristicBase::DisableWhenOutside(ValuePick<unsigned int>& pick) const {
    PMRect paperRect;
    if (!GetCustomPaperRect(paperRect)) return;
    ASetting const* own = RequireJob().SettingFromCodeName(GetSettingCodeName());
    if (pick.values().empty()) return;
    const ASettingValueResource first = own->ResolveValueReference(pick.values().front());
    // Only the first listed state is examined; a pick that starts with any other state is left
    // alone.
    if (first.ToCodeString() != AQWString(kMutableEnabledStateCodeName)) return;
    if (!IsOutside(paperRect)) return;
    // Looked up before the pick is touched, so a setting without the disabled state keeps its
    // pick.
    const unsigned int disabled = FindOwnValue(kMutableDisabledStateCodeName);
    if (disabled == 0) return;
    // List and default are set together, so the default is still a member of the list.
    pick.values().assign(1, disabled);
    pick.defaultVal() = disabled;
}
