// CFNumber, CFBoolean, CFData, CFDate and CFUUID.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/cf_test_support.h"

namespace {

using cftest::Take;

// Wraps a value in a new number by handing CFNumberCreate the address of its own parameter. The
// type constant alone decides how many bytes are read there, so T has to match it in width and
// kind: kCFNumberSInt64Type needs an 8-byte integer, for example. The caller owns the result and
// releases it.
template <class T>
CFNumberRef Number(CFNumberType type, T value) {
    return CFNumberCreate(nullptr, type, &value);
}

// The type has to come back as the very constant passed in, not as an equivalent of the same
// width, so a number made as kCFNumberCharType may not report kCFNumberSInt8Type.
TEST(CFNumber, KeepsTheCreationType) {
    const struct {
        CFNumberType type;
        // Long and CFIndex are listed as 8 bytes, so the table holds only where long is 64 bits
        // wide.
        CFIndex size;
        bool isFloat;
    } cases[] = {
        {kCFNumberSInt8Type, 1, false},    {kCFNumberSInt16Type, 2, false},
        {kCFNumberSInt32Type, 4, false},   {kCFNumberSInt64Type, 8, false},
        {kCFNumberFloat32Type, 4, true},   {kCFNumberFloat64Type, 8, true},
        {kCFNumberCharType, 1, false},     {kCFNumberShortType, 2, false},
        {kCFNumberIntType, 4, false},      {kCFNumberLongType, 8, false},
        {kCFNumberLongLongType, 8, false}, {kCFNumberFloatType, 4, true},
        {kCFNumberDoubleType, 8, true},    {kCFNumberCFIndexType, 8, false},
    };
    for (const auto& c : cases) {
        // Eight aligned bytes cover the widest type in the table, and all-zero bits are a valid
        // zero for the integer and the floating types alike, so one buffer serves each row.
        alignas(8) unsigned char zero[8] = {};
        CFNumberRef n = CFNumberCreate(nullptr, c.type, zero);
        ASSERT_NE(nullptr, n);
        EXPECT_EQ(c.type, CFNumberGetType(n));
        EXPECT_EQ(c.size, CFNumberGetByteSize(n));
        EXPECT_EQ(c.isFloat, CFNumberIsFloatType(n) != 0);
        CFRelease(n);
    }
    alignas(8) unsigned char zero[8] = {};
    // An unknown type code has to give null rather than a number of some default type.
    EXPECT_EQ(nullptr, CFNumberCreate(nullptr, 99, zero));
    EXPECT_EQ(kCFNumberFloat64Type, CFNumberGetType(kCFNumberNaN));
}

// One row of the conversion table: a source number, the type to read it as, and the value and
// success flag wanted.
struct AConversion {
    const char* name;
    CFNumberRef number;  // owned by the case
    CFNumberType target;
    double expected;  // compared after conversion to double (exact for these values)
    // The result wanted from CFNumberGetValue: true only if the target holds the source value
    // without loss. Widening 0.1f to double counts as exact, while narrowing 0.1 to float does
    // not.
    bool exact;
};

// The numbers are created while the table is built and released one by one in the loop. The checks
// are EXPECTs, which do not leave the loop, so a failing row still lets the later ones run and be
// released.
TEST(CFNumber, GetValueConvertsAndReportsLoss) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const AConversion cases[] = {
        {"int to narrower saturates", Number<SInt32>(kCFNumberSInt32Type, 300), kCFNumberSInt8Type,
         127, false},
        {"negative saturates", Number<SInt32>(kCFNumberSInt32Type, -300), kCFNumberSInt8Type, -128,
         false},
        {"int fits", Number<SInt32>(kCFNumberSInt32Type, 300), kCFNumberSInt16Type, 300, true},
        {"int to float", Number<SInt32>(kCFNumberSInt32Type, 300), kCFNumberFloat32Type, 300, true},
        {"2^53+1 to double", Number<SInt64>(kCFNumberSInt64Type, (1LL << 53) + 1),
         kCFNumberFloat64Type, 9007199254740992.0, false},
        {"int64 max to double", Number<SInt64>(kCFNumberSInt64Type, LLONG_MAX), kCFNumberDoubleType,
         9223372036854775808.0, false},
        {"truncates toward zero", Number<double>(kCFNumberFloat64Type, 3.9), kCFNumberSInt32Type, 3,
         false},
        {"negative truncates", Number<double>(kCFNumberFloat64Type, -3.9), kCFNumberIntType, -3,
         false},
        {"integral double", Number<double>(kCFNumberDoubleType, 4.0), kCFNumberSInt32Type, 4, true},
        {"double saturates int32", Number<double>(kCFNumberFloat64Type, 1e20), kCFNumberSInt32Type,
         INT32_MAX, false},
        {"double saturates low", Number<double>(kCFNumberFloat64Type, -1e20), kCFNumberSInt16Type,
         INT16_MIN, false},
        {"2^63 saturates int64", Number<double>(kCFNumberFloat64Type, 9223372036854775808.0),
         kCFNumberSInt64Type, 9223372036854775807.0, false},
        {"-2^63 fits int64", Number<double>(kCFNumberFloat64Type, -9223372036854775808.0),
         kCFNumberSInt64Type, -9223372036854775808.0, true},
        {"NaN to int", Number<double>(kCFNumberFloat64Type, nan), kCFNumberSInt32Type, 0, false},
        {"0.1 to float", Number<double>(kCFNumberFloat64Type, 0.1), kCFNumberFloat32Type,
         static_cast<double>(0.1f), false},
        {"0.5 to float", Number<double>(kCFNumberFloat64Type, 0.5), kCFNumberFloatType, 0.5, true},
        {"float to double", Number<float>(kCFNumberFloat32Type, 0.1f), kCFNumberFloat64Type,
         static_cast<double>(0.1f), true},
        {"char to long", Number<char>(kCFNumberCharType, -5), kCFNumberLongType, -5, true},
        {"CFIndex to SInt64", Number<CFIndex>(kCFNumberCFIndexType, LONG_MIN), kCFNumberSInt64Type,
         -9223372036854775808.0, true},
    };
    for (const AConversion& c : cases) {
        SCOPED_TRACE(c.name);
        alignas(8) unsigned char out[8];
        // The filler makes a conversion that writes nothing visible. The NaN row expects 0, which
        // can only be there if the call stored it, even though it reports a loss.
        std::memset(out, 0xAB, sizeof out);
        EXPECT_EQ(c.exact, CFNumberGetValue(c.number, c.target, out) != 0);
        double got = 0;
        // The buffer is read back with the width that the target type wrote. A row with a new
        // integer target needs its own case here, or default would read its bytes as a double.
        switch (c.target) {
            case kCFNumberSInt8Type:
                got = *reinterpret_cast<SInt8*>(out);
                break;
            case kCFNumberSInt16Type:
                got = *reinterpret_cast<SInt16*>(out);
                break;
            case kCFNumberSInt32Type:
            case kCFNumberIntType:
                got = *reinterpret_cast<SInt32*>(out);
                break;
            case kCFNumberSInt64Type:
                // INT64_MAX becomes 2^63 as a double, the same value that the literal
                // 9223372036854775807.0 rounds to, so the saturating rows match exactly.
                got = static_cast<double>(*reinterpret_cast<SInt64*>(out));
                break;
            case kCFNumberLongType:
                got = static_cast<double>(*reinterpret_cast<long*>(out));
                break;
            case kCFNumberFloat32Type:
            case kCFNumberFloatType:
                got = *reinterpret_cast<float*>(out);
                break;
            default:
                got = *reinterpret_cast<double*>(out);
                break;
        }
        EXPECT_EQ(c.expected, got);
        CFRelease(c.number);
    }
}

