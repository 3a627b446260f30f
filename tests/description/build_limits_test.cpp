// The limits of a whole build: evaluations summed over the description, values per setting and
// per description, rule text parsed; the descriptions beyond them are refused before the work
// they bound, and the ones within keep their cost in proportion to their size.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

#include "DescriptionTestSupport.h"
#include "foundation/AQWExceptions.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Block;
using qwtest::DescribedPrinter;
using qwtest::JobSettings;
using qwtest::StringSetting;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The kept inputs the build's fuzz target replays: whole attribute files, the printer at
// "ostrel printers qw9000".
std::string Regression(char const* name) {
    std::ifstream in(std::string(QW_SOURCE_DIR) + "/fuzz/regressions/job_settings_build/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct FilePrinter {
    explicit FilePrinter(std::string const& xml)
        : policy(ATravineAttribLoadPolicy::kOstrel, false) {
        folder.Write("printer.xml", xml);
        mgr.get()->Load(AQWString(folder.Path().c_str()), 0, policy, AQWString("printer.xml"));
        info.attributeMgr = mgr.get();
        info.printerRoot = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
        info.region = "US";
    }
    qwtest::TempFolder folder;
    ATravineAttribLoadPolicy policy;
    qwtest::MgrOwner mgr = qwtest::NewMgr();
    qwtest::RecordingPrinterInformation info;
    AJobSettingsParser parser;
};

// The process's peak resident size in MiB.
long PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

std::string IntegerSetting(std::string const& codeName, std::string const& ranges,
                           std::string const& extra = "") {
    return "<" + codeName + "><user-name Type=\"STRING\">" + codeName +
           "</user-name><value-type Type=\"STRING\">AIntegerValue</value-type><possible-values>" +
           ranges + "</possible-values>" + extra + "</" + codeName + ">";
}

std::string Range(int minimum, int maximum, int tag = 0) {
    std::string const name = "r" + std::to_string(tag);
    return "<" + name + "><minimum Type=\"INTEGER\">" + std::to_string(minimum) +
           "</minimum><maximum Type=\"INTEGER\">" + std::to_string(maximum) + "</maximum></" +
           name + ">";
}

TEST(BuildLimits, DescriptionsBeyondALimitAreRefusedBeforeAnyEvaluation) {
    // Each stood for seconds to minutes and hundreds of megabytes to gigabytes of work.
    char const* const inputs[] = {
        "two-ranges-one-rule",                        // 6144 x 6144 evaluations
        "four-settings-million-combinations",         // 4 x 10^6 evaluations
        "thirty-full-ranges",                         // 30 x 65536 values
        "quoted-star-rule-over-ten-thousand-values",  // 10,000 trees of 200 KB of text
        "star-rule-over-ten-thousand-values",         // 10,000 walks of a 200 KB set
    };
    for (char const* name : inputs) {
        std::string const xml = Regression(name);
        ASSERT_FALSE(xml.empty()) << name;
        FilePrinter printer(xml);
        EXPECT_THROW(printer.parser.CreateJobSettings(printer.info), AQWBadParameterException)
            << name;
        EXPECT_EQ(0u, printer.parser.GetRuleEvaluationCount()) << name;
    }
    if (!kSanitized) {
        EXPECT_LT(PeakMiB(), 100);
    }
}

TEST(BuildLimits, EvaluationsAreSummedOverTheDescription) {
    // Two settings of 500 values and settings of one value over both: 250,000 evaluations
    // each, so three fit and four do not, though each alone is within its table's limit.
    std::string dependencies;
    std::string rule;
    for (int k = 0; k < 2; ++k) {
        std::string const name = "D" + std::to_string(k);
        dependencies += IntegerSetting(name, Range(0, 499));
        rule += std::string(k == 0 ? "" : " and ") + name + " in {1}";
    }
    uint64_t const each = 500 * 500;
    static_assert(1000 + 3 * 250000 <= AJobSettingsParser::kMaxEvaluations &&
                      1000 + 4 * 250000 > AJobSettingsParser::kMaxEvaluations,
                  "three settings fit, four do not");
    auto settings = [&](int count) {
        std::string out = dependencies;
        for (int k = 0; k < count; ++k) {
            out += StringSetting("S" + std::to_string(k), "s",
                                 Block("valid-values", "s: not (" + rule + ")."));
        }
        return JobSettings(out);
    };
    DescribedPrinter four(settings(4));
    EXPECT_THROW(four.Build(), AQWBadParameterException);
    EXPECT_EQ(0u, four.parser.GetRuleEvaluationCount());
    DescribedPrinter three(settings(3));
    three.Build();
    EXPECT_EQ(3 * each, three.parser.GetRuleEvaluationCount());
}

TEST(BuildLimits, TheRuleTextEvaluationsWalkIsCounted) {
    // 1,000 values of one shared rule: a set a little shorter than a thousandth of the limit
    // passes, one a little longer would walk more than the limit.
    auto description = [](std::size_t setLength) {
        std::string members = "0";
        while (members.size() < setLength) members += ",x";
        return JobSettings(IntegerSetting("A", Range(0, 999),
                                          Block("valid-values", "*: * in {" + members + "}.")));
    };
    std::size_t const share = AJobSettingsParser::kMaxEvaluatedRuleText / 1000;
    DescribedPrinter within(description(share - 1000));
    within.Build();
    EXPECT_EQ(1000u, within.parser.GetRuleEvaluationCount());
    DescribedPrinter beyond(description(share + 1000));
    EXPECT_THROW(beyond.Build(), AQWBadParameterException);
    EXPECT_EQ(0u, beyond.parser.GetRuleEvaluationCount());
}

TEST(BuildLimits, ValuesAreCountedPerSettingAndPerDescription) {
    // A full range of 16-bit numbers fills a setting; one explicit value more is refused.
    std::string const full = Range(0, 65535);
    std::string const explicitValue = "<x Type=\"INTEGER\">-5</x>";
    DescribedPrinter one(JobSettings(IntegerSetting("A", full)));
    one.Build();
    EXPECT_EQ(AJobSettingsParser::kMaxValuesPerSetting,
              one.parser.GetSettingData(one.Setting("A")).values.size());
    DescribedPrinter more(JobSettings(IntegerSetting("A", explicitValue + full)));
    EXPECT_THROW(more.Build(), AQWBadParameterException);
    // Two settings of 50,000 values fill the description; one value more is refused.
    DescribedPrinter two(
        JobSettings(IntegerSetting("A", Range(0, 49999)) + IntegerSetting("B", Range(0, 49999))));
    two.Build();
    DescribedPrinter three(JobSettings(IntegerSetting("A", Range(0, 49999)) +
                                       IntegerSetting("B", Range(0, 49999)) +
                                       StringSetting("C", "c")));
    EXPECT_THROW(three.Build(), AQWBadParameterException);
}

TEST(BuildLimits, ARangeWhoseNumbersExistAddsNothing) {
    // 3,000 copies of one range and ranges overlapping it: the numbers are made once each, in
    // the order of the ranges, after the explicit values.
    std::string ranges = "<x Type=\"INTEGER\">5</x>";
    for (int k = 0; k < 3000; ++k) ranges += Range(0, 999, k);
    ranges += Range(990, 1002, 3000) + Range(1001, 1001, 3001) + Range(3, 2, 3002);
    DescribedPrinter printer(JobSettings(IntegerSetting("A", ranges)));
    printer.Build();
    AJobSettingsParser::SettingData const& data =
        printer.parser.GetSettingData(printer.Setting("A"));
    ASSERT_EQ(1003u, data.values.size());
    ASSERT_EQ(1003u, data.valueNames.size());
    unsigned int index = 0;
    for (auto const& entry : data.valueNames) {
        EXPECT_EQ(index, entry.first);
        std::string const expected = index == 0   ? "x"
                                     : index <= 5 ? std::to_string(index - 1)
                                                  : std::to_string(index);
        EXPECT_EQ(expected, entry.second) << index;
        ++index;
    }
}

TEST(BuildLimits, OneStarRuleIsKeptOnceForAllItsValues) {
    // A rule of 4 KB over 2,000 values: one text and one tree, shared.
    std::string members = "0";
    while (members.size() < 4000) members += ",x";
    DescribedPrinter printer(JobSettings(IntegerSetting(
        "A", Range(0, 1999), Block("valid-values", "*: * in {" + members + "} or true."))));
    printer.Build();
    AJobSettingsParser::SettingData const& data =
        printer.parser.GetSettingData(printer.Setting("A"));
    ASSERT_EQ(2000u, data.values.size());
    AJSRule const& first = data.values.at("0").validRule;
    ASSERT_TRUE(first.HasTree());
    for (auto const& entry : data.values) {
        ASSERT_EQ(&first.GetText(), &entry.second.validRule.GetText()) << entry.first;
        ASSERT_EQ(first.GetTree(), entry.second.validRule.GetTree()) << entry.first;
    }
    EXPECT_EQ(2000u, printer.Setting("A")->GetDefaultValidValues().values().size());
    if (!kSanitized) {
        EXPECT_LT(PeakMiB(), 100);
    }
}

TEST(BuildLimits, RuleTextParsedPerValueIsCounted) {
    // A quoted "*" gives every value a tree of its own: 100 values of a rule just under a
    // hundredth of the limit pass, of one just over it they are refused.
    auto description = [](std::size_t ruleLength) {
        std::string rule = "true or Printer has attribute \"* ";
        rule.append(ruleLength - rule.size() - 1, 'x');
        rule += "\"";
        return JobSettings(
            IntegerSetting("A", Range(0, 99), Block("valid-values", "*: " + rule + ".")));
    };
    std::size_t const share = AJobSettingsParser::kMaxRuleText / 100;
    DescribedPrinter within(description(share - 100));
    within.Build();
    AJobSettingsParser::SettingData const& data = within.parser.GetSettingData(within.Setting("A"));
    EXPECT_NE(data.values.at("0").validRule.GetTree(), data.values.at("1").validRule.GetTree());
    DescribedPrinter beyond(description(share + 100));
    EXPECT_THROW(beyond.Build(), AQWBadParameterException);
    EXPECT_EQ(0u, beyond.parser.GetRuleEvaluationCount());
}

}  // namespace
