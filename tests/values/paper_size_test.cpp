// The paper-size value: stored form, custom unique names, rectangle comparison and the
// borderless counterpart.
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "ValueTestSupport.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWNotReadyException.h"
#include "platform/cf_test_support.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/APaperSize.h"
#include "values/APaperSizeUtility.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;
using valuetest::Read;
using valuetest::Stored;
using valuetest::Text;

namespace {

// Builds a size through the registry. The pointer from value_cast is borrowed, so the handle is
// what keeps the value alive and is what gets returned.
ASettingValueResource NewSize(char const* codeName, PMRect paper, PMRect page) {
    ASettingValueResource handle(ACRSettingValue::Create(APaperSize::kTypeName));
    APaperSize* size = value_cast<APaperSize>(handle);
    size->SetCodeName(AQWString(codeName));
    size->SetPaperRect(paper);
    size->SetPageRect(page);
    return handle;
}

// PMRect lists top, left, bottom, right, so height goes before width: 612 by 792 becomes {0, 0,
// 792, 612}. Paper and page get the same rectangle, which means no margins.
ASettingValueResource NewSize(char const* codeName, double width, double height,
                              bool fullBleed = false, bool autoDuplex = false,
                              bool manualDuplex = false) {
    const PMRect rect = {0, 0, height, width};
    ASettingValueResource handle = NewSize(codeName, rect, rect);
    APaperSize* size = value_cast<APaperSize>(handle);
    size->SetFullBleed(fullBleed);
    size->SetAutoDuplex(autoDuplex);
    size->SetManualDuplex(manualDuplex);
    return handle;
}

// Starting from INT_MIN keeps a key that was not filled in from passing as a stored 0.
int Integer(ADictionary const& dictionary, char const* key) {
    int value = INT_MIN;
    dictionary.GetData(AQWString(key), &value);
    return value;
}

// Compares within a few units of the last place, which absorbs the rounding of the unit conversion
// but no real difference. A NaN edge fails, as it equals nothing.
void ExpectRect(PMRect const& actual, PMRect const& expected) {
    EXPECT_DOUBLE_EQ(actual.top, expected.top);
    EXPECT_DOUBLE_EQ(actual.left, expected.left);
    EXPECT_DOUBLE_EQ(actual.bottom, expected.bottom);
    EXPECT_DOUBLE_EQ(actual.right, expected.right);
}

}  // namespace

