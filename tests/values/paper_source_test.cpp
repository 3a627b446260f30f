// The paper-source value: which sizes a tray takes, its stored form, and the name lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ValueTestSupport.h"
#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/CFConversions.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/ASettingValueResource.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;
using valuetest::Read;
using valuetest::Stored;
using valuetest::Text;

namespace {

// Tests how a paper source decides which sizes its tray takes, how it is stored and read back, and
// how name lists pass through dictionaries. Small helpers build the sources and sizes, and
// value_cast reaches the concrete class behind a resource. Ranges and margins are set in points,
// while the stored form holds whole units of 0.03 point. Targets and outputs are often preloaded
// with recognisable values, so that one left alone can be told from one written.
std::vector<AQWString> Names(std::initializer_list<char const*> texts) {
    std::vector<AQWString> names;
    for (char const* text : texts) names.emplace_back(text);
    return names;
}

ASettingValueResource NewSource() {
    ASettingValueResource source(ACRSettingValue::Create(APaperSource::kTypeName));
    value_cast<APaperSource>(source)->SetCodeName(AQWString("tray1"));
    return source;
}

// The rectangle starts at -3 rather than zero, so the size must come from differences between
// sides: a height of 792 is bottom 789 minus top -3. PMRect takes top, left, bottom, right, hence
// height before width.
ASettingValueResource NewSize(char const* codeName, double width, double height) {
    ASettingValueResource size(ACRSettingValue::Create(APaperSize::kTypeName));
    value_cast<APaperSize>(size)->SetCodeName(AQWString(codeName));
    value_cast<APaperSize>(size)->SetPaperRect(PMRect{-3, -3, height - 3, width - 3});
    return size;
}

}  // namespace

TEST(PaperSourceTest, SupportsPaperSizeOverListsAndCustomRanges) {
    struct Case {
        std::vector<AQWString> allowed;
        std::vector<AQWString> disallowed;
        PMRect range;
        ASettingValueResource size;
        bool accepted;
    };
    const PMRect none = {0, 0, 0, 0};
    const PMRect range = {252, 216, 1008, 612};  // min length, min width, max length, max width
    // A non-empty allowed list wins over the disallowed one, so letter passes although it is in
    // both. Without it, only the disallowed names are refused. Custom sizes also need a range, and
    // its bounds are inclusive: 216 by 252 and 612 by 1008 pass, a width of 612.5 or NAN fails.
    // The allowed list binds custom sizes too: 300 by 300 lies in the range but is refused until
    // "custom" is listed.
    const Case cases[] = {
        {Names({"letter", "a4"}), Names({"letter"}), none, NewSize("letter", 612, 792), true},
        {Names({"letter", "a4"}), {}, none, NewSize("legal", 612, 1008), false},
        {{}, Names({"legal"}), none, NewSize("legal", 612, 1008), false},
        {{}, Names({"legal"}), none, NewSize("a4", 595, 842), true},
        {{}, {}, none, NewSize("custom", 300, 300), false},
        {{}, {}, range, NewSize("custom", 216, 252), true},
        {{}, {}, range, NewSize("custom", 612, 1008), true},
        {{}, {}, range, NewSize("custom", 612.5, 792), false},
        {{}, {}, range, NewSize("custom-borderless", 300, 300), true},
        {{}, {}, range, NewSize("custom", NAN, 300), false},
        {Names({"letter"}), {}, range, NewSize("custom", 300, 300), false},
        {Names({"custom"}), {}, range, NewSize("custom", 300, 300), true},
    };
    for (Case const& c : cases) {
        const int row = static_cast<int>(&c - cases);
        ASettingValueResource source = NewSource();
        APaperSource* tray = value_cast<APaperSource>(source);
        tray->SetAllowedMediaSizes(c.allowed);
        tray->SetDisallowedMediaSizes(c.disallowed);
        tray->SetSupportedPaperSizes(c.range);
        EXPECT_EQ(tray->SupportsPaperSize(value_cast<APaperSize>(c.size)), c.accepted)
            << "row " << row;
    }
    // The temporary resource lives until the end of the full expression, so the pointer stays
    // valid during the call.
    EXPECT_FALSE(value_cast<APaperSource>(NewSource())->SupportsPaperSize(nullptr));
}

