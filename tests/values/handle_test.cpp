// The setting-value handle: counts, equality and order, value_cast and Clone, values made
// from a decoder by type name.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotReadyException.h"
#include "values/ACRSettingValue.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/ASettingValue.h"
#include "values/ASettingValueResource.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// A value class of its own type, for the cross-type cases.
class AOtherValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AOtherValueForTest";
    static AClassFactory<AOtherValue> sFactory;
    AQWString GetTypeName() const override { return AQWString(kTypeName); }
};
// Dynamic initialization inside one translation unit follows the order of definition, so the
// factory has to stand before sRegistered: Register must run on an object that is already
// constructed.
AOtherValue::AClassFactory<AOtherValue> AOtherValue::sFactory(AOtherValue::kTypeName);
// The comma expression calls Register for its side effect and then yields true. Running it during
// static initialization makes the type name known to the registry before a test body asks for it.
const bool sRegistered = (AOtherValue::sFactory.Register(), true);

// A class under a type name longer than any short buffer.
class ALongNamedValue : public ASettingValue {
public:
    // Well over 127 characters, so this registered name cannot fit a 128-byte buffer together with
    // its terminator. A truncated copy would no longer match the registered name.
    static constexpr char kTypeName[] =
        "ALongNamedValueForTest_0123456789012345678901234567890123456789012345678901234567890123"
        "456789012345678901234567890123456789012345678901234567890123456789";
    static AClassFactory<ALongNamedValue> sFactory;
    AQWString GetTypeName() const override { return AQWString(kTypeName); }
};
ALongNamedValue::AClassFactory<ALongNamedValue> ALongNamedValue::sFactory(
    ALongNamedValue::kTypeName);
const bool sLongRegistered = (ALongNamedValue::sFactory.Register(), true);

// Creates a value through the registry and names it before wrapping it. The handle takes over the
// reference that Create returns without adding one, which is why the count test starts at 1. The
// type must name a class derived from ASettingValue, because the static_cast checks nothing.
ASettingValueResource Make(char const* type, char const* codeName) {
    ISettingValue* value = ACRSettingValue::Create(type);
    static_cast<ASettingValue*>(value)->SetCodeName(AQWString(codeName));
    return ASettingValueResource(value);
}

}  // namespace

// Follows the count of one value through copy, assignment, swap and destruction. The raw pointers
// own nothing; they are there to read the counts and to tell the two values apart.
TEST(HandleTest, CopiesAssignmentAndDestructionKeepTheCount) {
    ISettingValue* raw = nullptr;
    {
        ASettingValueResource first = Make("ASettingValue", "a");
        raw = first.get();
        EXPECT_EQ(raw->GetRetainCount(), 1u);
        ASettingValueResource second(first);
        ASettingValueResource third = second;
        EXPECT_EQ(raw->GetRetainCount(), 3u);
        // Self-assignment has to leave the count balanced: three handles hold the value before and
        // after. Releasing without retaining again would show 2 here.
        third = third;
        EXPECT_EQ(raw->GetRetainCount(), 3u);
        ASettingValueResource other = Make("ASettingValue", "b");
        ISettingValue* otherRaw = other.get();
        // Assignment gives up the old value and shares the new one: raw is left with first and
        // second, while the other value is now held by other and third.
        third = other;
        EXPECT_EQ(raw->GetRetainCount(), 2u);
        EXPECT_EQ(otherRaw->GetRetainCount(), 2u);
        // A swap exchanges the pointers and leaves both counts at 2. Third goes back to the first
        // value and second takes the other one.
        third.swap(second);
        EXPECT_EQ(raw->GetRetainCount(), 2u);
        EXPECT_EQ(third.get(), raw);
        EXPECT_EQ(second.get(), otherRaw);
        // Assigning an empty handle is the way to let go of a value. Only first still holds raw
        // now, so its count is 1.
        third = ASettingValueResource();
        EXPECT_EQ(raw->GetRetainCount(), 1u);
        EXPECT_TRUE(third.empty());
        raw->Retain();  // keep it past the handles to look at the count afterwards
    }
    EXPECT_EQ(raw->GetRetainCount(), 1u);
    // Leaving the block took the count from 2 to 1, so this gives back the extra Retain. Release
    // returns the remaining count; at 0 the pointer must not be used again.
    EXPECT_EQ(raw->Release(), 0u);
}

