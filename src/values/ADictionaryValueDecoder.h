// ADictionaryValueDecoder: reads a setting value's stored form from a caller's dictionary,
// leniently: numbers from strings, strings from numbers and booleans, booleans from 0, 1
// and the words of kString2BoolMap.
#ifndef QW_VALUES_ADICTIONARYVALUEDECODER_H
#define QW_VALUES_ADICTIONARYVALUEDECODER_H

#include <utility>

#include "attributes/LookupInTable.h"
#include "foundation/ADictionary.h"
#include "values/ISettingValueDecoder.h"

namespace com_qw_dropwell_util_2_3_3 {

// Sorted by key for LookupInTable.
extern const std::pair<int, bool> kNumber2BoolMap[2];
extern const std::pair<AQWString, bool> kString2BoolMap[4];

// Every read answers 1 for an absent key, 2 for an entry of another type or one that does not
// convert, 100 for an exception of the library's family met while reading, and changes the
// out-parameter only when it answers 0. Over a dictionary object that holds no dictionary,
// KeyExists (and so every read) raises AQWNotReadyException. The decoder reads the dictionary
// in place, without a copy; it must outlive the decoder. Built over an ADictionary, it refers
// to that object and reads whatever dictionary the object holds at each read (after Delete,
// AQWNotReadyException); the object must outlive the decoder.
class ADictionaryValueDecoder : public ISettingValueDecoder {
public:
    // The tag of a dictionary that nothing changes while the decoder lives.
    struct AUnchanged {};

    explicit ADictionaryValueDecoder(ADictionary const& dictionary)
        : fObject(&dictionary), fDictionary(nullptr) {}
    explicit ADictionaryValueDecoder(CFDictionaryRef dictionary) : fDictionary(dictionary) {}
    // Over an unchanging dictionary the first read takes the entries in the dictionary's own
    // order, and a read whose key is the entry after the last one found there takes it without
    // a search. A value reads its keys in the order it writes them, so nearly every read of a
    // stored form is one; any other read searches the dictionary as usual.
    ADictionaryValueDecoder(CFDictionaryRef dictionary, AUnchanged)
        : fDictionary(dictionary), fInOrder(true) {}
    ~ADictionaryValueDecoder() override = default;

    bool KeyExists(AQWString const& key) const override;
    int ReadBooleanForKey(AQWString const& key, bool& out) const override;
    int ReadIntegerForKey(AQWString const& key, int& out) const override;
    int ReadFloatForKey(AQWString const& key, double& out) const override;
    int ReadStringForKey(AQWString const& key, AQWString& out) const override;
    int ReadDataForKey(AQWString const& key, ABuffer& out) const override;
    int ReadArrayOfStringsForKey(AQWString const& key, std::vector<AQWString>& out) const override;
    int ReadArrayOfIntegersForKey(AQWString const& key, std::vector<int>& out) const override;
    int ReadArrayOfFloatsForKey(AQWString const& key, std::vector<double>& out) const override;
    int ReadURLForKey(AQWString const& key, AQWString& out) const override;

    // The reads proper, the key looked up as it is (a null key as the empty string).
    bool KeyExists(CFStringRef key) const override;
    int ReadBooleanForKey(CFStringRef key, bool& out) const override;
    // A number read as a 32-bit integer, or a string's leading integer (0 when it has none).
    int ReadIntegerForKey(CFStringRef key, int& out) const override;
    int ReadFloatForKey(CFStringRef key, double& out) const override;
    // A string, or the text of a number or boolean.
    int ReadStringForKey(CFStringRef key, AQWString& out) const override;
    int ReadDataForKey(CFStringRef key, ABuffer& out) const override;
    // Arrays are read whole: one element that does not convert answers 2.
    int ReadArrayOfStringsForKey(CFStringRef key, std::vector<AQWString>& out) const override;
    int ReadArrayOfIntegersForKey(CFStringRef key, std::vector<int>& out) const override;
    int ReadArrayOfFloatsForKey(CFStringRef key, std::vector<double>& out) const override;
    int ReadURLForKey(CFStringRef key, AQWString& out) const override;

private:
    // The dictionary read now: the object's current one, else the one given.
    CFDictionaryRef Dictionary() const {
        return fObject != nullptr ? fObject->GetCFDictionary() : fDictionary;
    }
    // The object under key (a null key as the empty one); false when absent.
    bool Lookup(CFStringRef key, CFTypeRef& object) const;
    // In order: the first read's copy of the entries.
    void TakeEntries() const;
    template <class Convert>
    int ReadEntry(CFStringRef key, Convert convert) const;
    template <class T, class Element>
    int ReadArray(CFStringRef key, std::vector<T>& out, Element element) const;

    // Larger dictionaries are searched.
    static constexpr CFIndex kOrderedEntries = 32;

    ADictionary const* fObject = nullptr;  // not owned; read at each read when set
    CFDictionaryRef fDictionary;           // not owned
    bool fInOrder = false;
    // In order only: the entries (not retained: the dictionary holds them), their count (-1
    // until the first read, 0 for a dictionary that is searched) and the next one expected.
    mutable CFIndex fCount = -1;
    mutable CFIndex fNext = 0;
    mutable CFTypeRef fKeys[kOrderedEntries];
    mutable CFTypeRef fValues[kOrderedEntries];
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
