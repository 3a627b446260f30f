// The CF runtime: counts, immortal constants, literal interning, kinds and equality.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

// Checks how CF objects are counted, shared, compared and freed, using the public calls plus
// LiveObjectCount, a testing hook for the number of objects alive. Several tests read that number
// first and require the same number at the end, so objects that already existed do not matter, but
// a reference leaked or dropped twice inside the test does. Constants and literals stand outside
// this accounting and report LONG_MAX whatever is done to them. The thread tests repeat the
// accounting under contention, and the death tests expect a bad argument to abort the process.
TEST(CFRuntime, ImmortalConstantsIgnoreCounting) {
    const long live = qwplatform::testing::LiveObjectCount();
    for (CFTypeRef constant : {CFTypeRef(kCFNull), CFTypeRef(CFSTR("immortal"))}) {
        EXPECT_EQ(LONG_MAX, CFGetRetainCount(constant));
        CFRetain(constant);
        CFRelease(constant);
        // This second release has no matching retain; on a counted object it would take away
        // somebody else's reference.
        CFRelease(constant);
        EXPECT_EQ(LONG_MAX, CFGetRetainCount(constant));
    }
    // The literal is first used after live was read, so this also demands that resolving a literal
    // adds nothing to the live count.
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
    EXPECT_EQ(CFNullGetTypeID(), CFGetTypeID(kCFNull));
    EXPECT_NE(CFStringGetTypeID(), CFNullGetTypeID());
}

TEST(CFRuntime, LiteralsResolveToOneStringPerText) {
    EXPECT_EQ(CFStringGetTypeID(), CFGetTypeID(CFSTR("abc")));
    EXPECT_EQ(3, CFStringGetLength(CFSTR("abc")));
    // Length counts UTF-16 units, not bytes: the six bytes here become one unit plus two.
    EXPECT_EQ(3, CFStringGetLength(CFSTR("\xC3\xA9\xF0\x9F\x98\x80")));  // é + one pair
    EXPECT_TRUE(CFEqual(CFSTR("abc"), CFSTR("abc")));
    EXPECT_FALSE(CFEqual(CFSTR("abc"), CFSTR("abd")));
    EXPECT_EQ(CFHash(CFSTR("abc")), CFHash(CFSTR("abc")));
    // CFRetain returns its argument, so this compares addresses, which CFEqual would not. The
    // retains need no release because literals ignore counting.
    EXPECT_EQ(CFRetain(CFSTR("same")), CFRetain(CFSTR("same")));
    // A literal of the same text in another binary (its own address) is the same string.
    EXPECT_EQ(CFRetain(kCFBundleIdentifierKey), CFRetain(CFSTR("CFBundleIdentifier")));
}

TEST(CFRuntime, CountsAreExactAndObjectsFreedAtZero) {
    const long live = qwplatform::testing::LiveObjectCount();
    // Copying an immortal literal has to yield an ordinary counted object, which the live count
    // and the count of 1 below confirm.
    CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, CFSTR("text"));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(live + 1, qwplatform::testing::LiveObjectCount());
    EXPECT_EQ(1, CFGetRetainCount(copy));
    EXPECT_EQ(copy, CFRetain(copy));
    EXPECT_EQ(2, CFGetRetainCount(copy));
    CFRelease(copy);
    EXPECT_EQ(1, CFGetRetainCount(copy));
    // Read between the two releases, while one reference still holds the object; after the second
    // one copy must not be touched.
    EXPECT_TRUE(CFEqual(copy, CFSTR("text")));
    CFRelease(copy);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFRuntime, CopiesAreNewObjectsAndLeaveTheSourceCount) {
    const long live = qwplatform::testing::LiveObjectCount();
    CFMutableStringRef source = CFStringCreateMutable(nullptr, 0);
    CFStringAppend(source, CFSTR("abc"));
    CFStringRef copy = CFStringCreateCopy(nullptr, source);
    CFMutableStringRef mutableCopy = CFStringCreateMutableCopy(nullptr, 0, copy);
    CFStringRef description = CFCopyDescription(copy);
    // A copy that merely retained its source would show up here as a count of 2, and as fewer than
    // four new objects below.
    for (CFTypeRef object :
         {CFTypeRef(source), CFTypeRef(copy), CFTypeRef(mutableCopy), CFTypeRef(description)}) {
        EXPECT_EQ(1, CFGetRetainCount(object));
    }
    EXPECT_NE(CFTypeRef(copy), CFTypeRef(description));
    EXPECT_TRUE(CFEqual(description, source));
    EXPECT_EQ(live + 4, qwplatform::testing::LiveObjectCount());
    // If the mutable copy shared its units with copy, this append would change the length of copy
    // as well.
    CFStringAppend(mutableCopy, CFSTR("d"));
    EXPECT_EQ(3, CFStringGetLength(copy));
    for (CFTypeRef object :
         {CFTypeRef(source), CFTypeRef(copy), CFTypeRef(mutableCopy), CFTypeRef(description)}) {
        CFRelease(object);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFRuntime, KindsAndDescriptions) {
    const CFTypeID ids[] = {CFStringGetTypeID(),     CFNumberGetTypeID(), CFBooleanGetTypeID(),
                            CFNullGetTypeID(),       CFDataGetTypeID(),   CFArrayGetTypeID(),
                            CFDictionaryGetTypeID(), CFDateGetTypeID(),   CFUUIDGetTypeID()};
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
        // Starting j at i + 1 tests each pair once and keeps an id from being compared with
        // itself.
        for (size_t j = i + 1; j < sizeof ids / sizeof ids[0]; ++j) EXPECT_NE(ids[i], ids[j]);
    }
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CFArrayGetTypeID(), CFGetTypeID(array));  // mutable kinds share the id
    CFStringRef kind = CFCopyTypeIDDescription(CFArrayGetTypeID());
    EXPECT_TRUE(CFEqual(CFSTR("Array"), kind));
    EXPECT_FALSE(CFEqual(array, kCFNull));  // different kinds never equal
    CFRelease(kind);
    CFRelease(array);
}

