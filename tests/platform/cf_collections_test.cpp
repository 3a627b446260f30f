// CFArray and CFDictionary: exact counts through the callbacks, insertion order, lookups.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/cf_test_support.h"

namespace {

using cftest::MakeString;
using cftest::Text;

// Exercises the collections through their public calls and compares the outcome with hand-counted
// retain counts, fixed sequences or a simple reference model. Numbers and strings made by the
// helpers belong to the test, which releases its own reference once a container has taken one. The
// leak checks read the live object count at the start and again after the last release, so a new
// object in such a test needs its own release before that second reading. The randomised tests use
// fixed seeds and repeat the same steps on each run.
CFNumberRef MakeInt(SInt32 value) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

// Sizes the buffer from the count first, because the copying call writes that many pointers with
// no bound of its own. Passing null for the values asks for keys alone. The keys are borrowed and
// are cast to strings, so this works just for dictionaries whose keys are strings.
std::vector<std::string> Keys(CFDictionaryRef dict) {
    std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(dict)));
    CFDictionaryGetKeysAndValues(dict, keys.data(), nullptr);
    std::vector<std::string> texts;
    for (const void* key : keys) texts.push_back(Text(static_cast<CFStringRef>(key)));
    return texts;
}

// Follows one string through three arrays. The expected number is one for the test's own reference
// plus one for each array slot that holds the string at that moment.
TEST(CFCounts, ExactThroughArrayCopies) {
    const long live = qwplatform::testing::LiveObjectCount();
    CFStringRef s = MakeString("element");
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, s);
    EXPECT_EQ(2, CFGetRetainCount(s));
    // The source is mutable, so the copy must be a new array with its own reference to the
    // element: the string goes from 2 to 3 while the copy itself starts at 1.
    CFArrayRef copy = CFArrayCreateCopy(nullptr, array);
    EXPECT_EQ(3, CFGetRetainCount(s));
    EXPECT_EQ(1, CFGetRetainCount(copy));
    CFMutableArrayRef mutableCopy = CFArrayCreateMutableCopy(nullptr, 0, copy);
    EXPECT_EQ(4, CFGetRetainCount(s));
    EXPECT_EQ(s, CFArrayGetValueAtIndex(mutableCopy, 0));  // borrowed: no count taken
    EXPECT_EQ(4, CFGetRetainCount(s));
    // Replacing a slot must release the old value, taking the string from 4 to 3. The new value is
    // a constant string, which does not disturb the live count at the end.
    CFArraySetValueAtIndex(mutableCopy, 0, CFSTR("other"));
    EXPECT_EQ(3, CFGetRetainCount(s));
    // The same string now sits in this array twice, and both slots count: 3 becomes 4. Removing
    // index 1 below drops the older slot and leaves the inserted one.
    CFArrayInsertValueAtIndex(array, 0, s);
    EXPECT_EQ(4, CFGetRetainCount(s));
    CFArrayRemoveValueAtIndex(array, 1);
    EXPECT_EQ(3, CFGetRetainCount(s));
    // This array holds the other string by now, so freeing it leaves the count alone. Just the
    // next release, of the immutable copy, takes it from 3 to 2.
    CFRelease(mutableCopy);
    CFRelease(copy);
    EXPECT_EQ(2, CFGetRetainCount(s));
    CFArrayRemoveAllValues(array);
    EXPECT_EQ(1, CFGetRetainCount(s));
    CFRelease(array);
    CFRelease(s);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

