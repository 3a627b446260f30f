/*
 * Answers typed reads by key from a dictionary that stays inside its binary list. AKeyTexts turns
 * a key string into 7-bit text and the number of the list's matching key object, and Lookup
 * compares that with the dictionary's key references, trying the entry after the last hit first. A
 * value of a fitting kind is converted straight from the list; any other is wrapped in a one-entry
 * dictionary and read by ADictionaryValueDecoder. The remembered numbers belong to one list, so an
 * AKeyTexts must not be carried over to a view of another.
 */
#include "containers/ABinaryValueDecoder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/CF_auto_ptr.h"
#include "values/ADictionaryValueDecoder.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

using View = ABinaryPropertyListView;

// Longest key whose text is kept.
constexpr CFIndex kMaxKeyLength = 256;

// A number read as a 32-bit integer, as the number's own conversion gives it: truncated
// toward zero and saturated.
int Int32Of(View const& view, View::Object const& number) {
    // The limits are tested before the cast because casting a double outside the int range is
    // undefined. 2.9 gives 2, -2.9 gives -2, and 3e9 gives the largest int.
    if (number.kind == View::kReal) {
        double const value = view.Real(number);
        if (std::isnan(value)) return 0;
        if (value >= 2147483647.0) return std::numeric_limits<int>::max();
        if (value <= -2147483648.0) return std::numeric_limits<int>::min();
        return static_cast<int>(value);
    }
    std::int64_t const value = view.Integer(number);
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

// Finds an entry by the key's address in three steps: the hint slot, a scan of the known keys,
// then a first reading of the text. An entry stands for an address, so the key string must stay
// alive and unchanged while the table is in use. A returned pointer holds only until a later call
// adds a key, which may move the entries.
AKeyTexts::AKey* AKeyTexts::Find(CFStringRef key) {
    std::uint32_t& hint =
        fHints[(reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ULL) >> kHintShift];
    // Two addresses can share one of the 256 slots, so the hint counts only if its entry has this
    // very key.
    if (hint != 0 && fTexts[hint - 1].key == key) {
        fLast = hint - 1;
        return &fTexts[hint - 1];
    }
    std::size_t const count = fTexts.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Starts just after the last hit and wraps around: with 5 entries and the last hit at 3,
        // the order is 4, 0, 1, 2, 3. Keys read in a steady order are met on the first step.
        std::size_t at = fLast + 1 + k;
        if (at >= count) at -= count;
        if (at >= count) at %= count;
        if (fTexts[at].key == key) {
            fLast = at;
            hint = static_cast<std::uint32_t>(at + 1);
            return &fTexts[at];
        }
    }
    // Keys already found to have no usable text are remembered too, so their characters are not
    // fetched again.
    for (CFStringRef other : fOthers) {
        if (other == key) return nullptr;
    }
    CFIndex const length = CFStringGetLength(key);
    // A key is plain when it has at most 256 units, each from 1 to 0x7F. A longer one, or one with
    // a NUL, is set aside like one with other characters. The length is tested first because the
    // buffer on the stack has room for 256 units; an empty key is plain.
    bool plain = length <= kMaxKeyLength;
    std::string made;
    if (plain) {
        UniChar units[kMaxKeyLength];
        CFStringGetCharacters(key, CFRangeMake(0, length), units);
        made.resize(static_cast<std::size_t>(length));
        for (CFIndex i = 0; i < length && plain; ++i) {
            plain = units[i] >= 1 && units[i] < 0x80;
            made[static_cast<std::size_t>(i)] = static_cast<char>(units[i]);
        }
    }
    if (!plain) {
        fOthers.push_back(key);
        return nullptr;
    }
    // UINT64_MAX marks a text not yet matched with a key object of the list.
    fTexts.push_back(AKey{key, std::move(made), UINT64_MAX});
    fLast = fTexts.size() - 1;
    // The hint refers to a slot of fHints, not to the vector, so it is still valid after the push.
    hint = static_cast<std::uint32_t>(fTexts.size());
    return &fTexts.back();
}

