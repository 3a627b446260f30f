// The attribute decoder over value elements of the QW9000 fixture bundle, read through the
// attribute manager: the special keys, statuses, arrays, keywords, and paper values that
// read the same from XML as from dictionaries.
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValueTestSupport.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "attributes/AttributeMgrTestSupport.h"
#include "values/AAttributeValueDecoder.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/APaperType.h"
#include "values/AResolutionValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using valuetest::Read;
using valuetest::Stored;
using valuetest::Text;

namespace {

// QW_FIXTURES_DIR must be defined by the build as a string literal; the path is put together once,
// before the first test runs.
const std::string kQW9000 = std::string(QW_FIXTURES_DIR) + "/bundles/QW9000.bundle";

// The test framework builds a new object of this class for each test, so each test loads its own
// manager. A path key that one test adds with AddPathKey is therefore not seen by the others.
class AttributeDecoderTest : public ::testing::Test {
protected:
    AttributeDecoderTest() : fPolicy(ATravineAttribLoadPolicy::kKestova, false) {}
    void SetUp() override {
        // Set before the manager is created, so that the whole load runs under this system
        // version.
        qwplatform::testing::SetSystemVersion(0x1058);
        CFBundleRef bundle = qwtest::BundleAt(kQW9000);
        // A fatal assertion, because CFRelease below must not be given null. A fatal failure in
        // SetUp also keeps the test body from running, so the tests use fMgr without checking it
        // again.
        ASSERT_NE(bundle, nullptr);
        fMgr = AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, fPolicy, AQWString());
        // Released before the check of fMgr, so the reference is given back even when the creation
        // fails.
        CFRelease(bundle);
        ASSERT_TRUE(fMgr);
    }
    // The path is a row of names separated by single spaces below a fixed prefix. Case("flag")
    // ends up as "job-template setting-value-samples decoder-cases flag". The result is
    // dereferenced unchecked, so the path must name an attribute that the fixture bundle has.
    AAttribute const& At(std::string const& path) const {
        const AQWString full(("job-template setting-value-samples " + path).c_str());
        return *fMgr.get()->GetAttribute(AAttributePath(full));
    }
    AAttribute const& Case(char const* name) const {
        return At(std::string("decoder-cases ") + name);
    }

    // Declared before fMgr, so it is destroyed after it: the policy handed to the manager's
    // creation is still there while the manager is torn down.
    ATravineAttribLoadPolicy fPolicy;
    AttributeMgrHelper::AttributeMgrOwner fMgr;
};

}  // namespace

TEST_F(AttributeDecoderTest, TheThreeSpecialKeys) {
    // The second argument is the ordinal. The integer read of "ordinal" answers with it, here 3,
    // while the float read of the same key goes to the child of that name and fails on its type.
    const AAttributeValueDecoder decoder(Case("element"), 3);
    AQWString text("sentinel");
    EXPECT_EQ(decoder.ReadStringForKey(AQWString("code-name"), text), 0);
    EXPECT_EQ(Text(text), "element");  // the child "code-name" is not looked at
    EXPECT_TRUE(decoder.KeyExists(AQWString("code-name")));
    int ordinal = 0;
    EXPECT_EQ(decoder.ReadIntegerForKey(AQWString("ordinal"), ordinal), 0);
    EXPECT_EQ(ordinal, 3);
    double asFloat = -1;
    EXPECT_EQ(decoder.ReadFloatForKey(AQWString("ordinal"), asFloat), 2);  // the INTEGER child

    // "code-name" is special only for the string read; the boolean read looks for a child and
    // finds none. KeyExists does not count the element's own value either: it is false for "value"
    // although the boolean read that follows succeeds, so it cannot serve as a guard before such a
    // read.
    const AAttributeValueDecoder flag(Case("flag"), 0);
    bool value = false;
    EXPECT_FALSE(flag.KeyExists(AQWString("code-name")));
    EXPECT_EQ(flag.ReadBooleanForKey(AQWString("code-name"), value), 1);
    EXPECT_FALSE(flag.KeyExists(AQWString("value")));
    EXPECT_EQ(flag.ReadBooleanForKey(AQWString("value"), value), 0);
    EXPECT_TRUE(value);
    // URL and array reads do not take "value" as the element itself. They look for a child of that
    // name, so the status is 1 and not 2.
    EXPECT_EQ(flag.ReadURLForKey(AQWString("value"), text), 1);
    std::vector<AQWString> list;
    EXPECT_EQ(flag.ReadArrayOfStringsForKey(AQWString("value"), list), 1);

    const AAttributeValueDecoder withChild(Case("flag-with-value"), 0);
    // value is still true from the read of flag, so the false checked next was stored by this
    // read.
    EXPECT_EQ(withChild.ReadBooleanForKey(AQWString("value"), value), 0);
    EXPECT_FALSE(value);
    // The empty key names the element itself, read like "value".
    EXPECT_TRUE(flag.KeyExists(AQWString("")));
    // value is false at this point, so the true checked next comes from this read.
    EXPECT_EQ(flag.ReadBooleanForKey(AQWString(""), value), 0);
    EXPECT_TRUE(value);
}