// Traces one key and two values through set, replace, add, copy and remove. An expected count is
// the test's own reference plus one for each dictionary entry holding the object.
TEST(CFCounts, ExactThroughDictionaries) {
    const long live = qwplatform::testing::LiveObjectCount();
    CFStringRef key = MakeString("key");
    CFNumberRef first = MakeInt(1);
    CFNumberRef second = MakeInt(2);
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dict, key, first);
    EXPECT_EQ(2, CFGetRetainCount(key));
    EXPECT_EQ(2, CFGetRetainCount(first));
    CFDictionarySetValue(dict, key, second);  // replaces: the stored key stays
    EXPECT_EQ(2, CFGetRetainCount(key));
    EXPECT_EQ(1, CFGetRetainCount(first));
    EXPECT_EQ(2, CFGetRetainCount(second));
    CFDictionaryAddValue(dict, key, first);  // present: nothing changes
    EXPECT_EQ(1, CFGetRetainCount(first));
    EXPECT_EQ(second, CFDictionaryGetValue(dict, key));
    // The copy retains keys and values for itself, so both go from 2 to 3. The references it holds
    // are what keep the counts at 2 after the entry is removed from the original below.
    CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, dict);
    EXPECT_EQ(3, CFGetRetainCount(key));
    EXPECT_EQ(3, CFGetRetainCount(second));
    // Storing the value that is already there must balance its retain and release. Releasing the
    // old value before retaining the new one would be dangerous if the dictionary held the last
    // reference.
    CFDictionarySetValue(dict, key, second);  // same value again
    EXPECT_EQ(3, CFGetRetainCount(second));
    CFDictionaryRemoveValue(dict, key);
    EXPECT_EQ(2, CFGetRetainCount(key));
    EXPECT_EQ(2, CFGetRetainCount(second));
    CFRelease(copy);
    EXPECT_EQ(1, CFGetRetainCount(key));
    EXPECT_EQ(1, CFGetRetainCount(second));

    // Copy-string keys hold a private copy: the caller's key keeps its count and may change.
    CFMutableStringRef mutableKey = CFStringCreateMutableCopy(nullptr, 0, key);
    CFMutableDictionaryRef copied = CFDictionaryCreateMutable(
        nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(copied, mutableKey, first);
    EXPECT_EQ(1, CFGetRetainCount(mutableKey));
    // Changing the caller's string after insertion shows that the stored key is separate: the
    // entry is still found under "key", and the changed text "key-changed" finds nothing.
    CFStringAppend(mutableKey, CFSTR("-changed"));
    EXPECT_EQ(first, CFDictionaryGetValue(copied, key));
    EXPECT_EQ(nullptr, CFDictionaryGetValue(copied, mutableKey));

    // Null callbacks: raw pointers, nothing counted.
    CFMutableDictionaryRef raw = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    // The dictionary keeps bare addresses here, so the key and value must outlive their use in it.
    // Both counts stay at the test's own 1.
    CFDictionarySetValue(raw, key, second);
    EXPECT_EQ(1, CFGetRetainCount(key));
    EXPECT_EQ(1, CFGetRetainCount(second));
    // Has the same text at another address. Without an equality callback this is a different key,
    // unlike in the dictionaries above.
    CFStringRef equalKey = MakeString("key");
    EXPECT_FALSE(CFDictionaryContainsKey(raw, equalKey));  // compared by address
    EXPECT_TRUE(CFDictionaryContainsKey(raw, key));

    // Gives back the one reference the test holds on each object. The containers go first: the raw
    // dictionary took no counts, so its key and value are kept until it is gone.
    for (CFTypeRef object :
         {CFTypeRef(raw), CFTypeRef(copied), CFTypeRef(dict), CFTypeRef(equalKey),
          CFTypeRef(mutableKey), CFTypeRef(key), CFTypeRef(first), CFTypeRef(second)}) {
        CFRelease(object);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

// Keys start as c, a, b, d. Replacing a and b leaves them in place, removing c gives a, b, d, and
// adding c again puts it at the end: a, b, d, c.
TEST(CFDictionary, KeepsInsertionOrder) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const char* key : {"c", "a", "b", "d"}) {
        CFStringRef k = MakeString(key);
        CFDictionarySetValue(dict, k, kCFBooleanTrue);
        // The dictionary has retained the key, so the test's own reference can go at once.
        CFRelease(k);
    }
    CFDictionarySetValue(dict, CFSTR("a"), kCFBooleanFalse);  // replaced: keeps its place
    CFDictionaryReplaceValue(dict, CFSTR("b"), kCFNull);
    CFDictionaryReplaceValue(dict, CFSTR("absent"), kCFNull);  // absent: nothing added
    CFDictionaryRemoveValue(dict, CFSTR("c"));
    CFDictionaryAddValue(dict, CFSTR("c"), kCFBooleanTrue);  // re-added: goes last
    CFDictionaryRemoveValue(dict, CFSTR("never there"));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "d", "c"}), Keys(dict));
    EXPECT_EQ(kCFBooleanFalse, CFDictionaryGetValue(dict, CFSTR("a")));
    EXPECT_EQ(kCFNull, CFDictionaryGetValue(dict, CFSTR("b")));

    // Values line up with keys, and the apply function walks the same order.
    const void* keys[4];
    const void* values[4];
    CFDictionaryGetKeysAndValues(dict, keys, values);
    // The callback is a plain function pointer and cannot capture, so the dictionary and the list
    // being filled travel through the untyped context argument.
    struct AContext {
        CFDictionaryRef dict;
        std::vector<std::string> applied;
    } context{dict, {}};
    CFDictionaryApplyFunction(
        dict,
        [](const void* key, const void* value, void* raw) {
            auto* context = static_cast<AContext*>(raw);
            context->applied.push_back(Text(static_cast<CFStringRef>(key)));
            // Looks the key up again during the walk. Reading is allowed there, whereas a change
            // to the dictionary during the walk aborts, as the misuse test shows.
            EXPECT_EQ(value, CFDictionaryGetValue(context->dict, key));
        },
        &context);
    EXPECT_EQ(Keys(dict), context.applied);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], CFDictionaryGetValue(dict, keys[i]));

    CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, dict);
    // Dictionary equality ignores order, so the key lists are compared separately to show that the
    // copy kept the order too.
    EXPECT_EQ(Keys(dict), Keys(copy));
    EXPECT_TRUE(CFEqual(copy, dict));
    CFRelease(copy);
    CFRelease(dict);
}

