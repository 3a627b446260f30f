// ToCFType / FromCFType for setting-value handles: the simple form of a value is the
// dictionary it writes of itself (no type name in it), and of an empty handle the NaN number.
#ifndef QW_VALUES_SETTINGVALUECONVERSIONS_H
#define QW_VALUES_SETTINGVALUECONVERSIONS_H

#include <CoreFoundation/CoreFoundation.h>

#include <map>

#include "foundation/AQWString.h"
#include "foundation/CFConversions.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

template <class T>
ACFTypeResource ToSimpleCFType(T const& value);

// A new dictionary written by the value's Serialize; kCFNumberNaN for an empty handle.
template <>
ACFTypeResource ToSimpleCFType<ASettingValueResource>(ASettingValueResource const& value);
// An array of [key, simple form] pairs in key order, the form FromSimpleCFType reads.
template <>
ACFTypeResource ToSimpleCFType<std::map<unsigned int, ASettingValueResource>>(
    std::map<unsigned int, ASettingValueResource> const& values);

ACFTypeResource ToCFType(ASettingValueResource const& value);

// A value of the named type read from a dictionary; an empty handle for null, for an object
// that is not a dictionary and for a value without a code name.
ASettingValueResource FromSimpleCFType(CFTypeRef object, AQWString const& typeName);
// Adds the entries of an array of [key, simple form] pairs; a key already held, or met again,
// keeps the value it had. A null object or a pair of fewer than two elements raises
// AQWBadParameterException.
void FromSimpleCFType(CFTypeRef object, std::map<unsigned int, ASettingValueResource>* values,
                      AQWString const& typeName);

void FromCFType(CFTypeRef object, ASettingValueResource* out, AQWString const& typeName);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
