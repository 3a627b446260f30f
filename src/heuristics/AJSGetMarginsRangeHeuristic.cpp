// The margin range of another setting's paper size, and the heuristic's dictionary form.
#include "heuristics/AJSGetMarginsRangeHeuristic.h"

#include <set>
#include <string>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AutoResource.h"
#include "values/APaperSize.h"

using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AQWException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

const CFStringRef kGetMarginsRangePaperSettingNameKey = CFSTR("PaperSettingName");
const CFStringRef kGetMarginsRangeRangesCountKey = CFSTR("RangesCount");
// RangeKey puts the range number in place of %d, so range 2 is stored under "Range2LowerBound" and
// "Range2UpperBound". RangeNumberOfKey spells out the same prefix and suffixes by hand, so the
// formats and that parser have to change together.
const CFStringRef kGetMarginsRangeLowerBoundKey = CFSTR("Range%dLowerBound");
const CFStringRef kGetMarginsRangeUpperBoundKey = CFSTR("Range%dUpperBound");

AJSGetMarginsRangeHeuristic::AClassFactory<AJSGetMarginsRangeHeuristic>
    AJSGetMarginsRangeHeuristic::sFactory("AJSGetMarginsRangeHeuristic");

namespace {
// Runs during static initialization; sFactory is defined above in the same file and is therefore
// constructed before Register is called on it.
const bool sRegistered = (AJSGetMarginsRangeHeuristic::sFactory.Register(), true);

// The key of range i made from one of the two formats.
AQWString RangeKey(CFStringRef format, int i) {
    AutoResource<CFStringRef> key(CFStringCreateWithFormat(nullptr, nullptr, format, i));
    return AQWString(key.get());
}

// The range number n of a key written "Range" n "LowerBound" or "Range" n "UpperBound" (n in
// decimal, without leading zeros, as the formats write it); 0 for any other key.
long long RangeNumberOfKey(CFTypeRef key) {
    // A CFDictionary may hold keys of other types, so the type is checked before the cast to
    // CFStringRef.
    if (key == nullptr || CFGetTypeID(key) != CFStringGetTypeID()) {
        return 0;
    }
    std::string text;
    // A key that cannot be turned into a C string counts as a foreign key and does not fail the
    // whole read.
    try {
        text = AQWString(static_cast<CFStringRef>(key)).GetCString();
    } catch (AQWException const&) {
        return 0;
    }
    static char const kPrefix[] = "Range";
    const std::size_t prefix = sizeof(kPrefix) - 1;
    if (text.compare(0, prefix, kPrefix) != 0) {
        return 0;
    }
    std::size_t end = prefix;
    long long number = 0;
    // For "Range12LowerBound" end moves from 5 to 7 and number becomes 12. Stopping after 11
    // digits keeps number far inside long long; a longer run leaves a digit at the front of rest,
    // so the suffix test rejects the key.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - prefix < 11) {
        number = number * 10 + (text[end] - '0');
        ++end;
    }
    // "Range01LowerBound" is refused because RangeKey would look for range 1 under
    // "Range1LowerBound" and miss it.
    if (end == prefix || text[prefix] == '0') {
        return 0;
    }
    const std::string rest = text.substr(end);
    return rest == "LowerBound" || rest == "UpperBound" ? number : 0;
}

}  // namespace

AJSGetMarginsRangeHeuristic::ARangeBounds::ARangeBounds(ADictionary const& dictionary, int i)
    : fLower(0.0), fUpper(0.0) {
    dictionary.GetData(RangeKey(kGetMarginsRangeLowerBoundKey, i), &fLower);
    dictionary.GetData(RangeKey(kGetMarginsRangeUpperBoundKey, i), &fUpper);
}

void AJSGetMarginsRangeHeuristic::ARangeBounds::WriteToDictionary(ADictionary& dictionary,
                                                                  int i) const {
    dictionary.SetData(RangeKey(kGetMarginsRangeLowerBoundKey, i), fLower);
    dictionary.SetData(RangeKey(kGetMarginsRangeUpperBoundKey, i), fUpper);
}

void AJSGetMarginsRangeHeuristic::FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param) {
    AJSGetValueHeuristic::FinalConstruct(param);
    if (param == nullptr || param->fPrototype == nullptr) {
        return;
    }
    // With a prototype of another class the cast gives null, and the clone keeps an empty setting
    // name and no ranges.
    auto const* prototype = dynamic_cast<AJSGetMarginsRangeHeuristic const*>(param->fPrototype);
    if (prototype != nullptr) {
        fPaperSettingName = prototype->fPaperSettingName;
        fRanges = prototype->fRanges;
    }
}

