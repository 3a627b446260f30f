// ADictionary: shared mutable dictionary, typed access with type checks, property lists.
#include "foundation/ADictionary.h"

#include <qwplatform/Mutability.h>

#include <new>
#include <vector>

#include "foundation/AArray.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Capacity 0 sets no limit. The callbacks retain keys and values and compare keys by content, so
// an equal string finds the entry whichever object holds it. The caller owns the result.
CFMutableDictionaryRef NewDictionary() {
    CFMutableDictionaryRef created = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (created == nullptr) throw std::bad_alloc();
    return created;
}

// A new mutable copy of an object of the kind.
CFTypeRef MutableCopy(CFTypeRef value, CFTypeID type) {
    // The copies are shallow: a copied dictionary or array holds the same element objects as the
    // original. LookupMutable passes only the four types handled here, and the caller owns the
    // copy.
    CFTypeRef copy = nullptr;
    if (type == CFDictionaryGetTypeID()) {
        copy = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0,
                                             static_cast<CFDictionaryRef>(value));
    } else if (type == CFArrayGetTypeID()) {
        copy = CFArrayCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFArrayRef>(value));
    } else if (type == CFStringGetTypeID()) {
        copy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFStringRef>(value));
    } else if (type == CFDataGetTypeID()) {
        copy = CFDataCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDataRef>(value));
    } else {
        throw AQWInternalException();
    }
    if (copy == nullptr) throw std::bad_alloc();
    return copy;
}

// Copies one level only, so nested objects are shared with the source. The argument must not be
// null; callers check that first.
CFMutableDictionaryRef CopyOf(CFDictionaryRef dictionary) {
    CFMutableDictionaryRef copy =
        CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, dictionary);
    if (copy == nullptr) throw std::bad_alloc();
    return copy;
}

// `type` must describe exactly the size of T, because CFNumberCreate reads that many bytes from
// `value`. The dictionary retains the number, and the local reference is dropped on return, also
// when the handle is empty and the store throws.
template <class T>
void Number(ADictionary& dictionary, AQWString const& key, CFNumberType type, T value) {
    CF_auto_ptr<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, type, &value));
    if (!number) throw std::bad_alloc();
    dictionary.SetDataAsCFType(key, number.get());
}

// The value if it has the expected CoreFoundation type; another type raises
// AQWNotReadyException before any output is written.
CFTypeRef Typed(CFTypeRef value, CFTypeID type) {
    if (CFGetTypeID(value) != type) throw AQWNotReadyException();
    return value;
}

// CFNumber converts between kinds, so an entry stored from an int can be read as a double. `out`
// is written last and keeps its old value when Typed raises.
template <class T>
void ReadNumber(CFTypeRef value, CFNumberType type, T* out) {
    T read{};
    CFNumberGetValue(static_cast<CFNumberRef>(Typed(value, CFNumberGetTypeID())), type, &read);
    *out = read;
}

}  // namespace

ADictionary::ADictionary() : fDictionary(NewDictionary()) {}

// Shares the object instead of copying it: a change through one handle is seen through the other.
// The constructor from CFDictionaryRef makes a copy instead.
ADictionary::ADictionary(ADictionary const& other) : fDictionary(other.fDictionary) {
    if (fDictionary != nullptr) CFRetain(fDictionary);
}

// The member has to be null first, since the assignment compares with it and releases it.
ADictionary::ADictionary(CFMutableDictionaryRef dictionary) : fDictionary(nullptr) {
    *this = dictionary;
}

ADictionary::ADictionary(CFDictionaryRef dictionary) : fDictionary(nullptr) {
    if (dictionary != nullptr) fDictionary = CopyOf(dictionary);
}

ADictionary::~ADictionary() { Delete(); }

// Goes through the mutable overload, so both handles share one dictionary when it is mutable, and
// an empty handle makes this one empty.
ADictionary& ADictionary::operator=(ADictionary const& other) {
    return *this = other.fDictionary;
}

// The new object is retained or copied before the old one is released. It may be nested in the old
// dictionary and kept alive only by it, as when GetData reads an entry back into the same handle.
// A failing copy also leaves the handle as it was.
ADictionary& ADictionary::operator=(CFMutableDictionaryRef dictionary) {
    if (dictionary == fDictionary) return *this;
    // An immutable object handed in as mutable is never written: the handle holds a copy.
    CFMutableDictionaryRef held = dictionary;
    if (held != nullptr && !qwplatform::IsMutable(held)) {
        held = CopyOf(dictionary);
    } else if (held != nullptr) {
        CFRetain(held);
    }
    Delete();
    fDictionary = held;
    return *this;
}

