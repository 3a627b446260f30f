// The one-entry cache of borderless counterparts.
#include "heuristics/PaperSizesCache.h"

#include <map>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "foundation/AQWString.h"
#include "values/APaperSize.h"
#include "values/APaperSizeUtility.h"

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::APaperSize;
using com_qw_dropwell_util_2_3_3::APaperSizeUtility;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;

namespace {

// The value as a custom paper size, or null.
APaperSize const* AsCustomSize(ASettingValueResource const& size) {
    // The cast gives null for an empty handle as well as for a value of another class.
    APaperSize const* paper = dynamic_cast<APaperSize const*>(size.get());
    return paper != nullptr && paper->IsCustom() ? paper : nullptr;
}

// Exact comparison without tolerance: the smallest change of one edge makes another rectangle.
bool SameRect(PMRect const& a, PMRect const& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

PaperSizesCache::PaperSizesCache()
    : fSize(),
      fCounterpart(),
      fFound(false),
      fCustom(false),
      fPaperRect{0, 0, 0, 0},
      fAutoDuplex(false),
      fManualDuplex(false) {}

// Equal names are enough for two sizes that are not custom. The custom data is compared with the
// copies taken in Recalculate, not with fSize, which may hold the very object that was edited. A
// custom size remembered with bottom 800 and then changed in place to 900 still equals fSize, but
// the rectangles differ and the answer is false.
bool PaperSizesCache::IsRemembered(ASettingValueResource const& size) const {
    if (size != fSize) {
        return false;
    }
    APaperSize const* custom = AsCustomSize(size);
    if (custom == nullptr && !fCustom) {
        return true;
    }
    return custom != nullptr && fCustom && SameRect(custom->GetPaperRect(), fPaperRect) &&
           custom->GetAutoDuplex() == fAutoDuplex && custom->GetManualDuplex() == fManualDuplex;
}

bool PaperSizesCache::GetBorderlessAnalog(ASettingValueResource const& size,
                                          ASettingValueResource& counterpart,
                                          AJobSettings const& job) {
    if (!IsRemembered(size)) {
        // If this throws, the caller's counterpart has not been touched yet.
        Recalculate(size, job);
    }
    if (fFound) {
        counterpart = fCounterpart;
    }
    return fFound;
}

void PaperSizesCache::Recalculate(ASettingValueResource const& size, AJobSettings const& job) {
    ASetting const* paperInfo = job.SettingFromCodeName(AQWString(kSettingCodeNames[kQWPaperInfo]));
    // The map is walked by ascending key, which fixes the order in which candidates are offered to
    // the search.
    const std::map<unsigned int, ASettingValueResource> all = paperInfo->GetAllValidValues(true);
    std::vector<ASettingValueResource> candidates;
    candidates.reserve(all.size());
    for (auto const& entry : all) {
        candidates.push_back(entry.second);
    }
    // The search works on a local copy, so an exception in it cannot alter fCounterpart.
    ASettingValueResource counterpart(fCounterpart);
    const bool found = APaperSizeUtility::GetBorderlessAnalog(candidates, size, counterpart);

    // Nothing above failed: the entry changes only now.
    APaperSize const* custom = AsCustomSize(size);
    fSize = size;
    fCounterpart = counterpart;
    // When nothing was found, fFound is false and keeps GetBorderlessAnalog from handing out
    // fCounterpart. The negative answer is remembered too.
    fFound = found;
    fCustom = custom != nullptr;
    // For other sizes the old rectangle and flags stay behind; IsRemembered does not compare them
    // while fCustom is false.
    if (custom != nullptr) {
        fPaperRect = custom->GetPaperRect();
        fAutoDuplex = custom->GetAutoDuplex();
        fManualDuplex = custom->GetManualDuplex();
    }
}