// Finds out once whether a read may stop at the first matching key. The length here counts
// entries, so children 0 to length - 1 are keys and the values follow.
ABinaryValueDecoder::ABinaryValueDecoder(View& view, std::uint64_t dictionary, AKeyTexts& keys)
    : fView(view), fDictionary(view.Get(dictionary)), fKeys(keys) {
    if (view.UniqueKeys()) return;
    // Keys compared by object, then by length and text.
    constexpr std::size_t kCompared = 32;
    std::size_t const count = fDictionary.length;
    // Beyond 32 keys nothing is compared and a repeat is assumed. That costs longer searches but
    // gives the same answers, and it bounds both the arrays and the pairwise work, at most 32 * 31
    // / 2 = 496 pairs.
    if (count > kCompared) {
        fRepeatedKeys = true;
        return;
    }
    std::uint64_t objects[kCompared];
    View::Object texts[kCompared];
    for (std::size_t i = 0; i < count; ++i) {
        objects[i] = view.Child(fDictionary, i);
        texts[i] = view.Get(objects[i]);
        for (std::size_t k = 0; k < i; ++k) {
            // One key object named twice is a repeat without a look at the text.
            if (objects[k] == objects[i] ||
                view.TextEquals(texts[k], view.Text(texts[i]), texts[i].length)) {
                fRepeatedKeys = true;
                return;
            }
        }
    }
}

// Reads and updates two memories: the key object number in the shared entry, and fNext, this
// decoder's own place in the dictionary. A miss leaves fNext where it was.
bool ABinaryValueDecoder::Lookup(CFStringRef key, std::uint64_t& value, bool& slow) const {
    if (key == nullptr) key = CFSTR("");
    AKeyTexts::AKey* const entry = fKeys.Find(key);
    slow = entry == nullptr;
    // A key of other characters equals no key of the list, which holds 7-bit text only.
    if (slow) return false;
    std::size_t const count = fDictionary.length;
    // The key object found for this text before, or one of the same text.
    bool const unique = fView.UniqueKeys();
    // The search through the list's strings is made once per key entry. Its outcome, a miss
    // included, is kept in the entry and serves later decoders that use the same key table.
    if (unique && entry->object == UINT64_MAX) {
        // Texts of their own: the one string of the list with this text, or none at all.
        if (!fView.FindString(entry->text.data(), entry->text.size(), entry->object)) {
            entry->object = AKeyTexts::kNotInList;
        }
    }
    if (entry->object == AKeyTexts::kNotInList) return false;
    auto matches = [this, entry, unique](std::uint64_t object) {
        // The same object means the same text, so after the first match most of the work is
        // comparing numbers.
        if (object == entry->object) return true;
        // Texts of their own: another object holds another text.
        if (unique && entry->object != UINT64_MAX) return false;
        if (!fView.TextEquals(fView.Get(object), entry->text.data(), entry->text.size())) {
            return false;
        }
        // Remembers the object that matched last. Where a list holds one text in several strings,
        // this can change from one dictionary to the next.
        entry->object = object;
        return true;
    };
    // Only open when no key repeats, as a hit here might otherwise be an earlier one of two equal
    // keys. With 3 entries and fNext at 1, key child 1 is tested, child 4 is the value and fNext
    // becomes 2.
    if (!fRepeatedKeys && fNext < count && matches(fView.Child(fDictionary, fNext))) {
        value = fView.Child(fDictionary, count + fNext++);
        return true;
    }
    bool found = false;
    // Without unique texts the scan runs to the end, so the last of equal keys wins. For keys a,
    // b, a, reading a first takes child 3, then replaces it with child 5 and leaves fNext at 3.
    for (std::size_t i = 0; i < count; ++i) {
        if (matches(fView.Child(fDictionary, i))) {
            value = fView.Child(fDictionary, count + i);
            fNext = i + 1;
            found = true;
            // Texts of their own and no key object named twice: no later key matches.
            if (unique) break;
        }
    }
    return found;
}

