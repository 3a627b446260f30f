// Every value class written by the dictionary coder and read back compares equal and keeps
// its fields, and the dictionaries read with python3's plistlib with the expected types.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ValueTestSupport.h"
#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/FileTestSupport.h"
#include "values/ABooleanValue.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/APaperType.h"
#include "values/AResolutionValue.h"
#include "values/AStringValue.h"
#include "values/SettingValueConversions.h"

using namespace com_qw_dropwell_util_2_3_3;
using valuetest::Read;
using valuetest::Stored;
using valuetest::Text;

namespace {

// Creates a T through the class factory by its type name, puts it in the handle and returns the
// same value typed. The handle keeps the object, so the pointer is for use before the handle is
// filled again, as OneOfEach does with its one handle.
template <class T>
T* Fresh(ASettingValueResource& handle, char const* codeName, int ordinal = 0) {
    handle = ASettingValueResource(ACRSettingValue::Create(T::kTypeName));
    T* value = value_cast<T>(handle);
    value->SetCodeName(AQWString(codeName));
    value->SetUserName(AQWString("Shown"));
    // A plain if would not compile for ASettingValue, where SetOrdinalValue is not available;
    // there the ordinal argument is ignored. The test also holds for AOrdinalValue itself, not
    // just for classes derived from it.
    if constexpr (std::is_base_of<AOrdinalValue, T>::value) value->SetOrdinalValue(ordinal);
    return value;
}

// One full value of every class of the subsystem.
std::vector<ASettingValueResource> OneOfEach() {
    // Later tests use the type name as a dictionary key, so a class must appear once here; a
    // second value of the same class would replace the first. A new class also needs a row in the
    // table of expected types.
    std::vector<ASettingValueResource> values;
    ASettingValueResource h;
    Fresh<ASettingValue>(h, "base");
    values.push_back(h);
    // The values made from a bare value get a derived user name, which is not stored. That is why
    // their expected rows below have no user-name.
    values.emplace_back(ABooleanValue::CreateFromParameters(true));
    values.emplace_back(AStringValue::CreateFromParameters(AQWString("Fine")));
    values.emplace_back(AIntegerValue::CreateFromParameters(-42));
    // The ID is stored when set, and this gives the integer row its ID entry.
    value_cast<AIntegerValue>(values.back())->SetPrinterID(AQWString("0x2A"));
    // The half in 600.5 would be lost if the resolution were read back from its code name, which
    // holds whole numbers.
    values.emplace_back(AResolutionValue::CreateFromParameters(PMResolution{600.5, 1200}));
    Fresh<AOrdinalValue>(h, "third", 3);
    values.push_back(h);
    APaperSize* size = Fresh<APaperSize>(h, "a4", 4);
    // PMRect runs top, left, bottom, right. Against the page rect below, each margin is 18 points
    // (774 - 756 at the bottom, 594 - 576 at the right) and the sheet is 612 by 792 points, so the
    // stored lengths are whole units: 18 points give 600.
    size->SetPaperRect(PMRect{-18, -18, 774, 594});
    size->SetPageRect(PMRect{0, 0, 756, 576});
    size->SetAutoDuplex(true);
    size->SetFullBleed(true);
    size->SetPPDName(AQWString("A4"));
    values.push_back(h);
    APaperSource* source = Fresh<APaperSource>(h, "tray", 5);
    // Two of the four media lists are filled. The other two are still written, as empty lists, and
    // the expected row names all four.
    source->SetAllowedMediaSizes({AQWString("a4"), AQWString("letter")});
    source->SetDisallowedMediaTypes({AQWString("transparency")});
    source->SetSupportedPaperSizes(PMRect{252, 216, 1008, 612});
    source->SetPaperMargins(PMRect{3, 3, 12, 3});
    source->SetMediaSizesValidationIgnore(true);
    source->SetMediaSizeAlertTitle(AQWString("Size"));
    source->SetPrinterID(AQWString("T1"));
    values.push_back(h);
    APaperType* type = Fresh<APaperType>(h, "photo", 6);
    type->SetAutoDuplex(true);
    type->SetBlackInk(true);
    type->SetCategory(AQWString("photo-papers"));
    type->SetVendor(AQWString("QW"));
    type->SetPrinterID(AQWString("12"));
    type->SetGlossEnhancer(2);
    type->SetMarginLimitation(PMRect{3, 3, 3, 3});
    values.push_back(h);
    return values;
}

}  // namespace

