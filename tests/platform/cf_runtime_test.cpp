// The CF runtime: counts, immortal constants, literal interning, kinds and equality.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <climits>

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

TEST(CFRuntimeDeath, NullObjectAbortsNamingTheCall) {
    EXPECT_DEATH(CFRetain(nullptr), "CFRetain");
    EXPECT_DEATH(CFStringGetLength(nullptr), "CFStringGetLength");
    EXPECT_DEATH(CFStringGetLength(reinterpret_cast<CFStringRef>(kCFNull)), "wrong kind");
}

}  // namespace
