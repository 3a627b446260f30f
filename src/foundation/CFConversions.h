// ToCFType / FromCFType: the one place that fixes how each plain value looks as a
// CoreFoundation object. Unsigned values are stored as the signed number of the same width
// with the same bits. A reader meeting an object of another CoreFoundation type raises
// AQWNotReadyException and leaves its output unchanged.
#ifndef QW_FOUNDATION_CFCONVERSIONS_H
#define QW_FOUNDATION_CFCONVERSIONS_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/AArray.h"
#include "foundation/ABuffer.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "foundation/ValuePick.h"

namespace com_qw_dropwell_util_2_3_3 {

typedef AutoResource<CFTypeRef> ACFTypeResource;

ACFTypeResource ToCFType(signed char value);
ACFTypeResource ToCFType(unsigned char value);
ACFTypeResource ToCFType(short value);
ACFTypeResource ToCFType(unsigned short value);
ACFTypeResource ToCFType(int value);
ACFTypeResource ToCFType(unsigned int value);
ACFTypeResource ToCFType(long long value);
ACFTypeResource ToCFType(unsigned long long value);
ACFTypeResource ToCFType(float value);
ACFTypeResource ToCFType(double value);
ACFTypeResource ToCFType(bool value);
// The object itself, retained.
ACFTypeResource ToCFType(CFTypeRef value);
// The string's own object, retained.
ACFTypeResource ToCFType(AQWString const& value);
ACFTypeResource ToCFType(std::string const& value);
ACFTypeResource ToCFType(char const* value);
// The handle's own dictionary, retained: later changes through the handle show in it.
ACFTypeResource ToCFType(ADictionary const& value);
ACFTypeResource ToCFType(ADictionary& value);
// The list's immutable array (const) or mutable array, retained.
ACFTypeResource ToCFType(AArray const& value);
ACFTypeResource ToCFType(AArray& value);
// New data holding a copy of the bytes (std::bad_alloc when it cannot be made).
ACFTypeResource ToCFType(ABuffer const& value);
// [left, right, top, bottom] as doubles.
ACFTypeResource ToCFType(PMRect const& value);
// [horizontal, vertical] as doubles.
ACFTypeResource ToCFType(PMResolution const& value);

void FromCFType(CFTypeRef object, signed char* out);
void FromCFType(CFTypeRef object, unsigned char* out);
void FromCFType(CFTypeRef object, short* out);
void FromCFType(CFTypeRef object, unsigned short* out);
void FromCFType(CFTypeRef object, int* out);
void FromCFType(CFTypeRef object, unsigned int* out);
void FromCFType(CFTypeRef object, long long* out);
void FromCFType(CFTypeRef object, unsigned long long* out);
void FromCFType(CFTypeRef object, float* out);
void FromCFType(CFTypeRef object, double* out);
void FromCFType(CFTypeRef object, bool* out);
// Borrows the object.
void FromCFType(CFTypeRef object, CFTypeRef* out);
// A null object reads as the empty string.
void FromCFType(CFTypeRef object, AQWString* out);
void FromCFType(CFTypeRef object, std::string* out);
// The text and its NUL into a caller's buffer of `capacity` bytes; a text that does not fit
// raises AQWBadParameterException and leaves the buffer unchanged.
void FromCFType(CFTypeRef object, char* buffer, size_t capacity);
// A mutable copy (std::bad_alloc when it cannot be made).
void FromCFType(CFTypeRef object, ADictionary* out);
// Null or too few elements: AQWBadParameterException.
void FromCFType(CFTypeRef object, AArray* out);
void FromCFType(CFTypeRef object, ABuffer* out);
// Fields written one by one as read; a missing element raises AQWBadParameterException.
void FromCFType(CFTypeRef object, PMRect* out);
void FromCFType(CFTypeRef object, PMResolution* out);

// An array of [key, value] pairs added to the map; a key already present, or repeated in
// the array, keeps the value it had. The map is not emptied first. A null object or a
// pair of fewer than two elements raises AQWBadParameterException.
template <class K, class V, class C, class A>
void FromCFType(CFTypeRef object, std::map<K, V, C, A>* out) {
    AArray pairs;
    FromCFType(object, &pairs);
    for (unsigned int i = 0; i < pairs.GetSize(); ++i) {
        AArray pair;
        FromCFType(pairs.GetValue(i), &pair);
        if (pair.GetSize() < 2) throw AQWBadParameterException();
        K key{};
        FromCFType(pair.GetValue(0), &key);
        if (out->find(key) != out->end()) continue;
        V value{};
        FromCFType(pair.GetValue(1), &value);
        out->emplace(key, value);
    }
}

// The three-element form ["ValuePick", default, [values...]].
template <class T>
ACFTypeResource ToCFType(ValuePick<T> const& pick) {
    AArray values;
    for (T const& value : pick.values()) values.Append(ToCFType(value).get());
    AArray form(3);
    form.Append(ToCFType(kValuePickTag).get());
    form.Append(ToCFType(pick.defaultVal()).get());
    form.Append(values.Get());
    return ACFTypeResource(form.Release());
}

// Reads ["ValuePick", default, [values...]]: the default is replaced, the values are
// appended to those held. A null object, another first element or a missing element raises
// AQWBadParameterException.
template <class T>
void FromCFType(CFTypeRef object, ValuePick<T>* out) {
    AArray form;
    FromCFType(object, &form);
    if (!CFEqual(form.GetValue(0), ToCFType(kValuePickTag).get())) {
        throw AQWBadParameterException();
    }
    FromCFType(form.GetValue(1), &out->defaultVal());
    FromCFType(form.GetValue(2), std::back_inserter(out->values()));
}

// A new mutable array of the forms of the values in [first, last), in order; a value
// without a form raises AQWBadParameterException.
template <class Iterator>
ACFTypeResource ToCFType(Iterator first, Iterator last) {
    AArray list;
    for (; first != last; ++first) list.Append(ToCFType(*first).get());
    return ACFTypeResource(list.Release());
}

template <class T, class A>
ACFTypeResource ToCFType(std::vector<T, A> const& values) {
    return ToCFType(values.begin(), values.end());
}

// Appends the values of an array's elements, in order; a null object raises
// AQWBadParameterException, and an element that cannot be read raises with the elements
// before it appended.
template <class Container>
void FromCFType(CFTypeRef object, std::back_insert_iterator<Container> out) {
    AArray list;
    FromCFType(object, &list);
    for (unsigned int i = 0; i < list.GetSize(); ++i) {
        typename Container::value_type value{};
        FromCFType(list.GetValue(i), &value);
        *out++ = value;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
