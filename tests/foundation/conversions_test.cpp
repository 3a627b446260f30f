// ToCFType / FromCFType: stored forms, same-bit unsigned values, PMRect order, type checks.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "foundation/AQWExceptions.h"
#include "foundation/CFConversions.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Gives the number type an object was stored with. The object is a temporary that lives until the
// return value has been computed.
template <class T>
CFNumberType TypeOf(T value) {
    return CFNumberGetType(static_cast<CFNumberRef>(ToCFType(value).get()));
}

// Stores a value and reads it back as the same type, so a loss in either direction shows.
template <class T>
T RoundTrip(T value) {
    T read{};
    FromCFType(ToCFType(value).get(), &read);
    return read;
}

TEST(CFConversions, UnsignedValuesKeepTheirBitsInTheSignedType) {
    // Unsigned values go into the signed type of the same width, not a wider one. What is stored
    // may therefore be negative, and only a reader of the unsigned type sees the original value.
    EXPECT_EQ(kCFNumberSInt8Type, TypeOf(static_cast<unsigned char>(1)));
    EXPECT_EQ(kCFNumberSInt16Type, TypeOf(static_cast<unsigned short>(1)));
    EXPECT_EQ(kCFNumberSInt32Type, TypeOf(300u));
    EXPECT_EQ(kCFNumberSInt64Type, TypeOf(1ull));
    EXPECT_EQ(kCFNumberFloatType, TypeOf(1.5f));
    EXPECT_EQ(kCFNumberDoubleType, TypeOf(1.5));

    int asSigned = 0;
    // 4294967295 has all 32 bits set, the pattern of -1 in a signed int. Reading it back as
    // unsigned restores the value.
    FromCFType(ToCFType(4294967295u).get(), &asSigned);
    EXPECT_EQ(-1, asSigned);
    EXPECT_EQ(4294967295u, RoundTrip(4294967295u));
    EXPECT_EQ(300u, RoundTrip(300u));
    // In eight signed bits 255 is stored as -1. A reader that widened before casting back could
    // return a different number.
    EXPECT_EQ(255, RoundTrip(static_cast<unsigned char>(255)));
    EXPECT_EQ(65535, RoundTrip(static_cast<unsigned short>(65535)));
    EXPECT_EQ(~0ull, RoundTrip(~0ull));
    EXPECT_EQ(std::numeric_limits<long long>::min(),
              RoundTrip(std::numeric_limits<long long>::min()));
    EXPECT_EQ(-5, RoundTrip(static_cast<signed char>(-5)));
    EXPECT_EQ(2.25f, RoundTrip(2.25f));
    // NaN is not equal to itself, so a comparison with the original would fail even after a
    // perfect round trip.
    EXPECT_TRUE(std::isnan(RoundTrip(std::numeric_limits<double>::quiet_NaN())));
}

TEST(CFConversions, BooleansAndObjects) {
    EXPECT_EQ(kCFBooleanTrue, ToCFType(true).get());
    bool b = true;
    FromCFType(kCFBooleanFalse, &b);
    EXPECT_FALSE(b);
    CFTypeRef borrowed = nullptr;
    // Reading into a plain CFTypeRef only lends the object, so the test has nothing to release.
    FromCFType(kCFNull, &borrowed);
    EXPECT_EQ(kCFNull, borrowed);
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "s", kCFStringEncodingUTF8);
    {
        // The handle adds a count of its own and drops it at the end of the block, which leaves
        // the caller's count as it was.
        ACFTypeResource owned = ToCFType(static_cast<CFTypeRef>(s));
        EXPECT_EQ(2, CFGetRetainCount(s));
    }
    EXPECT_EQ(1, CFGetRetainCount(s));
    CFRelease(s);
}