// A point is 1/72 inch, so one point is 2400/72, or 33.33, units and one unit is 0.03 points. The
// 18-point margins store as 600. The physical sizes come from the paper rectangle: 594 + 18 = 612
// points give 20400, and 774 + 18 = 792 give 26400.
TEST(PaperSizeTest, TheStoredFormIsInUnitsOf1Per2400InchAndReadsBackFromTheOrigin) {
    ASettingValueResource size =
        NewSize("letter", PMRect{-18, -18, 774, 594}, PMRect{0, 0, 756, 576});
    value_cast<APaperSize>(size)->SetManualDuplex(true);
    ADictionary stored = Stored(size);
    for (char const* key : {"margin-information Left-Margin", "margin-information Right-Margin",
                            "margin-information Top-Margin", "margin-information Bottom-Margin"}) {
        EXPECT_EQ(Integer(stored, key), 600) << key;
    }
    EXPECT_EQ(Integer(stored, "size-information Physical-Width"), 20400);
    EXPECT_EQ(Integer(stored, "size-information Physical-Length"), 26400);
    EXPECT_FALSE(stored.ContainsKey(AQWString("PPD-Name")));
    EXPECT_FALSE(stored.ContainsKey(AQWString("Manual-Duplex")));
    const ASettingValueResource back = Read(APaperSize::kTypeName, stored);
    // The stored form has lengths but no origin. Reading puts the page corner at 0 and the paper
    // outside it by the margins: 600 * 0.03 = 18, hence -18. This size survives unchanged because
    // its page already began at 0.
    ExpectRect(value_cast<APaperSize>(back)->GetPaperRect(), PMRect{-18, -18, 774, 594});
    ExpectRect(value_cast<APaperSize>(back)->GetPageRect(), PMRect{0, 0, 756, 576});
    EXPECT_FALSE(value_cast<APaperSize>(back)->GetManualDuplex());  // not stored

    // Another origin reads back from 0, and 1 point truncates to 33 units.
    size = NewSize("odd", PMRect{100, 100, 892.5, 713}, PMRect{101, 100, 892.5, 713});
    value_cast<APaperSize>(size)->SetPPDName(AQWString("Letter"));
    stored = Stored(size);
    // The top margin is 101 - 100 = 1 point, or 33.33 units, and the fraction is cut off.
    EXPECT_EQ(Integer(stored, "margin-information Top-Margin"), 33);
    AQWString ppd;
    stored.GetData(AQWString("PPD-Name"), &ppd);
    EXPECT_TRUE(ppd == AQWString("Letter"));
    const PMRect paper =
        value_cast<APaperSize>(Read(APaperSize::kTypeName, stored))->GetPaperRect();
    // 33 units read back as 0.99 points, so a round trip can lose part of a unit. The origin of
    // 100 is gone too: with no left margin the paper's left edge is 0.
    EXPECT_NEAR(paper.top, -0.99, 1e-9);
    EXPECT_EQ(paper.left, 0);

    // A form without lengths gives zeros; with the sizes only, equal rectangles from 0.
    ADictionary bare;
    bare.SetData(AQWString("code-name"), AQWString("a4"));
    ExpectRect(value_cast<APaperSize>(Read(APaperSize::kTypeName, bare))->GetPaperRect(),
               PMRect{0, 0, 0, 0});
    // Missing margins count as 0, so page and paper coincide. The numbers are about 595.29 by
    // 841.89 points, the size of an A4 sheet.
    bare.SetData(AQWString("size-information Physical-Width"), 19843);
    bare.SetData(AQWString("size-information Physical-Length"), 28063);
    const ASettingValueResource sized = Read(APaperSize::kTypeName, bare);
    ExpectRect(value_cast<APaperSize>(sized)->GetPageRect(),
               value_cast<APaperSize>(sized)->GetPaperRect());
}

TEST(PaperSizeTest, LengthsBeyond32BitsSaturateAndHugeStoredCountsDoNotOverflow) {
    // Converting a double outside the range of int is undefined in C++, so the writer has to limit
    // the value first. 1e300 becomes INT_MAX and the NaN width becomes 0. The bottom margin, 1e300
    // - 0, saturates as well.
    ASettingValueResource size = NewSize("huge", PMRect{0, 0, 1e300, NAN}, PMRect{0, 0, 0, 0});
    ADictionary stored = Stored(size);
    EXPECT_EQ(Integer(stored, "size-information Physical-Length"), INT_MAX);
    EXPECT_EQ(Integer(stored, "size-information Physical-Width"), 0);
    EXPECT_EQ(Integer(stored, "margin-information Bottom-Margin"), INT_MAX);

    ADictionary extreme;
    extreme.SetData(AQWString("code-name"), AQWString("x"));
    extreme.SetData(AQWString("size-information Physical-Length"), INT_MIN);
    extreme.SetData(AQWString("margin-information Top-Margin"), INT_MAX);
    extreme.SetData(AQWString("margin-information Bottom-Margin"), INT_MAX);
    const PMRect page = value_cast<APaperSize>(Read(APaperSize::kTypeName, extreme))->GetPageRect();
    // The page height is the length less both margins. In int that subtraction would overflow, so
    // it must be done in double: -2147483648 - 2 * 2147483647 = -6442450942 units, times 0.03.
    EXPECT_DOUBLE_EQ(page.bottom, (static_cast<double>(INT_MIN) - 2.0 * INT_MAX) * 0.03);
}

