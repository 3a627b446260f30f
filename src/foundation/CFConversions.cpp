// ToCFType / FromCFType over plain values, strings, collections, buffers and print types.
#include "foundation/CFConversions.h"

#include <cstring>
#include <new>

#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// `type` must describe a number of exactly T's width, because CFNumberCreate reads the raw bytes
// behind &value. That is why callers cast to fixed-width types first. The new reference is taken
// over without another retain.
template <class T>
ACFTypeResource NewNumber(CFNumberType type, T value) {
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, &value);
    if (number == nullptr) throw std::bad_alloc();
    return ACFTypeResource(number);
}

// Values read from files may be of any type: a null object is a bad parameter, another
// type leaves the output alone.
void Expect(CFTypeRef object, CFTypeID type) {
    // Null has to be ruled out first, since CFGetTypeID cannot take it.
    if (object == nullptr) throw AQWBadParameterException();
    if (CFGetTypeID(object) != type) throw AQWNotReadyException();
}

template <class T>
void ReadNumber(CFTypeRef object, CFNumberType type, T* out) {
    Expect(object, CFNumberGetTypeID());
    // Read into a local after the type check, so a raise leaves the caller's value as it was.
    T read{};
    CFNumberGetValue(static_cast<CFNumberRef>(object), type, &read);
    *out = read;
}

AQWString TextOf(CFTypeRef object) {
    // Must come before Expect, which would raise for null instead of giving the empty string.
    if (object == nullptr) return AQWString();
    Expect(object, CFStringGetTypeID());
    return AQWString(static_cast<CFStringRef>(object), kQWStringCategoryImmutable);
}

// Reads a list of doubles in order into the given fields. Every present element is checked
// first, so a wrong type writes nothing; a missing element raises after the fields before it
// were written.
void ReadDoubles(CFTypeRef object, double* const* fields, unsigned int count) {
    Expect(object, CFArrayGetTypeID());
    AArray list;
    FromCFType(object, &list);
    // Stopping at the list's size leaves missing elements to the second loop. With two numbers for
    // four fields, both pass here, the first two fields are written, and the third read raises.
    // Elements beyond `count` are ignored.
    for (unsigned int i = 0; i < count && i < list.GetSize(); ++i) {
        Expect(list.GetValue(i), CFNumberGetTypeID());
    }
    for (unsigned int i = 0; i < count; ++i) {
        // Going through a local keeps the current field unchanged when its element cannot be read.
        double value = 0;
        FromCFType(list.GetValue(i), &value);
        *fields[i] = value;
    }
}

ACFTypeResource DoublesArray(double const* values, unsigned int count) {
    AArray list(count);
    // The temporary from ToCFType holds its number until Append has returned.
    for (unsigned int i = 0; i < count; ++i) list.Append(ToCFType(values[i]).get());
    return ACFTypeResource(list.Release());
}

}  // namespace

// ---- to CoreFoundation

ACFTypeResource ToCFType(signed char value) { return NewNumber(kCFNumberSInt8Type, value); }
// CFNumber has no unsigned types. The cast keeps the bits, so 200 is stored as -56 and the
// unsigned reader turns it back into 200. Other readers of the stored object see the negative
// number.
ACFTypeResource ToCFType(unsigned char value) {
    return NewNumber(kCFNumberSInt8Type, static_cast<int8_t>(value));
}
ACFTypeResource ToCFType(short value) { return NewNumber(kCFNumberSInt16Type, value); }
// 65535 is stored as -1.
ACFTypeResource ToCFType(unsigned short value) {
    return NewNumber(kCFNumberSInt16Type, static_cast<int16_t>(value));
}
ACFTypeResource ToCFType(int value) {
    return NewNumber(kCFNumberSInt32Type, static_cast<int32_t>(value));
}
// 4000000000 is stored as -294967296.
ACFTypeResource ToCFType(unsigned int value) {
    return NewNumber(kCFNumberSInt32Type, static_cast<int32_t>(value));
}
ACFTypeResource ToCFType(long long value) {
    return NewNumber(kCFNumberSInt64Type, static_cast<int64_t>(value));
}
// Values from 2^63 upward are stored as negative numbers; the largest becomes -1.
ACFTypeResource ToCFType(unsigned long long value) {
    return NewNumber(kCFNumberSInt64Type, static_cast<int64_t>(value));
}
ACFTypeResource ToCFType(float value) { return NewNumber(kCFNumberFloatType, value); }
ACFTypeResource ToCFType(double value) { return NewNumber(kCFNumberDoubleType, value); }