TEST(CFConversions, Strings) {
    // The last character takes two bytes in UTF-8, so a conversion sized by characters, 4 instead
    // of 5, would cut it.
    const AQWString text("caf\xC3\xA9");
    ACFTypeResource object = ToCFType(text);
    EXPECT_EQ(text.GetCFString(), object.get());  // no copy
    std::string read;
    FromCFType(object.get(), &read);
    EXPECT_EQ("caf\xC3\xA9", read);
    AQWString back;
    FromCFType(ToCFType(std::string("x")).get(), &back);
    EXPECT_STREQ("x", back.GetCString());
    // For a string, null means empty. The numbers and arrays tested below raise on null instead.
    FromCFType(nullptr, &back);
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(1, CFStringGetLength(static_cast<CFStringRef>(ToCFType("y").get())));
}

TEST(CFConversions, BoundedByteStringOutput) {
    ACFTypeResource object = ToCFType("hello");
    // Five letters and the terminator fill the array exactly.
    char exact[6];
    FromCFType(object.get(), exact, sizeof exact);
    EXPECT_STREQ("hello", exact);
    // One byte too few for the text and its terminator. The output must stay as it was, so the
    // length has to be settled before anything is written.
    char small[5] = {'k', 'e', 'e', 'p', '\0'};
    EXPECT_THROW(FromCFType(object.get(), small, sizeof small), AQWBadParameterException);
    EXPECT_STREQ("keep", small);
}

TEST(CFConversions, OtherTypesRaiseNotReadyAndKeepTheOutput) {
    // The text looks like a number on purpose: the stored type decides, and digits are not parsed.
    ACFTypeResource text = ToCFType("12");
    ACFTypeResource number = ToCFType(12);
    int i = 7;
    EXPECT_THROW(FromCFType(text.get(), &i), AQWNotReadyException);
    // A CFBoolean is not a CFNumber, so true does not read as 1. The check of a number read as
    // bool below covers the other direction.
    EXPECT_THROW(FromCFType(kCFBooleanTrue, &i), AQWNotReadyException);
    EXPECT_EQ(7, i);
    bool b = true;
    EXPECT_THROW(FromCFType(number.get(), &b), AQWNotReadyException);
    EXPECT_TRUE(b);
    AQWString s("keep");
    EXPECT_THROW(FromCFType(number.get(), &s), AQWNotReadyException);
    EXPECT_STREQ("keep", s.GetCString());
    std::string std("keep");
    EXPECT_THROW(FromCFType(number.get(), &std), AQWNotReadyException);
    EXPECT_EQ("keep", std);
    ADictionary d;
    // An entry is put in first, because a reader that cleared its output before checking the type
    // would lose it.
    d.SetData(AQWString("k"), 1);
    EXPECT_THROW(FromCFType(number.get(), &d), AQWNotReadyException);
    EXPECT_TRUE(d.ContainsKey(AQWString("k")));
    AArray a;
    a.Append(kCFNull);
    EXPECT_THROW(FromCFType(number.get(), &a), AQWNotReadyException);
    EXPECT_EQ(1u, a.GetSize());
    ABuffer buffer(reinterpret_cast<unsigned char const*>("ab"), 2);
    EXPECT_THROW(FromCFType(text.get(), &buffer), AQWNotReadyException);
    EXPECT_EQ(2u, buffer.size());
    PMRect rect{9, 9, 9, 9};
    EXPECT_THROW(FromCFType(number.get(), &rect), AQWNotReadyException);
    // The first element is a good number and only the second is text. The left edge must still
    // keep its 9, so the types are checked before the first field is written.
    AArray mixed;
    mixed.Append(ToCFType(1.0).get());
    mixed.Append(text.get());
    EXPECT_THROW(FromCFType(mixed.Get(), &rect), AQWNotReadyException);
    EXPECT_EQ(9, rect.left);  // nothing written
    // A null object counts as a bad parameter, not as a wrong type, so callers can tell the two
    // apart.
    EXPECT_THROW(FromCFType(nullptr, &i), AQWBadParameterException);
    EXPECT_THROW(FromCFType(nullptr, &a), AQWBadParameterException);
}