TEST(PaperSizeTest, SizeNameAndUserName) {
    ADictionary form;
    form.SetData(AQWString("code-name"), AQWString("a4"));
    form.SetData(AQWString("user-name"), AQWString("ignored"));
    form.SetData(AQWString("Size-Name"), AQWString("A4 sheet"));
    const ASettingValueResource size = Read(APaperSize::kTypeName, form);
    // When both are present, Size-Name wins over user-name.
    EXPECT_TRUE(size.ToUserString() == AQWString("A4 sheet"));
    AQWString written;
    // Writing puts the name under user-name, so the text that was ignored on reading is replaced
    // by the one from Size-Name.
    Stored(size).GetData(AQWString("user-name"), &written);
    EXPECT_TRUE(written == AQWString("A4 sheet"));
}

// Two steps work on a unique name. InitializeFromUniqueName derives the code name, and
// FinalizeFromUniqueName then takes a width and height from the text if the value is the custom
// one. The loop runs them on separate values, so each is checked by itself.
TEST(PaperSizeTest, CustomUniqueNames) {
    struct Case {
        char const* text;
        char const* probeCodeName;
        bool sized;
        double width;
        double height;
    };
    // The word custom matches in either case and at the start of the text, so "customized" also
    // yields it, while "my-custom" does not. Other names are cut at a comma or plus sign. A size
    // needs two finite numbers: text after the second is ignored, signs are accepted, and 1e39,
    // which is beyond the range of a float, is refused.
    const Case cases[] = {
        {"Custom.612x792", "custom", true, 612, 792},
        {"custom.612x792,extra", "custom", true, 612, 792},
        {"CUSTOM.8.5x11in", "custom", true, 8.5, 11},
        {"custom.612", "custom", false, 0, 0},
        {"custom.612x", "custom", false, 0, 0},
        {"custom.1e39x5", "custom", false, 0, 0},
        {"custom.infx5", "custom", false, 0, 0},
        {"custom.nanx5", "custom", false, 0, 0},
        {"custom.-5x+7", "custom", true, -5, 7},
        {"customized", "custom", false, 0, 0},
        {"letter,extra", "letter", false, 0, 0},
        {"letter+extra", "letter", false, 0, 0},
        {",letter", "", false, 0, 0},
        {"my-custom", "my-custom", false, 0, 0},
    };
    for (Case const& c : cases) {
        ASettingValueResource probe(ACRSettingValue::Create(APaperSize::kTypeName));
        probe.get()->InitializeFromUniqueName(AQWString(c.text));
        EXPECT_TRUE(probe.ToCodeString() == AQWString(c.probeCodeName)) << c.text;

        // Four different edges make a partial write visible. A row without a size must leave the
        // rectangle exactly as it was.
        ASettingValueResource custom = NewSize("custom", PMRect{1, 2, 3, 4}, PMRect{1, 2, 3, 4});
        custom.get()->FinalizeFromUniqueName(AQWString(c.text));
        // The scanned size replaces both rectangles and starts at the origin, with the height as
        // bottom and the width as right.
        const PMRect expected = c.sized ? PMRect{0, 0, c.height, c.width} : PMRect{1, 2, 3, 4};
        ExpectRect(value_cast<APaperSize>(custom)->GetPaperRect(), expected);
        ExpectRect(value_cast<APaperSize>(custom)->GetPageRect(), expected);
    }
    // A name with an unpaired surrogate does not scan: nothing changes, nothing is raised.
    for (std::u16string const& name : {std::u16string(u"custom.612x\xDB00"
                                                      u"792"),
                                       std::u16string(u"custom.612x792\xDC00"),
                                       std::u16string(u"\xD800"
                                                      u"custom.612x792")}) {
        // The three names have a lone surrogate inside the size, after it and before the word
        // custom. The second would scan if trailing text were merely ignored, so the whole name
        // has to be convertible first. The copy turns char16_t units into the UniChar array that
        // AQWString takes.
        std::vector<UniChar> const units(name.begin(), name.end());
        ASettingValueResource custom = NewSize("custom", PMRect{1, 2, 3, 4}, PMRect{1, 2, 3, 4});
        EXPECT_NO_THROW(custom.get()->FinalizeFromUniqueName(
            AQWString(units.data(), static_cast<unsigned int>(units.size()))));
        ExpectRect(value_cast<APaperSize>(custom)->GetPaperRect(), PMRect{1, 2, 3, 4});
    }
    // Only the value named "custom" takes a size.
    ASettingValueResource letter = NewSize("letter", PMRect{1, 2, 3, 4}, PMRect{1, 2, 3, 4});
    letter.get()->FinalizeFromUniqueName(AQWString("custom.612x792"));
    ExpectRect(value_cast<APaperSize>(letter)->GetPaperRect(), PMRect{1, 2, 3, 4});
}