ADictionary& ADictionary::operator=(CFDictionaryRef dictionary) {
    Delete();
    if (dictionary != nullptr) fDictionary = CopyOf(dictionary);
    return *this;
}

void ADictionary::Create() {
    // Created before the old one is let go, so a failed allocation leaves the handle unchanged.
    // Other handles on the old dictionary keep it.
    CFMutableDictionaryRef created = NewDictionary();
    Delete();
    fDictionary = created;
}

void ADictionary::Delete() {
    if (fDictionary == nullptr) return;
    CFMutableDictionaryRef old = fDictionary;
    // Emptied before the release, so the handle never points at an object that may be gone.
    fDictionary = nullptr;
    CFRelease(old);
}

// The handle's reference passes to the caller, who must release it. The handle is empty
// afterwards: writes raise AQWNotReadyException and lookups raise AQWInternalException until
// Create or an assignment fills it.
CFMutableDictionaryRef ADictionary::Detach() {
    CFMutableDictionaryRef handed = fDictionary;
    fDictionary = nullptr;
    return handed;
}

// The check for an empty handle shared by the writing methods. It is const because LookupMutable,
// called from the const GetData methods, has to store its copy.
CFMutableDictionaryRef ADictionary::Writable() const {
    if (fDictionary == nullptr) throw AQWNotReadyException();
    return fDictionary;
}

// ---- writing

void ADictionary::SetDataAsCFType(CFStringRef key, CFTypeRef value) {
    // Adds the entry or replaces the one under an equal key; the dictionary retains the value, so
    // the caller keeps its own reference.
    CFDictionarySetValue(Writable(), key, value);
}

void ADictionary::SetDataAsCFType(AQWString const& key, CFTypeRef value) {
    SetDataAsCFType(key.GetCFString(), value);
}

void ADictionary::SetData(AQWString const& key, CFTypeRef value) { SetDataAsCFType(key, value); }
void ADictionary::SetData(AQWString const& key, CFBooleanRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFNumberRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFDataRef value) { SetDataAsCFType(key, value); }
// The object itself is stored, not a copy, as with the other mutable kinds: later changes by the
// caller show in the dictionary.
void ADictionary::SetData(AQWString const& key, CFMutableDataRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFDictionaryRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFMutableDictionaryRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFArrayRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFMutableArrayRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFStringRef value) {
    SetDataAsCFType(key, value);
}
void ADictionary::SetData(AQWString const& key, CFMutableStringRef value) {
    SetDataAsCFType(key, value);
}