// Removes every second key from a thousand and checks that the remaining ones are still in
// insertion order and can still be looked up after so many gaps.
TEST(CFDictionary, OrderSurvivesManyRemovals) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (SInt32 i = 0; i < 1000; ++i) {
        CFNumberRef n = MakeInt(i);
        // The number serves as key and value, so the dictionary holds two references to it after
        // the release below.
        CFDictionarySetValue(dict, n, n);
        CFRelease(n);
    }
    for (SInt32 i = 0; i < 1000; i += 2) {
        // The removal finds its entry by numeric equality, through a number created again from the
        // same value.
        CFNumberRef n = MakeInt(i);
        CFDictionaryRemoveValue(dict, n);
        CFRelease(n);
    }
    // Must stop the test on a mismatch: the buffer below has exactly 500 slots, and a larger
    // dictionary would write past its end.
    ASSERT_EQ(500, CFDictionaryGetCount(dict));
    std::vector<const void*> keys(500);
    CFDictionaryGetKeysAndValues(dict, keys.data(), nullptr);
    for (SInt32 k = 0; k < 500; ++k) {
        SInt32 value = -1;
        CFNumberGetValue(static_cast<CFNumberRef>(keys[static_cast<size_t>(k)]),
                         kCFNumberSInt32Type, &value);
        // The even keys are gone, so position k holds the k-th odd number: position 0 holds 1,
        // position 1 holds 3 and position 499 holds 999.
        EXPECT_EQ(2 * k + 1, value);
        const double asDouble = 2 * k + 1;
        // Finding an integer key through a floating-point probe needs both equality and an equal
        // hash across number types; with different hashes an indexed lookup would miss it.
        CFNumberRef probe = CFNumberCreate(nullptr, kCFNumberFloat64Type, &asDouble);
        EXPECT_TRUE(CFDictionaryContainsKey(dict, probe));  // 3 and 3.0 are one key
        CFRelease(probe);
    }
    CFRelease(dict);
}

