// QWSettingValue: makers, casts and questions over the value classes, and the finders of a
// setting's values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/APaperType.h"
#include "values/AStringValue.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Returns a std::string so that EXPECT_EQ compares characters; given two char pointers it would
// compare their addresses.
std::string Text(AQWString const& text) {
    return text.GetCString();
}

TEST(QWSettingValue, MakersOwnTheOneReferenceOfANewValue) {
    ASettingValueResource const on = QWSettingValue::BoolToValue(true);
    ASSERT_FALSE(on.empty());
    // A count of one shows that the resource took over the reference the new value was created
    // with and did not add a second, which would keep the value from being freed.
    EXPECT_EQ(1u, on.get()->GetRetainCount());
    EXPECT_EQ("ABooleanValue", Text(on.type()));
    EXPECT_EQ("true", Text(on.ToCodeString()));
    EXPECT_TRUE(QWSettingValue::ValueToBool(on));
    EXPECT_FALSE(QWSettingValue::ValueToBool(QWSettingValue::BoolToValue(false)));

    ASettingValueResource const text = QWSettingValue::StringToValue(AQWString("Report"));
    EXPECT_EQ("AStringValue", Text(text.type()));
    EXPECT_EQ("Report", Text(text.ToCodeString()));
    EXPECT_EQ("Report", Text(QWSettingValue::ValueToString(text)));

    ASettingValueResource const number = QWSettingValue::SInt32ToValue(-7);
    EXPECT_EQ(1u, number.get()->GetRetainCount());
    // An integer's code string is the letter "i" followed by its decimal digits and sign, so -7
    // gives "i-7". A string value's code string is simply its text.
    EXPECT_EQ("i-7", Text(number.ToCodeString()));
    EXPECT_EQ(-7, QWSettingValue::ValueToSInt16(number));
}

TEST(QWSettingValue, ApplicationVersionKeepsItsThirtyTwoBits) {
    // Three of the versions have the top bit set and turn negative as an int: 0xFFFFFFFF is stored
    // as -1. Casting back to unsigned must restore the same bits.
    for (unsigned int version : {0u, 0x02030300u, 0x80000000u, 0xFFFFFFFFu, 0x9A000001u}) {
        SCOPED_TRACE(version);
        ASettingValueResource const value = QWSettingValue::AppVersionNumberToValue(version);
        EXPECT_EQ(static_cast<int>(version), value_cast<AIntegerValue>(value)->GetValue());
        EXPECT_EQ(version,
                  static_cast<unsigned int>(QWSettingValue::ValueToAppVersionNumber(value)));
    }
    EXPECT_GT(0, QWSettingValue::ValueToAppVersionNumber(
                     QWSettingValue::AppVersionNumberToValue(0x80000000u)));
}

TEST(QWSettingValue, IntegerQuestionsHandOutTheWholeNumber) {
    using Question = std::function<int(ASettingValueResource const&)>;
    Question const questions[] = {
        QWSettingValue::ValueToSupportedCustomMedia, QWSettingValue::ValueToGlossEnhancerOption,
        QWSettingValue::ValueToColorOptions,         QWSettingValue::ValueToOrientation,
        QWSettingValue::ValueToAppVersionNumber,     QWSettingValue::ValueToSInt16,
    };
    // The numbers lie on and beyond the 16-bit limits. Cut to 16 bits, 65537 would become 1 and
    // -70000 would become -4464, so the check proves that even ValueToSInt16 returns the full int.
    for (int n : {65537, -70000, 32767, -32768, 0}) {
        ASettingValueResource const value = QWSettingValue::SInt32ToValue(n);
        for (Question const& question : questions) EXPECT_EQ(n, question(value)) << n;
    }
}