TEST(CFConversions, RectangleAndResolutionOrder) {
    const PMRect rect{1, 2, 3, 4};  // top, left, bottom, right
    ACFTypeResource object = ToCFType(rect);
    CFArrayRef array = static_cast<CFArrayRef>(object.get());
    ASSERT_EQ(4, CFArrayGetCount(array));
    // The fields are declared top, left, bottom, right but stored as left, right, top, bottom. The
    // rectangle {1, 2, 3, 4} therefore becomes 2, 4, 1, 3, and the distinct numbers expose any
    // swap.
    const double expected[4] = {2, 4, 1, 3};
    for (CFIndex i = 0; i < 4; ++i) {
        CFNumberRef n = static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, i));
        double v = 0;
        EXPECT_EQ(kCFNumberDoubleType, CFNumberGetType(n));
        CFNumberGetValue(n, kCFNumberDoubleType, &v);
        EXPECT_EQ(expected[i], v);
    }
    // The handle is the only owner of the array, so no count is left over from building it.
    EXPECT_EQ(1, CFGetRetainCount(array));
    PMRect back{};
    FromCFType(array, &back);
    // Comparing bytes works because the rectangle is four doubles without padding.
    EXPECT_EQ(0, std::memcmp(&rect, &back, sizeof rect));

    AArray two;
    two.Append(ToCFType(5.0).get());
    two.Append(ToCFType(6.0).get());
    PMRect partial{9, 9, 9, 9};
    // Two numbers are enough for left and right but not for top and bottom. The exception comes
    // after the first two have been written, so a caller must not use the rectangle after a
    // failure.
    EXPECT_THROW(FromCFType(two.Get(), &partial), AQWBadParameterException);
    EXPECT_EQ(5, partial.left);
    EXPECT_EQ(6, partial.right);
    EXPECT_EQ(9, partial.top);

    const PMResolution resolution{300, 600};
    PMResolution readResolution{};
    FromCFType(ToCFType(resolution).get(), &readResolution);
    EXPECT_EQ(300, readResolution.hRes);
    EXPECT_EQ(600, readResolution.vRes);
}

TEST(CFConversions, CollectionsShareOrCopy) {
    ADictionary handle;
    // No copy is made here: the stored object is the handle's own dictionary, so a key set
    // afterwards shows up in it.
    ACFTypeResource shared = ToCFType(handle);
    handle.SetData(AQWString("later"), 1);
    EXPECT_TRUE(CFDictionaryContainsKey(static_cast<CFDictionaryRef>(shared.get()),
                                        CFSTR("later")));
    ADictionary copy;
    // Reading goes the other way and copies: "later" was there at that moment and comes along,
    // while "after" is set too late to reach the copy.
    FromCFType(shared.get(), &copy);
    handle.SetData(AQWString("after"), 2);
    EXPECT_FALSE(copy.ContainsKey(AQWString("after")));
    EXPECT_TRUE(copy.ContainsKey(AQWString("later")));

    AArray list;
    list.Append(kCFNull);
    // The overload depends on constness: a const list gives its cached immutable array, a
    // non-const one its mutable array. The reference makes both reachable from one list.
    AArray const& constList = list;
    EXPECT_EQ(constList.Get(), ToCFType(constList).get());
    EXPECT_EQ(list.GetMutable(), ToCFType(list).get());
    AArray read;
    FromCFType(list.Get(), &read);
    EXPECT_EQ(1u, read.GetSize());
}