TEST(CFDictionary, LookupsHoldWhileADictionaryGrowsAndShrinks) {
    // Small dictionaries are searched in place, larger ones through an index: every size on
    // the way up and down answers the same, with removed keys gone.
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Reference model: element k says whether "key k" should be in the dictionary. It has to be
    // updated next to each change, or the checks compare against a stale state.
    std::vector<bool> present(100, false);
    // Looks up all hundred keys, present or not, with freshly made strings, so matches rest on
    // text. A stored value equals its key's number, which catches a lookup that lands on a
    // neighbour's entry.
    auto check = [&](const char* phase) {
        for (SInt32 k = 0; k < 100; ++k) {
            CFStringRef key = MakeString(("key " + std::to_string(k)).c_str());
            const void* value = CFDictionaryGetValue(dict, key);
            EXPECT_EQ(present[static_cast<size_t>(k)], value != nullptr) << phase << " " << k;
            if (value != nullptr) {
                SInt32 stored = -1;
                CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &stored);
                EXPECT_EQ(k, stored) << phase;
            }
            CFRelease(key);
        }
    };
    for (SInt32 i = 0; i < 100; ++i) {
        CFStringRef key = MakeString(("key " + std::to_string(i)).c_str());
        CFNumberRef n = MakeInt(i);
        CFDictionarySetValue(dict, key, n);
        present[static_cast<size_t>(i)] = true;
        // At i = 2 this removes key 1, at i = 5 key 4, and so on up to key 97. That is 33
        // removals, so 67 keys remain when growing ends.
        if (i % 3 == 2) {  // removals before and after the index exists
            CFStringRef earlier = MakeString(("key " + std::to_string(i - 1)).c_str());
            CFDictionaryRemoveValue(dict, earlier);
            present[static_cast<size_t>(i - 1)] = false;
            CFRelease(earlier);
        }
        CFRelease(n);
        CFRelease(key);
        // Checks after i = 0, 7, 14 up to 98. Each check makes a hundred lookups, so it runs at
        // intervals instead of after each insertion.
        if (i % 7 == 0) check("growing");
    }
    // Goes over all keys, including the 33 already removed, whose second removal must change
    // nothing. The last check comes at i = 99, when the dictionary is empty.
    for (SInt32 i = 0; i < 100; ++i) {
        CFStringRef key = MakeString(("key " + std::to_string(i)).c_str());
        CFDictionaryRemoveValue(dict, key);
        present[static_cast<size_t>(i)] = false;
        CFRelease(key);
        if (i % 9 == 0) check("shrinking");
    }
    EXPECT_EQ(0, CFDictionaryGetCount(dict));
    CFRelease(dict);
}