// The two constants are shared objects, so one is retained to balance the release by the resource.
// They are CFBoolean and not CFNumber, and the bool reader accepts nothing else.
ACFTypeResource ToCFType(bool value) {
    return ACFTypeResource(value ? kCFBooleanTrue : kCFBooleanFalse, true);
}

// Null is allowed and gives an empty resource, because acquiring ignores null.
ACFTypeResource ToCFType(CFTypeRef value) { return ACFTypeResource(value, true); }

ACFTypeResource ToCFType(AQWString const& value) {
    return ACFTypeResource(value.GetCFString(), true);
}

// Only the pointer is passed on, so the length is lost and text after an embedded NUL is not
// carried over.
ACFTypeResource ToCFType(std::string const& value) {
    return ToCFType(value.c_str());
}

// Without this overload a char pointer would convert to CFTypeRef, which is a const void*, and be
// retained as if it were an object.
ACFTypeResource ToCFType(char const* value) {
    // The std::string and char buffer readers use the same default encoding, so the three must
    // change together for text to survive a round trip.
    const AQWString text(value, kQWStringCategoryImmutable, AQWString::GetDefaultEncoding());
    return ToCFType(text);
}

ACFTypeResource ToCFType(ADictionary const& value) {
    return ACFTypeResource(value.GetCFDictionary(), true);
}

ACFTypeResource ToCFType(ADictionary& value) {
    return ACFTypeResource(value.GetCFDictionary(), true);
}

ACFTypeResource ToCFType(AArray const& value) { return ACFTypeResource(value.Get(), true); }

// The constness of the argument picks the object: a non-const list gives its mutable array, so
// later changes to that array show in the result. Pass a const reference to get the immutable one.
ACFTypeResource ToCFType(AArray& value) { return ACFTypeResource(value.GetMutable(), true); }

ACFTypeResource ToCFType(ABuffer const& value) {
    static const UInt8 kNothing = 0;
    // Gives CFDataCreate a real address when the buffer has none; with a size of 0 the byte is not
    // read.
    UInt8 const* bytes = value.data() != nullptr ? value.data() : &kNothing;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, value.size());
    if (data == nullptr) throw std::bad_alloc();
    return ACFTypeResource(data);
}

// The order differs from the member order of PMRect, so the fields are listed by name. Left 10,
// right 602, top 0 and bottom 792 become [10, 602, 0, 792]. The PMRect reader must keep the same
// order.
ACFTypeResource ToCFType(PMRect const& value) {
    const double ordered[4] = {value.left, value.right, value.top, value.bottom};
    return DoublesArray(ordered, 4);
}

ACFTypeResource ToCFType(PMResolution const& value) {
    const double ordered[2] = {value.hRes, value.vRes};
    return DoublesArray(ordered, 2);
}

// ---- from CoreFoundation

