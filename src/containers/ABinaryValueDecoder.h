// ABinaryValueDecoder: reads a setting value's stored form from a dictionary of a binary
// property list read in place, answering every read as the dictionary decoder answers it over
// the same dictionary made as an object. Strings, numbers and booleans read as the kind asked
// for are taken from the list; every other read is handed to a dictionary decoder over the
// one entry made as an object.
#ifndef QW_CONTAINERS_ABINARYVALUEDECODER_H
#define QW_CONTAINERS_ABINARYVALUEDECODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "containers/ABinaryPropertyListView.h"
#include "values/ISettingValueDecoder.h"

namespace com_qw_dropwell_util_2_3_3 {

// The texts of the key strings the values read with, kept for the restore of a whole job
// from one list: the values read with a few constant keys, each asked for its text once.
class AKeyTexts {
public:
    // For a list whose strings hold texts of their own: no string of the list holds the text.
    static constexpr std::uint64_t kNotInList = UINT64_MAX - 1;

    struct AKey {
        CFStringRef key;
        std::string text;
        // The key object of the list that held this text last, UINT64_MAX before; for a list
        // whose strings hold texts of their own, the one string of the text or kNotInList.
        std::uint64_t object;
    };

    // The key's entry, or null for a key of other than 7-bit text.
    AKey* Find(CFStringRef key);

private:
    std::vector<AKey> fTexts;
    std::vector<CFStringRef> fOthers;
    // Where the last key was found: the values read their keys in the same order each time.
    std::size_t fLast = 0;
    // Per slot by the key's address (its multiplicative hash's top bits), the number + 1 of
    // the entry of a key last found there.
    static constexpr unsigned kHintBits = 8;
    static constexpr unsigned kHintShift = 64 - kHintBits;
    static constexpr std::size_t kHints = std::size_t{1} << kHintBits;
    std::uint32_t fHints[kHints] = {};
};

class ABinaryValueDecoder : public ISettingValueDecoder {
public:
    // Over the dictionary object at `dictionary` of the view; the view and the texts must
    // outlive the decoder.
    ABinaryValueDecoder(ABinaryPropertyListView& view, std::uint64_t dictionary, AKeyTexts& keys);
    ~ABinaryValueDecoder() override = default;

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

    bool KeyExists(CFStringRef key) const override;
    int ReadBooleanForKey(CFStringRef key, bool& out) const override;
    int ReadIntegerForKey(CFStringRef key, int& out) const override;
    int ReadFloatForKey(CFStringRef key, double& out) const override;
    int ReadStringForKey(CFStringRef key, AQWString& out) const override;
    int ReadDataForKey(CFStringRef key, ABuffer& out) const override;
    int ReadArrayOfStringsForKey(CFStringRef key, std::vector<AQWString>& out) const override;
    int ReadArrayOfIntegersForKey(CFStringRef key, std::vector<int>& out) const override;
    int ReadArrayOfFloatsForKey(CFStringRef key, std::vector<double>& out) const override;
    int ReadURLForKey(CFStringRef key, AQWString& out) const override;

private:
    // The value object under key (a null key as the empty one), the last of equal keys;
    // false when absent. `slow` is set for a key of other than 7-bit text.
    bool Lookup(CFStringRef key, std::uint64_t& value, bool& slow) const;
    // An array under key whose every element `take` accepts, converted by `convert` (given
    // the element's index and object) into `out`; false, with `out` as it was, for any other
    // entry.
    template <class T, class Take, class Convert>
    bool ReadArrayInPlace(CFStringRef key, std::vector<T>& out, Take take, Convert convert) const;
    // The read of a dictionary decoder over the entry made as an object.
    template <class Read>
    int ReadMade(CFStringRef key, Read read) const;

    ABinaryPropertyListView& fView;
    ABinaryPropertyListView::Object fDictionary;
    AKeyTexts& fKeys;
    // Whether two keys of the dictionary are equal: reads then search for the last one.
    bool fRepeatedKeys = false;
    // The entry after the one found last: values read their keys in the order they write them.
    mutable std::size_t fNext = 0;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
