// The paper-type value: its stored form, custom unique names, the margin check and the
// comparison by printer ID.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "ValueTestSupport.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWBadParameterException.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/APaperSize.h"
#include "values/APaperType.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;
using valuetest::Read;
using valuetest::Stored;
using valuetest::Text;

namespace {

// Tests a paper type through its stored form, its tag getters, the parsing of custom unique names,
// the margin check and the comparison by printer ID. Values are made by type name, changed through
// value_cast, then written to a dictionary or read from one by a decoder. Margin limits are points
// in memory and whole units of 0.03 point when stored, so a round trip can lose a fraction.
// Optional fields get a key only once they are set.
ASettingValueResource NewType(char const* codeName) {
    ASettingValueResource type(ACRSettingValue::Create(APaperType::kTypeName));
    value_cast<APaperType>(type)->SetCodeName(AQWString(codeName));
    return type;
}

// Collects the top-level keys, so names such as "data Vendor" are single flat keys with a space,
// not nested dictionaries. The sorted set makes comparisons independent of dictionary order. Every
// key must be a CFString, since the cast is unchecked.
std::set<std::string> Keys(ADictionary const& dictionary) {
    std::set<std::string> keys;
    CFMutableDictionaryRef cf = dictionary.GetCFDictionary();
    const CFIndex count = CFDictionaryGetCount(cf);
    std::vector<void const*> raw(static_cast<std::size_t>(count));
    CFDictionaryGetKeysAndValues(cf, raw.data(), nullptr);
    for (void const* key : raw) keys.insert(AQWString(static_cast<CFStringRef>(key)).GetCString());
    return keys;
}

}  // namespace

TEST(PaperTypeTest, KeysAreWrittenOnlyWhenSet) {
    ASettingValueResource type = NewType("plain");
    EXPECT_EQ(
        Keys(Stored(type)),
        (std::set<std::string>{"code-name", "user-name", "ordinal", "data Automatic-Duplex",
                               "data Manual-Duplex", "data Black-Ink", "data Paper-Category"}));
    APaperType* paper = value_cast<APaperType>(type);
    paper->SetVendor(AQWString("QW"));
    paper->SetPrinterID(AQWString("17"));
    paper->SetGlossEnhancer(3);
    // The order is top, left, bottom, right. Only the left and bottom limits are non-zero, and
    // only those two sides should get keys.
    paper->SetMarginLimitation(PMRect{0, 1, 18, 0});
    const ADictionary stored = Stored(type);
    const std::set<std::string> keys = Keys(stored);
    for (char const* key :
         {"data Vendor", "data ID", "data GlossEnhancer", "data margin-limitation Left-Margin",
          "data margin-limitation Bottom-Margin"}) {
        EXPECT_EQ(keys.count(key), 1u) << key;
    }
    EXPECT_EQ(keys.count("data margin-limitation Top-Margin"), 0u);
    int units = 0;
    stored.GetData(AQWString("data margin-limitation Left-Margin"), &units);
    // 1 point is 33.33 units and is stored as 33, which reads back as 0.99. 18 points are exactly
    // 600 units and survive unchanged.
    EXPECT_EQ(units, 33);
    stored.GetData(AQWString("data margin-limitation Bottom-Margin"), &units);
    EXPECT_EQ(units, 600);

    ADictionaryValueDecoder decoder(stored);
    const ASettingValueResource back(AQWString(APaperType::kTypeName), &decoder);
    const PMRect limit = value_cast<APaperType>(back)->GetMarginLimitation();
    EXPECT_NEAR(limit.left, 0.99, 1e-9);
    EXPECT_NEAR(limit.bottom, 18, 1e-9);
    EXPECT_EQ(limit.top, 0);
    EXPECT_EQ(value_cast<APaperType>(back)->GetGlossEnhancer(), 3);
    EXPECT_TRUE(value_cast<APaperType>(back)->GetPrinterID() == AQWString("17"));

    // Without "data GlossEnhancer" the level becomes 0; without "data Vendor" it stays.
    ADictionary bare;
    bare.SetData(AQWString("code-name"), AQWString("plain"));
    bare.SetData(AQWString("data Media-Name"), AQWString("Plain Paper"));
    ADictionaryValueDecoder bareDecoder(bare);
    // Reads over the object that still holds level 3 and vendor QW, which is what makes reset and
    // kept fields distinguishable. With no "user-name" key, the user name comes from "data
    // Media-Name" and does not count as a runtime name.
    paper->Deserialize(&bareDecoder);
    EXPECT_EQ(paper->GetGlossEnhancer(), 0);
    EXPECT_TRUE(paper->GetVendor() == AQWString("QW"));
    EXPECT_TRUE(type.ToUserString() == AQWString("Plain Paper"));
    EXPECT_FALSE(paper->IsRuntimeUserName());
}

TEST(PaperTypeTest, ANewValueAnswersItsTags) {
    const ASettingValueResource type = NewType("plain");
    ISettingValue const* value = type.get();
    PMRect limit = {1, 1, 1, 1};
    EXPECT_TRUE(value->GetRectForKey(AQWString(kMarginLimitationTag), limit));
    EXPECT_EQ(limit.top + limit.left + limit.bottom + limit.right, 0);
    int level = 9;
    EXPECT_TRUE(value->GetIntegerForKey(AQWString("data GlossEnhancer"), level));
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(value->GetIntegerForKey(AQWString(kXMLOrderTag), level));
    bool flag = true;
    EXPECT_TRUE(value->GetBooleanForKey(AQWString(kPaperTypeIsCustomTag), flag));
    EXPECT_FALSE(flag);
    // This tag gets no boolean answer, so the return value has to be checked before flag is used.
    EXPECT_FALSE(value->GetBooleanForKey(AQWString(kPaperTypeManualDuplexTag), flag));
    for (CFStringRef tag : {kDeviceIDTag, kPaperTypeCategoryTag, kPaperTypeVendorTag,
                            kPaperTypeDummyNameTag, kPaperTypeOriginalNameTag}) {
        // An unset string is still answered: the getter returns true and overwrites the sentinel
        // with an empty string.
        AQWString out("sentinel");
        EXPECT_TRUE(value->GetStringForKey(AQWString(tag), out));
        EXPECT_TRUE(out.IsEmpty());
    }
}

