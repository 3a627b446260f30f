// What a build of a job's settings leaves out of the description, reported: a rule block with a
// syntax error, a rule naming a setting the job lacks, an unknown value-type class and a set
// member naming no value, each with the rule parser's own message and the offsets of its text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "DescriptionTestSupport.h"
#include "foundation/AQWExceptions.h"
#include "values/ACRSettingValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Block;
using qwtest::DescribedPrinter;
using qwtest::JobSettings;
using qwtest::StringSetting;

namespace {

typedef AJobSettingsParser::BuildDiagnostic Diagnostic;

std::string TypedSetting(std::string const& codeName, std::string const& type,
                         std::string const& value) {
    return "<" + codeName + "><user-name Type=\"STRING\">" + codeName +
           "</user-name><value-type Type=\"STRING\">" + type + "</value-type><possible-values><" +
           value + " Type=\"STRING\">" + value + "</" + value + "></possible-values></" + codeName +
           ">";
}

// One of each kind, in the order a build meets them: value types first, then the rule blocks
// in document order.
std::string const kFlawed = JobSettings(
    StringSetting("A", "a0,a1") +
    StringSetting("B", "b0,b1", Block("valid-values", "b0: A in {a1}. b1 A in {a0}.")) +
    StringSetting("C", "c0,c1", Block("single-valid-value", "c0 if NoSuch in {x}. c1 otherwise.")) +
    TypedSetting("D", "QWNoSuchValueClass", "d0") +
    StringSetting("E", "e0,e1", Block("valid-values", "e0: A in {a0, a7}. e1: A in {a1}.")));

struct Expected {
    Diagnostic::Kind kind;
    char const* setting;
    char const* element;
    char const* message;
    uint64_t start;
    uint64_t end;
};

Expected const kExpected[] = {
    {Diagnostic::kUnknownValueType, "D", "value-type",
     "Unknown value type \"QWNoSuchValueClass\" (its values are made as generic setting values)", 0,
     0},
    {Diagnostic::kRuleSyntaxError, "B", "valid-values", "Expected ':'", 17, 17},
    {Diagnostic::kRuleUnknownSetting, "C", "single-valid-value", "Unknown setting name \"NoSuch\"",
     6, 11},
    {Diagnostic::kRuleUnknownValue, "E", "valid-values",
     "Unknown value \"a7\" of setting \"A\" (the test never holds for it)", 9, 16},
};

void ExpectDiagnostics(AJobSettingsParser const& parser) {
    std::vector<Diagnostic> const& found = parser.GetBuildDiagnostics();
    ASSERT_EQ(sizeof kExpected / sizeof kExpected[0], found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        Expected const& row = kExpected[i];
        SCOPED_TRACE(found[i].ToString());
        EXPECT_EQ(row.kind, found[i].kind);
        EXPECT_EQ(row.setting, qwtest::Text(found[i].setting));
        EXPECT_EQ(row.element, found[i].element);
        EXPECT_EQ(row.message, found[i].message);
        EXPECT_EQ(row.start, found[i].start);
        EXPECT_EQ(row.end, found[i].end);
    }
}

}  // namespace

TEST(BuildDiagnostics, EachDroppedPartIsReportedWithTheParsersMessageAndOffsets) {
    DescribedPrinter printer(kFlawed);
    AJobSettings& job = printer.Build();
    // The build stays lenient: the job is valid, the flawed parts are simply missing.
    EXPECT_TRUE(job.IsValid());
    EXPECT_EQ("b0 b1 / b0", printer.Picks("B"));
    EXPECT_TRUE(printer.Setting("C")->GetDependencies()->empty());
    EXPECT_EQ(AQWString(kDefaultSettingTypeName), printer.Setting("D")->GetValue().type());
    // A set member naming no value never matches: e0 is offered with a0 only.
    EXPECT_EQ("e0 / e0 | e1 / e1", printer.Picks("E"));
    ExpectDiagnostics(printer.parser);
    EXPECT_EQ("C single-valid-value [6, 11]: Unknown setting name \"NoSuch\"",
              printer.parser.GetBuildDiagnostics()[2].ToString());
}