TEST(CFConversions, BufferCopiesInAndOut) {
    ABuffer original(reinterpret_cast<unsigned char const*>("abc"), 3);
    ACFTypeResource data = ToCFType(original);
    EXPECT_EQ(3, CFDataGetLength(static_cast<CFDataRef>(data.get())));
    // The copy shares its block with the original, so reading new bytes into it must not write
    // through to "abc".
    ABuffer copy(original);
    CFDataRef other =
        CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>("xy"), 2);
    FromCFType(other, &copy);
    EXPECT_EQ(0, std::memcmp(copy.data(), "xy", 2));
    EXPECT_EQ(2u, copy.size());
    EXPECT_EQ(0, std::memcmp(original.data(), "abc", 3));
    CFDataRef empty = CFDataCreate(kCFAllocatorDefault, nullptr, 0);
    FromCFType(empty, &copy);
    EXPECT_EQ(0u, copy.size());
    // A buffer without a block still gives a data object of length 0, not null.
    EXPECT_EQ(0, CFDataGetLength(static_cast<CFDataRef>(ToCFType(ABuffer()).get())));
    CFRelease(other);
    CFRelease(empty);
}

TEST(CFConversions, PairsEnterMapsWithoutReplacement) {
    auto pair = [](int key, char const* value) {
        AArray p;
        // The array retains what it is given, so the temporary handles may go at the end of each
        // statement. The same holds for the pairs appended below.
        p.Append(ToCFType(key).get());
        p.Append(ToCFType(value).get());
        return p;
    };
    AArray pairs;
    pairs.Append(pair(1, "a").Get());
    pairs.Append(pair(1, "b").Get());
    pairs.Append(pair(2, "c").Get());
    std::map<unsigned int, std::string> map{{2, "kept"}};
    // Pairs are inserted and do not overwrite. For key 1 the first pair wins, giving "a", and key
    // 2 keeps the value it had before the read, so a caller who wants fresh contents must pass an
    // empty map.
    FromCFType(pairs.Get(), &map);
    EXPECT_EQ(2u, map.size());
    EXPECT_EQ("a", map[1]);
    EXPECT_EQ("kept", map[2]);

    AArray shortPair;
    // This pair has a key but no value.
    shortPair.Append(ToCFType(3).get());
    AArray bad;
    bad.Append(shortPair.Get());
    EXPECT_THROW(FromCFType(bad.Get(), &map), AQWBadParameterException);
    EXPECT_THROW(FromCFType(nullptr, &map), AQWBadParameterException);
}

TEST(CFConversions, ValuePickForm) {
    // The constructor takes the values first and then the default, while the stored form puts the
    // default ahead of the values: tag, 2, [1, 2].
    const ValuePick<unsigned int> pick({1, 2}, 2);
    ACFTypeResource form = ToCFType(pick);
    CFArrayRef array = static_cast<CFArrayRef>(form.get());
    ASSERT_EQ(3, CFArrayGetCount(array));
    EXPECT_TRUE(CFEqual(CFSTR("ValuePick"), CFArrayGetValueAtIndex(array, 0)));
    int def = 0;
    FromCFType(CFArrayGetValueAtIndex(array, 1), &def);
    EXPECT_EQ(2, def);
    CFArrayRef values = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(array, 2));
    ASSERT_EQ(2, CFArrayGetCount(values));
    int second = 0;
    FromCFType(CFArrayGetValueAtIndex(values, 1), &second);
    EXPECT_EQ(2, second);
    // A pick without values still writes its third element, as an empty array, so the form keeps
    // its length of three. The outer handle is a temporary that lasts until the whole statement
    // ends.
    EXPECT_EQ(0, CFArrayGetCount(static_cast<CFArrayRef>(
                     CFArrayGetValueAtIndex(static_cast<CFArrayRef>(
                                                ToCFType(ValuePick<unsigned int>()).get()),
                                            2))));
}

TEST(CFConversions, NothingLeaks) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        // The inner block releases every handle before the count is taken again. The empty buffer
        // is included because its data object is made without any bytes to copy.
        ACFTypeResource a = ToCFType(PMRect{1, 2, 3, 4});
        ACFTypeResource b = ToCFType(ValuePick<unsigned int>({1}, 1));
        ACFTypeResource c = ToCFType(ABuffer());
        ACFTypeResource d = ToCFType(std::string("s"));
        PMRect r{};
        FromCFType(a.get(), &r);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

}  // namespace