TEST(PaperTypeTest, CustomUniqueNames) {
    struct Case {
        char const* name;
        bool custom;
        char const* printerID;
        char const* dummy;
        char const* original;
    };
    // The name is split at each plus sign into printer ID, dummy name and original name. A part
    // that is missing leaves its field alone, so "custom+17" keeps "before-d", while a part that
    // is present but empty clears it, as in "custom++++". A fifth part such as "more" is ignored,
    // yet the code name keeps the full text.
    const Case cases[] = {
        {"plain-paper", false, "", "before-d", "before-o"},
        {"custom+17", true, "17", "before-d", "before-o"},
        {"custom+", true, "", "before-d", "before-o"},
        {"custom+17+dummy-1", true, "17", "dummy-1", "before-o"},
        {"custom+17+dummy-1+photo", true, "17", "dummy-1", "photo"},
        {"custom+17+dummy-1+photo+more", true, "17", "dummy-1", "photo"},
        {"custom++++", true, "", "", ""},
    };
    for (Case const& c : cases) {
        ASettingValueResource type = NewType("x");
        APaperType* paper = value_cast<APaperType>(type);
        paper->SetDummyMediaName(AQWString("before-d"));
        paper->SetOriginalMediaName(AQWString("before-o"));
        paper->InitializeFromUniqueName(AQWString(c.name));
        EXPECT_TRUE(type.ToCodeString() == AQWString(c.name)) << c.name;
        EXPECT_EQ(paper->IsCustomMedia(), c.custom) << c.name;
        EXPECT_TRUE(paper->GetPrinterID() == AQWString(c.printerID)) << c.name;
        EXPECT_TRUE(paper->GetDummyMediaName() == AQWString(c.dummy)) << c.name;
        EXPECT_TRUE(paper->GetOriginalMediaName() == AQWString(c.original)) << c.name;
        if (c.custom) {
            EXPECT_TRUE(paper->GetCategory() == AQWString("CustomMedia-category"));
            EXPECT_TRUE(paper->GetVendor() == AQWString("custom"));
        }
    }
    // All three separators are written even for empty parts, so each part keeps its position when
    // the name is split again.
    EXPECT_TRUE(APaperType::CreateCustomCodeName(AQWString(), AQWString(), AQWString()) ==
                AQWString("custom+++"));
    EXPECT_TRUE(APaperType::CreateCustomCodeName(AQWString("7"), AQWString("d"), AQWString("o")) ==
                AQWString("custom+7+d+o"));
}

TEST(PaperTypeTest, EachSideMeetsItsMarginLimitation) {
    const PMRect paper = {0, 0, 800, 600};
    // Margins top, left, bottom, right → the page rectangle inside the paper.
    auto page = [&](double t, double l, double b, double r) {
        return PMRect{paper.top + t, paper.left + l, paper.bottom - b, paper.right - r};
    };
    struct Case {
        PMRect page;
        bool valid;
    };
    // With a limit of 18, a margin of 17.7 passes and 17.5 fails, so the tolerance lies between
    // 0.3 and 0.5 point. A surplus on one side must not make up for a shortfall on another, and a
    // NAN side makes the page invalid.
    const Case cases[] = {
        {page(18, 18, 18, 18), true},
        {page(17.7, 18, 18, 18), true},
        {page(17.5, 18, 18, 18), false},
        {page(18, 18, 18, 0), false},
        // Far above the limit on one side and a little short on another: each side judged.
        {page(17.7, 30, 18, 18), true},
        {page(40, 40, 40, 40), true},
        {page(NAN, 18, 18, 18), false},
    };
    ASettingValueResource type = NewType("photo");
    value_cast<APaperType>(type)->SetMarginLimitation(PMRect{18, 18, 18, 18});
    for (Case const& c : cases) {
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(value_cast<APaperType>(type)->AreMarginsValid(paper, c.page), c.valid)
            << "row " << row;
    }
}

TEST(PaperTypeTest, ComparePaperTypesByID) {
    ASettingValueResource a = NewType("custom");
    ASettingValueResource b = NewType("custom");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(ComparePaperTypesByID(a, b));  // two empty IDs
    // Both values keep the code name "custom", so from here only the printer IDs can tell them
    // apart.
    value_cast<APaperType>(a)->SetPrinterID(AQWString("1"));
    value_cast<APaperType>(b)->SetPrinterID(AQWString("2"));
    EXPECT_FALSE(ComparePaperTypesByID(a, b));
    ASettingValueResource size(ACRSettingValue::Create(APaperSize::kTypeName));
    // A wrong type as first argument and an empty resource as second both raise; neither is
    // reported as merely unequal.
    EXPECT_THROW(ComparePaperTypesByID(size, a), AQWBadParameterException);
    EXPECT_THROW(ComparePaperTypesByID(a, ASettingValueResource()), AQWBadParameterException);
    EXPECT_THROW(value_cast<APaperType>(size), AQWBadParameterException);
    // The ID is "1" by now, so equality shows that Clone carries it over.
    const ASettingValueResource copy = a.Clone();
    EXPECT_TRUE(ComparePaperTypesByID(copy, a));
}
