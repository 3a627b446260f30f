// The dictionary decoder of setting values.
#include "values/ADictionaryValueDecoder.h"

#include <cstring>

#include "foundation/AQWException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

// Finds entries of a CFDictionary by key and converts them to the type asked for. A typed read
// passes its conversion to ReadEntry, which gets the object from Lookup and turns the outcome into
// a status; array reads go the same way through ReadArray, which applies a scalar conversion to
// each element. An in-order decoder also keeps a cursor, fNext, over the entries taken at its
// first read. The cursor moves inside const methods, so threads sharing such a decoder need a lock
// of their own.
const std::pair<int, bool> kNumber2BoolMap[2] = {{0, false}, {1, true}};
// Upper-case letters come before lower-case ones in character order, which puts "TRUE" ahead of
// "false". A new word has to go in at its sorted place, and the count passed in ToBoolean has to
// grow with the table.
const std::pair<AQWString, bool> kString2BoolMap[4] = {
    {AQWString(CFSTR("FALSE")), false},
    {AQWString(CFSTR("TRUE")), true},
    {AQWString(CFSTR("false")), false},
    {AQWString(CFSTR("true")), true},
};

namespace {

bool IsA(CFTypeRef object, CFTypeID type) {
    return CFGetTypeID(object) == type;
}

// Scalar conversions: each answers false for an object it does not take.
bool ToBoolean(CFTypeRef object, bool& out) {
    if (IsA(object, CFBooleanGetTypeID())) {
        out = CFBooleanGetValue(static_cast<CFBooleanRef>(object));
        return true;
    }
    // A number or word outside the tables, such as 2, ends in the catch below and answers false,
    // so ReadEntry reports kDecodeWrongType. The assignment to out is never reached then, so the
    // caller's value stays.
    try {
        if (IsA(object, CFNumberGetTypeID())) {
            SInt32 number = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(object), kCFNumberSInt32Type, &number);
            out = LookupInTable(static_cast<int>(number), kNumber2BoolMap, 2);
            return true;
        }
        if (IsA(object, CFStringGetTypeID())) {
            out = LookupInTable(AQWString(static_cast<CFStringRef>(object)), kString2BoolMap, 4);
            return true;
        }
    } catch (AQWNotFoundException const&) {
    }
    return false;
}

bool ToInteger(CFTypeRef object, int& out) {
    if (IsA(object, CFNumberGetTypeID())) {
        SInt32 number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(object), kCFNumberSInt32Type, &number);
        out = number;
        return true;
    }
    if (IsA(object, CFStringGetTypeID())) {
        // A string always counts as converted: "abc" gives 0 and true, so the status does not tell
        // it from "0".
        out = CFStringGetIntValue(static_cast<CFStringRef>(object));
        return true;
    }
    return false;
}

bool ToFloat(CFTypeRef object, double& out) {
    if (IsA(object, CFNumberGetTypeID())) {
        double number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(object), kCFNumberDoubleType, &number);
        out = number;
        return true;
    }
    if (IsA(object, CFStringGetTypeID())) {
        out = CFStringGetDoubleValue(static_cast<CFStringRef>(object));
        return true;
    }
    return false;
}

bool ToText(CFTypeRef object, AQWString& out) {
    if (IsA(object, CFStringGetTypeID())) {
        out = static_cast<CFStringRef>(object);
        return true;
    }
    if (IsA(object, CFNumberGetTypeID()) || IsA(object, CFBooleanGetTypeID())) {
        CFStringRef text = CFCopyDescription(object);
        if (text == nullptr) {
            throw std::bad_alloc();
        }
        out = AQWString(text);
        CFRelease(text);
        return true;
    }
    return false;
}

// A null key stands for the empty one, as an empty AQWString does.
CFStringRef KeyOrEmpty(CFStringRef key) {
    return key != nullptr ? key : CFSTR("");
}

}  // namespace

void ADictionaryValueDecoder::TakeEntries() const {
    // Reading fDictionary directly is enough: the only constructor that sets fInOrder leaves
    // fObject null.
    const CFIndex count = CFDictionaryGetCount(fDictionary);
    // The arrays hold kOrderedEntries items, so this test also keeps the copy within them: 32
    // entries are taken, 33 give a count of 0 and every read searches. Either way the count is no
    // longer -1, so the entries are taken once.
    fCount = count <= kOrderedEntries ? count : 0;
    if (fCount != 0) CFDictionaryGetKeysAndValues(fDictionary, fKeys, fValues);
}

// Inline: every read passes here.
inline bool ADictionaryValueDecoder::Lookup(CFStringRef key, CFTypeRef& object) const {
    CFDictionaryRef const dictionary = Dictionary();
    if (dictionary == nullptr) throw AQWNotReadyException();
    // Has to come before the comparison below, because CFEqual does not accept null.
    key = KeyOrEmpty(key);
    if (fInOrder) {
        if (fCount < 0) TakeEntries();
        // The pointer test spares a CFEqual call when the key is the same object. Only a hit moves
        // fNext: with entries A, B, C, reading A, an absent X and then B finds B at the cursor. If
        // B is never read, the cursor stays on it and C is found by searching.
        if (fNext < fCount && (fKeys[fNext] == key || CFEqual(fKeys[fNext], key))) {
            object = fValues[fNext++];
            return true;
        }
    }
    return CFDictionaryGetValueIfPresent(dictionary, key, &object);
}