// Keys set, removed and set again around the size where small dictionaries switch to an
// index, against a plain map: removed entries, re-added keys, compaction and clearing must
// never hide a key or find a removed one.
TEST(CFDictionary, SetsAndRemovalsAroundTheIndexSizeMatchAPlainMap) {
    // There are 48 possible keys, while most steps draw from the first 36, so a typical size stays
    // below the maximum and crosses the switch in both directions.
    constexpr int kKeys = 48;
    std::vector<CFStringRef> keys;
    // The test owns these strings until the last line, so lookups use the very objects that were
    // inserted as well as relying on their text.
    for (int k = 0; k < kKeys; ++k) keys.push_back(MakeString(("k" + std::to_string(k)).c_str()));
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    std::vector<SInt32> model(kKeys, -1);  // -1: absent
    // Compares a dictionary with the model in both directions: each key must be found exactly when
    // the model has it, and the total count must agree, which exposes leftover entries. A failed
    // ASSERT leaves just this lambda, so later steps of the test still run.
    auto matches = [&](CFDictionaryRef d, const std::string& when) {
        CFIndex count = 0;
        for (int k = 0; k < kKeys; ++k) {
            const void* value = nullptr;
            const bool found = CFDictionaryGetValueIfPresent(d, keys[k], &value);
            ASSERT_EQ(model[k] >= 0, found) << when << " key " << k;
            if (!found) continue;
            ++count;
            SInt32 stored = -1;
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &stored);
            ASSERT_EQ(model[k], stored) << when << " key " << k;
        }
        ASSERT_EQ(count, CFDictionaryGetCount(d)) << when;
    };
    // A small linear congruential generator with a fixed seed, so a failure shows up at the same
    // step on each run. Results come from the upper 16 bits because the low bits of such a
    // generator repeat with short periods.
    uint32_t random = 12345;
    auto next = [&](uint32_t bound) {
        random = random * 1103515245u + 12345u;
        return (random >> 16) % bound;
    };
    for (SInt32 step = 0; step < 4000; ++step) {
        // Mostly within the first 36 keys, so that the size hovers around the switch.
        const int k = static_cast<int>(next(10) == 0 ? next(kKeys) : next(36));
        // About one step in three removes. The chosen key may be absent, which checks that
        // removing nothing leaves the dictionary as it was.
        if (next(3) == 0) {
            CFDictionaryRemoveValue(dict, keys[k]);
            model[k] = -1;
        } else {
            // Stores the step number, which differs for each insertion, so a lookup that returned
            // an earlier value of the same key would be noticed.
            CFNumberRef value = MakeInt(step);
            CFDictionarySetValue(dict, keys[k], value);
            CFRelease(value);
            model[k] = step;
        }
        // 97 shares no factor with the small numbers used above, and gives 42 checks over 4000
        // steps. The copy is checked against the same model because it builds its own storage.
        if (step % 97 == 0) {
            matches(dict, "step " + std::to_string(step));
            CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, dict);
            matches(copy, "copy at step " + std::to_string(step));
            CFRelease(copy);
        }
        // Clears halfway, so the second half refills a dictionary that has been through growth,
        // removal and clearing. The model must be cleared together with it.
        if (step == 2000) {
            CFDictionaryRemoveAllValues(dict);
            model.assign(kKeys, -1);
            matches(dict, "cleared");
        }
    }
    matches(dict, "end");
    CFRelease(dict);
    for (CFStringRef key : keys) CFRelease(key);
}

