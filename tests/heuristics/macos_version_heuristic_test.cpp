// The system-version GetValue heuristic: the version number, the search direction, the value
// found once, the bounded search.
#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GetValueTestSupport.h"
#include "HeuristicTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWNotFoundException.h"
#include "heuristics/AJSGetValueMacOSVersionHeuristic.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace get_value_test;
namespace platform = qwplatform::testing;

namespace {

// Every test states the system it runs on: the stand-in's version and call count are state of
// the process, left behind by whatever ran before.
void RunningOn(SInt32 version) {
    platform::ResetCoreServices();
    platform::SetSystemVersion(version);
}

ASetting* AddVersions(AJobSettings& job, std::vector<ASettingValueResource> const& values) {
    ASetting* setting = AddValues(job, "QWOSVersion", values);
    setting->AddGetValueHeuristic(AQWString("AJSGetValueMacOSVersionHeuristic"));
    return setting;
}

}  // namespace

TEST(MacOSVersionHeuristicTest, TheNumberIsMajorTimesTenPlusMinor) {
    const struct {
        SInt32 answer;
        int number;
    } rows[] = {{0x1039, 103}, {0x1049, 104}, {0x1058, 105}, {0x1020, 102},
                {0x1015, 101}, {0x10A2, 110}, {0x0925, 92},  {0, 0}};
    for (auto const& row : rows) {
        EXPECT_EQ(AJSGetValueMacOSVersionHeuristic::VersionNumber(row.answer), row.number)
            << std::hex << row.answer;
    }
}

TEST(MacOSVersionHeuristicTest, TheSearchGoesUpToTenThreeAndDownFromTenFour) {
    struct Row {
        char const* what;
        SInt32 version;  // 0: the Gestalt call fails
        std::vector<int> numbers;
        std::string expected;  // "" when nothing matches: the value comes back unchanged
    };
    const std::vector<Row> rows = {
        {"10.4.9, 103 and 105: down", 0x1049, {103, 105}, "i103"},
        {"10.3.9, 102 and 104: up", 0x1039, {102, 104}, "i104"},
        {"10.5.8, its own", 0x1058, {103, 104, 105}, "i105"},
        {"10.5.8, only newer", 0x1058, {106, 107}, ""},
        {"10.3.9, only older", 0x1039, {101, 102}, ""},
        {"a failed call searches up from 0", 0, {104, 105}, "i104"},
        {"far up", 0x1039, {2000000000}, "i2000000000"},
        {"far down", 0x1058, {-2147483647 - 1}, "i-2147483648"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.version == 0) {
            platform::ResetCoreServices();
            platform::SetGestaltFailure(-5551);
        } else {
            RunningOn(row.version);
        }
        AJobSettings job(false);
        std::vector<ASettingValueResource> values{ASettingValueResource(
            AIntegerValue::CreateFromParameters(AQWString("none"), AQWString("none"), 0))};
        for (int n : row.numbers) values.push_back(Integer(n));
        ASetting* setting = AddVersions(job, values);
        EXPECT_EQ(Code(setting->GetValue()), row.expected.empty() ? "none" : row.expected);
    }
}

TEST(MacOSVersionHeuristicTest, OnlyCodeNamesAsTheSearchWritesThemCount) {
    RunningOn(0x1058);
    AJobSettings job(false);
    // 10.5.8 searches down from 105: none of these is "i" and a number as "i%d" writes it.
    std::vector<ASettingValueResource> values;
    for (char const* name : {"plain", "i", "i0104", "i+104", "i104x", "i 104", "I104"}) {
        values.push_back(engine_test::Value(name));
    }
    ASetting* setting = AddVersions(job, values);
    EXPECT_EQ(Code(setting->GetValue()), "plain");
    EXPECT_EQ(platform::GestaltCallCount(), 1);
    // The search runs again on the next call.
    EXPECT_EQ(Code(setting->GetValue()), "plain");
    EXPECT_EQ(platform::GestaltCallCount(), 2);
}

TEST(MacOSVersionHeuristicTest, TheValueIsFoundOnce) {
    RunningOn(0x1058);
    AJobSettings job(false);
    ASetting* setting = AddVersions(job, {Integer(103), Integer(104), Integer(105)});
    EXPECT_EQ(Code(setting->GetValue()), "i105");
    const long calls = platform::GestaltCallCount();
    EXPECT_EQ(calls, 1);
    platform::SetSystemVersion(0x1039);
    setting->SetValue(Integer(104), false, false);
    EXPECT_EQ(Code(setting->GetValue()), "i105");
    EXPECT_EQ(platform::GestaltCallCount(), calls);

    // A copy of the job searches again, and finds the version of now.
    AJobSettings copy(job);
    EXPECT_EQ(Code(copy.SettingFromCodeName(AQWString("QWOSVersion"))->GetValue()), "i103");
    EXPECT_EQ(platform::GestaltCallCount(), calls + 1);
    EXPECT_EQ(Code(setting->GetValue()), "i105");
}

TEST(MacOSVersionHeuristicTest, ACloneAndAHeuristicWithoutItsSettingSearchAgain) {
    RunningOn(0x1058);
    AJobSettings job(false);
    AddValues(job, "QWOSVersion", {Integer(105)});
    auto heuristic = heuristic_test::CreateByName<IJSGVHeuristic>(
        "AJSGetValueMacOSVersionHeuristic", "QWOSVersion", &job);
    ASettingValueResource value;
    heuristic->Execute(value);
    EXPECT_EQ(Code(value), "i105");
    auto clone = heuristic_test::CloneOf<IJSGVHeuristic>(heuristic.get());
    EXPECT_TRUE(
        dynamic_cast<AJSGetValueMacOSVersionHeuristic*>(clone.get())->GetMatchingValue().empty());
    ASettingValueResource cloned;
    clone->Execute(cloned);
    EXPECT_EQ(Code(cloned), "i105");
    EXPECT_EQ(platform::GestaltCallCount(), 2);

    // The heuristic's own setting missing: the failure passes on, nothing is remembered.
    auto lost = heuristic_test::CreateByName<IJSGVHeuristic>("AJSGetValueMacOSVersionHeuristic",
                                                             "QWMissing", &job);
    ASettingValueResource given = Integer(1);
    EXPECT_THROW(lost->Execute(given), AQWNotFoundException);
    EXPECT_EQ(Code(given), "i1");
    lost->SetSettingCodeName(AQWString("QWOSVersion"));
    lost->Execute(given);
    EXPECT_EQ(Code(given), "i105");

    // Without a job: the value comes back and Gestalt is not asked.
    platform::ResetGestaltCallCount();
    auto jobless = heuristic_test::CreateByName<IJSGVHeuristic>("AJSGetValueMacOSVersionHeuristic",
                                                                "QWOSVersion", &job);
    jobless->SetJobSettings(nullptr);
    ASettingValueResource kept = Integer(2);
    jobless->Execute(kept);
    EXPECT_EQ(Code(kept), "i2");
    EXPECT_EQ(platform::GestaltCallCount(), 0);
}