TEST(CFRuntime, CountsStayExactAcrossThreads) {
    CFStringRef shared = CFStringCreateCopy(nullptr, CFSTR("shared"));
    std::vector<std::thread> threads;
    // The test's own reference keeps the string alive throughout. Each thread makes balanced
    // pairs, so a lost update between threads would leave a count other than 1 or free the string
    // while it is in use.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                CFRetain(shared);
                CFRelease(shared);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(1, CFGetRetainCount(shared));
    CFRelease(shared);
}

// Objects of every size are made on threads that end before others release them, and blocks
// given back are handed out again: each object keeps its own contents throughout.
TEST(CFRuntime, ObjectsOutliveTheThreadsThatMadeThemAndFreedBlocksAreReused) {
    const long live = qwplatform::testing::LiveObjectCount();
    // Array n holds n % 40 + 1 numbers, each n * 100 + k. For n = 1003 that is four numbers,
    // 100300 to 100303. Lengths run from 1 to 40, so storage of many sizes is requested.
    auto makeArrays = [](int first, int count) {
        std::vector<CFArrayRef> arrays;
        for (int n = first; n < first + count; ++n) {
            std::vector<const void*> values;
            for (int k = 0; k <= n % 40; ++k) {
                const int value = n * 100 + k;
                values.push_back(CFNumberCreate(nullptr, kCFNumberIntType, &value));
            }
            arrays.push_back(CFArrayCreate(nullptr, values.data(), CFIndex(values.size()),
                                           &kCFTypeArrayCallBacks));
            // The array retained each number through kCFTypeArrayCallBacks, so the creation
            // references must be given up here or the final live count would not match.
            for (const void* value : values) CFRelease(value);
        }
        return arrays;
    };
    auto check = [](CFArrayRef array, int n) {
        if (CFArrayGetCount(array) != n % 40 + 1) return false;
        for (int k = 0; k <= n % 40; ++k) {
            int value = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, k)),
                             kCFNumberIntType, &value);
            if (value != n * 100 + k) return false;
        }
        return true;
    };
    // Sized before the threads start: each maker assigns only its own element and the vector is
    // never resized, so no lock is needed.
    std::vector<std::vector<CFArrayRef>> made(4);
    std::vector<std::thread> makers;
    for (int t = 0; t < 4; ++t) {
        makers.emplace_back([&made, &makeArrays, t] { made[t] = makeArrays(t * 1000, 500); });
    }
    for (std::thread& thread : makers) thread.join();
    // Half released here, half on another thread; then new objects take the freed blocks.
    std::thread releaser([&made] {
        // Even makers here and odd ones below, so no array is released twice while both threads
        // free at the same time.
        for (int t = 0; t < 4; t += 2) {
            for (CFArrayRef array : made[t]) CFRelease(array);
        }
    });
    for (int t = 1; t < 4; t += 2) {
        for (CFArrayRef array : made[t]) CFRelease(array);
    }
    releaser.join();
    // These values start at 700000, while the freed arrays held at most 349919, so contents left
    // over in a reused block could not pass check.
    std::vector<CFArrayRef> again = makeArrays(7000, 500);
    std::vector<CFArrayRef> more = makeArrays(9000, 500);
    for (int i = 0; i < 500; ++i) {
        EXPECT_TRUE(check(again[i], 7000 + i)) << i;
        EXPECT_TRUE(check(more[i], 9000 + i)) << i;
    }
    // A growing array moves its values through every block size and past the largest.
    CFMutableArrayRef growing = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (int k = 0; k < 100; ++k) CFArrayAppendValue(growing, CFArrayGetValueAtIndex(again[k], 0));
    for (int k = 0; k < 100; ++k) {
        // Compares addresses: the growing array must still hold the very same number objects after
        // its storage has moved.
        EXPECT_EQ(CFArrayGetValueAtIndex(again[k], 0), CFArrayGetValueAtIndex(growing, k));
    }
    CFRelease(growing);
    for (CFArrayRef array : again) CFRelease(array);
    for (CFArrayRef array : more) CFRelease(array);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFRuntimeDeath, NullObjectAbortsNamingTheCall) {
    EXPECT_DEATH(CFRetain(nullptr), "CFRetain");
    EXPECT_DEATH(CFStringGetLength(nullptr), "CFStringGetLength");
    // kCFNull is a real object, so this call gets past the null check and must be stopped by the
    // check of the object's kind.
    EXPECT_DEATH(CFStringGetLength(reinterpret_cast<CFStringRef>(kCFNull)), "wrong kind");
}

}  // namespace
