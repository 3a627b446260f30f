// AJobSettingsParser: where a setting's value elements lie, and the possible-values cache.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "description/AJobSettingsParser.h"
#include "description/JSRuleText.h"
#include "foundation/AQWExceptions.h"
#include "values/AAttributeValueDecoder.h"
#include "values/AIntegerValue.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

AAttribute* AJobSettingsParser::GetSettingValuesTag(AQWString const& codeName) const {
    auto cached = possibleValuesCache.find(codeName);
    if (cached != possibleValuesCache.end()) return cached->second;
    AAttributePath path(codeName);
    path.AppendPathComponent(AQWString("possible-values"));
    AAttribute* tag = GetJobSettingsRootTag()->GetRelativeChild(path, true);
    possibleValuesCache.emplace(codeName, tag);
    return tag;
}

bool AJobSettingsParser::IsRangeValueTag(AAttribute const& tag) {
    if (tag.GetType(true) != kAttribTypeNone) return false;
    if (tag.GetNumChildren(true) != 2) return false;
    return tag.NamedChildExists(AQWString("minimum"), true) &&
           tag.NamedChildExists(AQWString("maximum"), true);
}

namespace {

// A range bound: the child's integer, read as an unsigned 16-bit number.
unsigned int RangeBound(AAttribute const& range, char const* name, AQWString const& typeName,
                        unsigned int ordinal) {
    AAttribute* bound = range.GetNamedChild(AQWString(name), true);
    AAttributeValueDecoder decoder(*bound, static_cast<int>(ordinal));
    ASettingValueResource value(typeName, &decoder);
    return static_cast<uint16_t>(value_cast<AIntegerValue>(value)->GetValue());
}

// The parts of first..last that no run of `runs` holds, in increasing order.
std::vector<std::pair<unsigned int, unsigned int> > UncoveredRuns(
    std::map<unsigned int, unsigned int> const& runs, unsigned int first, unsigned int last) {
    std::vector<std::pair<unsigned int, unsigned int> > gaps;
    unsigned int next = first;  // the lowest number not yet placed in a gap or found covered
    auto run = runs.upper_bound(first);
    if (run != runs.begin()) --run;
    for (; run != runs.end() && run->first <= last; ++run) {
        if (run->second < next) continue;
        if (run->first > next) gaps.emplace_back(next, run->first - 1);
        if (run->second >= last) return gaps;
        next = run->second + 1;
    }
    gaps.emplace_back(next, last);
    return gaps;
}

// Adds first..last to `runs`, merging the runs it overlaps or touches.
void Cover(std::map<unsigned int, unsigned int>& runs, unsigned int first, unsigned int last) {
    auto run = runs.upper_bound(first);
    if (run != runs.begin()) {
        auto before = std::prev(run);
        if (before->second + 1 >= first) run = before;
    }
    while (run != runs.end() && run->first <= last + 1) {
        first = std::min(first, run->first);
        last = std::max(last, run->second);
        run = runs.erase(run);
    }
    runs.emplace(first, last);
}

}  // namespace

void AJobSettingsParser::MakeSettingValues(std::vector<AAttribute*> const& valueTags,
                                           AQWString const& codeName, std::string const& typeName,
                                           ValueMap& values, ValueNameMap& valueNames) {
    (void)codeName;  // names the setting in a failure's text only
    bool const isInteger = typeName == AIntegerValue::kTypeName;
    AQWString const type(typeName.c_str());
    std::set<int> explicitIntegers;
    std::vector<AAttribute*> ranges;
    unsigned int index = 0;
    bool full = false;

    for (AAttribute* tag : valueTags) {
        if (tag == nullptr) continue;
        try {
            if (IsRangeValueTag(*tag)) {
                ranges.push_back(tag);
                continue;
            }
            std::string const name = JSRuleText::ToBytes(tag->GetName());
            if (name == "Default") continue;
            if (values.count(name) != 0) continue;
            if (!HasRoomForValues(values.size(), 1)) {
                full = true;
                break;
            }
            SettingValueData entry;
            AAttributeValueDecoder decoder(*tag, static_cast<int>(index));
            entry.value.InitializeFromDecoder(type, &decoder);
            // The integer is read before the entry is stored, so that a value that fails here
            // leaves no entry without an index behind.
            int integer = 0;
            if (isInteger) integer = value_cast<AIntegerValue>(entry.value)->GetValue();
            if (!values.emplace(name, entry).second) continue;
            valueNames[index] = name;
            ++valuesMade;
            if (isInteger) explicitIntegers.insert(integer);
            ++index;
        } catch (std::bad_alloc const&) {
            // Out of memory is no flaw of the element: the list must not silently shrink.
            throw;
        } catch (...) {
            // A value element that cannot be read is left out, and the next one takes its
            // index.
        }
    }
    if (full) throw AQWBadParameterException();

    // The numbers earlier ranges produced, as runs (first to last); a range adds only the
    // numbers outside them, so a range repeated adds nothing and costs nothing.
    std::map<unsigned int, unsigned int> produced;
    for (AAttribute* range : ranges) {
        if (!isInteger) throw AQWBadParameterException();
        unsigned int const minimum = RangeBound(*range, "minimum", type, index);
        unsigned int const maximum = RangeBound(*range, "maximum", type, index);
        if (minimum > maximum) continue;
        std::vector<std::pair<unsigned int, unsigned int> > const gaps =
            UncoveredRuns(produced, minimum, maximum);
        // Counted before any value is made: a run's numbers less the explicit integers in it.
        std::uint64_t fresh = 0;
        for (auto const& gap : gaps) {
            fresh += gap.second - gap.first + 1;
            fresh -= static_cast<std::uint64_t>(
                std::distance(explicitIntegers.lower_bound(static_cast<int>(gap.first)),
                              explicitIntegers.upper_bound(static_cast<int>(gap.second))));
        }
        if (!HasRoomForValues(values.size(), fresh)) throw AQWBadParameterException();
        for (auto const& gap : gaps) {
            for (unsigned int n = gap.first; n <= gap.second; ++n) {
                if (explicitIntegers.count(static_cast<int>(n)) != 0) continue;
                std::string const name = std::to_string(n);
                if (values.count(name) != 0) continue;
                SettingValueData& entry = values[name];
                entry.value =
                    ASettingValueResource(AIntegerValue::CreateFromParameters(static_cast<int>(n)));
                valueNames[index++] = name;
                ++valuesMade;
            }
        }
        Cover(produced, minimum, maximum);
    }
}

bool AJobSettingsParser::HasRoomForValues(std::size_t settingValues, std::uint64_t more) const {
    return settingValues + more <= kMaxValuesPerSetting &&
           valuesMade + more <= kMaxValuesPerDescription;
}

AJobSettingsParser::SettingValueData& AJobSettingsParser::FindValueMapEntry(
    ValueMap& values, std::string const& name) {
    return values[name];
}

}  // namespace com_qw_dropwell_util_2_3_3