TEST_F(AttributeDecoderTest, StatusOneVersusTwo) {
    // The last four fields are the expected statuses in the order of the calls below: 0 is a
    // successful read, 1 means that nothing was found under the key, 2 that something was found
    // but not in a form this read takes.
    struct Row {
        char const* element;
        char const* key;
        int boolean, integer, floating, string;
    };
    // A key may be a path into nested children, its steps separated by exactly one space; a
    // doubled or trailing space makes the lookup fail with 1. Types are not converted: the integer
    // under "margin-information Left-Margin" gives 0 for the integer read and 2 for the other
    // three, where the dictionary decoder would turn a number into text.
    const Row rows[] = {
        // A BOOLEAN "y" is read only as a boolean.
        {"flag", "value", 0, 2, 2, 2},
        // A BOOLEAN text other than the four letters is "not found", whatever is asked.
        {"flag-word", "value", 1, 1, 1, 1},
        // An unknown (lower-case) type word is "not found" for every read.
        {"lower-case-type", "value", 1, 1, 1, 1},
        {"empty-integer", "value", 2, 2, 2, 2},
        {"wordy-integer", "value", 2, 0, 2, 2},
        {"untyped", "value", 2, 2, 2, 2},
        {"element", "margin-information Left-Margin", 2, 0, 2, 2},
        {"element", "margin-information  Left-Margin", 1, 1, 1, 1},
        {"element", "margin-information Left-Margin ", 1, 1, 1, 1},
        {"element", "nothing-here", 1, 1, 1, 1},
        {"element", "linked-away deeper", 1, 1, 1, 1},
    };
    for (Row const& row : rows) {
        const AAttributeValueDecoder decoder(Case(row.element), 0);
        const AQWString key(row.key);
        // Starting values that a failed read must leave alone. The loop checks them only for a
        // status other than 0; what a successful read delivers is checked for "flag" in the test
        // above and for "wordy-integer" below.
        bool b = true;
        int i = -7;
        double d = -7;
        AQWString s("sentinel");
        const std::string where = std::string(row.element) + " [" + row.key + "]";
        EXPECT_EQ(decoder.ReadBooleanForKey(key, b), row.boolean) << where;
        EXPECT_EQ(decoder.ReadIntegerForKey(key, i), row.integer) << where;
        EXPECT_EQ(decoder.ReadFloatForKey(key, d), row.floating) << where;
        EXPECT_EQ(decoder.ReadStringForKey(key, s), row.string) << where;
        if (row.integer != 0) {
            EXPECT_EQ(i, -7) << where;
        }
        if (row.string != 0) {
            EXPECT_EQ(Text(s), "sentinel") << where;
        }
        if (row.boolean != 0) {
            EXPECT_TRUE(b) << where;
        }
    }
    // Starts at -1 so that the 0 is seen to be written: an INTEGER whose text is no number counts
    // as a successful read of 0.
    int number = -1;
    EXPECT_EQ(AAttributeValueDecoder(Case("wordy-integer"), 0)
                  .ReadIntegerForKey(AQWString("value"), number),
              0);
    EXPECT_EQ(number, 0);
    // A broken link: its first resolution is "not found", later reads see an element
    // without a value; neither escapes the decoder.
    const AAttributeValueDecoder decoder(Case("element"), 0);
    // Either status passes, because the answer depends on whether the link was resolved before,
    // and the "linked-away deeper" row of the table has already asked for a path through it.
    for (int round = 0; round < 2; ++round) {
        bool b = false;
        AQWString s;
        const int first = decoder.ReadBooleanForKey(AQWString("linked-away"), b);
        const int second = decoder.ReadStringForKey(AQWString("linked-away"), s);
        EXPECT_TRUE(first == 1 || first == 2);
        EXPECT_TRUE(second == 1 || second == 2);
    }
    std::vector<int> numbers = {1};
    EXPECT_FALSE(decoder.KeyExists(AQWString("linked-away deeper")));
    EXPECT_EQ(decoder.ReadArrayOfIntegersForKey(AQWString("linked-away deeper"), numbers), 1);
    EXPECT_EQ(numbers, std::vector<int>{1});
}