// IsCustom is an exact, case-sensitive match on two code names. A raw unique name such as
// "custom.612x792" is not one of them; it has to be turned into a code name first.
TEST(PaperSizeTest, IsCustomAndTheQueries) {
    struct Case {
        char const* codeName;
        bool custom;
    };
    const Case cases[] = {{"custom", true},
                          {"custom-borderless", true},
                          {"Custom", false},
                          {"custom.612x792", false}};
    for (Case const& c : cases) {
        const ASettingValueResource size = NewSize(c.codeName, 1, 1);
        EXPECT_EQ(value_cast<APaperSize>(size)->IsCustom(), c.custom) << c.codeName;
        // Starts as the opposite of the expected answer, so a query that returns true without
        // writing its result fails.
        bool answer = !c.custom;
        EXPECT_TRUE(size.get()->GetBooleanForKey(AQWString(kPaperSizeIsCustomTag), answer));
        EXPECT_EQ(answer, c.custom);
    }
    ASettingValueResource size = NewSize("a", 10, 20, true, false, true);
    bool manual = false;
    EXPECT_TRUE(size.get()->GetBooleanForKey(AQWString(kPaperSizeManualduplexTag), manual));
    EXPECT_TRUE(manual);
    // The getter reports the stored flag, so copying the flag through it keeps it.
    EXPECT_TRUE(value_cast<APaperSize>(size)->GetManualDuplex());
    ASettingValueResource other = NewSize("b", 10, 20);
    value_cast<APaperSize>(other)->SetManualDuplex(value_cast<APaperSize>(size)->GetManualDuplex());
    EXPECT_TRUE(value_cast<APaperSize>(other)->GetManualDuplex());
    bool flag = false;
    // The return value tells whether the key is known. This spelling is not the tag's, so the
    // query answers false.
    EXPECT_FALSE(size.get()->GetBooleanForKey(AQWString("ManualDuplex"), flag));
    AQWString ppd("sentinel");
    // A name that was not set still counts as answered: the call returns true and overwrites the
    // sentinel with an empty string.
    EXPECT_TRUE(size.get()->GetStringForKey(AQWString(kPaperSizePPDNameTag), ppd));
    EXPECT_TRUE(ppd.IsEmpty());
    ADictionary attributes;
    size.get()->GetAttributes(attributes);
    // Attributes cover less than the single queries. This size answers both tags when asked
    // directly, yet neither appears in the dictionary.
    EXPECT_FALSE(attributes.ContainsKey(AQWString(kPaperSizePPDNameTag)));
    EXPECT_FALSE(attributes.ContainsKey(AQWString(kPaperSizeManualduplexTag)));
    double bottom = 0;
    attributes.GetData(AQWString(kPaperSizePaperRectBottomTag), &bottom);
    EXPECT_EQ(bottom, 20);
    // The clone keeps the manual-duplex flag although the stored form leaves it out, so cloning by
    // way of the stored form alone would lose it.
    const ASettingValueResource copy = size.Clone();
    EXPECT_TRUE(value_cast<APaperSize>(copy)->GetFullBleed());
    EXPECT_TRUE(value_cast<APaperSize>(copy)->GetManualDuplex());
}