TEST(PaperSourceTest, SupportsCustomSizesNearZero) {
    struct Case {
        PMRect range;
        bool supports;
    };
    // A range counts as absent when all four sides are close to zero, whatever their sign. 0.00005
    // still counts as zero and a single 0.0002 does not, so the cut-off lies between them. NAN is
    // not close to zero and gives true.
    const Case cases[] = {{{0, 0, 0, 0}, false},
                          {{0, 0, 0.0002, 0}, true},
                          {{0.00005, 0.00005, 0.00005, -0.00005}, false},
                          {{0, NAN, 0, 0}, true}};
    for (Case const& c : cases) {
        ASettingValueResource source = NewSource();
        value_cast<APaperSource>(source)->SetSupportedPaperSizes(c.range);
        bool answer = !c.supports;
        EXPECT_TRUE(
            source.get()->GetBooleanForKey(AQWString(kPaperSourceSupportCustomSizesTag), answer));
        EXPECT_EQ(answer, c.supports);
    }
}

TEST(PaperSourceTest, TheStoredFormOfANewSourceAndOfARange) {
    ASettingValueResource source = NewSource();
    ADictionary stored = Stored(source);
    for (char const* key : {"allowed-media-sizes", "disallowed-media-sizes", "allowed-media-types",
                            "disallowed-media-types"}) {
        AArray list;
        stored.GetData(AQWString(key), &list);
        EXPECT_EQ(list.GetSize(), 0u) << key;
    }
    EXPECT_FALSE(stored.ContainsKey(AQWString("ID")));
    // This flag, the title and the margin start with something other than the expected default, so
    // the checks pass only if the keys are really stored, unlike the empty ID.
    bool ignore = true;
    stored.GetData(AQWString("media-sizes-validation-ignore"), &ignore);
    EXPECT_FALSE(ignore);
    AQWString title("x");
    stored.GetData(AQWString("media-size-alert-title"), &title);
    EXPECT_TRUE(title.IsEmpty());
    int zero = -1;
    stored.GetData(AQWString("margin-information Right-Margin"), &zero);
    EXPECT_EQ(zero, 0);

    value_cast<APaperSource>(source)->SetSupportedPaperSizes(PMRect{252, 216, 1008, 612});
    stored = Stored(source);
    const char* const keys[] = {
        "custom-paper-info minimum Physical-Length", "custom-paper-info minimum Physical-Width",
        "custom-paper-info maximum Physical-Length", "custom-paper-info maximum Physical-Width"};
    // Points divided by 0.03: 252 gives 8400 and 612 gives 20400.
    const int expected[] = {8400, 7200, 33600, 20400};
    for (int i = 0; i < 4; ++i) {
        int units = 0;
        stored.GetData(AQWString(keys[i]), &units);
        EXPECT_EQ(units, expected[i]) << keys[i];
    }
}