template <class Read>
int ABinaryValueDecoder::ReadMade(CFStringRef key, Read read) const {
    std::uint64_t value = 0;
    bool slow = false;
    // Callers that have already looked the key up do so again here. The second search lands on the
    // same entry, so the value and fNext come out the same.
    if (!Lookup(key, value, slow)) return kDecodeKeyAbsent;
    CF_auto_ptr<CFTypeRef> const made(fView.Copy(value));
    if (!made) throw std::bad_alloc();
    // Lookup took a null key as the empty one, so the entry is made, and read back, under that
    // same name.
    CFStringRef const name = key != nullptr ? key : CFSTR("");
    CFTypeRef keys[] = {name};
    CFTypeRef values[] = {made.get()};
    CF_auto_ptr<CFDictionaryRef> const entry(CFDictionaryCreate(kCFAllocatorDefault, keys, values,
                                                                1, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks));
    if (!entry) throw std::bad_alloc();
    // Works over the entry held by this function, so the read must be finished before returning;
    // the status it gives is passed on unchanged.
    ADictionaryValueDecoder const decoder(entry.get());
    return read(decoder, name);
}

bool ABinaryValueDecoder::KeyExists(CFStringRef key) const {
    std::uint64_t value = 0;
    bool slow = false;
    // Puts fNext back afterwards, so that asking about a key does not disturb the order of the
    // reads around it.
    std::size_t const next = fNext;
    bool const found = Lookup(key, value, slow);
    fNext = next;
    return found;
}

int ABinaryValueDecoder::ReadBooleanForKey(CFStringRef key, bool& out) const {
    std::uint64_t value = 0;
    bool slow = false;
    if (!Lookup(key, value, slow)) return kDecodeKeyAbsent;
    View::Object const object = fView.Get(value);
    // Only a stored boolean is taken directly. A number or string asked for as a boolean goes to
    // the dictionary decoder, whose conversion rules then apply.
    if (object.kind == View::kBoolean) {
        out = fView.BooleanValue(object);
        return kDecodeRead;
    }
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadBooleanForKey(k, out);
    });
}

int ABinaryValueDecoder::ReadIntegerForKey(CFStringRef key, int& out) const {
    std::uint64_t value = 0;
    bool slow = false;
    if (!Lookup(key, value, slow)) return kDecodeKeyAbsent;
    View::Object const object = fView.Get(value);
    // Reals are taken here too, truncated and saturated by Int32Of, while a boolean goes through
    // ReadMade.
    if (object.kind == View::kInteger || object.kind == View::kReal) {
        out = Int32Of(fView, object);
        return kDecodeRead;
    }
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadIntegerForKey(k, out);
    });
}

int ABinaryValueDecoder::ReadFloatForKey(CFStringRef key, double& out) const {
    std::uint64_t value = 0;
    bool slow = false;
    if (!Lookup(key, value, slow)) return kDecodeKeyAbsent;
    View::Object const object = fView.Get(value);
    // Narrower than the integer read: a stored integer asked for as a float goes through ReadMade.
    if (object.kind == View::kReal) {
        out = fView.Real(object);
        return kDecodeRead;
    }
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadFloatForKey(k, out);
    });
}

int ABinaryValueDecoder::ReadStringForKey(CFStringRef key, AQWString& out) const {
    std::uint64_t value = 0;
    bool slow = false;
    if (!Lookup(key, value, slow)) return kDecodeKeyAbsent;
    View::Object const object = fView.Get(value);
    if (object.kind == View::kString) {
        // The view is asked by object number here, not with the object already fetched.
        out = fView.String(value);
        return kDecodeRead;
    }
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadStringForKey(k, out);
    });
}

int ABinaryValueDecoder::ReadURLForKey(CFStringRef key, AQWString& out) const {
    return ReadStringForKey(key, out);
}

int ABinaryValueDecoder::ReadDataForKey(CFStringRef key, ABuffer& out) const {
    // Data has no direct path, so the lookup inside ReadMade is the only one, and it also answers
    // for an absent key.
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadDataForKey(k, out);
    });
}