TEST_F(AttributeDecoderTest, ArraysInNameOrderAllOrNothing) {
    const AAttributeValueDecoder decoder(Case("element"), 0);
    std::vector<int> numbers = {42};
    // The list has three children, as the string read further down shows, and not all of them are
    // integers. One unsuitable child fails the whole read with 2.
    EXPECT_EQ(decoder.ReadArrayOfIntegersForKey(AQWString("numbers"), numbers), 2);
    EXPECT_EQ(numbers, std::vector<int>{42});  // no cut list left behind
    EXPECT_EQ(decoder.ReadArrayOfIntegersForKey(AQWString("ordered"), numbers), 0);
    EXPECT_EQ(numbers, (std::vector<int>{2, 26}));  // name order, the later alpha wins
    // An empty list is a success and clears the vector, which held {2, 26}. An absent list gives 1
    // and leaves the vector as it was, hence the refill with 42 before that read.
    EXPECT_EQ(decoder.ReadArrayOfIntegersForKey(AQWString("empty-list"), numbers), 0);
    EXPECT_TRUE(numbers.empty());
    numbers = {42};
    EXPECT_EQ(decoder.ReadArrayOfIntegersForKey(AQWString("absent"), numbers), 1);
    EXPECT_EQ(numbers, std::vector<int>{42});
    std::vector<double> floats;
    EXPECT_EQ(decoder.ReadArrayOfFloatsForKey(AQWString("floats"), floats), 0);
    EXPECT_EQ(floats, (std::vector<double>{1.5, -2}));
    // Integers are not taken as floats, so the two values of the read before stay in place.
    EXPECT_EQ(decoder.ReadArrayOfFloatsForKey(AQWString("ordered"), floats), 2);
    EXPECT_EQ(floats.size(), 2u);
    std::vector<AQWString> names;
    // The list that fails as integers succeeds as strings, since a child that is no string
    // contributes its tag name.
    EXPECT_EQ(decoder.ReadArrayOfStringsForKey(AQWString("numbers"), names), 0);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(Text(names[0]), "n1");  // not a string: its tag name
    EXPECT_EQ(Text(names[1]), "two");

    // A replaced and an unavailable child: the later photo-4x6 removes the earlier one.
    const AAttributeValueDecoder tray(At("paper-sources rear-tray"), 0);
    // names still holds three entries from the read above; the two found now show that the vector
    // is replaced and not appended to.
    EXPECT_EQ(tray.ReadArrayOfStringsForKey(AQWString("allowed-media-sizes"), names), 0);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(Text(names[0]), "iso-a4");
    EXPECT_EQ(Text(names[1]), "na-letter");
}

TEST_F(AttributeDecoderTest, UrlKeywordsAndData) {
    // Added before the reads that need it. The keyword is replaced at the start of a path, giving
    // "/Library/Profiles/photo.icc", but stays as text further inside, as in
    // "/tmp/$profiles$/photo.icc".
    fMgr.get()->AddPathKey(AQWString("$profiles$"), AQWString("/Library/Profiles"));
    const AAttributeValueDecoder decoder(Case("element"), 0);
    AQWString url;
    EXPECT_EQ(decoder.ReadURLForKey(AQWString("profile"), url), 0);
    EXPECT_EQ(Text(url), "/Library/Profiles/photo.icc");
    EXPECT_EQ(decoder.ReadURLForKey(AQWString("elsewhere"), url), 0);
    EXPECT_EQ(Text(url), "/tmp/$profiles$/photo.icc");
    EXPECT_EQ(decoder.ReadURLForKey(AQWString("margin-information Left-Margin"), url), 2);
    EXPECT_EQ(Text(url), "/tmp/$profiles$/photo.icc");
    ABuffer bytes;
    EXPECT_EQ(decoder.ReadDataForKey(AQWString("blob"), bytes), 0);
    // The size is passed explicitly because the bytes need not end in a zero. The expected literal
    // is in two pieces because a hex escape takes every hex digit that follows: in one piece, A
    // and B would become part of the \x02 escape.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(bytes.data()), bytes.size()),
              std::string("\x01\x02"
                          "AB"));
}

