// variant_full_t over plain types: empty variants, sharing and Clone, comparisons across and
// within types, CoreFoundation forms and reading by tag name.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"
#include "foundation/ATypeRegistry.h"
#include "foundation/VariantImpl.h"
#include "foundation/variant_full_t.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// The argument's static type becomes the held type, so Make(5) holds an int and Make(5.0) a
// double. The returned variant is the sole owner of its holder, which the share counts below rely
// on.
template <class T>
variant_full_t Make(T const& value) {
    variant_full_t variant;
    variant_init(&variant, value);
    return variant;
}

// T must be exactly the held type and the variant must not be empty, because the cast to
// VariantImpl<T> is unchecked.
template <class T>
T const& ValueOf(variant_full_t const& variant) {
    EXPECT_EQ(TypeID<T>(), variant.type());
    return static_cast<VariantImpl<T>*>(variant.GetImpl())->value();
}

ABuffer Bytes(std::initializer_list<unsigned char> bytes) {
    return ABuffer(bytes.begin(), static_cast<unsigned int>(bytes.size()));
}

TEST(Variant, EmptyVariant) {
    variant_full_t empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(TypeID<void>(), empty.type());
    EXPECT_STREQ("v", empty.type().name());
    EXPECT_EQ("void", GetTypeName(empty.type()));
    EXPECT_EQ(typeid(void), empty.typeinfo());
    EXPECT_EQ(nullptr, empty.ToCFType());
    EXPECT_TRUE(empty.ToUserString().IsEmpty());
    EXPECT_TRUE(empty.ToCodeString().IsEmpty());
    EXPECT_TRUE(empty.Clone().empty());

    // The free conversions turn an empty variant into the NaN number, while the member ToCFType
    // gives null. FromSimpleCFType__ turns that NaN back into an empty variant.
    AutoResource<CFTypeRef> simple = ToSimpleCFType(empty);
    EXPECT_EQ(static_cast<CFTypeRef>(kCFNumberNaN), simple.get());
    EXPECT_EQ(static_cast<CFTypeRef>(kCFNumberNaN), ToCFType(empty).get());

    // FromCFType reads into the type already held, and an empty variant has none to read into.
    EXPECT_THROW(empty.FromCFType(kCFBooleanTrue), AQWNotReadyException);

    // Two empty variants share the void type, so ordering them answers false instead of throwing
    // as it does across types.
    variant_full_t other;
    EXPECT_TRUE(empty == other);
    EXPECT_FALSE(empty != other);
    EXPECT_FALSE(empty < other);
    EXPECT_FALSE(empty.isLessThanCustom(other));
}

TEST(Variant, DifferentTypesCompareUnequalAndRefuseOrder) {
    // The values look alike on purpose: int 5, double 5.0, the text "5" and a single byte 5 differ
    // only in type, so a comparison that converted its operands would fail here.
    const variant_full_t values[] = {variant_full_t(),     Make(5),         Make(5.0), Make(true),
                                     Make(AQWString("5")), Make(Bytes({5}))};
    for (variant_full_t const& a : values) {
        for (variant_full_t const& b : values) {
            if (&a == &b) continue;
            EXPECT_FALSE(a == b);
            EXPECT_TRUE(a != b);
            EXPECT_THROW((void)(a < b), AQWBadParameterException);
            EXPECT_THROW(a.isLessThanCustom(b), AQWBadParameterException);
            // The holders are stricter than the variants: isEqual throws on a type mismatch, where
            // operator== above answers false.
            if (!a.empty() && !b.empty()) {
                EXPECT_THROW(a.GetImpl()->isEqual(b.GetImpl()), AQWBadParameterException);
                EXPECT_THROW(a.GetImpl()->isLessThan(b.GetImpl()), AQWBadParameterException);
            }
        }
    }
}

TEST(Variant, CopiesShareAndCloneSeparates) {
    variant_full_t first = Make(1);
    // fShares counts the owners beyond the first: 0 for a sole owner, 1 once a copy exists.
    EXPECT_EQ(0, first.GetImpl()->fShares);
    variant_full_t copy(first);
    EXPECT_EQ(first.GetImpl(), copy.GetImpl());
    EXPECT_EQ(1, first.GetImpl()->fShares);
    AutoResource<CFTypeRef> seven = ToCFType(7);
    // Writing through one copy changes the holder both use, so first reads 7 too.
    copy.FromCFType(seven.get());
    EXPECT_EQ(7, ValueOf<int>(first));

    variant_full_t clone = first.Clone();
    EXPECT_NE(first.GetImpl(), clone.GetImpl());
    EXPECT_EQ(0, clone.GetImpl()->fShares);
    AutoResource<CFTypeRef> nine = ToCFType(9);
    clone.FromCFType(nine.get());
    EXPECT_EQ(7, ValueOf<int>(first));
    EXPECT_EQ(9, ValueOf<int>(clone));

    // Assigning gives up the old share and takes the new one; self-assignment is harmless.
    copy = clone;
    // The first holder had two owners, first and copy, and falls back from 1 to 0; the clone's
    // holder rises from 0 to 1.
    EXPECT_EQ(0, first.GetImpl()->fShares);
    EXPECT_EQ(1, clone.GetImpl()->fShares);
    // Assigning through a reference is still self-assignment, but keeps compilers from warning
    // about it. The count must stay at 1 and the value at 9.
    variant_full_t& alias = copy;
    copy = alias;
    EXPECT_EQ(9, ValueOf<int>(copy));
    EXPECT_EQ(1, clone.GetImpl()->fShares);
    copy.swap(first);
    EXPECT_EQ(7, ValueOf<int>(copy));
    EXPECT_EQ(9, ValueOf<int>(first));
}