ADictionary AJSGetMarginsRangeHeuristic::GetDictionary() const {
    ADictionary dictionary = AJSGetValueHeuristic::GetDictionary();
    dictionary.SetData(AQWString(kGetMarginsRangePaperSettingNameKey), fPaperSettingName);
    dictionary.SetData(AQWString(kGetMarginsRangeRangesCountKey), static_cast<int>(fRanges.size()));
    // Ranges are numbered by their place in the list, not by the number they were read under: if
    // range 2 of 3 was passed over, the former range 3 is written as range 2 and the count is 2.
    for (std::size_t p = 0; p < fRanges.size(); ++p) {
        fRanges[p].WriteToDictionary(dictionary, static_cast<int>(p + 1));
    }
    return dictionary;
}

void AJSGetMarginsRangeHeuristic::ReadDictionary(ADictionary const& dictionary) {
    // The old state is dropped first and the new one is gathered in locals that are swapped in at
    // the end. An exception on the way therefore leaves no name and no ranges, never a mixture of
    // old and new.
    fRanges.clear();
    fPaperSettingName.Clear();
    AJSGetValueHeuristic::ReadDictionary(dictionary);
    if (!dictionary.ContainsKey(AQWString(kGetMarginsRangePaperSettingNameKey))) {
        return;
    }
    AQWString paperSettingName;
    dictionary.GetData(AQWString(kGetMarginsRangePaperSettingNameKey), &paperSettingName);
    // Without a count no range is read, but the paper setting's name is still taken over.
    int count = 0;
    if (dictionary.ContainsKey(AQWString(kGetMarginsRangeRangesCountKey))) {
        dictionary.GetData(AQWString(kGetMarginsRangeRangesCountKey), &count);
    }

    // Ranges 1 .. count in ascending number, found from the keys the dictionary holds: a count
    // far above the keys present costs nothing.
    std::set<int> numbers;
    CFDictionaryRef cf = dictionary.GetCFDictionary();
    const CFIndex size = cf != nullptr ? CFDictionaryGetCount(cf) : 0;
    if (size > 0 && count > 0) {
        std::vector<void const*> keys(static_cast<std::size_t>(size));
        CFDictionaryGetKeysAndValues(cf, keys.data(), nullptr);
        for (void const* key : keys) {
            const long long number = RangeNumberOfKey(key);
            // The comparison is made in long long: a key may carry up to 11 digits, and only a
            // number not above count is sure to fit the int it is cast to.
            if (number >= 1 && number <= count) {
                // The set merges the lower and upper key of one range and sorts the numbers; keys
                // for ranges 3 and 1 give 1, 3.
                numbers.insert(static_cast<int>(number));
            }
        }
    }
    std::vector<ARangeBounds> ranges;
    for (int i : numbers) {
        try {
            ranges.push_back(ARangeBounds(dictionary, i));
        } catch (AQWNotFoundException const&) {
            // A range with a missing bound is passed over; the list closes up.
        }
    }
    fPaperSettingName.Swap(paperSettingName);
    fRanges.swap(ranges);
}

// Relies on ExecuteGetValue having checked that there is a job and a setting name.
int AJSGetMarginsRangeHeuristic::ComputeRange() const {
    ASettingValueResource paper;
    try {
        paper = GetJobSettings()->SettingFromCodeName(fPaperSettingName)->GetValue();
    } catch (AQWException const&) {
        return 0;
    }
    if (paper.empty()) {
        return 0;
    }
    const PMRect margins = QWSettingValue::ValueToPaperSize(paper)->GetPaperSizeMargins();
    // Four zero margins give 0 even when the first range starts at 0 and would contain them.
    if (margins.top == 0.0 && margins.left == 0.0 && margins.bottom == 0.0 &&
        margins.right == 0.0) {
        return 0;
    }
    // Both ranges are needed: with a single one the result is 0, even if a margin lies in it.
    if (fRanges.size() < 2) {
        return 0;
    }
    // The first range wins over the second. With ranges 0 to 10 and 10 to 20, a right margin of 5
    // gives 1 although the bottom margin is 12; with all four margins at 12 the result is 2.
    ARangeBounds const& first = fRanges[0];
    if (first.Contains(margins.top) || first.Contains(margins.left) ||
        first.Contains(margins.bottom) || first.Contains(margins.right)) {
        return 1;
    }
    return fRanges[1].Contains(margins.bottom) ? 2 : 0;
}

void AJSGetMarginsRangeHeuristic::ExecuteGetValue(ASettingValueResource& value) {
    if (value.empty()) {
        return;
    }
    int result = 0;
    // Without a job or a setting name the value is still replaced, by 0; only an empty incoming
    // value is left as it was.
    if (GetJobSettings() != nullptr && !fPaperSettingName.IsEmpty()) {
        result = ComputeRange();
    }
    value = QWSettingValue::SInt32ToValue(result);
}
