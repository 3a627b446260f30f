// The scalar values (boolean, string, integer, resolution) and the ordinal value: names made
// from values, stored forms, unique names and orders.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ValueTestSupport.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWInternalException.h"
#include "values/ABooleanValue.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperSize.h"
#include "values/APaperType.h"
#include "values/AResolutionValue.h"
#include "values/ASettingValueResource.h"
#include "values/AStringValue.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;
using valuetest::Read;
using valuetest::Stored;
using valuetest::Text;

namespace {

// A bare value from the factory, with no name or value given, as the starting point for reading a
// unique name.
template <class T>
ASettingValueResource Probe() {
    return ASettingValueResource(ACRSettingValue::Create(T::kTypeName));
}

}  // namespace

TEST(ScalarValuesTest, NamesMadeFromValuesAreDerivedAndNotStored) {
    struct Case {
        ASettingValueResource value;
        char const* codeName;
        char const* userName;
    };
    // The resolution names cut fractions instead of rounding: 600.9 by 300.2 gives i600x300. Code
    // names carry the leading i, user names do not. In the last row both numbers lie below the
    // 32-bit range and stop at -2147483648.
    const Case cases[] = {
        {ASettingValueResource(ABooleanValue::CreateFromParameters(true)), "true", "On"},
        {ASettingValueResource(ABooleanValue::CreateFromParameters(false)), "false", "Off"},
        {ASettingValueResource(AStringValue::CreateFromParameters(AQWString("Photo"))), "Photo",
         "Photo"},
        {ASettingValueResource(AIntegerValue::CreateFromParameters(300)), "i300", "300"},
        {ASettingValueResource(AIntegerValue::CreateFromParameters(-1)), "i-1", "-1"},
        {ASettingValueResource(AResolutionValue::CreateFromParameters(PMResolution{600.9, 300.2})),
         "i600x300", "600x300"},
        // Numbers beyond 32 bits saturate, and NaN names 0.
        {ASettingValueResource(AResolutionValue::CreateFromParameters(PMResolution{1e12, NAN})),
         "i2147483647x0", "2147483647x0"},
        // The longest texts.
        {ASettingValueResource(AIntegerValue::CreateFromParameters(INT_MIN)), "i-2147483648",
         "-2147483648"},
        {ASettingValueResource(AResolutionValue::CreateFromParameters(PMResolution{-1e12, -3e9})),
         "i-2147483648x-2147483648", "-2147483648x-2147483648"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(Text(c.value.ToCodeString()), c.codeName);
        EXPECT_EQ(Text(c.value.ToUserString()), c.userName);
        // For these classes the unique name is just the code name.
        EXPECT_EQ(Text(c.value.get()->GetUniqueName()), c.codeName);
        const ADictionary stored = Stored(c.value);
        // The code name is stored although it was derived, since a form without one reads back as
        // no value. The user name can be remade, and the unset ID is left out.
        EXPECT_TRUE(stored.ContainsKey(AQWString("code-name"))) << c.codeName;
        EXPECT_FALSE(stored.ContainsKey(AQWString("user-name"))) << c.codeName;
        EXPECT_FALSE(stored.ContainsKey(AQWString("ID"))) << c.codeName;
        // Read back, the user name is made from the value again.
        const ASettingValueResource back = Read(c.value.type().GetCString(), stored);
        EXPECT_TRUE(back == c.value) << c.codeName;
        EXPECT_EQ(Text(back.ToUserString()), c.userName);
    }
    const ASettingValueResource resolution(
        AResolutionValue::CreateFromParameters(PMResolution{600.9, 300.2}));
    // The name is cut to 600 but the value keeps its full double. Exact comparison is right here,
    // as the number is handed through without arithmetic.
    EXPECT_EQ(value_cast<AResolutionValue>(resolution)->GetValue().hRes, 600.9);
}

TEST(ScalarValuesTest, GivenNamesAreStoredAndTheIDOnlyWhenSet) {
    // Here the code name and user name are given by the caller, so neither follows from the value:
    // true would otherwise be named "On".
    const ASettingValueResource boolean(
        ABooleanValue::CreateFromParameters(AQWString("yes"), AQWString("Yes please"), true));
    ADictionary stored = Stored(boolean);
    AQWString userName;
    stored.GetData(AQWString("user-name"), &userName);
    EXPECT_EQ(Text(userName), "Yes please");
    bool flag = false;
    stored.GetData(AQWString("value"), &flag);
    EXPECT_TRUE(flag);
    // A stored user name wins over the derived one.
    EXPECT_EQ(Text(Read("ABooleanValue", stored).ToUserString()), "Yes please");

    ASettingValueResource integer(AIntegerValue::CreateFromParameters(7));
    value_cast<AIntegerValue>(integer)->SetPrinterID(AQWString("0x07"));
    stored = Stored(integer);
    AQWString id;
    stored.GetData(AQWString("ID"), &id);
    EXPECT_EQ(Text(id), "0x07");
    const ASettingValueResource back = Read("AIntegerValue", stored);
    EXPECT_EQ(Text(value_cast<AIntegerValue>(back)->GetPrinterID()), "0x07");
    EXPECT_EQ(value_cast<AIntegerValue>(back)->GetValue(), 7);

    // "DeviceID" is answered and listed also when empty.
    const ASettingValueResource plain(AIntegerValue::CreateFromParameters(1));
    // The sentinel tells an answered empty text from an output left untouched.
    AQWString device("sentinel");
    EXPECT_TRUE(plain.get()->GetStringForKey(AQWString(kDeviceIDTag), device));
    EXPECT_TRUE(device.IsEmpty());
    ADictionary attributes;
    plain.get()->GetAttributes(attributes);
    EXPECT_TRUE(attributes.ContainsKey(AQWString(kDeviceIDTag)));
    int number = 0;
    attributes.GetData(AQWString(kIntegerValueTag), &number);
    EXPECT_EQ(number, 1);
}

TEST(ScalarValuesTest, AStoredFormWithoutValueKeepsTheValueAndDerivesTheUserName) {
    // With no user-name entry, the name is made from the decoded value, so false reads as "Off".
    ADictionary form;
    form.SetData(AQWString("code-name"), AQWString("false"));
    form.SetData(AQWString("value"), false);
    EXPECT_EQ(Text(Read("ABooleanValue", form).ToUserString()), "Off");
    ADictionary integer;
    integer.SetData(AQWString("code-name"), AQWString("i7"));
    // A number stored as text is still taken as a number: "7" gives 7.
    integer.SetData(AQWString("value"), AQWString("7"));
    EXPECT_EQ(Text(Read("AIntegerValue", integer).ToUserString()), "7");
    ADictionary missing;
    missing.SetData(AQWString("code-name"), AQWString("i7"));
    missing.SetData(AQWString("value"), ADictionary());  // another type: no change
    const ASettingValueResource fresh = Read("AIntegerValue", missing);
    EXPECT_EQ(value_cast<AIntegerValue>(fresh)->GetValue(), 0);
    // The derived name follows the value, which stayed 0, and not the code name i7.
    EXPECT_EQ(Text(fresh.ToUserString()), "0");
}

TEST(ScalarValuesTest, TheBooleanProbeTakesTheLowerCasedFirstPiece) {
    struct Case {
        char const* text;
        char const* codeName;
    };
    // The text is cut at the first plus sign and then lower-cased, so "TRUE+extra" gives "true".
    // With "+x" the first piece is empty, and so is the code name.
    const Case cases[] = {
        {"TRUE+extra", "true"}, {"True", "true"}, {"false", "false"}, {"+x", ""}, {"", ""},
    };
    for (Case const& c : cases) {
        ASettingValueResource probe = Probe<ABooleanValue>();
        auto* boolean = value_cast<ABooleanValue>(probe);
        // A user name set beforehand shows that initialising touches the code name alone.
        boolean->SetUserName(AQWString("kept"));
        const AQWString text(c.text);
        boolean->InitializeFromUniqueName(text);
        EXPECT_EQ(Text(probe.ToCodeString()), c.codeName) << c.text;
        EXPECT_EQ(Text(probe.ToUserString()), "kept");
        // The value stays false even for the text "true": this step fills in a name to look up by
        // and does not interpret it.
        EXPECT_FALSE(boolean->GetValue());
        EXPECT_EQ(Text(text), c.text);  // the caller's text is not changed
    }
}

TEST(ScalarValuesTest, FinalisingTakesNumbersAndTextFromTheFirstPiece) {
    struct Case {
        char const* type;
        char const* text;
        char const* codeName;  // after finalising a value whose code name is "i1" / "one"
    };
    // A number needs the leading i in either case; text after the number is ignored, so i12abc
    // gives 12, and a space before it is skipped. Without a number, or beyond the int range, the
    // old value stays: 2147483648 is one too many. A resolution needs both halves, so i600 changes
    // neither, nor does i600x3000000000. The code name is rebuilt from the number, which turns I-5
    // into i-5.
    const Case cases[] = {
        {"AIntegerValue", "I-5", "i-5"},
        {"AIntegerValue", "i12abc", "i12"},
        {"AIntegerValue", "i 8+i9", "i8"},
        {"AIntegerValue", "12", "i1"},
        {"AIntegerValue", "", "i1"},
        {"AIntegerValue", "i", "i1"},
        {"AIntegerValue", "i1", "i1"},
        {"AIntegerValue", "i2147483647", "i2147483647"},
        {"AIntegerValue", "i-2147483648", "i-2147483648"},
        {"AIntegerValue", "i2147483648", "i1"},
        {"AIntegerValue", "i99999999999999999999", "i1"},
        {"AResolutionValue", "i600x300", "i600x300"},
        {"AResolutionValue", "I600X300dpi", "i600x300"},
        {"AResolutionValue", "i600", "i1x1"},
        {"AResolutionValue", "600x300", "i1x1"},
        {"AResolutionValue", "i600x3000000000", "i1x1"},
        {"AResolutionValue", "", "i1x1"},
        {"AStringValue", "Glossy+More", "Glossy"},
        {"AStringValue", "one+two", "one"},
        {"AStringValue", "", "one"},
    };
    for (Case const& c : cases) {
        const AQWString type(c.type);
        // Each row starts from a new value, so that one row's result cannot pass for the next
        // one's. The starting code names i1, i1x1 and one are what a refused text must leave
        // behind.
        ASettingValueResource value;
        if (type == AQWString("AIntegerValue")) {
            value = ASettingValueResource(AIntegerValue::CreateFromParameters(1));
        } else if (type == AQWString("AResolutionValue")) {
            value = ASettingValueResource(AResolutionValue::CreateFromParameters({1, 1}));
        } else {
            value = ASettingValueResource(AStringValue::CreateFromParameters(AQWString("one")));
        }
        value.get()->FinalizeFromUniqueName(AQWString(c.text));
        EXPECT_EQ(Text(value.ToCodeString()), c.codeName) << c.type << " " << c.text;
    }
    ASettingValueResource integer(AIntegerValue::CreateFromParameters(1));
    integer.get()->FinalizeFromUniqueName(AQWString("I-5"));
    // Finalising changes the value and the user name along with the code name, so the three stay
    // in step.
    EXPECT_EQ(value_cast<AIntegerValue>(integer)->GetValue(), -5);
    EXPECT_EQ(Text(integer.ToUserString()), "-5");
    ASettingValueResource text(AStringValue::CreateFromParameters(AQWString("one")));
    text.get()->FinalizeFromUniqueName(AQWString("two+three"));
    EXPECT_EQ(Text(value_cast<AStringValue>(text)->GetValue()), "two");
    EXPECT_EQ(Text(text.ToUserString()), "two");
}

// A name of UTF-16 units, one of them maybe an unpaired surrogate.
AQWString Units(std::u16string const& units) {
    // UniChar and char16_t are distinct types of the same width, so the units are copied over
    // instead of casting the pointer. The length is passed along, and no terminator is needed.
    std::vector<UniChar> const copy(units.begin(), units.end());
    return AQWString(copy.data(), static_cast<unsigned int>(copy.size()));
}

TEST(ScalarValuesTest, UniqueNamesWithAnUnpairedSurrogateChangeNothing) {
    // The literals are split where a digit follows the surrogate, because a \x escape takes in all
    // hex digits after it and would swallow the 5 or the 300. The surrogate stands after, before
    // and within the number.
    const std::u16string names[] = {u"i5\xD800",
                                    u"\xDC00"
                                    u"i5",
                                    u"i\xD800"
                                    u"5",
                                    u"i600x\xDB00"
                                    u"300"};
    for (std::u16string const& name : names) {
        ASettingValueResource integer(AIntegerValue::CreateFromParameters(1));
        ASettingValueResource resolution(AResolutionValue::CreateFromParameters({1, 1}));
        // Both number-reading classes get each name, including those in the other's format.
        for (ASettingValueResource* value : {&integer, &resolution}) {
            EXPECT_NO_THROW(value->get()->FinalizeFromUniqueName(Units(name)));
        }
        // Even "i5" followed by a lone surrogate is refused as a whole, although plain text after
        // a number is ignored: i12abc above gave 12.
        EXPECT_EQ(1, value_cast<AIntegerValue>(integer)->GetValue());
        EXPECT_EQ(Text(resolution.ToCodeString()), "i1x1");
    }
}

TEST(ScalarValuesTest, QueriesAnswerTheirTagsExactly) {
    const ASettingValueResource text(AStringValue::CreateFromParameters(AQWString("abc")));
    AQWString out("sentinel");
    // An unknown key answers false and leaves the output as it was, which the sentinel proves.
    EXPECT_FALSE(text.get()->GetStringForKey(AQWString("strvalue"), out));
    EXPECT_EQ(Text(out), "sentinel");
    EXPECT_TRUE(text.get()->GetStringForKey(AQWString(kStringValueTag), out));
    EXPECT_EQ(Text(out), "abc");
    // The tags common to the values are answered beside the class's own.
    EXPECT_TRUE(text.get()->GetStringForKey(AQWString(kCodeNameTag), out));

    const ASettingValueResource boolean(ABooleanValue::CreateFromParameters(true));
    bool flag = false;
    EXPECT_TRUE(boolean.get()->GetBooleanForKey(AQWString(kBooleanValueTag), flag));
    EXPECT_TRUE(flag);
    int number = 5;
    // A boolean does not offer its value as an integer; the 5 set before must survive the refused
    // query.
    EXPECT_FALSE(boolean.get()->GetIntegerForKey(AQWString(kIntegerValueTag), number));
    EXPECT_EQ(number, 5);

    const ASettingValueResource resolution(AResolutionValue::CreateFromParameters({600, 300}));
    double h = 0, v = 0;
    EXPECT_TRUE(resolution.get()->GetFloatForKey(AQWString(kResolutionHTag), h));
    EXPECT_TRUE(resolution.get()->GetFloatForKey(AQWString(kResolutionVTag), v));
    EXPECT_EQ(h, 600);
    EXPECT_EQ(v, 300);
    ADictionary attributes;
    resolution.get()->GetAttributes(attributes);
    attributes.GetData(AQWString(kResolutionVTag), &v);
    EXPECT_EQ(v, 300);

    ASettingValueResource ordinal(ACRSettingValue::Create("AOrdinalValue"));
    // The number still holds 5 from the refused query above, so reading 0 proves that a new
    // ordinal value writes its default.
    EXPECT_TRUE(ordinal.get()->GetIntegerForKey(AQWString(kXMLOrderTag), number));
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(ordinal.get()->GetIntegerForKey(AQWString("xmlorder"), number));
    EXPECT_FALSE(ordinal.get()->GetIntegerForKey(AQWString(kIntegerValueTag), number));
}

TEST(ScalarValuesTest, OrdersPerClass) {
    auto boolean = [](bool b) {
        return ASettingValueResource(ABooleanValue::CreateFromParameters(b));
    };
    // Code name and user name are the same throughout, so that the text alone can decide the
    // order.
    auto text = [](char const* t) {
        return ASettingValueResource(
            AStringValue::CreateFromParameters(AQWString("same"), AQWString("same"), AQWString(t)));
    };
    auto integer = [](int n) {
        return ASettingValueResource(AIntegerValue::CreateFromParameters(n));
    };
    auto resolution = [](double h, double v) {
        return ASettingValueResource(AResolutionValue::CreateFromParameters({h, v}));
    };
    auto ordinal = [](int n, char const* codeName) {
        ASettingValueResource value(ACRSettingValue::Create("AOrdinalValue"));
        value_cast<AOrdinalValue>(value)->SetOrdinalValue(n);
        value_cast<AOrdinalValue>(value)->SetCodeName(AQWString(codeName));
        return value;
    };
    // The cast to AOrdinalValue serves all the paper classes, as they derive from it.
    auto paper = [](char const* type, int n) {
        ASettingValueResource value(ACRSettingValue::Create(type));
        value_cast<AOrdinalValue>(value)->SetOrdinalValue(n);
        return value;
    };
    struct Case {
        ASettingValueResource a;
        ASettingValueResource b;
        bool less;  // a.isLessThan(b) through the value
    };
    // Text compares without folding case: "B" (0x42) comes before "a" (0x61). Resolutions compare
    // by the horizontal part alone, so 600x300 and 600x1200 are less neither way, and NaN is less
    // than nothing. INT_MIN against INT_MAX would go wrong if the order were taken from a
    // difference, which overflows. Equal ordinals stay unordered whatever their code names.
    const Case cases[] = {
        {boolean(false), boolean(true), true},
        {boolean(true), boolean(false), false},
        {boolean(true), boolean(true), false},
        {text("B"), text("a"), true},
        {text("a"), text("B"), false},
        {text("a"), text("a"), false},
        {integer(-1), integer(0), true},
        {integer(0), integer(-1), false},
        {integer(INT_MIN), integer(INT_MAX), true},
        {resolution(300, 1200), resolution(600, 300), true},
        {resolution(600, 300), resolution(600, 1200), false},
        {resolution(600, 1200), resolution(600, 300), false},
        {resolution(NAN, 0), resolution(600, 0), false},
        {resolution(600, 0), resolution(NAN, 0), false},
        {ordinal(-1, "z"), ordinal(0, "a"), true},
        {ordinal(3, "a"), ordinal(3, "b"), false},
        {ordinal(3, "b"), ordinal(3, "a"), false},
        // Ordinal kinds order by ordinal across kinds.
        {paper("APaperSize", 1), paper("APaperType", 2), true},
        {paper("APaperType", 2), ordinal(1, "x"), false},
        {ordinal(1, "x"), paper("APaperSource", 2), true},
        // Across classes: false both ways.
        {boolean(false), text("x"), false},
        {text("x"), boolean(true), false},
        {integer(1), ordinal(5, "i1"), false},
        {ordinal(0, "a"), integer(1), false},
    };
    for (Case const& c : cases) {
        // The row number comes from the element's address, so the loop must bind by reference; a
        // copy would not lie within the array.
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(c.a.get()->isLessThan(c.b.get()), c.less) << "row " << row;
    }
    // Equal ordinals with different code names are still different values.
    EXPECT_FALSE(ordinal(3, "a") == ordinal(3, "b"));
}

TEST(ScalarValuesTest, CopiesCarryTheFieldsAndRefuseAForeignSource) {
    ASettingValueResource integer(AIntegerValue::CreateFromParameters(12));
    value_cast<AIntegerValue>(integer)->SetPrinterID(AQWString("P"));
    // Cloning must carry the fields of the class itself, here the number and the printer ID, and
    // not just the names.
    const ASettingValueResource copy = integer.Clone();
    EXPECT_EQ(value_cast<AIntegerValue>(copy)->GetValue(), 12);
    EXPECT_EQ(Text(value_cast<AIntegerValue>(copy)->GetPrinterID()), "P");
    ASettingValueResource ordinal(ACRSettingValue::Create("AOrdinalValue"));
    value_cast<AOrdinalValue>(ordinal)->SetOrdinalValue(7);
    value_cast<AOrdinalValue>(ordinal)->SetCodeName(AQWString("seven"));
    // The clone is a temporary that lives to the end of the statement, long enough for the read
    // through the cast pointer.
    EXPECT_EQ(value_cast<AOrdinalValue>(ordinal.Clone())->GetOrdinalValue(), 7);
    int stored = 0;
    Stored(ordinal).GetData(AQWString("ordinal"), &stored);
    EXPECT_EQ(stored, 7);

    const ASettingValueResource boolean(ABooleanValue::CreateFromParameters(true));
    // The parameters name a source value to copy from and leave the other member null. The source
    // is a boolean while the classes asked for are a string and an ordinal value, so construction
    // has to throw instead of reading fields the source does not have.
    ACRSettingValue::AConstructParam param = {nullptr, boolean.get()};
    EXPECT_THROW(ACRSettingValue::CreateObject("AStringValue", &param), AQWInternalException);
    EXPECT_THROW(ACRSettingValue::CreateObject("AOrdinalValue", &param), AQWInternalException);
    // A string made from the empty text has no code name and cannot be copied.
    const ASettingValueResource empty(AStringValue::CreateFromParameters(AQWString("")));
    // Here the failure shows as an empty handle and not as an exception, so callers of Clone must
    // check the result.
    EXPECT_TRUE(empty.Clone().empty());
}