TEST(Variant, EqualityAndOrderWithinTypes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        variant_full_t low, high;
    };
    // Held objects are ordered by address, and the relative addresses of the two booleans are not
    // fixed, so the pair is sorted here first.
    CFTypeRef lowObject = kCFBooleanFalse < kCFBooleanTrue ? kCFBooleanFalse : kCFBooleanTrue;
    CFTypeRef highObject = lowObject == kCFBooleanFalse ? kCFBooleanTrue : kCFBooleanFalse;
    // In each row low must sort strictly before high. For buffers the first differing byte
    // decides, so {1, 2, 3} precedes {2} despite its length, and length counts only when one is a
    // prefix of the other. With signed bytes 0x80 would be -128 and sort before 0x7F.
    const Row rows[] = {
        {Make(-3), Make(2)},
        {Make(false), Make(true)},
        {Make(-0.5), Make(0.25)},
        {Make(lowObject), Make(highObject)},
        {Make(AQWString("B")), Make(AQWString("a"))},  // case-sensitive, by code
        {Make(Bytes({1, 2})), Make(Bytes({1, 2, 3}))},
        {Make(Bytes({1, 2, 3})), Make(Bytes({2}))},
        {Make(Bytes({0x7F})), Make(Bytes({0x80}))},  // bytes unsigned
    };
    for (Row const& row : rows) {
        EXPECT_TRUE(row.low < row.high);
        EXPECT_TRUE(row.low.isLessThanCustom(row.high));
        EXPECT_FALSE(row.high < row.low);
        EXPECT_FALSE(row.high.isLessThanCustom(row.low));
        EXPECT_FALSE(row.low < row.low);
        // A clone has its own holder, so this equality has to come from the values.
        EXPECT_TRUE(row.low == row.low.Clone());
        EXPECT_FALSE(row.low == row.high);
        EXPECT_TRUE(row.low != row.high);
    }
    EXPECT_FALSE(Make(AQWString("a")) == Make(AQWString("A")));

    variant_full_t notANumber = Make(nan);
    // Both sides are the same holder, so equality may not take a shortcut on identity: NaN differs
    // even from itself.
    EXPECT_FALSE(notANumber == notANumber);
    EXPECT_FALSE(notANumber < Make(1.0));
    EXPECT_FALSE(Make(1.0) < notANumber);
    EXPECT_FALSE(notANumber < notANumber);
}