void ADictionary::SetData(AQWString const& key, bool value) {
    // Stored as a CFBoolean and not as a number, since the bool overload of GetData accepts no
    // other type.
    SetDataAsCFType(key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

void ADictionary::SetData(AQWString const& key, double value) {
    Number(*this, key, kCFNumberDoubleType, value);
}

void ADictionary::SetData(AQWString const& key, int value) {
    Number(*this, key, kCFNumberSInt32Type, static_cast<int32_t>(value));
}

// Stored through the signed type of the same width: 4294967295 becomes -1. Reading it as unsigned
// int gives 4294967295 again, while reading it as int or double gives -1.
void ADictionary::SetData(AQWString const& key, unsigned int value) {
    Number(*this, key, kCFNumberSInt32Type, static_cast<int32_t>(value));
}

void ADictionary::SetData(AQWString const& key, short value) {
    Number(*this, key, kCFNumberSInt16Type, static_cast<int16_t>(value));
}

// Same as for unsigned int: 65535 is kept as -1 and comes back whole only through the unsigned
// short overload; read as int it is -1.
void ADictionary::SetData(AQWString const& key, unsigned short value) {
    Number(*this, key, kCFNumberSInt16Type, static_cast<int16_t>(value));
}

void ADictionary::SetData(AQWString const& key, signed char value) {
    Number(*this, key, kCFNumberSInt8Type, static_cast<int8_t>(value));
}

// 200 is kept as -56 and turns back into 200 when read as unsigned char.
void ADictionary::SetData(AQWString const& key, unsigned char value) {
    Number(*this, key, kCFNumberSInt8Type, static_cast<int8_t>(value));
}

// Both sides share the nested dictionary, so later changes through `value` show up here too.
void ADictionary::SetData(AQWString const& key, ADictionary const& value) {
    SetDataAsCFType(key, value.fDictionary);
}

void ADictionary::SetData(AQWString const& key, AArray const& value) {
    // The list's cached immutable array is stored. The dictionary's own reference keeps it when
    // the list drops its caches, and later changes to the list do not reach this entry.
    SetDataAsCFType(key, value.Get());
}

void ADictionary::SetData(AQWString const& key, AQWString const& value) {
    SetDataAsCFType(key, value.GetCFString());
}

void ADictionary::SetData(AQWString const& key, char const* value) {
    // The bytes are read in the default encoding. The local string may go at the end, as the
    // dictionary has retained its CFString.
    const AQWString text(value, kQWStringCategoryImmutable, AQWString::GetDefaultEncoding());
    SetDataAsCFType(key, text.GetCFString());
}

void ADictionary::RemoveItem(AQWString const& key) {
    // A key that is not there is no error, but an empty handle raises AQWNotReadyException.
    CFDictionaryRemoveValue(Writable(), key.GetCFString());
}

// Merging {a: 2, b: 3} into {a: 1} gives {a: 2, b: 3} with `replace` and {a: 1, b: 3} without.
// Both handles are checked before anything is written. The values are shared, not copied.
void ADictionary::Merge(ADictionary const& other, bool replace) {
    CFMutableDictionaryRef target = Writable();
    if (other.fDictionary == nullptr) throw AQWNotReadyException();
    // Merging a dictionary into itself changes nothing, with or without replace.
    if (target == other.fDictionary) return;
    const CFIndex count = CFDictionaryGetCount(other.fDictionary);
    if (count == 0) return;
    std::vector<CFTypeRef> keys(static_cast<size_t>(count), nullptr);
    std::vector<CFTypeRef> values(static_cast<size_t>(count), nullptr);
    // Keys and values are only borrowed; they stay valid through the loop because `other` is a
    // different dictionary and is not changed.
    CFDictionaryGetKeysAndValues(other.fDictionary, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        if (replace) {
            CFDictionarySetValue(target, keys[i], values[i]);
        } else {
            // Does nothing when the key is already there, which keeps the target's own value.
            CFDictionaryAddValue(target, keys[i], values[i]);
        }
    }
}

// ---- reading

bool ADictionary::ContainsKey(AQWString const& key) const {
    if (fDictionary == nullptr) throw AQWNotReadyException();
    return CFDictionaryContainsKey(fDictionary, key.GetCFString());
}

// An immutable value is replaced in the dictionary by a mutable copy, so that what the caller
// changes is really part of the dictionary. This happens even through a const handle and is seen
// by every handle that shares the dictionary. The next call finds the copy and answers it
// directly. A pointer to the former value, borrowed earlier, may no longer be valid.
CFTypeRef ADictionary::LookupMutable(AQWString const& key, CFTypeID type) const {
    // Checked before copying, so a value of the wrong type raises and stays as it is.
    CFTypeRef value = Typed(Lookup(key), type);
    if (qwplatform::IsMutable(value)) return value;
    CF_auto_ptr<CFTypeRef> copy(MutableCopy(value, type));
    CFDictionarySetValue(Writable(), key.GetCFString(), copy.get());
    return copy.get();  // held by the dictionary
}

// Answers a borrowed value, valid while the dictionary holds it. A missing key raises
// AQWNotFoundException, and an empty handle raises AQWInternalException, unlike ContainsKey and
// the writing methods, which raise AQWNotReadyException.
CFTypeRef ADictionary::Lookup(AQWString const& key) const {
    if (fDictionary == nullptr) throw AQWInternalException();
    CFTypeRef value = nullptr;
    if (!CFDictionaryGetValueIfPresent(fDictionary, key.GetCFString(), &value)) {
        throw AQWNotFoundException();
    }
    return value;
}

// The result is true whenever the call returns: a missing key raises out of Lookup and leaves
// `value` untouched.
bool ADictionary::GetDataAsCFType(AQWString const& key, CFTypeRef* value) const {
    *value = Lookup(key);
    return true;
}

bool ADictionary::GetData(AQWString const& key, CFTypeRef* value) const {
    return GetDataAsCFType(key, value);
}

void ADictionary::GetData(AQWString const& key, CFBooleanRef* value) const {
    *value = static_cast<CFBooleanRef>(Typed(Lookup(key), CFBooleanGetTypeID()));
}

void ADictionary::GetData(AQWString const& key, CFNumberRef* value) const {
    *value = static_cast<CFNumberRef>(Typed(Lookup(key), CFNumberGetTypeID()));
}

void ADictionary::GetData(AQWString const& key, CFDataRef* value) const {
    *value = static_cast<CFDataRef>(Typed(Lookup(key), CFDataGetTypeID()));
}

// The cast only restores the mutable type, because LookupMutable has made sure that the object can
// be changed. Changes through the pointer alter the entry itself.
void ADictionary::GetData(AQWString const& key, CFMutableDataRef* value) const {
    *value = const_cast<CFMutableDataRef>(
        static_cast<CFDataRef>(LookupMutable(key, CFDataGetTypeID())));
}

void ADictionary::GetData(AQWString const& key, CFDictionaryRef* value) const {
    *value = static_cast<CFDictionaryRef>(Typed(Lookup(key), CFDictionaryGetTypeID()));
}

void ADictionary::GetData(AQWString const& key, CFMutableDictionaryRef* value) const {
    *value = const_cast<CFMutableDictionaryRef>(
        static_cast<CFDictionaryRef>(LookupMutable(key, CFDictionaryGetTypeID())));
}

void ADictionary::GetData(AQWString const& key, CFArrayRef* value) const {
    *value = static_cast<CFArrayRef>(Typed(Lookup(key), CFArrayGetTypeID()));
}

void ADictionary::GetData(AQWString const& key, CFMutableArrayRef* value) const {
    *value = const_cast<CFMutableArrayRef>(
        static_cast<CFArrayRef>(LookupMutable(key, CFArrayGetTypeID())));
}

void ADictionary::GetData(AQWString const& key, CFStringRef* value) const {
    *value = static_cast<CFStringRef>(Typed(Lookup(key), CFStringGetTypeID()));
}

void ADictionary::GetData(AQWString const& key, CFMutableStringRef* value) const {
    *value = const_cast<CFMutableStringRef>(
        static_cast<CFStringRef>(LookupMutable(key, CFStringGetTypeID())));
}

void ADictionary::GetData(AQWString const& key, bool* value) const {
    *value = CFBooleanGetValue(
                 static_cast<CFBooleanRef>(Typed(Lookup(key), CFBooleanGetTypeID()))) != 0;
}

void ADictionary::GetData(AQWString const& key, double* value) const {
    ReadNumber(Lookup(key), kCFNumberDoubleType, value);
}

void ADictionary::GetData(AQWString const& key, int* value) const {
    ReadNumber(Lookup(key), kCFNumberSInt32Type, value);
}

// Reads the 32 bits as signed into the unsigned variable, which undoes the conversion made by the
// matching SetData.
void ADictionary::GetData(AQWString const& key, unsigned int* value) const {
    ReadNumber(Lookup(key), kCFNumberSInt32Type, value);
}

void ADictionary::GetData(AQWString const& key, short* value) const {
    ReadNumber(Lookup(key), kCFNumberSInt16Type, value);
}

void ADictionary::GetData(AQWString const& key, unsigned short* value) const {
    ReadNumber(Lookup(key), kCFNumberSInt16Type, value);
}

void ADictionary::GetData(AQWString const& key, signed char* value) const {
    ReadNumber(Lookup(key), kCFNumberSInt8Type, value);
}

void ADictionary::GetData(AQWString const& key, unsigned char* value) const {
    ReadNumber(Lookup(key), kCFNumberSInt8Type, value);
}

// The handle shares the nested dictionary, so writing through it changes the entry in this one
// without another SetData.
void ADictionary::GetData(AQWString const& key, ADictionary* value) const {
    *value = const_cast<CFMutableDictionaryRef>(
        static_cast<CFDictionaryRef>(LookupMutable(key, CFDictionaryGetTypeID())));
}

// The list takes its own references to the elements, so unlike with a dictionary, changes to it
// reach this entry only after another SetData.
void ADictionary::GetData(AQWString const& key, AArray* value) const {
    *value = static_cast<CFArrayRef>(Typed(Lookup(key), CFArrayGetTypeID()));
}

void ADictionary::GetData(AQWString const& key, AQWString* value) const {
    *value = AQWString(static_cast<CFStringRef>(Typed(Lookup(key), CFStringGetTypeID())),
                       kQWStringCategoryImmutable);
}

}  // namespace com_qw_dropwell_util_2_3_3
