// Setting values read from a description's value elements, the possible-values cache, and the
// parser's records and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RuleTestSupport.h"
#include "attributes/AttributeTestSupport.h"
#include "description/AJobSettingsParser.h"
#include "foundation/AQWExceptions.h"
#include "values/AIntegerValue.h"
#include "values/ASettingValueResource.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AIntegerValue;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

typedef std::vector<std::string> Strings;

// Read() fills values and names, and the other helpers only look at what it left there, so a test
// calls Read() first. Each test gets a fixture of its own.
struct ValuesFixture : ::testing::Test {
    // Reads the values of one setting element of values.xml.
    void Read(char const* setting, char const* type) {
        std::vector<AAttribute*> tags;
        tree.At((std::string("values ") + setting).c_str())->GetChildrenByOrder(tags);
        // Both maps are emptied so that a second Read() in one test starts afresh, with its
        // indexes at 0 again.
        values.clear();
        names.clear();
        parser.MakeSettingValues(tags, AQWString(setting), type, values, names);
    }
    // The names by index, which must run 0, 1, 2, ... without a gap.
    Strings Names() const {
        Strings out;
        // Counts along with the map, so a skipped index shows as a mismatch. With the size check
        // after the loop, a name held under two indexes fails too: "a" at 0 and at 1 would be two
        // names against one value.
        unsigned int expected = 0;
        for (auto const& entry : names) {
            EXPECT_EQ(expected++, entry.first);
            out.push_back(entry.second);
            EXPECT_EQ(1u, values.count(entry.second)) << entry.second;
        }
        EXPECT_EQ(values.size(), names.size());
        return out;
    }
    int Integer(std::string const& name) {
        return value_cast<AIntegerValue>(values.at(name).value)->GetValue();
    }
    std::string CodeName(std::string const& name) {
        return RecordingPrinterInformation::Bytes(values.at(name).value.get()->GetCodeName());
    }

    Tree tree{ReadFixture("rules/values.xml")};
    AJobSettingsParser parser;
    AJobSettingsParser::ValueMap values;
    AJobSettingsParser::ValueNameMap names;
};

TEST_F(ValuesFixture, TheFirstElementOfANameWinsAndDefaultIsSkipped) {
    Read("strings", "AStringValue");
    // The extra parentheses keep the macro from taking the comma inside the braces as the end of
    // its first argument.
    EXPECT_EQ((Strings{"a", "b"}), Names());
    EXPECT_EQ("a", CodeName("a"));
    EXPECT_FALSE(values.at("a").validRule.HasTree());
    EXPECT_TRUE(values.at("a").defaultRule.GetText().empty());
}

TEST_F(ValuesFixture, RangesFollowTheExplicitValuesAndSkipTheirIntegers) {
    Read("ints", "AIntegerValue");
    // The explicit values come first, at indexes 0 and 1. The range then adds 4, 6 and 8 and
    // passes over 5 and 7, since "five" and "seven" already stand for those numbers under other
    // names.
    EXPECT_EQ((Strings{"five", "seven", "4", "6", "8"}), Names());
    EXPECT_EQ(5, Integer("five"));
    EXPECT_EQ(6, Integer("6"));
    // The record of a number from a range is kept under "6", but the value's code name is i6, so
    // the two cannot be exchanged in lookups.
    EXPECT_EQ("i6", CodeName("6"));

    // One number; nothing when the minimum is above the maximum; a number already made by
    // an earlier range is dropped by its name.
    Read("ranges", "AIntegerValue");
    EXPECT_EQ((Strings{"3", "2", "4"}), Names());
}

TEST_F(ValuesFixture, BoundsAreUnsigned16BitNumbers) {
    Read("top", "AIntegerValue");
    // -1 reads as 65535 as a bound, but an explicit -1 does not hide 65535.
    EXPECT_EQ((Strings{"m1", "65533", "65534", "65535"}), Names());
    // The bound is taken modulo 65536, so -1 becomes 65535, while the explicit value keeps its
    // sign. The two numbers differ, so both m1 and 65535 are in the list.
    EXPECT_EQ(-1, Integer("m1"));
    EXPECT_EQ(65535, Integer("65535"));
}

