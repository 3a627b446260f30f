// The CF runtime: counts, immortal constants, literal interning, kinds and equality.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

TEST(CFRuntime, ImmortalConstantsIgnoreCounting) {
    const long live = qwplatform::testing::LiveObjectCount();
    for (CFTypeRef constant : {CFTypeRef(kCFNull), CFTypeRef(CFSTR("immortal"))}) {
        EXPECT_EQ(LONG_MAX, CFGetRetainCount(constant));
        CFRetain(constant);
        CFRelease(constant);
        CFRelease(constant);
        EXPECT_EQ(LONG_MAX, CFGetRetainCount(constant));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
    EXPECT_EQ(CFNullGetTypeID(), CFGetTypeID(kCFNull));
    EXPECT_NE(CFStringGetTypeID(), CFNullGetTypeID());
}

TEST(CFRuntime, LiteralsResolveToOneStringPerText) {
    EXPECT_EQ(CFStringGetTypeID(), CFGetTypeID(CFSTR("abc")));
    EXPECT_EQ(3, CFStringGetLength(CFSTR("abc")));
    EXPECT_EQ(3, CFStringGetLength(CFSTR("\xC3\xA9\xF0\x9F\x98\x80")));  // é + one pair
    EXPECT_TRUE(CFEqual(CFSTR("abc"), CFSTR("abc")));
    EXPECT_FALSE(CFEqual(CFSTR("abc"), CFSTR("abd")));
    EXPECT_EQ(CFHash(CFSTR("abc")), CFHash(CFSTR("abc")));
    EXPECT_EQ(CFRetain(CFSTR("same")), CFRetain(CFSTR("same")));
}

TEST(CFRuntime, CountsAreExactAndObjectsFreedAtZero) {
    const long live = qwplatform::testing::LiveObjectCount();
    CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, CFSTR("text"));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(live + 1, qwplatform::testing::LiveObjectCount());
    EXPECT_EQ(1, CFGetRetainCount(copy));
    EXPECT_EQ(copy, CFRetain(copy));
    EXPECT_EQ(2, CFGetRetainCount(copy));
    CFRelease(copy);
    EXPECT_EQ(1, CFGetRetainCount(copy));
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
    for (CFTypeRef object :
         {CFTypeRef(source), CFTypeRef(copy), CFTypeRef(mutableCopy), CFTypeRef(description)}) {
        EXPECT_EQ(1, CFGetRetainCount(object));
    }
    EXPECT_NE(CFTypeRef(copy), CFTypeRef(description));
    EXPECT_TRUE(CFEqual(description, source));
    EXPECT_EQ(live + 4, qwplatform::testing::LiveObjectCount());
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

TEST(CFRuntimeDeath, NullObjectAbortsNamingTheCall) {
    EXPECT_DEATH(CFRetain(nullptr), "CFRetain");
    EXPECT_DEATH(CFStringGetLength(nullptr), "CFStringGetLength");
    EXPECT_DEATH(CFStringGetLength(reinterpret_cast<CFStringRef>(kCFNull)), "wrong kind");
}

}  // namespace