TEST(RoundTripTest, EveryClassReadsBackEqualWithItsFields) {
    for (ASettingValueResource const& value : OneOfEach()) {
        const std::string type = value.type().GetCString();
        const ADictionary stored = Stored(value);
        ADictionaryValueDecoder decoder(stored);
        // Decoding needs the type name from outside, because the stored dictionary does not carry
        // it.
        const ASettingValueResource back(value.type(), &decoder);
        // A failed decode gives an empty handle, so this must stop the test before back.get() is
        // used below.
        ASSERT_FALSE(back.empty()) << type;
        EXPECT_TRUE(back == value) << type;
        // For the scalar values made without names this shows that the user name is rebuilt from
        // the value, since it is absent from the stored form.
        EXPECT_TRUE(back.ToUserString() == value.ToUserString()) << type;
        // What the value tells of itself survives too (the stored form drops nothing that
        // GetAttributes reports).
        ADictionary before, after;
        value.get()->GetAttributes(before);
        back.get()->GetAttributes(after);
        // CFEqual compares the dictionaries by content, so a lost, added or changed attribute
        // fails here even if operator== does not look at it.
        EXPECT_TRUE(CFEqual(before.GetCFDictionary(), after.GetCFDictionary())) << type;
        // The same through the simple form.
        const ASettingValueResource simple =
            FromSimpleCFType(ToSimpleCFType(value).get(), value.type());
        EXPECT_TRUE(simple == value) << type;
    }
}

TEST(RoundTripTest, SimpleFormsOfEmptyHandlesAndMaps) {
    const ACFTypeResource nan = ToCFType(ASettingValueResource());
    // An empty handle is written as the NaN constant. It is compared as an object, because NaN as
    // a double is unequal even to itself.
    EXPECT_TRUE(CFEqual(nan.get(), kCFNumberNaN));
    EXPECT_TRUE(FromSimpleCFType(nan.get(), AQWString("AIntegerValue")).empty());
    // Input of another type, a null and a dictionary without a code name all give an empty handle
    // instead of an exception.
    EXPECT_TRUE(FromSimpleCFType(CFSTR("text"), AQWString("AIntegerValue")).empty());
    EXPECT_TRUE(FromSimpleCFType(nullptr, AQWString("AIntegerValue")).empty());
    ADictionary nameless;
    EXPECT_TRUE(FromSimpleCFType(nameless.GetCFDictionary(), AQWString("AIntegerValue")).empty());

    std::map<unsigned int, ASettingValueResource> values = {
        {1, ASettingValueResource(AIntegerValue::CreateFromParameters(1))},
        {7, ASettingValueResource(AIntegerValue::CreateFromParameters(7))},
        {9, ASettingValueResource()}};
    const ACFTypeResource form = ToSimpleCFType(values);
    // Key 7 is already present with 70 while the form holds 7 for it. Reading into a map adds the
    // missing keys and leaves present ones alone, so the result has keys 1, 7 and 9.
    std::map<unsigned int, ASettingValueResource> read = {
        {7, ASettingValueResource(AIntegerValue::CreateFromParameters(70))}};
    FromSimpleCFType(form.get(), &read, AQWString("AIntegerValue"));
    // The size is checked before the lookups, because operator[] inserts a missing key and would
    // hide a lost entry.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[1] == values[1]);
    EXPECT_EQ(value_cast<AIntegerValue>(read[7])->GetValue(), 70);  // kept
    // The empty handle went through the form as an entry of its own; the size of 3 above proves
    // that the key was not dropped.
    EXPECT_TRUE(read[9].empty());
    ASettingValueResource out(AIntegerValue::CreateFromParameters(3));
    // Unlike the map form, reading into a single handle replaces what it held: 3 becomes 7.
    FromCFType(ToCFType(values[7]).get(), &out, AQWString("AIntegerValue"));
    EXPECT_EQ(value_cast<AIntegerValue>(out)->GetValue(), 7);
    // The map form refuses a null with an exception, where the single form above answers with an
    // empty handle.
    EXPECT_THROW(FromSimpleCFType(nullptr, &read, AQWString("AIntegerValue")),
                 AQWBadParameterException);
}