// Numbers compare by value whatever their storage type, NaN equals NaN, and a number never equals
// a boolean, not even 1 and true.
TEST(CFNumber, EqualityAcrossTypesAndNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CFNumberRef one32 = Number<SInt32>(kCFNumberSInt32Type, 1);
    CFNumberRef one8 = Number<SInt8>(kCFNumberSInt8Type, 1);
    CFNumberRef oneDouble = Number<double>(kCFNumberDoubleType, 1.0);
    CFNumberRef nan64 = Number<double>(kCFNumberFloat64Type, nan);
    // Negating flips only the sign bit, so equality and hash must not depend on the bit pattern of
    // a NaN.
    CFNumberRef negativeNaN = Number<double>(kCFNumberFloat64Type, -nan);
    CFNumberRef nan32 =
        Number<float>(kCFNumberFloat32Type, std::numeric_limits<float>::quiet_NaN());
    CFNumberRef zero = Number<SInt32>(kCFNumberSInt32Type, 0);
    CFNumberRef negativeZero = Number<double>(kCFNumberFloat64Type, -0.0);
    // Widened to double, 0.1f is about 0.100000001490116, which differs from the double 0.1, so
    // these two must stay unequal.
    CFNumberRef tenthSingle = Number<float>(kCFNumberFloat32Type, 0.1f);
    CFNumberRef tenthDouble = Number<double>(kCFNumberFloat64Type, 0.1);
    // 2^53 + 1 has no double of its own and would round to 2^53. Comparing it with bigDouble after
    // converting both to double would call them equal, so the comparison must keep the integer
    // exact.
    CFNumberRef big = Number<SInt64>(kCFNumberSInt64Type, (1LL << 53) + 1);
    CFNumberRef bigDouble = Number<double>(kCFNumberFloat64Type, 9007199254740992.0);
    const struct {
        CFTypeRef a;
        CFTypeRef b;
        bool equal;
    } cases[] = {
        {one32, one8, true},
        {one32, oneDouble, true},
        {nan64, kCFNumberNaN, true},
        {negativeNaN, kCFNumberNaN, true},
        {nan32, nan64, true},
        {nan64, zero, false},
        {zero, negativeZero, true},
        {tenthSingle, tenthDouble, false},
        {big, bigDouble, false},
        {one32, kCFBooleanTrue, false},
        {zero, kCFBooleanFalse, false},
        {kCFBooleanTrue, kCFBooleanFalse, false},
        {kCFNumberPositiveInfinity, kCFNumberNegativeInfinity, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.equal, CFEqual(c.a, c.b) != 0)
            << Take(CFCopyDescription(c.a)) << " vs " << Take(CFCopyDescription(c.b));
        // Equality must hold in both directions, including when the two sides have different
        // storage types.
        EXPECT_EQ(c.equal, CFEqual(c.b, c.a) != 0);
        if (c.equal) {
            // Hashes are checked only for equal pairs, since unequal values are free to share one.
            EXPECT_EQ(CFHash(c.a), CFHash(c.b));
        }
    }
    EXPECT_NE(CFNumberGetTypeID(), CFBooleanGetTypeID());
    EXPECT_EQ(CFBooleanGetTypeID(), CFGetTypeID(kCFBooleanTrue));
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(kCFCompareLessThan, CFNumberCompare(one32, bigDouble, nullptr));
    EXPECT_EQ(kCFCompareGreaterThan, CFNumberCompare(big, bigDouble, nullptr));
    EXPECT_EQ(kCFCompareEqualTo, CFNumberCompare(oneDouble, one8, nullptr));
    // Only the numbers created above are released. The kCFNumber and kCFBoolean constants in the
    // table are not owned by the test.
    for (CFNumberRef n : {one32, one8, oneDouble, nan64, negativeNaN, nan32, zero, negativeZero,
                          tenthSingle, tenthDouble, big, bigDouble}) {
        CFRelease(n);
    }
}