// Large dictionaries, against a plain map and a list of keys in insertion order: the index
// grows, keeps removed entries' slots until the entries are compacted, and is rebuilt by
// compaction and clearing; lookups, counts, order and copies (made by insertion and by
// CFDictionaryCreate, repeated keys included) must agree with the reference throughout.
TEST(CFDictionary, LargeDictionariesMatchAPlainMapAndTheInsertionOrder) {
    constexpr int kKeys = 3000;
    std::vector<CFStringRef> keys;
    for (int k = 0; k < kKeys; ++k) {
        // 100003 is prime, so the products give a different remainder for each k and the texts are
        // distinct, with their digits scattered: k = 13 gives 102947, hence "key-2944".
        keys.push_back(MakeString(("key-" + std::to_string(k * 7919 % 100003)).c_str()));
    }
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    std::vector<SInt32> model(kKeys, -1);  // -1: absent
    std::vector<int> order;                // present keys, first set first
    // Checks value by value, then the count, then the full key sequence. The order list holds
    // indexes into the keys, which are turned into texts for the last comparison.
    auto matches = [&](CFDictionaryRef d, const std::string& when) {
        for (int k = 0; k < kKeys; ++k) {
            const void* value = nullptr;
            const bool found = CFDictionaryGetValueIfPresent(d, keys[k], &value);
            ASSERT_EQ(model[k] >= 0, found) << when << " key " << k;
            if (!found) continue;
            SInt32 stored = -1;
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &stored);
            ASSERT_EQ(model[k], stored) << when << " key " << k;
        }
        ASSERT_EQ(static_cast<CFIndex>(order.size()), CFDictionaryGetCount(d)) << when;
        std::vector<std::string> expected;
        for (int k : order) expected.push_back(Text(keys[k]));
        ASSERT_EQ(expected, Keys(d)) << when;
    };
    uint32_t random = 777;
    auto next = [&](uint32_t bound) {
        random = random * 1103515245u + 12345u;
        return (random >> 16) % bound;
    };
    for (SInt32 step = 0; step < 30000; ++step) {
        // Phases that grow the dictionary, then shrink it (compacting it), then grow it again.
        const bool shrinking = (step / 7500) % 2 == 1;
        const int k = static_cast<int>(next(kKeys));
        // Steps fall into four quarters of 7500. In the first and third, two steps in ten remove;
        // in the second and fourth, seven in ten do, so the size falls.
        if (next(10) < (shrinking ? 7u : 2u)) {
            CFDictionaryRemoveValue(dict, keys[k]);
            // The list holds k exactly when the model entry is not -1, so the search is sure to
            // find it. This has to run before the model entry is cleared on the next line.
            if (model[k] >= 0) order.erase(std::find(order.begin(), order.end(), k));
            model[k] = -1;
        } else {
            CFNumberRef value = MakeInt(step);
            CFDictionarySetValue(dict, keys[k], value);
            CFRelease(value);
            // Appends just for a key that was absent, since setting a present key keeps its place.
            // The model must still hold the old state here, so it is updated afterwards.
            if (model[k] < 0) order.push_back(k);
            model[k] = step;
        }
        // Gives 21 checks, the last at step 29980. A check costs 3000 lookups and two full key
        // lists, on the dictionary and again on its copy.
        if (step % 1499 == 0) {
            matches(dict, "step " + std::to_string(step));
            CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, dict);
            matches(copy, "copy at step " + std::to_string(step));
            CFRelease(copy);
        }
        // Falls inside the third quarter, so the dictionary refills for 2500 steps after clearing
        // before the last quarter shrinks it.
        if (step == 20000) {
            CFDictionaryRemoveAllValues(dict);
            model.assign(kKeys, -1);
            order.clear();
            matches(dict, "cleared");
        }
    }
    matches(dict, "end");

    // Created at once from keys with repeats: the first place and the last value of a key.
    std::vector<const void*> createKeys;
    std::vector<const void*> createValues;
    // Holds the test's own references to the numbers. They must stay alive until the dictionary
    // has been created and has retained them.
    std::vector<CFNumberRef> numbers;
    model.assign(kKeys, -1);
    order.clear();
    // Draws 6000 pairs from 3000 keys, so repeats are certain. Overwriting the model keeps the
    // last value, while the order list records a key just at its first appearance.
    for (int i = 0; i < 2 * kKeys; ++i) {
        const int k = static_cast<int>(next(kKeys));
        numbers.push_back(MakeInt(i));
        createKeys.push_back(keys[k]);
        createValues.push_back(numbers.back());
        if (model[k] < 0) order.push_back(k);
        model[k] = i;
    }
    CFDictionaryRef created = CFDictionaryCreate(
        nullptr, createKeys.data(), createValues.data(), static_cast<CFIndex>(createKeys.size()),
        &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    matches(created, "created");
    CFRelease(created);
    for (CFNumberRef n : numbers) CFRelease(n);
    CFRelease(dict);
    for (CFStringRef key : keys) CFRelease(key);
}