// Handle equality answers for every pairing in the table, while order raises when one side is
// empty or the classes differ. Two empty handles are equal and neither is less. Operator < and
// isLessThanCustom have to agree on each row.
TEST(HandleTest, EqualityAndOrderOverEmptyFullAndDifferentTypes) {
    const ASettingValueResource empty;
    const ASettingValueResource a = Make("ASettingValue", "a");
    const ASettingValueResource a2 = Make("ASettingValue", "a");
    const ASettingValueResource b = Make("ASettingValue", "b");
    const ASettingValueResource upperA = Make("ASettingValue", "A");
    const ASettingValueResource otherA = Make(AOtherValue::kTypeName, "a");
    enum Order { kLess, kNotLess, kRaises };
    struct Case {
        ASettingValueResource const* left;
        ASettingValueResource const* right;
        bool equal;
        Order less;
    };
    // The row with upperA shows that order is case-sensitive: "A" (0x41) sorts before "a" (0x61).
    // The last row has the same code name on both sides, yet the handles are unequal because the
    // classes differ.
    const Case cases[] = {
        {&empty, &empty, true, kNotLess}, {&empty, &a, false, kRaises},
        {&a, &empty, false, kRaises},     {&a, &a2, true, kNotLess},
        {&a, &b, false, kLess},           {&b, &a, false, kNotLess},
        {&upperA, &a, false, kLess},      {&a, &otherA, false, kRaises},
    };
    for (Case const& c : cases) {
        // The distance from the start of the array gives the row number, so a failure message
        // points to its table entry.
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(*c.left == *c.right, c.equal) << row;
        EXPECT_EQ(*c.left != *c.right, !c.equal) << row;
        if (c.less == kRaises) {
            EXPECT_THROW((void)(*c.left < *c.right), AQWBadParameterException) << row;
            EXPECT_THROW((void)c.left->isLessThanCustom(*c.right), AQWBadParameterException) << row;
        } else {
            EXPECT_EQ(*c.left < *c.right, c.less == kLess) << row;
            EXPECT_EQ(c.left->isLessThanCustom(*c.right), c.less == kLess) << row;
        }
    }
}

// Called on the values instead of the handles, the comparisons look at the code name alone. "a" of
// ASettingValue equals "a" of AOtherValue and is less than the other class's "b", where the
// handles would answer unequal and raise.
TEST(HandleTest, TheValuesThemselvesCompareCodeNamesAlsoAcrossClasses) {
    const ASettingValueResource a = Make("ASettingValue", "a");
    const ASettingValueResource a2 = Make("ASettingValue", "a");
    const ASettingValueResource b = Make("ASettingValue", "b");
    const ASettingValueResource otherA = Make(AOtherValue::kTypeName, "a");
    const ASettingValueResource otherB = Make(AOtherValue::kTypeName, "b");
    struct Case {
        ASettingValueResource const* left;
        ASettingValueResource const* right;
        bool equal;
        bool less;
    };
    const Case cases[] = {
        {&a, &a, true, false},      {&a, &a2, true, false},      {&a, &b, false, true},
        {&b, &a, false, false},     {&a, &otherA, true, false},  {&otherA, &a, true, false},
        {&a, &otherB, false, true}, {&otherB, &a, false, false}, {&otherA, &otherB, false, true},
    };
    for (Case const& c : cases) {
        const int row = static_cast<int>(&c - cases);
        ISettingValue const* left = c.left->get();
        ISettingValue const* right = c.right->get();
        EXPECT_EQ(left->isEqual(right), c.equal) << row;
        EXPECT_EQ(left->isLessThan(right), c.less) << row;
        EXPECT_EQ(left->isLessThanCustom(right), c.less) << row;
    }
}

TEST(HandleTest, AnEmptyHandleAnswersItsTypeAndRefusesTheRest) {
    const ASettingValueResource empty;
    EXPECT_TRUE(empty.type().IsEmpty());
    EXPECT_THROW(empty.ToCodeString(), AQWNotReadyException);
    EXPECT_THROW(empty.ToUserString(), AQWNotReadyException);
    // The null coder is enough here, because the empty handle has to raise before a coder matters.
    EXPECT_THROW(empty.Serialize(nullptr), AQWNotReadyException);
    EXPECT_TRUE(empty.Clone().empty());
}

TEST(HandleTest, ValueCastAnswersTheHeldValueOrRaises) {
    const ASettingValueResource other = Make(AOtherValue::kTypeName, "x");
    // The cast lends the pointer without retaining it, as the count of 1 below shows. It stays
    // usable only while a handle keeps the value alive, and changes made through it show in the
    // handle.
    AOtherValue* cast = value_cast<AOtherValue>(other);
    EXPECT_EQ(cast, other.get());
    EXPECT_EQ(other.get()->GetRetainCount(), 1u);
    // A subclass passes as its base.
    EXPECT_EQ(value_cast<ASettingValue>(other), other.get());
    cast->SetCodeName(AQWString("changed"));
    EXPECT_TRUE(other.ToCodeString() == AQWString("changed"));

    const ASettingValueResource base = Make("ASettingValue", "x");
    // The check goes by the class of the held value, so a plain ASettingValue is refused as
    // AOtherValue. An empty handle raises the same bad-parameter exception here, not the not-ready
    // one its other calls raise.
    EXPECT_THROW(value_cast<AOtherValue>(base), AQWBadParameterException);
    EXPECT_THROW(value_cast<AOtherValue>(ASettingValueResource()), AQWBadParameterException);
    EXPECT_THROW(ThrowBadCastException(AQWString("A"), AQWString("B")), AQWBadParameterException);
}