// False covers an absent key, a value that is no array and an array with a refused element alike.
// The callers then turn to ReadMade, which looks again and tells an absent key from the others.
template <class T, class Take, class Convert>
bool ABinaryValueDecoder::ReadArrayInPlace(CFStringRef key, std::vector<T>& out, Take take,
                                           Convert convert) const {
    std::uint64_t value = 0;
    bool slow = false;
    if (!Lookup(key, value, slow)) return false;
    View::Object const array = fView.Get(value);
    if (array.kind != View::kArray) return false;
    // All elements are tested before one is converted, so an array such as "a", 1 read as strings
    // is given up without making a string. An empty array passes and gives an empty result.
    for (std::size_t i = 0; i < array.length; ++i) {
        if (!take(fView.Get(fView.Child(array, i)))) return false;
    }
    std::vector<T> values;
    values.reserve(array.length);
    for (std::size_t i = 0; i < array.length; ++i) {
        std::uint64_t const element = fView.Child(array, i);
        values.push_back(convert(element, fView.Get(element)));
    }
    // Swapped in last, so an exception during a conversion leaves the caller's vector untouched.
    out.swap(values);
    return true;
}

int ABinaryValueDecoder::ReadArrayOfStringsForKey(CFStringRef key,
                                                  std::vector<AQWString>& out) const {
    // An array of strings alone is read from the list; any other is read as its object.
    if (ReadArrayInPlace(
            key, out, [](View::Object const& element) { return element.kind == View::kString; },
            [this](std::uint64_t element, View::Object const&) { return fView.String(element); })) {
        return kDecodeRead;
    }
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadArrayOfStringsForKey(k, out);
    });
}

int ABinaryValueDecoder::ReadArrayOfIntegersForKey(CFStringRef key, std::vector<int>& out) const {
    // An array of numbers alone is read from the list, each as ReadIntegerForKey reads it.
    if (ReadArrayInPlace(
            key, out,
            [](View::Object const& element) {
                // The same two kinds that ReadIntegerForKey takes directly; one boolean among the
                // elements sends the whole array through ReadMade.
                return element.kind == View::kInteger || element.kind == View::kReal;
            },
            [this](std::uint64_t, View::Object const& element) {
                return Int32Of(fView, element);
            })) {
        return kDecodeRead;
    }
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadArrayOfIntegersForKey(k, out);
    });
}

int ABinaryValueDecoder::ReadArrayOfFloatsForKey(CFStringRef key, std::vector<double>& out) const {
    // No direct path here, even for an array of reals alone: the whole array is made as an object
    // first.
    return ReadMade(key, [&out](ADictionaryValueDecoder const& d, CFStringRef k) {
        return d.ReadArrayOfFloatsForKey(k, out);
    });
}

// This and the overloads below pass on the key's CFString, so both forms of a read share one
// lookup, one key table and one fNext.
bool ABinaryValueDecoder::KeyExists(AQWString const& key) const {
    return KeyExists(key.GetCFString());
}
int ABinaryValueDecoder::ReadBooleanForKey(AQWString const& key, bool& out) const {
    return ReadBooleanForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadIntegerForKey(AQWString const& key, int& out) const {
    return ReadIntegerForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadFloatForKey(AQWString const& key, double& out) const {
    return ReadFloatForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadStringForKey(AQWString const& key, AQWString& out) const {
    return ReadStringForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadDataForKey(AQWString const& key, ABuffer& out) const {
    return ReadDataForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadArrayOfStringsForKey(AQWString const& key,
                                                  std::vector<AQWString>& out) const {
    return ReadArrayOfStringsForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadArrayOfIntegersForKey(AQWString const& key,
                                                   std::vector<int>& out) const {
    return ReadArrayOfIntegersForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadArrayOfFloatsForKey(AQWString const& key,
                                                 std::vector<double>& out) const {
    return ReadArrayOfFloatsForKey(key.GetCFString(), out);
}
int ABinaryValueDecoder::ReadURLForKey(AQWString const& key, AQWString& out) const {
    return ReadURLForKey(key.GetCFString(), out);
}

}  // namespace com_qw_dropwell_util_2_3_3