TEST(BuildDiagnostics, EachBuildStartsAFreshListAndASoundDescriptionLeavesItEmpty) {
    DescribedPrinter printer(kFlawed);
    printer.Build();
    printer.Build();
    ExpectDiagnostics(printer.parser);  // the same four, not eight

    DescribedPrinter sound(JobSettings(
        StringSetting("A", "a0,a1") +
        StringSetting("B", "b0,b1", Block("valid-values", "b0: A in {a1, *}. b1: A in {a0}."))));
    sound.Build();
    EXPECT_TRUE(sound.parser.GetBuildDiagnostics().empty());
}

// Each kind alone, in a description with that one flaw: exactly its diagnostic.
struct OneFlaw {
    char const* name;
    std::string settings;
    Expected expected;
};

void PrintTo(OneFlaw const& flaw, std::ostream* out) {
    *out << flaw.name;
}

class BuildDiagnosticsOfOneKind : public ::testing::TestWithParam<OneFlaw> {};

TEST_P(BuildDiagnosticsOfOneKind, IsReportedAlone) {
    DescribedPrinter printer(JobSettings(StringSetting("A", "a0,a1") + GetParam().settings));
    printer.Build();
    std::vector<Diagnostic> const& found = printer.parser.GetBuildDiagnostics();
    ASSERT_EQ(1u, found.size());
    Expected const& row = GetParam().expected;
    EXPECT_EQ(row.kind, found[0].kind);
    EXPECT_EQ(row.setting, qwtest::Text(found[0].setting));
    EXPECT_EQ(row.element, found[0].element);
    EXPECT_EQ(row.message, found[0].message);
    EXPECT_EQ(row.start, found[0].start);
    EXPECT_EQ(row.end, found[0].end);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BuildDiagnosticsOfOneKind,
    ::testing::Values(
        OneFlaw{"UnknownValueType", TypedSetting("D", "QWNoSuchValueClass", "d0"), kExpected[0]},
        OneFlaw{"RuleSyntaxError",
                StringSetting("B", "b0,b1", Block("valid-values", "b0: A in {a1}. b1 A in {a0}.")),
                kExpected[1]},
        OneFlaw{"RuleUnknownSetting",
                StringSetting("C", "c0,c1",
                              Block("single-valid-value", "c0 if NoSuch in {x}. c1 otherwise.")),
                kExpected[2]},
        OneFlaw{
            "RuleUnknownValue",
            StringSetting("E", "e0,e1", Block("valid-values", "e0: A in {a0, a7}. e1: A in {a1}.")),
            kExpected[3]},
        // A rule that parses but cannot be judged: "not" of a setting, not of a test.
        OneFlaw{"RuleEvaluationError",
                StringSetting("E", "e0,e1", Block("valid-values", "e0: not A.")),
                Expected{Diagnostic::kRuleEvaluationError, "E", "valid-values",
                         "Operand of the 'not' operator must be a boolean value", 4, 6}},
        // An entry naming a value the setting lacks gives its rule to nobody.
        OneFlaw{"EntryNamingNoValue",
                StringSetting("E", "e0,e1", Block("valid-values", "e0,e9: A in {a0}.")),
                Expected{Diagnostic::kRuleUnknownValue, "E", "valid-values",
                         "Unknown value \"e9\" of setting \"E\" (the entry's rule is given to "
                         "no value)",
                         3, 4}}),
    [](::testing::TestParamInfo<OneFlaw> const& info) { return std::string(info.param.name); });

// A build refused for a matrix over a setting without described values keeps a note naming
// the matrix's setting and the axis, since the exception carries its code alone.
TEST(BuildDiagnostics, ARefusedMatrixNamesItsSettingAndAxis) {
    DescribedPrinter printer(JobSettings(
        StringSetting("U", "u0,u1", "<used-by-application Type=\"BOOLEAN\">Y"
                                    "</used-by-application>") +
        "<M><user-name Type=\"STRING\">M</user-name><value-type "
        "Type=\"STRING\">AStringValue</value-type><matrix-values Type=\"MATRIX\" "
        "Axes=\"UEnabledState\"><_ANY_><m0 Type=\"STRING\">m0</m0></_ANY_>"
        "<mutable-enabled><m1 Type=\"STRING\">m1</m1></mutable-enabled></matrix-values></M>"));
    EXPECT_THROW(printer.Build(), AQWBadParameterException);
    std::vector<Diagnostic> const& found = printer.parser.GetBuildDiagnostics();
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(Diagnostic::kMatrixAxisWithoutValues, found[0].kind);
    EXPECT_EQ("M matrix-values: Matrix axis \"UEnabledState\" has no values of the description "
              "(the build is refused)",
              found[0].ToString());
}