// Questions raise AQWNotFoundException; casts raise AQWBadParameterException.
TEST(QWSettingValue, QuestionsAndCastsFailTheirOwnWay) {
    ASettingValueResource const empty;
    ASettingValueResource const flag = QWSettingValue::BoolToValue(true);
    ASettingValueResource const number = QWSettingValue::SInt32ToValue(3);
    ASettingValueResource const text = QWSettingValue::StringToValue(AQWString("3"));
    ASettingValueResource const ordinal(ACRSettingValue::Create(AOrdinalValue::kTypeName));

    EXPECT_THROW(QWSettingValue::ValueToBool(empty), AQWNotFoundException);
    EXPECT_THROW(QWSettingValue::ValueToBool(number), AQWNotFoundException);
    EXPECT_THROW(QWSettingValue::ValueToString(empty), AQWNotFoundException);
    EXPECT_THROW(QWSettingValue::ValueToString(number), AQWNotFoundException);
    EXPECT_THROW(QWSettingValue::ValueToSInt16(empty), AQWNotFoundException);
    EXPECT_THROW(QWSettingValue::ValueToSInt16(flag), AQWNotFoundException);
    // The text "3" is not parsed as a number; what counts is the kind of value, not whether its
    // text looks numeric.
    EXPECT_THROW(QWSettingValue::ValueToSInt16(text), AQWNotFoundException);
    // An ordinal value answers its order under "XMLOrder", never "IntValue".
    EXPECT_THROW(QWSettingValue::ValueToColorOptions(ordinal), AQWNotFoundException);

    EXPECT_THROW(QWSettingValue::GetPrintQualityPrinterID(empty), AQWBadParameterException);
    EXPECT_THROW(QWSettingValue::GetPrintQualityPrinterID(flag), AQWBadParameterException);
    // The resource is const, but that covers the handle alone: the value it refers to can still be
    // changed, and others who share it would see the change.
    value_cast<AIntegerValue>(number)->SetPrinterID(AQWString("PQ-3"));
    EXPECT_EQ("PQ-3", Text(QWSettingValue::GetPrintQualityPrinterID(number)));
}

TEST(QWSettingValue, PaperMakersAndCasts) {
    ASettingValueResource const size = QWSettingValue::CreateMediaSizeValue();
    ASettingValueResource const type = QWSettingValue::CreateMediaTypeValue();
    // The paper source is created by its type name through the general factory, which hands over a
    // new reference just as the two makers do.
    ASettingValueResource const source(ACRSettingValue::Create(APaperSource::kTypeName));
    ASSERT_FALSE(size.empty());
    ASSERT_FALSE(type.empty());
    EXPECT_EQ(1u, size.get()->GetRetainCount());
    EXPECT_EQ("APaperSize", Text(size.type()));
    EXPECT_EQ("APaperType", Text(type.type()));

    EXPECT_EQ(size.get(), QWSettingValue::ValueToPaperSize(size));
    EXPECT_EQ(type.get(), QWSettingValue::ValueToPaperType(type));
    EXPECT_EQ(source.get(), QWSettingValue::ValueToPaperSource(source));
    EXPECT_EQ(1u, size.get()->GetRetainCount());  // casts borrow

    ASettingValueResource const empty;
    // The paper classes are not interchangeable: a cast to the wrong one raises an exception, and
    // so does an empty resource, so callers need no null check on the result.
    EXPECT_THROW(QWSettingValue::ValueToPaperType(size), AQWBadParameterException);
    EXPECT_THROW(QWSettingValue::ValueToPaperSize(type), AQWBadParameterException);
    EXPECT_THROW(QWSettingValue::ValueToPaperSource(type), AQWBadParameterException);
    EXPECT_THROW(QWSettingValue::ValueToPaperType(empty), AQWBadParameterException);
    EXPECT_THROW(QWSettingValue::ValueToPaperSize(QWSettingValue::SInt32ToValue(1)),
                 AQWBadParameterException);
}

TEST(QWSettingValue, PaperSizeToValueMakesASeparateCopy) {
    ASettingValueResource const original = QWSettingValue::CreateMediaSizeValue();
    APaperSize* const size = QWSettingValue::ValueToPaperSize(original);
    size->SetCodeName(AQWString("letter"));
    // The third number is the bottom edge, which the last check on this rectangle reads back as
    // 783.
    size->SetPaperRect(PMRect{-9, -9, 783, 603});

    ASettingValueResource const copy = QWSettingValue::PaperSizeToValue(*size);
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(original.get(), copy.get());
    EXPECT_EQ(1u, copy.get()->GetRetainCount());
    EXPECT_EQ("letter", Text(copy.ToCodeString()));
    // Changes the copy's bottom edge to 10. If the two values shared one object, the original
    // would show 10 below instead of 783.
    QWSettingValue::ValueToPaperSize(copy)->SetPaperRect(PMRect{0, 0, 10, 10});
    EXPECT_EQ(783, size->GetPaperRect().bottom);

    // Without a code name nothing can be copied.
    ASettingValueResource const unnamed = QWSettingValue::CreateMediaSizeValue();
    // A missing code name is signalled by an empty resource, not by an exception, so callers have
    // to test the result before using it.
    EXPECT_TRUE(
        QWSettingValue::PaperSizeToValue(*QWSettingValue::ValueToPaperSize(unnamed)).empty());
}

// A setting of integer values named by code name; values 1, 2, ... in the order given.
struct IntegerSetting {
    AJobSettings job{false};
    ASetting* setting = nullptr;
    std::vector<ASettingValueResource> values;