TEST(HandleTest, ACloneIsSeparateAndEqual) {
    const ASettingValueResource a = Make(AOtherValue::kTypeName, "a");
    const ASettingValueResource clone = a.Clone();
    // Fatal on failure, because the lines below use the cloned value.
    ASSERT_FALSE(clone.empty());
    EXPECT_NE(clone.get(), a.get());
    EXPECT_TRUE(clone == a);
    EXPECT_TRUE(clone.type() == AQWString(AOtherValue::kTypeName));
    // Renaming the clone must leave the source at "a"; a clone that shared its state would change
    // both.
    value_cast<AOtherValue>(clone)->SetCodeName(AQWString("b"));
    EXPECT_TRUE(a.ToCodeString() == AQWString("a"));
    EXPECT_TRUE(Make("ASettingValue", "").Clone().empty());
}

// Whatever text a type name has and however its string holds it, the handle makes from a
// decoder the class the registry makes for the name's converted text, or raises as that
// conversion raises.
TEST(HandleTest, ValuesFromADecoderAreOfTheClassTheNamesTextMakes) {
    CFStringRef const keys[] = {CFSTR("code-name")};
    CFStringRef const names[] = {CFSTR("a")};
    // The CFType callbacks compare keys by content, so a lookup with an equal string finds the
    // entry whichever object holds the text. The Create call hands over a reference, which the
    // CFRelease at the end gives back.
    CFDictionaryRef const stored = CFDictionaryCreate(
        kCFAllocatorDefault, reinterpret_cast<void const**>(const_cast<CFStringRef*>(keys)),
        reinterpret_cast<void const**>(const_cast<CFStringRef*>(names)), 1,
        &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    ADictionaryValueDecoder const decoder(stored);

    std::string const exactFit(127, 'x');  // with its terminator, just the buffer's room
    // 0xD800 opens a surrogate pair, but 'B' does not complete it, so the text is not valid UTF-16
    // and has no conversion.
    UniChar const lone[] = {'A', 0xD800, 'B'};
    struct Case {
        char const* label;
        AQWString name;
        bool raises;
    };
    // The rows vary how the name is stored, its length and whether it is registered. An
    // unregistered name is no error: the loop still expects a value for it, of the class the
    // registry picks. 127 characters plus terminator take 128 bytes, and the next row needs 129.
    Case const cases[] = {
        {"literal", AQWString(CFSTR("AOtherValueForTest")), false},
        {"mutable text", AQWString("AOtherValueForTest", kQWStringCategoryMutable), false},
        {"unregistered", AQWString("NoSuchValueType", kQWStringCategoryMutable), false},
        {"long registered", AQWString(ALongNamedValue::kTypeName, kQWStringCategoryMutable), false},
        {"exact fit", AQWString(exactFit.c_str(), kQWStringCategoryMutable), false},
        {"one past", AQWString((exactFit + "y").c_str(), kQWStringCategoryMutable), false},
        {"non-ASCII", AQWString("\xC3\x89t\xC3\xA9", kQWStringCategoryMutable), false},
        {"lone surrogate", AQWString(lone, 3, kQWStringCategoryMutable), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        ASettingValueResource made;
        // The handle and the plain conversion must raise alike. Nothing was made, so the class
        // comparison is skipped.
        if (c.raises) {
            EXPECT_THROW(made.InitializeFromDecoder(c.name, &decoder), AQWBadParameterException);
            EXPECT_THROW(c.name.GetCString(AQWString::GetDefaultEncoding()),
                         AQWBadParameterException);
            continue;
        }
        made.InitializeFromDecoder(c.name, &decoder);
        // The reference: the registry given the string's own conversion.
        ASettingValueResource const expected(ACRSettingValue::CreateFromDecoder(
            AQWString(c.name).GetCString(AQWString::GetDefaultEncoding()), &decoder));
        ASSERT_FALSE(made.empty());
        ASSERT_FALSE(expected.empty());
        // Through a reference to a polymorphic object typeid gives the class of the object itself,
        // so this compares the classes that were made and not the declared ISettingValue.
        auto const& madeValue = *made.get();
        auto const& expectedValue = *expected.get();
        EXPECT_EQ(typeid(expectedValue), typeid(madeValue));
        EXPECT_TRUE(made.get()->GetCodeName() == AQWString("a"));
    }
    ASettingValueResource longNamed;
    // The table only asks that both routes agree, which would also hold if both missed the
    // registered class. This cast pins the class for the long name.
    longNamed.InitializeFromDecoder(AQWString(ALongNamedValue::kTypeName), &decoder);
    EXPECT_NE(nullptr, dynamic_cast<ALongNamedValue const*>(longNamed.get()));
    CFRelease(stored);
}