// The hash is asked for before the text changes, so a hash remembered from "ab" and not renewed
// would make the later comparisons and the lookup fail.
TEST(CFDictionary, AMutableKeyChangedAfterUseHashesByItsNewText) {
    CFMutableStringRef probe = CFStringCreateMutable(nullptr, 0);
    CFStringAppend(probe, CFSTR("ab"));
    const CFHashCode before = CFHash(probe);
    CFStringAppend(probe, CFSTR("c"));
    EXPECT_NE(before, CFHash(probe));
    EXPECT_EQ(CFHash(CFSTR("abc")), CFHash(probe));
    const void* keys[] = {CFSTR("abc")};
    const void* values[] = {kCFBooleanTrue};
    CFDictionaryRef dict = CFDictionaryCreate(
        nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The lookup has to match on hash and on text, between a mutable string and a constant one.
    EXPECT_EQ(kCFBooleanTrue, CFDictionaryGetValue(dict, probe));
    CFRelease(dict);
    CFRelease(probe);
}

TEST(CFDictionary, KeysMatchByEqualityAcrossKindsOfCreation) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dict, CFSTR("literal"), kCFBooleanTrue);
    CFStringRef created = MakeString("literal");
    EXPECT_EQ(kCFBooleanTrue, CFDictionaryGetValue(dict, created));
    const void* value = nullptr;
    EXPECT_TRUE(CFDictionaryGetValueIfPresent(dict, created, &value));
    EXPECT_EQ(kCFBooleanTrue, value);
    // Text comparison is case-sensitive, so this key is absent. The output variable must keep its
    // earlier value, which the next line checks.
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(dict, CFSTR("Literal"), &value));
    EXPECT_EQ(kCFBooleanTrue, value);  // untouched when absent
    // NaN compares unequal to itself in plain floating-point arithmetic, so this entry can be
    // found just because number objects define NaN as equal to NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CFNumberRef nanKey = CFNumberCreate(nullptr, kCFNumberDoubleType, &nan);
    CFDictionarySetValue(dict, nanKey, kCFBooleanFalse);
    EXPECT_EQ(kCFBooleanFalse, CFDictionaryGetValue(dict, kCFNumberNaN));
    EXPECT_EQ(1, CFDictionaryGetCountOfValue(dict, kCFBooleanFalse));
    EXPECT_TRUE(CFDictionaryContainsValue(dict, kCFBooleanTrue));
    EXPECT_FALSE(CFDictionaryContainsValue(dict, kCFNull));

    // Dictionaries are equal with the same pairs in any order; created with duplicate keys,
    // the last value wins.
    const void* keys[] = {CFSTR("x"), CFSTR("y"), CFSTR("x")};
    // Pairs up as x = true, y = false, x = null. The second x replaces the first value, leaving
    // two entries: x = null and y = false.
    const void* values[] = {kCFBooleanTrue, kCFBooleanFalse, kCFNull};
    CFDictionaryRef a = CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
    // Holds the same two final pairs in the opposite order. Equality and hash must both ignore
    // order, since equal objects have to hash alike.
    const void* keysReversed[] = {CFSTR("y"), CFSTR("x")};
    const void* valuesReversed[] = {kCFBooleanFalse, kCFNull};
    CFDictionaryRef b =
        CFDictionaryCreate(nullptr, keysReversed, valuesReversed, 2, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    EXPECT_EQ(2, CFDictionaryGetCount(a));
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    // A mutable copy is changed to show that one differing value breaks equality even though count
    // and keys still agree.
    CFMutableDictionaryRef c = CFDictionaryCreateMutableCopy(nullptr, 0, b);
    CFDictionarySetValue(c, CFSTR("x"), kCFBooleanTrue);
    EXPECT_FALSE(CFEqual(a, c));
    CFDictionaryRemoveAllValues(c);
    EXPECT_EQ(0, CFDictionaryGetCount(c));
    for (CFTypeRef object : {CFTypeRef(a), CFTypeRef(b), CFTypeRef(c), CFTypeRef(dict),
                             CFTypeRef(created), CFTypeRef(nanKey)}) {
        CFRelease(object);
    }
}