void FromCFType(CFTypeRef object, signed char* out) {
    ReadNumber(object, kCFNumberSInt8Type, out);
}
// Reads the signed type into an unsigned variable of the same width, so the bits come back
// unchanged: a stored -56 reads as 200. The wider unsigned readers rely on the same rule.
void FromCFType(CFTypeRef object, unsigned char* out) {
    ReadNumber(object, kCFNumberSInt8Type, out);
}
void FromCFType(CFTypeRef object, short* out) { ReadNumber(object, kCFNumberSInt16Type, out); }
void FromCFType(CFTypeRef object, unsigned short* out) {
    ReadNumber(object, kCFNumberSInt16Type, out);
}
void FromCFType(CFTypeRef object, int* out) { ReadNumber(object, kCFNumberSInt32Type, out); }
void FromCFType(CFTypeRef object, unsigned int* out) {
    ReadNumber(object, kCFNumberSInt32Type, out);
}
void FromCFType(CFTypeRef object, long long* out) {
    ReadNumber(object, kCFNumberSInt64Type, out);
}
void FromCFType(CFTypeRef object, unsigned long long* out) {
    ReadNumber(object, kCFNumberSInt64Type, out);
}
void FromCFType(CFTypeRef object, float* out) { ReadNumber(object, kCFNumberFloatType, out); }
void FromCFType(CFTypeRef object, double* out) { ReadNumber(object, kCFNumberDoubleType, out); }

// A CFNumber of 1 or 0 is not taken as a boolean; it raises like any other type.
void FromCFType(CFTypeRef object, bool* out) {
    Expect(object, CFBooleanGetTypeID());
    *out = CFBooleanGetValue(static_cast<CFBooleanRef>(object)) != 0;
}

// Nothing is checked or retained: null passes through, and the result is valid only while someone
// else keeps the object alive.
void FromCFType(CFTypeRef object, CFTypeRef* out) { *out = object; }

void FromCFType(CFTypeRef object, AQWString* out) { *out = TextOf(object); }

void FromCFType(CFTypeRef object, std::string* out) {
    // `text` is a named local so that it outlives the pointer from GetCString while the bytes are
    // copied.
    const AQWString text = TextOf(object);
    *out = text.GetCString(AQWString::GetDefaultEncoding());
}

void FromCFType(CFTypeRef object, char* buffer, size_t capacity) {
    const AQWString text = TextOf(object);
    char const* bytes = text.GetCString(AQWString::GetDefaultEncoding());
    // Counts the NUL: "abc" needs 4 bytes, so a capacity of 3 raises and 4 fits. A null object
    // reads as empty text and still needs 1 byte.
    const size_t needed = std::strlen(bytes) + 1;
    // Tested before the first byte is copied, so text is never cut short to fit.
    if (buffer == nullptr || needed > capacity) throw AQWBadParameterException();
    std::memcpy(buffer, bytes, needed);
}

void FromCFType(CFTypeRef object, ADictionary* out) {
    Expect(object, CFDictionaryGetTypeID());
    *out = static_cast<CFDictionaryRef>(object);
}

// The readers for rectangles, resolutions, maps, pick lists and sequences all start here, so this
// check is what rejects null or a non-array for them.
void FromCFType(CFTypeRef object, AArray* out) {
    Expect(object, CFArrayGetTypeID());
    *out = static_cast<CFArrayRef>(object);
}

void FromCFType(CFTypeRef object, ABuffer* out) {
    Expect(object, CFDataGetTypeID());
    CFDataRef data = static_cast<CFDataRef>(object);
    const unsigned int length = static_cast<unsigned int>(CFDataGetLength(data));
    out->resize(length, false);
    // Empty data has already emptied the buffer through the resize. Returning here avoids calling
    // memcpy with pointers that may be null.
    if (length == 0) return;
    std::memcpy(out->get(), CFDataGetBytePtr(data), length);
}

void FromCFType(CFTypeRef object, PMRect* out) {
    // Must list the fields in the order ToCFType writes them, since elements are matched by
    // position alone.
    double* const fields[4] = {&out->left, &out->right, &out->top, &out->bottom};
    ReadDoubles(object, fields, 4);
}

// Horizontal comes first: [300, 600] gives hRes 300 and vRes 600. A list holding only [300] sets
// hRes and then raises.
void FromCFType(CFTypeRef object, PMResolution* out) {
    double* const fields[2] = {&out->hRes, &out->vRes};
    ReadDoubles(object, fields, 2);
}

}  // namespace com_qw_dropwell_util_2_3_3