    // The entries must not be empty, because the first one becomes the default through front().
    explicit IntegerSetting(std::vector<std::pair<char const*, int>> const& entries) {
        auto made = std::make_unique<ASetting>(AQWString("QWManualBorderlessStatus"),
                                               AQWString("Status"), false);
        ValuePick<ASettingValueResource> pick;
        for (auto const& entry : entries)
            values.emplace_back(AIntegerValue::CreateFromParameters(
                AQWString(entry.first), AQWString(entry.first), entry.second));
        // The pick and the values member refer to the same value objects, so tests can compare
        // pointers to tell a shared value from a copy.
        pick.values() = values;
        pick.defaultVal() = values.front();
        made->SetDefaultValidValues(pick);
        // The job gets the raw pointer first and the unique_ptr lets go afterwards. Since a
        // refused setting stays the caller's, an exception here would still free it, and releasing
        // earlier would leak it.
        job.AddSetting(made.get());
        setting = made.release();
    }
};

TEST(QWSettingValue, FindValueMatchingIntValueTakesTheLowestReference) {
    // Two entries carry the number 5, at references 2 and 3. The lower reference wins, so the
    // search must return "five-a", which is values[1].
    IntegerSetting const s({{"seven", 7}, {"five-a", 5}, {"five-b", 5}});
    ASettingValueResource const found = FindValueMatchingIntValue(s.setting, 5);
    EXPECT_EQ("five-a", Text(found.ToCodeString()));
    EXPECT_EQ(s.values[1].get(), found.get());  // the setting's own value, shared
    EXPECT_EQ("seven",
              Text(QWSettingValue::CreateManualBorderlessStatusValue(s.setting, 7).ToCodeString()));
    EXPECT_THROW(FindValueMatchingIntValue(s.setting, 6), AQWBadParameterException);
    EXPECT_THROW(QWSettingValue::CreateManualBorderlessStatusValue(s.setting, 6),
                 AQWBadParameterException);

    // Values that answer no "IntValue" are passed over.
    AJobSettings job(false);
    auto made = std::make_unique<ASetting>(AQWString("QWGlossEnhancer"), AQWString("G"), false);
    ValuePick<ASettingValueResource> pick;
    // Both texts are bait: "5" reads like the number searched for and "i1" like the code string of
    // the integer 1. Neither is an integer value, so both searches end in an exception.
    pick.values() = {QWSettingValue::StringToValue(AQWString("5")),
                     QWSettingValue::StringToValue(AQWString("i1"))};
    pick.defaultVal() = pick.values().front();
    made->SetDefaultValidValues(pick);
    job.AddSetting(made.get());
    ASetting* const strings = made.release();
    EXPECT_THROW(FindValueMatchingIntValue(strings, 5), AQWBadParameterException);
    EXPECT_THROW(FindValueMatchingIntValue(strings, 1), AQWBadParameterException);
}

TEST(QWSettingValue, FindValueMatchingCodeNameSearchesTheWholeTable) {
    IntegerSetting s({{"low", 1}, {"mid", 2}, {"high", 3}});
    // "low" leaves every pick but stays in the table.
    ValuePick<ASettingValueResource> narrowed;
    // The new pick leaves out "low" without erasing it: a value once given to the setting stays in
    // its table, and the two kinds of search differ in whether they see it.
    narrowed.values() = {s.values[1], s.values[2]};
    narrowed.defaultVal() = s.values[1];
    s.setting->SetDefaultValidValues(narrowed);

    EXPECT_EQ(s.values[0].get(), FindValueMatchingCodeName(s.setting, AQWString("low")).get());
    // The member function of the same name looks at the current picks and answers a miss with an
    // empty resource; the free function searches the whole table and raises. The integer search
    // below also ignores values outside the picks.
    EXPECT_TRUE(s.setting->FindValueMatchingCodeName(AQWString("low")).empty());
    EXPECT_THROW(FindValueMatchingIntValue(s.setting, 1), AQWBadParameterException);
    EXPECT_EQ(
        "mid",
        Text(QWSettingValue::CreateGlossEnhancerValue(s.setting, AQWString("mid")).ToCodeString()));
    EXPECT_EQ(
        "high",
        Text(QWSettingValue::CreateEnabledStateValue(s.setting, AQWString("high")).ToCodeString()));
    // "Mid" differs from the existing "mid" in its capital alone, so the match is case sensitive.
    // Both makers pass a miss on as the same exception as the finder.
    for (char const* missing : {"Mid", "none", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_THROW(FindValueMatchingCodeName(s.setting, AQWString(missing)),
                     AQWBadParameterException);
        EXPECT_THROW(QWSettingValue::CreateGlossEnhancerValue(s.setting, AQWString(missing)),
                     AQWBadParameterException);
        EXPECT_THROW(QWSettingValue::CreateEnabledStateValue(s.setting, AQWString(missing)),
                     AQWBadParameterException);
    }
}

}  // namespace
