// QWSettingValue: makers, casts and questions over the value classes, and the finders of a
// setting's values.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/QWSettingValue.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/AStringValue.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

std::string Text(AQWString const& text) {
    return text.GetCString();
}

TEST(QWSettingValue, MakersOwnTheOneReferenceOfANewValue) {
    ASettingValueResource const on = QWSettingValue::BoolToValue(true);
    ASSERT_FALSE(on.empty());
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
    EXPECT_EQ("i-7", Text(number.ToCodeString()));
    EXPECT_EQ(-7, QWSettingValue::ValueToSInt16(number));
}

TEST(QWSettingValue, ApplicationVersionKeepsItsThirtyTwoBits) {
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
    EXPECT_THROW(QWSettingValue::ValueToSInt16(text), AQWNotFoundException);
    // An ordinal value answers its order under "XMLOrder", never "IntValue".
    EXPECT_THROW(QWSettingValue::ValueToColorOptions(ordinal), AQWNotFoundException);

    EXPECT_THROW(QWSettingValue::GetPrintQualityPrinterID(empty), AQWBadParameterException);
    EXPECT_THROW(QWSettingValue::GetPrintQualityPrinterID(flag), AQWBadParameterException);
    value_cast<AIntegerValue>(number)->SetPrinterID(AQWString("PQ-3"));
    EXPECT_EQ("PQ-3", Text(QWSettingValue::GetPrintQualityPrinterID(number)));
}

}  // namespace