TEST(Variant, CoreFoundationForms) {
    CFStringRef text = CFStringCreateWithCString(nullptr, "text", kCFStringEncodingUTF8);
    AQWString string(text);
    CFTypeRef own = string.GetCFString();

    // ToCFType hands the caller a reference to release. The temporary variant is gone after this
    // statement, so the object lives on that reference alone.
    CFTypeRef i = Make(-7).ToCFType();
    ASSERT_EQ(CFNumberGetTypeID(), CFGetTypeID(i));
    EXPECT_EQ(kCFNumberSInt32Type, CFNumberGetType(static_cast<CFNumberRef>(i)));
    CFRelease(i);
    CFTypeRef d = Make(2.5).ToCFType();
    EXPECT_EQ(kCFNumberDoubleType, CFNumberGetType(static_cast<CFNumberRef>(d)));
    CFRelease(d);
    CFTypeRef b = Make(true).ToCFType();
    EXPECT_EQ(static_cast<CFTypeRef>(kCFBooleanTrue), b);
    CFRelease(b);

    // The count is taken before the temporary variant exists and compared after it is gone, so the
    // difference of 1 is the returned reference.
    const long before = CFGetRetainCount(own);
    CFTypeRef s = Make(string).ToCFType();
    EXPECT_EQ(own, s);  // the string's own object, retained
    EXPECT_EQ(before + 1, CFGetRetainCount(own));
    CFRelease(s);

    // A new mutable array starts with a count of 1, which makes the exact counts below meaningful;
    // constant objects such as the booleans would not.
    CFMutableArrayRef object = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    variant_full_t held = Make(static_cast<CFTypeRef>(object));
    EXPECT_EQ(1, CFGetRetainCount(object));  // held without a reference
    CFTypeRef handed = held.ToCFType();
    EXPECT_EQ(static_cast<CFTypeRef>(object), handed);
    EXPECT_EQ(2, CFGetRetainCount(object));
    CFRelease(handed);

    CFTypeRef data = Make(Bytes({1, 0, 255})).ToCFType();
    ASSERT_EQ(CFDataGetTypeID(), CFGetTypeID(data));
    ASSERT_EQ(3, CFDataGetLength(static_cast<CFDataRef>(data)));
    // The last byte shows that the zero before it did not end the data and that 255 survived.
    EXPECT_EQ(255, CFDataGetBytePtr(static_cast<CFDataRef>(data))[2]);

    // Reading back into variants of each type.
    variant_full_t readData = Make(ABuffer());
    readData.FromCFType(data);
    EXPECT_TRUE(ValueOf<ABuffer>(readData) == Bytes({1, 0, 255}));
    CFRelease(data);
    // The variant needs a type before it can read. The tag "PCv" gives one holding a CFTypeRef,
    // which stores the pointer without retaining it, so the count stays 1.
    variant_full_t readObject = ATypeRegistry::Create("PCv");
    readObject.FromCFType(object);
    EXPECT_EQ(static_cast<CFTypeRef>(object), ValueOf<CFTypeRef>(readObject));
    EXPECT_EQ(1, CFGetRetainCount(object));
    variant_full_t readString = ATypeRegistry::Create("unistring");
    readString.FromCFType(text);
    EXPECT_TRUE(ValueOf<AQWString>(readString) == AQWString("text"));
    variant_full_t readBool = ATypeRegistry::Create("b");
    readBool.FromCFType(kCFBooleanTrue);
    EXPECT_TRUE(ValueOf<bool>(readBool));
    // A number of another kind reads with conversion to the held type.
    AutoResource<CFTypeRef> wide = ToCFType(3.75);
    variant_full_t readInt = ATypeRegistry::Create("l");
    readInt.FromCFType(wide.get());
    // Conversion to int drops the fraction, so 3.75 reads as 3.
    EXPECT_EQ(3, ValueOf<int>(readInt));
    variant_full_t readDouble = ATypeRegistry::Create("d");
    readDouble.FromCFType(wide.get());
    EXPECT_EQ(3.75, ValueOf<double>(readDouble));
    // Another kind of object is refused and the value kept.
    EXPECT_THROW(readInt.FromCFType(text), AQWNotReadyException);
    EXPECT_EQ(3, ValueOf<int>(readInt));
    // Some variants still hold this bare pointer, so the object must not be reached through them
    // from here on.
    CFRelease(object);
    CFRelease(text);

    EXPECT_TRUE(Make(7).ToUserString().IsEmpty());
    EXPECT_TRUE(Make(AQWString("x")).ToCodeString().IsEmpty());
    EXPECT_EQ(typeid(double), Make(1.0).typeinfo());
}

TEST(Variant, FromSimpleCFTypeByTagName) {
    AutoResource<CFTypeRef> five = ToCFType(5);
    variant_full_t read = FromSimpleCFType__(five.get(), AQWString("l"));
    EXPECT_EQ(5, ValueOf<int>(read));
    // NaN and null both mean empty, whatever type the tag names.
    EXPECT_TRUE(FromSimpleCFType__(kCFNumberNaN, AQWString("l")).empty());
    EXPECT_TRUE(FromSimpleCFType__(nullptr, AQWString("l")).empty());
    // A NaN read from elsewhere is the NaN number too.
    AutoResource<CFTypeRef> otherNaN = ToCFType(std::nan(""));
    EXPECT_TRUE(FromSimpleCFType__(otherNaN.get(), AQWString("d")).empty());

    // An unknown tag arrives as a plain exception carrying the not-found code.
    try {
        FromSimpleCFType__(five.get(), AQWString("SInt32"));
        FAIL() << "no exception";
    } catch (AQWNotFoundException const&) {
        FAIL() << "the subclass was kept";
    } catch (AQWException const& failure) {
        EXPECT_EQ(AQWNotFoundException::kCode, failure.GetCode());
    }
    // A failure of the reading itself passes unchanged.
    EXPECT_THROW(FromSimpleCFType__(five.get(), AQWString("unistring")), AQWNotReadyException);

    variant_full_t out = Make(1);
    // Unlike the member FromCFType, this form replaces the held type: the int variant becomes a
    // bool because the tag says so, and a null object then empties it.
    FromCFType(kCFBooleanTrue, &out, AQWString("b"));
    EXPECT_TRUE(ValueOf<bool>(out));
    FromCFType(nullptr, &out, AQWString("b"));
    EXPECT_TRUE(out.empty());
}

}  // namespace