TEST_F(AttributeDecoderTest, PaperValuesFromXmlEqualThoseFromDictionaries) {
    // Inside this test the struct hides the fixture's method Case, so elements are fetched with At
    // and their paths start one level higher, beside "decoder-cases".
    struct Case {
        char const* path;
        char const* type;
    };
    const Case cases[] = {{"paper-sizes na-letter", APaperSize::kTypeName},
                          {"paper-sizes na-letter-borderless", APaperSize::kTypeName},
                          {"paper-sources rear-tray", APaperSource::kTypeName},
                          {"paper-types photo-glossy", APaperType::kTypeName}};
    for (Case const& c : cases) {
        // An ordinal other than 0, so that the 5 checked at the end of the loop cannot be a
        // default.
        const AAttributeValueDecoder decoder(At(c.path), 5);
        const ASettingValueResource fromXml(AQWString(c.type), &decoder);
        ASSERT_FALSE(fromXml.empty()) << c.path;
        // Kept in a named variable because the decoder below reads from it while the second value
        // is built.
        const ADictionary stored = Stored(fromXml);
        ADictionaryValueDecoder again(stored);
        const ASettingValueResource fromDictionary(AQWString(c.type), &again);
        EXPECT_TRUE(fromDictionary == fromXml) << c.path;
        ADictionary a, b;
        // A second comparison that does not rely on the values' own ==: both write their
        // attributes into dictionaries, and CFEqual compares these by content.
        fromXml.get()->GetAttributes(a);
        fromDictionary.get()->GetAttributes(b);
        EXPECT_TRUE(CFEqual(a.GetCFDictionary(), b.GetCFDictionary())) << c.path;
        EXPECT_EQ(value_cast<AOrdinalValue>(fromXml)->GetOrdinalValue(), 5);
    }

    const AAttributeValueDecoder letterDecoder(At("paper-sizes na-letter"), 0);
    const ASettingValueResource letter(AQWString(APaperSize::kTypeName), &letterDecoder);
    APaperSize const* size = value_cast<APaperSize>(letter);
    EXPECT_EQ(Text(letter.ToUserString()), "US Letter");
    EXPECT_EQ(Text(size->GetPPDName()), "Letter");
    EXPECT_DOUBLE_EQ(size->GetPaperRectWidth(), 612);
    // The rectangles are measured from the printable area, so the paper's top edge lies at minus
    // the top margin of 9. The page height is the paper's 792 less 9 above and 36 below, 747.
    EXPECT_DOUBLE_EQ(size->GetPaperRect().top, -9);
    EXPECT_DOUBLE_EQ(size->GetPageRectHeight(), 792 - 9 - 36);
    EXPECT_TRUE(size->GetAutoDuplex());
    const AAttributeValueDecoder linkedDecoder(At("paper-sizes na-letter-borderless"), 0);
    const ASettingValueResource linked(AQWString(APaperSize::kTypeName), &linkedDecoder);
    EXPECT_DOUBLE_EQ(value_cast<APaperSize>(linked)->GetPaperRectHeight(), 792);
    EXPECT_TRUE(value_cast<APaperSize>(linked)->GetFullBleed());
    // A size whose dimensions lie behind a broken link reads as zeros, not as an error.
    const AAttributeValueDecoder brokenDecoder(At("paper-sizes broken-link"), 0);
    const ASettingValueResource broken(AQWString(APaperSize::kTypeName), &brokenDecoder);
    EXPECT_EQ(value_cast<APaperSize>(broken)->GetPaperRectWidth(), 0);

    const AAttributeValueDecoder trayDecoder(At("paper-sources rear-tray"), 0);
    const ASettingValueResource tray(AQWString(APaperSource::kTypeName), &trayDecoder);
    APaperSource const* source = value_cast<APaperSource>(tray);
    EXPECT_EQ(Text(tray.ToUserString()), "Rear Tray");
    EXPECT_EQ(Text(source->GetPrinterID()), "4");
    EXPECT_DOUBLE_EQ(source->GetSupportedPaperSizes().bottom, 1008);
    EXPECT_DOUBLE_EQ(source->GetSupportedPaperMargins().bottom, 36);
    // The tray's own margins lack one key: the group is not taken.
    EXPECT_EQ(source->GetPaperMargins().top, 0);
    ASSERT_EQ(source->GetDisallowedMediaTypes().size(), 1u);
    EXPECT_EQ(Text(source->GetDisallowedMediaTypes()[0]), "film");
    EXPECT_TRUE(source->GetMediaSizesValidationIgnore());
    // size points into the value held by letter, so letter has to stay in scope up to here.
    EXPECT_TRUE(source->SupportsPaperSize(size));

    const AAttributeValueDecoder typeDecoder(At("paper-types photo-glossy"), 0);
    const ASettingValueResource photo(AQWString(APaperType::kTypeName), &typeDecoder);
    APaperType const* type = value_cast<APaperType>(photo);
    EXPECT_EQ(Text(photo.ToUserString()), "Premium Photo Paper, Glossy");
    EXPECT_TRUE(type->GetManualDuplex());
    EXPECT_EQ(type->GetGlossEnhancer(), 2);
    EXPECT_DOUBLE_EQ(type->GetMarginLimitation().left, 18);
    EXPECT_EQ(type->GetMarginLimitation().bottom, 0);
    EXPECT_EQ(Text(type->GetPrinterID()), "3");
}
