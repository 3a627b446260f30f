// Conversions between setting-value handles and CoreFoundation objects.
#include "values/SettingValueConversions.h"

#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"

namespace com_qw_dropwell_util_2_3_3 {

// Turns value handles into CoreFoundation objects and back, one at a time or as a map of numbered
// values. Writing lets the value serialise itself into a fresh dictionary, and reading needs the
// type name from the caller because the dictionary does not hold it. The map forms reuse the
// single-value forms for each entry.
template <>
ACFTypeResource ToSimpleCFType<ASettingValueResource>(ASettingValueResource const& value) {
    if (value.empty()) {
        // NaN is a number and not a dictionary, so FromSimpleCFType turns it back into an empty
        // handle.
        return ACFTypeResource(kCFNumberNaN, true);
    }
    ADictionary dictionary;
    ADictionaryValueCoder coder(dictionary);
    value.Serialize(&coder);
    return ACFTypeResource(dictionary.Detach());
}

template <>
ACFTypeResource ToSimpleCFType<std::map<unsigned int, ASettingValueResource>>(
    std::map<unsigned int, ASettingValueResource> const& values) {
    AArray list(static_cast<long>(values.size()));
    for (auto const& entry : values) {
        AArray pair(2);
        pair.Append(ToCFType(entry.first).get());
        pair.Append(ToSimpleCFType(entry.second).get());
        list.Append(pair.Get());
    }
    return ACFTypeResource(list.Release());
}

ACFTypeResource ToCFType(ASettingValueResource const& value) {
    return ToSimpleCFType(value);
}

ASettingValueResource FromSimpleCFType(CFTypeRef object, AQWString const& typeName) {
    ASettingValueResource value;
    // The null test has to come first, because CFGetTypeID may not be called on null.
    if (object == nullptr || CFGetTypeID(object) != CFDictionaryGetTypeID()) {
        return value;
    }
    // Read in place: the caller's dictionary outlives the decoder and stays as it is while
    // the value reads itself.
    ADictionaryValueDecoder decoder(static_cast<CFDictionaryRef>(object),
                                    ADictionaryValueDecoder::AUnchanged());
    value.InitializeFromDecoder(typeName, &decoder);
    return value;
}

void FromSimpleCFType(CFTypeRef object, std::map<unsigned int, ASettingValueResource>* values,
                      AQWString const& typeName) {
    AArray list;
    FromCFType(object, &list);
    for (unsigned int i = 0; i < list.GetSize(); ++i) {
        AArray pair;
        FromCFType(list.GetValue(i), &pair);
        if (pair.GetSize() < 2) {
            // Entries added from earlier pairs stay in the map when a later pair raises.
            throw AQWBadParameterException();
        }
        unsigned int key = 0;
        FromCFType(pair.GetValue(0), &key);
        if (values->find(key) != values->end()) {
            // The first value wins: [[3, A], [3, B]] leaves A under 3, and B is not even decoded.
            continue;
        }
        // An element that is no dictionary still takes its key, with an empty handle, so an empty
        // entry survives the round trip.
        values->emplace(key, FromSimpleCFType(pair.GetValue(1), typeName));
    }
}

void FromCFType(CFTypeRef object, ASettingValueResource* out, AQWString const& typeName) {
    *out = FromSimpleCFType(object, typeName);
}

}  // namespace com_qw_dropwell_util_2_3_3