TEST_F(ValuesFixture, OnlyUntypedElementsOfMinimumAndMaximumAreRanges) {
    EXPECT_FALSE(AJobSettingsParser::IsRangeValueTag(*tree.At("values not-ranges three")));
    EXPECT_FALSE(AJobSettingsParser::IsRangeValueTag(*tree.At("values not-ranges typed")));
    EXPECT_FALSE(AJobSettingsParser::IsRangeValueTag(*tree.At("values not-ranges half")));
    EXPECT_TRUE(AJobSettingsParser::IsRangeValueTag(*tree.At("values ints r")));
    Read("not-ranges", "AIntegerValue");
    EXPECT_EQ((Strings{"three", "typed", "half"}), Names());
}

TEST_F(ValuesFixture, ARangeInASettingOfAnotherTypeFails) {
    // Read() empties the maps before it reads, so the "a" found after the throw comes from this
    // call: values made before the failure stay in the map and are not rolled back.
    EXPECT_THROW(Read("string-range", "AStringValue"), AQWBadParameterException);
    // The first pass has run.
    EXPECT_EQ(1u, values.count("a"));
}

TEST_F(ValuesFixture, AnUndecodableElementLeavesItsIndexToTheNext) {
    Read("undecodable", "AIntegerValue");
    // Names() also checks the indexes, so this shows "c" at index 1 directly after "a", with no
    // gap for the element that failed.
    EXPECT_EQ((Strings{"a", "c"}), Names());
    EXPECT_EQ(3, Integer("c"));
}

TEST_F(ValuesFixture, FindValueMapEntryInsertsAnEmptyEntryOnce) {
    Read("strings", "AStringValue");
    AJobSettingsParser::SettingValueData& a = AJobSettingsParser::FindValueMapEntry(values, "a");
    EXPECT_FALSE(a.value.empty());
    AJobSettingsParser::SettingValueData& x = AJobSettingsParser::FindValueMapEntry(values, "x");
    EXPECT_TRUE(x.value.empty());
    EXPECT_FALSE(x.validRule.HasTree());
    // The same address means the second call found the entry made by the first. Asking for an
    // unknown name makes the map grow: "a" and "b" become three entries with "x".
    EXPECT_EQ(&x, &AJobSettingsParser::FindValueMapEntry(values, "x"));
    EXPECT_EQ(3u, values.size());
}

TEST(PossibleValues, TheCacheAnswersHitsAndKeepsNoFailure) {
    PrinterFixture printer;
    AAttribute* tag = printer.parser.GetSettingValuesTag(AQWString("QWPaperType"));
    EXPECT_EQ(printer.At("job-settings QWPaperType possible-values"), tag);
    // A hit does not walk the tree again.
    tag->SetAvailable(false);
    // Made unavailable, the element would fail a fresh lookup, as the next setting's does, so
    // getting it here shows that the answer was remembered.
    EXPECT_EQ(tag, printer.parser.GetSettingValuesTag(AQWString("QWPaperType")));

    // A failed lookup caches nothing: a later call walks again.
    AAttribute* quality = printer.At("job-settings QWPrintQuality possible-values");
    quality->SetAvailable(false);
    EXPECT_THROW(printer.parser.GetSettingValuesTag(AQWString("QWPrintQuality")),
                 AQWNotFoundException);
    quality->SetAvailable(true);
    EXPECT_EQ(quality, printer.parser.GetSettingValuesTag(AQWString("QWPrintQuality")));
    EXPECT_THROW(printer.parser.GetSettingValuesTag(AQWString("QWMediaSize")),
                 AQWNotFoundException);
}