TEST(PaperSizeTest, EqualPMRectAtTheToleranceAndWithNaN) {
    const PMRect base = {0, 0, 100, 100};
    struct Case {
        PMRect other;
        bool equal;
    };
    // The limit itself is outside: an edge that differs by 0.49 passes and one that differs by
    // exactly 0.5 does not. The sign of the difference has no effect, and one failing edge is
    // enough. NaN and infinity fail on any edge they appear in.
    const Case cases[] = {
        {{0.49, 0, 100, 100}, true}, {{0, 0, 100.5, 100}, false}, {{0, -0.5, 100, 100}, false},
        {{0, 0, 100, 99.51}, true},  {{NAN, 0, 100, 100}, false}, {{0, 0, 100, INFINITY}, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(APaperSize::EqualPMRect(base, c.other, 0.5), c.equal);
    }
}

TEST(PaperSizeTest, BorderlessCounterpartPrefersExactFlagsThenEitherFlag) {
    // The source: automatic duplex on, manual off.
    const ASettingValueResource source = NewSize("letter", 612, 792, false, true, false);
    struct Case {
        std::vector<ASettingValueResource> sizes;
        int answer;  // index into sizes, -1 for none
    };
    // The two letters in an entry's name give its automatic and manual flags in that order, so
    // "tf" has the same flags as the source.
    auto bleed = [](char const* name, bool a, bool m) {
        return NewSize(name, 612, 792, true, a, m);
    };
    // Among full-bleed entries of matching size, one with both flags equal wins even when it comes
    // later (row 0). Next comes the first entry with one flag equal: "tt" beats "ft" in row 1, and
    // "ff" wins by position in row 2. Failing that, an entry with both flags different still
    // serves (row 3).
    const Case cases[] = {
        {{bleed("ff", false, false), bleed("tf", true, false)}, 1},
        {{bleed("ft", false, true), bleed("tt", true, true)}, 1},
        {{bleed("ff", false, false), bleed("tt", true, true)}, 0},
        {{bleed("ft", false, true)}, 0},
        {{NewSize("plain", 612, 792)}, -1},
        {{}, -1},
        // Rounded 612 against 613 is within 1; against 614 it is not.
        {{NewSize("near", 613.4, 792, true, true, false)}, 0},
        {{NewSize("far", 614, 792, true, true, false)}, -1},
    };
    for (Case const& c : cases) {
        const int row = static_cast<int>(&c - cases);
        // A filled placeholder shows that a search without an answer leaves the caller's handle
        // alone. On success the result must be the list's own object, not a copy, hence the
        // pointer comparison.
        ASettingValueResource result = NewSize("untouched", 1, 1);
        const ISettingValue* before = result.get();
        const bool found = APaperSizeUtility::GetBorderlessAnalog(c.sizes, source, result);
        EXPECT_EQ(found, c.answer >= 0) << "row " << row;
        if (c.answer >= 0) {
            EXPECT_EQ(result.get(), c.sizes[c.answer].get()) << "row " << row;
        } else {
            EXPECT_EQ(result.get(), before) << "row " << row;
        }
    }
    ASettingValueResource result;
    // An empty source simply has no counterpart, although the list holds a full-bleed entry. An
    // empty handle inside the list is an error and raises.
    EXPECT_FALSE(APaperSizeUtility::GetBorderlessAnalog({bleed("x", true, false)},
                                                        ASettingValueResource(), result));
    EXPECT_THROW(APaperSizeUtility::GetBorderlessAnalog({ASettingValueResource()}, source, result),
                 AQWNotReadyException);
}

TEST(PaperSizeTest, TheToleranceFollowsTheSystemVersion) {
    // Rounded, the widths are 612 and 616, a difference of 4. That lies within the tolerance used
    // before 10.2 and outside the one used from 10.2 on.
    const ASettingValueResource source = NewSize("letter", 612.4, 792);
    const std::vector<ASettingValueResource> sizes = {NewSize("bleed", 616, 792, true)};
    ASettingValueResource result;
    // The version number has one hex digit for each of the last two parts: 0x1019 is 10.1.9 and
    // 0x1020 is 10.2.0, so these two sit on either side of the change.
    qwplatform::testing::SetSystemVersion(0x1019);
    EXPECT_TRUE(APaperSizeUtility::GetBorderlessAnalog(sizes, source, result));
    qwplatform::testing::SetSystemVersion(0x1020);
    result = ASettingValueResource();
    EXPECT_FALSE(APaperSizeUtility::GetBorderlessAnalog(sizes, source, result));
    // A failed call counts as 10.2.
    qwplatform::testing::SetSystemVersion(0x1019);
    // With the older version still set, a lookup that ignored the failure would find the entry.
    // Getting no match shows that the stricter tolerance was used.
    qwplatform::testing::SetGestaltFailure(-5551);
    EXPECT_FALSE(APaperSizeUtility::GetBorderlessAnalog(sizes, source, result));
    // The simulated version and failure are shared by the whole process, so they are cleared
    // before another test compares sizes.
    qwplatform::testing::ResetCoreServices();
}

TEST(PaperSizeTest, ACustomSizeGetsASizedCopyOfTheCustomBorderlessEntry) {
    // The fractions matter twice: matching works on rounded sizes, here 300 by 401, while the copy
    // gets the exact 300.3 by 400.6.
    const ASettingValueResource custom = NewSize("custom", 300.3, 400.6);
    const ASettingValueResource borderless = NewSize("custom-borderless", 1, 1, true);
    std::vector<ASettingValueResource> sizes = {NewSize("letter", 612, 792, true), borderless};
    ASettingValueResource result;
    ASSERT_TRUE(APaperSizeUtility::GetBorderlessAnalog(sizes, custom, result));
    // The result is a new object that still equals the list entry, since handle equality looks at
    // class and code name and not at the rectangles. The entry itself has to stay 1 by 1, because
    // it belongs to the caller's list.
    EXPECT_NE(result.get(), borderless.get());
    EXPECT_TRUE(result == borderless);
    ExpectRect(value_cast<APaperSize>(result)->GetPaperRect(), PMRect{0, 0, 400.6, 300.3});
    ExpectRect(value_cast<APaperSize>(result)->GetPageRect(), PMRect{0, 0, 400.6, 300.3});
    ExpectRect(value_cast<APaperSize>(borderless)->GetPaperRect(), PMRect{0, 0, 1, 1});

    // A plain size of the same dimensions in the list: no counterpart.
    sizes.push_back(NewSize("plain", 300, 401));
    // Emptied first, so that the copy from the successful call above cannot be mistaken for an
    // answer. The plain 300 by 401 entry matches the rounded custom size, and that alone stops the
    // copy from being made.
    result = ASettingValueResource();
    EXPECT_FALSE(APaperSizeUtility::GetBorderlessAnalog(sizes, custom, result));
    EXPECT_TRUE(result.empty());
    // A size that is not custom gets no copy.
    EXPECT_FALSE(
        APaperSizeUtility::GetBorderlessAnalog({borderless}, NewSize("a", 300, 400), result));
}

TEST(PaperSizeTest, CustomSizesReadTheSameUnderACommaLocale) {
    // The C library's number parsing follows the process locale. With a decimal comma it would
    // stop at the point and read "8.5" as 8, so the scan of a unique name must not depend on that
    // setting. Without such a locale the test would prove nothing and is skipped.
    if (!cftest::SetCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma available";
    ASettingValueResource custom = NewSize("custom", PMRect{1, 2, 3, 4}, PMRect{1, 2, 3, 4});
    custom.get()->FinalizeFromUniqueName(AQWString("Custom.8.5x11.25"));
    ExpectRect(value_cast<APaperSize>(custom)->GetPaperRect(), PMRect{0, 0, 11.25, 8.5});
    // setlocale acts on the whole process, so the C locale is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, "C");
}