TEST(PaperSourceTest, GroupsOfFourAreReadAllOrNothing) {
    ASettingValueResource source = NewSource();
    APaperSource* tray = value_cast<APaperSource>(source);
    tray->SetSupportedPaperSizes(PMRect{252, 216, 1008, 612});
    tray->SetPaperMargins(PMRect{3, 3, 3, 3});
    tray->SetAllowedMediaTypes(Names({"plain"}));
    ADictionary stored = Stored(source);
    // Only one of four limits goes. The three left must then be ignored as well, so top stays 1
    // instead of becoming 252.
    stored.RemoveItem(AQWString("custom-paper-info maximum Physical-Width"));
    stored.RemoveItem(AQWString("allowed-media-types"));
    stored.SetData(AQWString("custom-paper-info margin-information Top-Margin"), 60);
    // The number is stored as text here, and the read still has to turn it into 18 points.
    stored.SetData(AQWString("margin-information Left-Margin"), AQWString("600"));

    // Read over a source that already holds other values: the broken group keeps them.
    ASettingValueResource target = NewSource();
    APaperSource* other = value_cast<APaperSource>(target);
    other->SetSupportedPaperSizes(PMRect{1, 2, 3, 4});
    other->SetAllowedMediaTypes(Names({"kept"}));
    ADictionaryValueDecoder decoder(stored);
    other->Deserialize(&decoder);
    const PMRect range = other->GetSupportedPaperSizes();
    EXPECT_EQ(range.top, 1);
    EXPECT_EQ(range.right, 4);
    EXPECT_NEAR(other->GetSupportedPaperMargins().top, 1.8, 1e-9);
    EXPECT_NEAR(other->GetPaperMargins().left, 18, 1e-9);
    ASSERT_EQ(other->GetAllowedMediaTypes().size(), 1u);
    EXPECT_TRUE(other->GetAllowedMediaTypes()[0] == AQWString("kept"));

    // A list with one element of another type is not taken in part.
    AArray mixed;
    mixed.Append(CFSTR("letter"));
    mixed.Append(ADictionary().GetCFDictionary());
    stored.SetData(AQWString("allowed-media-sizes"), mixed);
    other->SetAllowedMediaSizes(Names({"a4", "a5"}));
    // The decoder was made before the mixed list was stored but reads the dictionary's current
    // content. Taking the string alone would leave one name instead of two.
    other->Deserialize(&decoder);
    EXPECT_EQ(other->GetAllowedMediaSizes().size(), 2u);
}

TEST(PaperSourceTest, NameListsInAttributeDictionaries) {
    ADictionary dictionary;
    std::vector<AQWString> names = Names({"kept"});
    // The vector is both input and output: with no such key, or with text in place of a list, it
    // keeps what it held.
    APaperSourceUtilities::GetNamesFromDictionaryForKey(dictionary, CFSTR("Names"), names);
    EXPECT_EQ(names.size(), 1u);
    dictionary.SetData(AQWString("Names"), AQWString("not a list"));
    APaperSourceUtilities::GetNamesFromDictionaryForKey(dictionary, CFSTR("Names"), names);
    EXPECT_EQ(names.size(), 1u);
    AArray list;
    list.Append(CFSTR("a"));
    // The number is skipped and the strings around it are taken, whereas Deserialize refuses the
    // whole list for one foreign element. The result replaces "kept" rather than adding to it.
    list.Append(ToCFType(5).get());
    list.Append(CFSTR("b"));
    dictionary.SetData(AQWString("Names"), list);
    APaperSourceUtilities::GetNamesFromDictionaryForKey(dictionary, CFSTR("Names"), names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[1] == AQWString("b"));
    APaperSourceUtilities::GetNamesFromDictionaryForKey(dictionary, nullptr, names);
    ADictionary none;
    none.Delete();
    APaperSourceUtilities::GetNamesFromDictionaryForKey(none, CFSTR("Names"), names);
    EXPECT_EQ(names.size(), 2u);

    ADictionary attributes;
    // Text under a list's key serves as a marker. While the allowed sizes are empty, GetAttributes
    // must leave the key alone and not overwrite it with an empty list.
    attributes.SetData(AQWString(kPaperSourceAllowedSizesTag), AQWString("earlier"));
    ASettingValueResource source = NewSource();
    source.get()->GetAttributes(attributes);
    AQWString earlier;
    attributes.GetData(AQWString(kPaperSourceAllowedSizesTag), &earlier);
    EXPECT_TRUE(earlier == AQWString("earlier"));
    EXPECT_FALSE(attributes.ContainsKey(AQWString(kPaperSourceDisallowedTypesTag)));
    value_cast<APaperSource>(source)->SetDisallowedMediaTypes(Names({"photo"}));
    source.get()->GetAttributes(attributes);
    std::vector<AQWString> read;
    APaperSourceUtilities::GetNamesFromDictionaryForKey(attributes, kPaperSourceDisallowedTypesTag,
                                                        read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0] == AQWString("photo"));
}