// The text uses the fewest digits that read back as the same value in the number's own type. A
// float 0.1 therefore prints as "0.1", not with the extra digits it would show once widened to
// double.
TEST(CFNumber, DescriptionIsShortestRoundTrip) {
    const struct {
        CFNumberRef number;
        const char* text;
    } cases[] = {
        {Number<double>(kCFNumberFloat64Type, 1.0), "1"},
        {Number<double>(kCFNumberFloat64Type, 0.1), "0.1"},
        {Number<double>(kCFNumberFloat64Type, -600.5), "-600.5"},
        {Number<double>(kCFNumberFloat64Type, 1.0 / 3), "0.3333333333333333"},
        {Number<float>(kCFNumberFloatType, 0.1f), "0.1"},
        {Number<double>(kCFNumberFloat64Type, 1e21), "1e+21"},
        {Number<SInt64>(kCFNumberSInt64Type, LLONG_MIN), "-9223372036854775808"},
        {Number<SInt8>(kCFNumberSInt8Type, -3), "-3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, Take(CFCopyDescription(c.number)));
        CFRelease(c.number);
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Growth that cannot be met must leave length and bytes as they were and let the process go on.
// Sanitizer builds skip this test because their allocators by default end the process on a request
// this large.
TEST(CFData, ALengthThatCannotBeHadLeavesTheDataUnchanged) {
    const UInt8 bytes[] = {1, 2, 3};
    CFDataRef data = CFDataCreate(nullptr, bytes, 3);
    // A capacity of 0 sets no limit, so it is the memory request itself that has to fail, not a
    // capacity check.
    CFMutableDataRef growing = CFDataCreateMutableCopy(nullptr, 0, data);
    // The first length is 32 TiB, the second the largest CFIndex, where adding anything to the
    // length would overflow.
    for (CFIndex length : {CFIndex(1) << 45, std::numeric_limits<CFIndex>::max()}) {
        CFDataSetLength(growing, length);
        ASSERT_EQ(3, CFDataGetLength(growing)) << length;
        EXPECT_TRUE(CFEqual(data, growing));
    }
    CFRelease(growing);
    CFRelease(data);
}
#endif

TEST(CFData, CopiesBytesAndGrowsZeroFilled) {
    // Taken before the first object is created, so the same count at the end shows that each
    // object made here was destroyed.
    const long live = qwplatform::testing::LiveObjectCount();
    UInt8 bytes[] = {1, 2, 3};
    CFDataRef data = CFDataCreate(nullptr, bytes, 3);
    // Changing the source after creation shows that the data holds its own copy. The new 9 is also
    // what the append below adds.
    bytes[0] = 9;
    EXPECT_EQ(1, CFDataGetBytePtr(data)[0]);
    CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
    // Empty data still has to give a usable pointer, not null.
    EXPECT_NE(nullptr, CFDataGetBytePtr(empty));
    EXPECT_EQ(0, CFDataGetLength(empty));
    CFMutableDataRef growing = CFDataCreateMutableCopy(nullptr, 0, data);
    CFDataSetLength(growing, 6);
    const UInt8 expectedGrown[] = {1, 2, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expectedGrown, CFDataGetBytePtr(growing), 6));
    // The bytes go from {1,2,3,0,0,0} to {1,2,3,0,0,0,9,2} with this append, {9,2,0,0,0,9,2} after
    // the replacement, {9,2,0,0,9,2} after the deletion and {9,2,0,0,9,2,0} after the last growth.
    CFDataAppendBytes(growing, bytes, 2);
    // The source lies inside the buffer being edited, and replacing three bytes by two shifts the
    // tail it points into. The new bytes must be secured before anything moves.
    CFDataReplaceBytes(growing, CFRangeMake(0, 3), CFDataGetBytePtr(growing) + 6, 2);  // own bytes
    CFDataDeleteBytes(growing, CFRangeMake(2, 1));
    CFDataIncreaseLength(growing, 1);
    const UInt8 expectedEdited[] = {9, 2, 0, 0, 9, 2, 0};
    ASSERT_EQ(7, CFDataGetLength(growing));
    EXPECT_EQ(0, std::memcmp(expectedEdited, CFDataGetBytePtr(growing), 7));
    UInt8 part[2];
    CFDataGetBytes(growing, CFRangeMake(4, 2), part);
    EXPECT_EQ(9, part[0]);
    EXPECT_EQ(1, CFDataGetBytePtr(data)[0]);  // the source is untouched
    // Cut to {9,2,0}, the mutable data must equal and hash like immutable data with the same
    // bytes.
    CFDataSetLength(growing, 3);
    CFDataRef same = CFDataCreate(nullptr, expectedEdited, 3);
    EXPECT_TRUE(CFEqual(same, growing));
    EXPECT_EQ(CFHash(same), CFHash(growing));
    EXPECT_FALSE(CFEqual(same, data));

    UInt8 callerBuffer[] = {7, 7};
    CFDataRef borrowed = CFDataCreateWithBytesNoCopy(nullptr, callerBuffer, 2, kCFAllocatorNull);
    // With kCFAllocatorNull nobody frees the caller's buffer, and the data is expected to hold a
    // copy of it despite the function's name.
    EXPECT_NE(callerBuffer, CFDataGetBytePtr(borrowed));
    auto* owned = static_cast<UInt8*>(std::malloc(2));
    owned[0] = owned[1] = 5;
    // kCFAllocatorMalloc passes ownership of the block to the data, so the test must not free it
    // itself.
    CFDataRef adopted = CFDataCreateWithBytesNoCopy(nullptr, owned, 2, kCFAllocatorMalloc);
    EXPECT_EQ(5, CFDataGetBytePtr(adopted)[1]);
    for (CFTypeRef object : {CFTypeRef(data), CFTypeRef(empty), CFTypeRef(growing), CFTypeRef(same),
                             CFTypeRef(borrowed), CFTypeRef(adopted)}) {
        CFRelease(object);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

// The times are halves and whole numbers, which doubles hold exactly, so the difference 2000 -
// 1000.5 can be compared with 999.5 without a tolerance.
TEST(CFDate, HoldsAbsoluteTime) {
    CFDateRef a = CFDateCreate(nullptr, 1000.5);
    CFDateRef b = CFDateCreate(nullptr, 1000.5);
    CFDateRef later = CFDateCreate(nullptr, 2000.0);
    EXPECT_EQ(1000.5, CFDateGetAbsoluteTime(a));
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_FALSE(CFEqual(a, later));
    EXPECT_EQ(kCFCompareLessThan, CFDateCompare(a, later, nullptr));
    EXPECT_EQ(999.5, CFDateGetTimeIntervalSinceDate(later, a));
    EXPECT_EQ(CFDateGetTypeID(), CFGetTypeID(a));
    EXPECT_NE(CFNumberGetTypeID(), CFGetTypeID(a));
    // 2020-01-01 UTC lies 599,616,000 s after the reference date.
    EXPECT_GT(CFAbsoluteTimeGetCurrent(), 599616000.0);
    CFRelease(a);
    CFRelease(b);
    CFRelease(later);
}

// Parsing accepts either letter case, while the text produced is upper case.
TEST(CFUUID, TextBytesAndConstants) {
    CFUUIDRef parsed =
        CFUUIDCreateFromString(nullptr, CFSTR("0123abcd-EF01-4567-89ab-CDEF01234567"));
    ASSERT_NE(nullptr, parsed);
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(parsed);
    const UInt8 expected[16] = {0x01, 0x23, 0xAB, 0xCD, 0xEF, 0x01, 0x45, 0x67,
                                0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67};
    EXPECT_EQ(0, std::memcmp(expected, &bytes, 16));
    EXPECT_EQ("0123ABCD-EF01-4567-89AB-CDEF01234567", Take(CFUUIDCreateString(nullptr, parsed)));
    CFUUIDRef constant =
        CFUUIDGetConstantUUIDWithBytes(nullptr, 0x01, 0x23, 0xAB, 0xCD, 0xEF, 0x01, 0x45, 0x67,
                                       0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67);
    // Asking again with the same bytes must return the same object, so this compares pointers
    // rather than contents.
    EXPECT_EQ(constant,
              CFUUIDGetConstantUUIDWithBytes(nullptr, 0x01, 0x23, 0xAB, 0xCD, 0xEF, 0x01, 0x45,
                                             0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67));
    // The constant reports the largest count instead of a real one and is never released here,
    // unlike the UUIDs in the last loop.
    EXPECT_EQ(LONG_MAX, CFGetRetainCount(constant));
    EXPECT_TRUE(CFEqual(parsed, constant));
    EXPECT_EQ(CFHash(parsed), CFHash(constant));
    CFUUIDRef fromBytes = CFUUIDCreateFromUUIDBytes(nullptr, bytes);
    EXPECT_TRUE(CFEqual(parsed, fromBytes));
    EXPECT_EQ(1, CFGetRetainCount(fromBytes));

    // Among these are texts one digit short and one digit long, and three of the right 36
    // characters that fail on content alone: a missing first hyphen, a "g" and a "+" where a
    // hyphen belongs.
    for (const char* bad :
         {"0123abcd-ef01-4567-89ab-cdef0123456", "0123abcd-ef01-4567-89ab-cdef012345678",
          "0123abcdef01-4567-89ab-cdef012345670", "{123abcd-ef01-4567-89ab-cdef01234567}",
          "0123abcg-ef01-4567-89ab-cdef01234567", "0123abcd-ef01-4567-89ab+cdef01234567", ""}) {
        CFStringRef text = cftest::MakeString(bad);
        EXPECT_EQ(nullptr, CFUUIDCreateFromString(nullptr, text)) << bad;
        CFRelease(text);
    }
    CFUUIDRef random1 = CFUUIDCreate(nullptr);
    CFUUIDRef random2 = CFUUIDCreate(nullptr);
    EXPECT_FALSE(CFEqual(random1, random2));
    // The high half of byte 6 holds the UUID version, 4 for random ones. The mask drops the low
    // half, which is random.
    EXPECT_EQ(0x40, CFUUIDGetUUIDBytes(random1).byte6 & 0xF0);
    for (CFUUIDRef u : {parsed, fromBytes, random1, random2}) CFRelease(u);
}

}  // namespace