TEST(RoundTripTest, AnIndependentReaderSeesTheExpectedTypes) {
    ADictionary all;
    for (ASettingValueResource const& value : OneOfEach()) {
        // One sub-dictionary per class, under its type name, so that one file covers them all.
        all.SetData(value.type(), Stored(value));
    }
    filetest::TempFolder folder;
    const std::string path = folder.path() + "/values.plist";
    AutoResource<CFDataRef> xml = all.GetXML();
    // CFData has no terminating zero, so the length is passed explicitly.
    filetest::WriteFile(path,
                        std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(xml.get())),
                                    static_cast<std::size_t>(CFDataGetLength(xml.get()))));
    // Prints one line per type with each key and the Python type of its value. Spaces in keys
    // become underscores so that entries stay separable: "size-information Physical-Width" holding
    // a whole number prints as size-information_Physical-Width=int. A boolean stored as a number
    // would show as int, not bool.
    const std::string script =
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "for t in sorted(d):\n"
        "  print(t, ' '.join('%s=%s' % (k.replace(' ','_'), type(v).__name__)"
        " for k, v in sorted(d[t].items())))\n";
    filetest::WriteFile(folder.path() + "/types.py", script);
    const std::string command = "python3 " + folder.path() + "/types.py " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) output += line;
    // A non-zero status covers a missing python3 as well as a plist that the script fails to load.
    ASSERT_EQ(pclose(pipe), 0);
    // Rows and keys stand in Python's sort order, by code point, so capitals come before small
    // letters: ID precedes code-name. A key added to a stored form must be added here in that
    // order.
    const char* const expected[] = {
        "ABooleanValue code-name=str value=bool\n",
        "AIntegerValue ID=str code-name=str value=int\n",
        "AOrdinalValue code-name=str ordinal=int user-name=str\n",
        "APaperSize Automatic-Duplex=bool Banner=bool Full-Bleed=bool PPD-Name=str "
        "code-name=str margin-information_Bottom-Margin=int margin-information_Left-Margin=int "
        "margin-information_Right-Margin=int margin-information_Top-Margin=int ordinal=int "
        "size-information_Physical-Length=int size-information_Physical-Width=int "
        "user-name=str\n",
        "APaperSource ID=str allowed-media-sizes=list allowed-media-types=list "
        "code-name=str custom-paper-info_margin-information_Bottom-Margin=int "
        "custom-paper-info_margin-information_Left-Margin=int "
        "custom-paper-info_margin-information_Right-Margin=int "
        "custom-paper-info_margin-information_Top-Margin=int "
        "custom-paper-info_maximum_Physical-Length=int "
        "custom-paper-info_maximum_Physical-Width=int "
        "custom-paper-info_minimum_Physical-Length=int "
        "custom-paper-info_minimum_Physical-Width=int disallowed-media-sizes=list "
        "disallowed-media-types=list margin-information_Bottom-Margin=int "
        "margin-information_Left-Margin=int margin-information_Right-Margin=int "
        "margin-information_Top-Margin=int media-size-alert-body=str "
        "media-size-alert-title=str media-size-alert-tray-placeholder=str "
        "media-sizes-validation-ignore=bool ordinal=int user-name=str\n",
        "APaperType code-name=str data_Automatic-Duplex=bool data_Black-Ink=bool "
        "data_GlossEnhancer=int data_ID=str data_Manual-Duplex=bool "
        "data_Paper-Category=str data_Vendor=str data_margin-limitation_Bottom-Margin=int "
        "data_margin-limitation_Left-Margin=int data_margin-limitation_Right-Margin=int "
        "data_margin-limitation_Top-Margin=int ordinal=int user-name=str\n",
        "AResolutionValue code-name=str horizontal-res=float vertical-res=float\n",
        "ASettingValue code-name=str user-name=str\n",
        "AStringValue code-name=str value=str\n",
    };
    std::string joined;
    for (char const* row : expected) joined += row;
    // The whole text is compared, so an extra key or type fails just as a missing one does.
    EXPECT_EQ(output, joined);
}

TEST(RoundTripTest, EntriesOfEveryWrongShapeDecodeWithoutFailing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A long list, to stand where a number, text or short list is expected.
    AArray huge;
    for (int i = 0; i < 20000; ++i) huge.Append(ToCFType(i).get());
    // Each replacement in turn under every key a class writes.
    std::vector<ACFTypeResource> wrong;
    wrong.push_back(ToCFType(nan));
    wrong.push_back(ToCFType(inf));
    wrong.push_back(ToCFType(-inf));
    wrong.push_back(ToCFType(1e300));
    // The cast comes before the shift because shifting a plain int by 40 is undefined. The result,
    // 1099511627776, does not fit in 32 bits.
    wrong.push_back(ToCFType(static_cast<long long>(1) << 40));
    wrong.push_back(ToCFType(ADictionary()));
    wrong.push_back(ToCFType(huge));
    wrong.push_back(ToCFType(AQWString("+inf")));
    wrong.push_back(ToCFType(ABuffer()));
    for (ASettingValueResource const& value : OneOfEach()) {
        const ADictionary stored = Stored(value);
        const CFIndex count = CFDictionaryGetCount(stored.GetCFDictionary());
        std::vector<void const*> keys(static_cast<std::size_t>(count));
        // The keys are borrowed from the stored dictionary, which stays alive for the whole loop
        // body.
        CFDictionaryGetKeysAndValues(stored.GetCFDictionary(), keys.data(), nullptr);
        for (void const* key : keys) {
            // One round per key and replacement: the plain ASettingValue with its two keys and the
            // nine replacements gives 18 rounds.
            for (ACFTypeResource const& replacement : wrong) {
                ADictionary changed(static_cast<CFDictionaryRef>(stored.GetCFDictionary()));
                changed.SetDataAsCFType(AQWString(static_cast<CFStringRef>(key)),
                                        replacement.get());
                ADictionaryValueDecoder decoder(changed);
                ASettingValueResource back;
                EXPECT_NO_THROW(back = ASettingValueResource(value.type(), &decoder));
                // No value at all is an accepted outcome, for example when the code name is the
                // entry replaced. What did decode must also be writable again.
                if (back.empty()) continue;
                ADictionary again;
                ADictionaryValueCoder coder(again);
                EXPECT_NO_THROW(back.Serialize(&coder));
            }
        }
    }
}