// Starts from 5, 3, 9, 3 and checks searching, sorting, exchanging and appending. The repeated 3
// makes the first and last index differ.
TEST(CFArray, EditsAndSearches) {
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (SInt32 i : {5, 3, 9, 3}) {
        CFNumberRef n = MakeInt(i);
        CFArrayAppendValue(array, n);
        CFRelease(n);
    }
    CFNumberRef three = MakeInt(3);
    const CFRange all = CFRangeMake(0, CFArrayGetCount(array));
    EXPECT_EQ(1, CFArrayGetFirstIndexOfValue(array, all, three));
    EXPECT_EQ(3, CFArrayGetLastIndexOfValue(array, all, three));
    EXPECT_EQ(2, CFArrayGetCountOfValue(array, all, three));
    // The range covers just index 2, which holds 9, so the 3s on either side of it must not be
    // reported.
    EXPECT_FALSE(CFArrayContainsValue(array, CFRangeMake(2, 1), three));
    // Sorts by numeric value to 3, 3, 5, 9. The exchange that follows swaps the ends, giving 9, 3,
    // 5, 3.
    CFArraySortValues(
        array, all,
        [](const void* a, const void* b, void*) {
            return CFNumberCompare(static_cast<CFNumberRef>(a), static_cast<CFNumberRef>(b),
                                   nullptr);
        },
        nullptr);
    CFArrayExchangeValuesAtIndices(array, 0, 3);
    // Source and destination are one array, so the values have to be taken correctly while it
    // grows. Its first two, 9 and 3, end up at the back.
    CFArrayAppendArray(array, array, CFRangeMake(0, 2));
    std::vector<SInt32> got;
    for (CFIndex k = 0; k < CFArrayGetCount(array); ++k) {
        SInt32 v = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, k)),
                         kCFNumberSInt32Type, &v);
        got.push_back(v);
    }
    EXPECT_EQ((std::vector<SInt32>{9, 3, 5, 3, 9, 3}), got);

    CFArrayRef copy = CFArrayCreateCopy(nullptr, array);
    EXPECT_TRUE(CFEqual(copy, array));
    CFArrayExchangeValuesAtIndices(array, 0, 1);
    EXPECT_FALSE(CFEqual(copy, array));  // order matters
    CFRelease(copy);

    // Null callbacks: raw pointers, compared by address.
    int a = 1;
    // Equal in value to the other integer but at a different address, so the search below must
    // answer 1; comparing contents would answer 0.
    int b = 1;
    const void* raw[] = {&a, &b};
    CFArrayRef pointers = CFArrayCreate(nullptr, raw, 2, nullptr);
    EXPECT_EQ(1, CFArrayGetFirstIndexOfValue(pointers, CFRangeMake(0, 2), &b));
    const void* out[2] = {};
    CFArrayGetValues(pointers, CFRangeMake(0, 2), out);
    EXPECT_EQ(&a, out[0]);
    CFRelease(pointers);
    CFRelease(three);
    CFRelease(array);
}

// Each death check runs its statement in a child process and matches the pattern against what that
// process prints. The parent's containers stay unchanged, so they can be reused from check to
// check and released at the end.
TEST(CFCollectionsDeath, MisuseAborts) {
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_DEATH(CFArrayGetValueAtIndex(array, 0), "CFArrayGetValueAtIndex");
    EXPECT_DEATH(CFArrayAppendValue(array, nullptr), "CFArrayAppendValue");
    EXPECT_DEATH(CFArrayRemoveValueAtIndex(array, -1), "CFArrayRemoveValueAtIndex");
    CFArrayRef immutable = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    // The cast gets past the compiler's type check, so the refusal has to come from the array
    // object itself at run time.
    EXPECT_DEATH(CFArrayAppendValue(const_cast<CFMutableArrayRef>(immutable), kCFNull),
                 "immutable");
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dict, CFSTR("a"), kCFNull);
    EXPECT_DEATH(CFDictionarySetValue(dict, nullptr, kCFNull), "CFDictionarySetValue");
    // The dictionary is passed as its own context so that the callback can insert into it during
    // the walk. Changing the entries while they are being walked would leave the walk without a
    // reliable position.
    EXPECT_DEATH(CFDictionaryApplyFunction(
                     dict,
                     [](const void*, const void*, void* d) {
                         CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(d), CFSTR("b"),
                                              kCFNull);
                     },
                     dict),
                 "changed during the call");
    CFRelease(dict);
    CFRelease(immutable);
    CFRelease(array);
}

}  // namespace