// The entry under key, converted by `convert`; the status of the read. A decoder over no
// dictionary raises AQWNotReadyException.
template <class Convert>
int ADictionaryValueDecoder::ReadEntry(CFStringRef key, Convert convert) const {
    CFTypeRef object = nullptr;
    // Stays outside the try block so that AQWNotReadyException reaches the caller and is not
    // turned into a status.
    if (!Lookup(key, object)) {
        return kDecodeKeyAbsent;
    }
    try {
        // A CFDictionary can be created to hold null values, and the conversions begin with
        // CFGetTypeID, which needs an object.
        if (object == nullptr) {
            return kDecodeWrongType;
        }
        // Exceptions outside the AQWException family, such as std::bad_alloc, pass through to the
        // caller.
        return convert(object) ? kDecodeRead : kDecodeWrongType;
    } catch (AQWException const&) {
        return kDecodeFailed;
    }
}

// An array read whole into a new vector; out takes it only when every element converted.
template <class T, class Element>
int ADictionaryValueDecoder::ReadArray(CFStringRef key, std::vector<T>& out,
                                       Element element) const {
    return ReadEntry(key, [&](CFTypeRef object) {
        if (!IsA(object, CFArrayGetTypeID())) {
            return false;
        }
        auto const array = static_cast<CFArrayRef>(object);
        const CFIndex count = CFArrayGetCount(array);
        // Filled apart from out, so a failure halfway changes nothing for the caller. Read as
        // integers, the list 1, "2", true converts two elements, then stops at the boolean, and
        // the read answers kDecodeWrongType.
        std::vector<T> values;
        values.reserve(static_cast<std::size_t>(count));
        for (CFIndex i = 0; i < count; ++i) {
            T value{};
            if (!element(CFArrayGetValueAtIndex(array, i), value)) {
                return false;
            }
            values.push_back(value);
        }
        out.swap(values);
        return true;
    });
}

// The overloads taking an AQWString only unwrap the key, so a change to how entries are read
// belongs in the CFStringRef ones.
bool ADictionaryValueDecoder::KeyExists(AQWString const& key) const {
    return KeyExists(key.GetCFString());
}

int ADictionaryValueDecoder::ReadBooleanForKey(AQWString const& key, bool& out) const {
    return ReadBooleanForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadIntegerForKey(AQWString const& key, int& out) const {
    return ReadIntegerForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadFloatForKey(AQWString const& key, double& out) const {
    return ReadFloatForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadStringForKey(AQWString const& key, AQWString& out) const {
    return ReadStringForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadURLForKey(AQWString const& key, AQWString& out) const {
    return ReadURLForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadDataForKey(AQWString const& key, ABuffer& out) const {
    return ReadDataForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadArrayOfStringsForKey(AQWString const& key,
                                                      std::vector<AQWString>& out) const {
    return ReadArrayOfStringsForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadArrayOfIntegersForKey(AQWString const& key,
                                                       std::vector<int>& out) const {
    return ReadArrayOfIntegersForKey(key.GetCFString(), out);
}

int ADictionaryValueDecoder::ReadArrayOfFloatsForKey(AQWString const& key,
                                                     std::vector<double>& out) const {
    return ReadArrayOfFloatsForKey(key.GetCFString(), out);
}

// Does not go through Lookup, so asking for a key between reads leaves the in-order cursor where
// it was. True says nothing about the type of the entry.
bool ADictionaryValueDecoder::KeyExists(CFStringRef key) const {
    CFDictionaryRef const dictionary = Dictionary();
    if (dictionary == nullptr) throw AQWNotReadyException();
    return CFDictionaryContainsKey(dictionary, KeyOrEmpty(key));
}

int ADictionaryValueDecoder::ReadBooleanForKey(CFStringRef key, bool& out) const {
    return ReadEntry(key, [&](CFTypeRef object) { return ToBoolean(object, out); });
}

int ADictionaryValueDecoder::ReadIntegerForKey(CFStringRef key, int& out) const {
    return ReadEntry(key, [&](CFTypeRef object) { return ToInteger(object, out); });
}

int ADictionaryValueDecoder::ReadFloatForKey(CFStringRef key, double& out) const {
    return ReadEntry(key, [&](CFTypeRef object) { return ToFloat(object, out); });
}

int ADictionaryValueDecoder::ReadStringForKey(CFStringRef key, AQWString& out) const {
    return ReadEntry(key, [&](CFTypeRef object) { return ToText(object, out); });
}

int ADictionaryValueDecoder::ReadURLForKey(CFStringRef key, AQWString& out) const {
    return ReadStringForKey(key, out);
}

int ADictionaryValueDecoder::ReadDataForKey(CFStringRef key, ABuffer& out) const {
    return ReadEntry(key, [&](CFTypeRef object) {
        if (!IsA(object, CFDataGetTypeID())) {
            return false;
        }
        auto const data = static_cast<CFDataRef>(object);
        const auto length = static_cast<unsigned int>(CFDataGetLength(data));
        ABuffer bytes;
        bytes.resize(length, false);
        // Empty data skips the copy, since memcpy requires valid pointers even for a length of
        // zero.
        if (length != 0) {
            std::memcpy(bytes.get(), CFDataGetBytePtr(data), length);
        }
        // Assigned last, so an exception while the buffer is being sized leaves out as it was.
        out = bytes;
        return true;
    });
}

int ADictionaryValueDecoder::ReadArrayOfStringsForKey(CFStringRef key,
                                                      std::vector<AQWString>& out) const {
    return ReadArray(key, out, ToText);
}

int ADictionaryValueDecoder::ReadArrayOfIntegersForKey(CFStringRef key,
                                                       std::vector<int>& out) const {
    return ReadArray(key, out, ToInteger);
}

int ADictionaryValueDecoder::ReadArrayOfFloatsForKey(CFStringRef key,
                                                     std::vector<double>& out) const {
    return ReadArray(key, out, ToFloat);
}

}  // namespace com_qw_dropwell_util_2_3_3
