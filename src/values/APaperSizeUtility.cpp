// The borderless counterpart of a paper size.
#include "values/APaperSizeUtility.h"

#include <CoreServices/CoreServices.h>

#include <cstdlib>

#include "foundation/AQWBadParameterException.h"
#include "values/APaperSize.h"
#include "values/AValueTextScanner.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Sizes match within this many points.
long long Tolerance() {
    SInt32 version = 0;
    // The version is binary-coded decimal, 0x1020 being 10.2.0. If the query fails, the system
    // counts as 10.2 and the narrower tolerance applies.
    if (Gestalt(gestaltSystemVersion, &version) != noErr) {
        version = 0x1020;
    }
    return version < 0x1020 ? 5 : 1;
}

struct Traits {
    PMRect paper = {0, 0, 0, 0};
    long long width = 0;
    long long height = 0;
    bool autoDuplex = false;
    bool manualDuplex = false;
};

// What a value answers, read through its tags so that any value answering them takes part.
Traits Read(ISettingValue const* value) {
    Traits traits;
    value->GetRectForKey(AQWString(kPaperSizePaperRectTag), traits.paper);
    // Adding 0.5 rounds to whole points, so 611.6 and 612.3 both compare as 612. Saturating to 32
    // bits keeps the later long long differences from overflowing.
    traits.width = SaturatingInt32(traits.paper.right - traits.paper.left + 0.5);
    traits.height = SaturatingInt32(traits.paper.bottom - traits.paper.top + 0.5);
    value->GetBooleanForKey(AQWString(kPaperSizeAutoduplexTag), traits.autoDuplex);
    value->GetBooleanForKey(AQWString(kPaperSizeManualduplexTag), traits.manualDuplex);
    return traits;
}

bool Answers(ISettingValue const* value, CFStringRef tag) {
    bool answer = false;
    value->GetBooleanForKey(AQWString(tag), answer);
    return answer;
}

}  // namespace

bool APaperSizeUtility::GetBorderlessAnalog(std::vector<ASettingValueResource> const& sizes,
                                            ASettingValueResource const& size,
                                            ASettingValueResource& result) {
    if (size.empty()) {
        return false;
    }
    const long long tolerance = Tolerance();
    const Traits wanted = Read(size.get());
    ASettingValueResource const* customBorderless = nullptr;
    bool plainOfSameSize = false;
    std::vector<ASettingValueResource const*> candidates;
    for (ASettingValueResource const& entry : sizes) {
        // Noted before the size test, because this entry is needed as a template even when its own
        // dimensions do not match.
        if (entry.ToCodeString() == kCustomBorderlessPaperSizeCodeName) {
            customBorderless = &entry;
        }
        const Traits traits = Read(entry.get());
        if (std::llabs(traits.width - wanted.width) > tolerance ||
            std::llabs(traits.height - wanted.height) > tolerance) {
            continue;
        }
        // A listed size with these dimensions that is not borderless rules out the custom fallback
        // further down, but the search for a borderless one goes on.
        if (!Answers(entry.get(), kPaperSizeFullBleedTag)) {
            plainOfSameSize = true;
            continue;
        }
        // Both duplex flags agree, so no later entry can be better and the first such entry wins.
        if (traits.autoDuplex == wanted.autoDuplex && traits.manualDuplex == wanted.manualDuplex) {
            result = entry;
            return true;
        }
        candidates.push_back(&entry);
    }
    if (!candidates.empty()) {
        for (ASettingValueResource const* candidate : candidates) {
            const Traits traits = Read(candidate->get());
            // Each candidate differs in at least one flag, so one agreeing flag is the best left.
            // If auto is wanted without manual, a candidate with both flags beats an earlier one
            // with manual only. When none agrees, the first candidate is taken.
            if (traits.autoDuplex == wanted.autoDuplex ||
                traits.manualDuplex == wanted.manualDuplex) {
                result = *candidate;
                return true;
            }
        }
        result = *candidates.front();
        return true;
    }
    if (!Answers(size.get(), kPaperSizeIsCustomTag) || plainOfSameSize ||
        customBorderless == nullptr) {
        return false;
    }
    // The list's own value stays as it is: the answer is a copy sized like the custom size.
    result = ASettingValueResource(customBorderless->get()->Copy());
    // The caller's result has already been replaced here, so the exception leaves it empty.
    if (result.empty()) {
        throw AQWBadParameterException();
    }
    APaperSize* copy = value_cast<APaperSize>(result);
    // The unrounded size is moved to the origin: paper {-18, -18, 774, 594} becomes {0, 0, 792,
    // 612}. Using it for the page too makes all margins zero.
    const PMRect rect = {0, 0, wanted.paper.bottom - wanted.paper.top,
                         wanted.paper.right - wanted.paper.left};
    copy->SetPaperRect(rect);
    copy->SetPageRect(rect);
    return true;
}

}  // namespace com_qw_dropwell_util_2_3_3
