// AJobSettingsParser: where a setting's value elements lie, and the possible-values cache.
#include <cstdint>
#include <new>
#include <set>
#include <string>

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

    for (AAttribute* tag : valueTags) {
        if (tag == nullptr) continue;
        try {
            if (IsRangeValueTag(*tag)) {
                ranges.push_back(tag);
                continue;
            }
            std::string const name = JSRuleText::ToBytes(tag->GetName());
            if (name == "Default") continue;
            SettingValueData entry;
            AAttributeValueDecoder decoder(*tag, static_cast<int>(index));
            entry.value.InitializeFromDecoder(type, &decoder);
            // The integer is read before the entry is stored, so that a value that fails here
            // leaves no entry without an index behind.
            int integer = 0;
            if (isInteger) integer = value_cast<AIntegerValue>(entry.value)->GetValue();
            if (!values.emplace(name, entry).second) continue;
            valueNames[index] = name;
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

    for (AAttribute* range : ranges) {
        if (!isInteger) throw AQWBadParameterException();
        unsigned int const minimum = RangeBound(*range, "minimum", type, index);
        unsigned int const maximum = RangeBound(*range, "maximum", type, index);
        for (unsigned int n = minimum; n <= maximum; ++n) {
            if (explicitIntegers.count(static_cast<int>(n)) != 0) continue;
            std::string const name = std::to_string(n);
            if (values.count(name) != 0) continue;
            SettingValueData& entry = values[name];
            entry.value =
                ASettingValueResource(AIntegerValue::CreateFromParameters(static_cast<int>(n)));
            valueNames[index++] = name;
        }
    }
}

AJobSettingsParser::SettingValueData& AJobSettingsParser::FindValueMapEntry(
    ValueMap& values, std::string const& name) {
    return values[name];
}

}  // namespace com_qw_dropwell_util_2_3_3
