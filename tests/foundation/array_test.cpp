// AArray: retained elements, cached arrays dropped by every change, Release.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>

#include "foundation/AArray.h"
#include "foundation/AQWBadParameterException.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// The string comes back with a retain count of 1 that belongs to the caller, so each test releases
// it and can count further holders from there.
CFStringRef NewString(char const* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

TEST(AArray, ElementsAreRetainedAndReleasedOnce) {
    const long live = qwplatform::testing::LiveObjectCount();
    CFStringRef x = NewString("x");
    {
        AArray list;
        list.Append(x);
        EXPECT_EQ(2, CFGetRetainCount(x));
        AArray copy(list);
        EXPECT_EQ(3, CFGetRetainCount(x));
        CFArrayRef built = list.Get();
        // The holders of x are now the test, both lists and the built array, which retains its
        // elements through its callbacks. The second list built from that array makes five.
        EXPECT_EQ(4, CFGetRetainCount(x));
        // The single count on the built array is the list's own cache. Get lends the array, so the
        // test must not release it.
        EXPECT_EQ(1, CFGetRetainCount(built));
        AArray fromCF(built);
        EXPECT_EQ(5, CFGetRetainCount(x));
    }
    EXPECT_EQ(1, CFGetRetainCount(x));
    CFRelease(x);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(AArray, CachedArraysFollowTheElements) {
    AArray list;
    list.Append(kCFBooleanTrue);
    CFArrayRef first = list.Get();
    EXPECT_EQ(first, list.Get());  // kept while nothing changes
    // Append drops the cached array. Without this extra retain, counting the elements of the first
    // array below would read a freed object.
    CFRetain(first);
    list.Append(kCFBooleanFalse);
    CFArrayRef second = list.Get();
    ASSERT_EQ(2, CFArrayGetCount(second));
    EXPECT_EQ(kCFBooleanFalse, CFArrayGetValueAtIndex(second, 1));
    EXPECT_EQ(1, CFArrayGetCount(first));
    CFRelease(first);

    CFMutableArrayRef mutableArray = list.GetMutable();
    EXPECT_EQ(mutableArray, list.GetMutable());
    CFArrayAppendValue(mutableArray, kCFNull);  // does not reach the elements
    EXPECT_EQ(2u, list.GetSize());
    list.SetValue(kCFNull, 0);
    EXPECT_EQ(kCFNull, CFArrayGetValueAtIndex(list.Get(), 0));
    // The append above made the handed-out array three long. A count of 2 shows that SetValue
    // dropped that array too and a new one was built.
    EXPECT_EQ(2, CFArrayGetCount(list.GetMutable()));

    AArray other;
    other.Append(kCFNull);
    list = other;
    EXPECT_EQ(1, CFArrayGetCount(list.Get()));
    CFArrayRef none = CFArrayCreate(kCFAllocatorDefault, nullptr, 0, &kCFTypeArrayCallBacks);
    list = none;
    CFRelease(none);
    EXPECT_EQ(0u, list.GetSize());
}

TEST(AArray, IndexesAndNullArrays) {
    AArray list;
    list.Append(kCFBooleanTrue);
    EXPECT_THROW(list.GetValue(1), AQWBadParameterException);
    EXPECT_THROW(list.SetValue(kCFNull, 1), AQWBadParameterException);
    EXPECT_EQ(1u, list.GetSize());
    // The cast picks the assignment from a CFArrayRef. The null must be refused before the old
    // elements are given up.
    EXPECT_THROW(list = static_cast<CFArrayRef>(nullptr), AQWBadParameterException);
    EXPECT_EQ(kCFBooleanTrue, list.GetValue(0));
    // Clearing the target before copying would lose the element here.
    list = list;
    EXPECT_EQ(1u, list.GetSize());
}

TEST(AArray, EmptyAndRelease) {
    CFArrayRef none = CFArrayCreate(kCFAllocatorDefault, nullptr, 0, &kCFTypeArrayCallBacks);
    AArray empty(none);
    CFRelease(none);
    EXPECT_EQ(0u, empty.GetSize());
    EXPECT_EQ(0, CFArrayGetCount(empty.Get()));
    CFMutableArrayRef released = empty.Release();
    EXPECT_EQ(0, CFArrayGetCount(released));
    CFRelease(released);

    CFStringRef x = NewString("x");
    AArray list(2);
    list.Append(x);
    list.Append(kCFNull);
    CFMutableArrayRef handed = list.Release();
    EXPECT_EQ(0u, list.GetSize());
    // The only count is the one handed to the caller, so the list keeps no cached hold on the
    // array.
    EXPECT_EQ(1, CFGetRetainCount(handed));
    ASSERT_EQ(2, CFArrayGetCount(handed));
    EXPECT_EQ(x, CFArrayGetValueAtIndex(handed, 0));
    // One count is the test's and one the array's; the list has given up its own.
    EXPECT_EQ(2, CFGetRetainCount(x));
    CFRelease(handed);
    EXPECT_EQ(1, CFGetRetainCount(x));
    CFRelease(x);
}

TEST(AArray, AppendingNullRaisesAndKeepsTheList) {
    AArray list;
    list.Append(kCFBooleanTrue);
    CFArrayRef before = list.Get();
    EXPECT_THROW(list.Append(nullptr), AQWBadParameterException);
    EXPECT_EQ(1u, list.GetSize());
    EXPECT_EQ(before, list.Get());  // the cached array survives

    // A null put in place of an element still stands as the null object.
    list.SetValue(nullptr, 0);
    // The list itself keeps the null pointer, and only the built array shows kCFNull. Code that
    // reads through GetValue must therefore expect null, although Append refuses it.
    EXPECT_EQ(nullptr, list.GetValue(0));
    EXPECT_EQ(kCFNull, CFArrayGetValueAtIndex(list.Get(), 0));
}

}  // namespace