TEST(ParserRecords, TheJobSettingsElementIsLookedUpUntilFound) {
    PrinterFixture printer;
    AAttribute* jobSettings = printer.At("job-settings");
    jobSettings->SetAvailable(false);
    EXPECT_THROW(printer.parser.GetJobSettingsRootTag(), AQWNotFoundException);
    jobSettings->SetAvailable(true);
    EXPECT_EQ(jobSettings, printer.parser.GetJobSettingsRootTag());
    EXPECT_EQ(printer.root, printer.parser.GetPrinterRootTag());
    // Kept for the life of the parser.
    jobSettings->SetAvailable(false);
    EXPECT_EQ(jobSettings, printer.parser.GetJobSettingsRootTag());
}

TEST(ParserRecords, GetSettingDataAnswersRecordedSettingsOnly) {
    RuleParser fixture;
    AJobSettingsParser::SettingData& data = fixture.Record("QWDuplex", {"on"});
    EXPECT_EQ(&data, &fixture.parser.GetSettingData(fixture.Setting("QWDuplex")));
    EXPECT_THROW(fixture.parser.GetSettingData(fixture.Setting("QWColorMode")),
                 AQWNotFoundException);
    // data refers to a record of the map that is reset here, so it must not be used after this
    // line.
    fixture.parser.ResetSettingDataMap();
    EXPECT_THROW(fixture.parser.GetSettingData(fixture.Setting("QWDuplex")), AQWNotFoundException);

    AJobSettingsParser::SettingData empty;
    EXPECT_EQ(nullptr, empty.element);
    // A default-constructed record has to set its flags and pointer itself; a plain bool or
    // pointer in a local object has no defined value otherwise.
    EXPECT_FALSE(empty.singleValidValue || empty.hasInitFunction || empty.isMatrix);
    EXPECT_TRUE(empty.values.empty() && empty.validOrder.empty() && empty.defaultOrder.empty());
}

// A job that reports its destruction.
struct WatchedJob : AJobSettings {
    explicit WatchedJob(int* deleted) : AJobSettings(false), fDeleted(deleted) {}
    // Runs although the job is held through a unique_ptr to the base class, since the base
    // destructor is virtual.
    ~WatchedJob() override { ++*fDeleted; }
    int* fDeleted;
};

TEST(ParserRecords, TheParserOwnsTheJobItHolds) {
    int deleted = 0;
    {
        AJobSettingsParser parser;
        EXPECT_EQ(nullptr, parser.GetJob());
        EXPECT_EQ(nullptr, parser.GetPrinterInformation());
        EXPECT_EQ(nullptr, parser.GetSettingDataMap());
        parser.SetJob(std::unique_ptr<AJobSettings>(new WatchedJob(&deleted)));
        // The next job takes the place of one left behind, which is deleted.
        parser.SetJob(std::unique_ptr<AJobSettings>(new WatchedJob(&deleted)));
        EXPECT_EQ(1, deleted);
        // Ownership passes to the caller here: the parser forgets the job, and the count stays at
        // 1 until handed is reset.
        std::unique_ptr<AJobSettings> handed = parser.ReleaseJob();
        EXPECT_EQ(nullptr, parser.GetJob());
        handed.reset();
        EXPECT_EQ(2, deleted);
        parser.SetJob(std::unique_ptr<AJobSettings>(new WatchedJob(&deleted)));
    }
    // A job still held is deleted with the parser.
    EXPECT_EQ(3, deleted);
}

TEST(ParserRecords, CopiesOfAValueRecordShareTheValueAndTheRules) {
    RuleParser fixture;
    AJobSettingsParser::SettingValueData data;
    data.value = ASettingValueResource(AIntegerValue::CreateFromParameters(4));
    data.validRule = AJSRule("not false", 1, &fixture.parser);
    // Parsed before the copy is made so that there is a tree to share; without one the last check
    // could compare two null pointers and prove nothing.
    data.validRule.Parse("v");
    AJobSettingsParser::SettingValueData copy(data);
    EXPECT_EQ(data.value.get(), copy.value.get());
    EXPECT_EQ(data.validRule.GetTree().get(), copy.validRule.GetTree().get());
}

}  // namespace
