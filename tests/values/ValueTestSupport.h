// Helpers of the setting-value tests: a value's dictionary form and back, and text for
// comparisons.
#ifndef QW_TESTS_VALUES_VALUETESTSUPPORT_H
#define QW_TESTS_VALUES_VALUETESTSUPPORT_H

#include <string>

#include "foundation/ADictionary.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/ASettingValueResource.h"

namespace valuetest {

using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

inline std::string Text(AQWString const& text) {
    return text.GetCString();
}

// The value written through the dictionary coder into a new dictionary.
inline ADictionary Stored(ASettingValueResource const& value) {
    ADictionary dictionary;
    com_qw_dropwell_util_2_3_3::ADictionaryValueCoder coder(dictionary);
    value.Serialize(&coder);
    return dictionary;
}

// A value of the named type read from the dictionary (empty without a code name).
inline ASettingValueResource Read(char const* type, ADictionary const& dictionary) {
    com_qw_dropwell_util_2_3_3::ADictionaryValueDecoder decoder(dictionary);
    return ASettingValueResource(AQWString(type), &decoder);
}

}  // namespace valuetest

#endif
