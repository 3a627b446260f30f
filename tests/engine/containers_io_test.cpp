// Reading a job from a settings container and writing it back: access bits, the
// read-from-ticket heuristics, weights, skipped and fatal failures, the write rules by
// system version, the priority pass, application and synthetic settings.
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "ContainerTestSupport.h"
#include "SolverTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"

using namespace engine_test;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::kNotApplicableHiddenState;
using com_qw_dropwell_util_2_3_3::kTicketNoAccess;
using com_qw_dropwell_util_2_3_3::kTicketReadOnly;
using com_qw_dropwell_util_2_3_3::kTicketWriteOnly;

namespace {

std::string Joined(std::vector<std::string> const& names) {
    std::string text;
    for (auto const& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

// Settings A..E, values x0 (current) and x1 each.
void BuildFive(AJobSettings& job) {
    for (char const* name : {"A", "B", "C", "D", "E"}) AddSetting(job, name, {"x0", "x1"});
}

ASetting* S(AJobSettings& job, char const* name) {
    return job.SettingFromCodeName(AQWString(name));
}

}  // namespace

// --- reading

TEST(ContainerRead, AccessBitsAndReadHeuristics) {
    RegisterTestHeuristics();
    AJobSettings job(false);
    BuildFive(job);
    S(job, "A")->SetTicketAccess(kTicketWriteOnly);
    S(job, "B")->SetTicketAccess(kTicketReadOnly);
    S(job, "C")->AddReadFromJobTicketHeuristic(AQWString("ATestRFJTHeuristic"));
    S(job, "D")->AddReadFromJobTicketHeuristic(AQWString("ATestRFJTHeuristic"));
    Hooks().readFromJobTicket = [](IJSHeuristic* heuristic, ASettingValueResource& value) {
        // C's heuristic empties the value, D's turns it back to x0.
        if (heuristic->GetSettingCodeName() == AQWString("C")) {
            value = ASettingValueResource();
        } else {
            value = Value("x0");
        }
    };
    AMapContainer container;
    for (char const* name : {"A", "B", "C", "D", "E"}) container.entries[name] = Value("x1");
    job.ReadFromContainer(container, true);
    EXPECT_EQ("x0", Current(S(job, "A")));  // write only: not read
    EXPECT_EQ("x1", Current(S(job, "B")));
    EXPECT_EQ("x0", Current(S(job, "C")));  // emptied by its heuristic
    EXPECT_EQ("x0", Current(S(job, "D")));
    EXPECT_EQ("x1", Current(S(job, "E")));
    EXPECT_EQ("B,C,D,E", Joined(container.reads));
    // Unchanged settings keep weight 1; changed ones take the ticket weight.
    EXPECT_EQ(1u, S(job, "C")->GetWeight());
    EXPECT_EQ(1u, S(job, "D")->GetWeight());
    EXPECT_EQ(20u, S(job, "E")->GetWeight());
    Hooks().readFromJobTicket = nullptr;

    // A read-only setting is never written.
    container.writes.clear();
    job.WriteToContainer(true, container, nullptr, nullptr);
    EXPECT_EQ("A,C,D,E", Joined(container.writes));
}

TEST(ContainerRead, WeightsRiseOnlyWhenChangedAndOnlyUpwards) {
    struct Row {
        unsigned long weight;
        unsigned int ticketWeight;
        bool changes;
        bool raise;
        unsigned long expected;
    } const rows[] = {
        {1, 20, true, true, 20},
        {30, 20, true, true, 30},
        {1, 20, false, true, 1},
        {1, 20, true, false, 1},
        {20, 20, true, true, 20},
        {1, 4294967295u, true, true, 4294967295u},
        {4294967296UL, 4294967295u, true, true, 4294967296UL},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::to_string(row.weight) + " " + std::to_string(row.ticketWeight));
        AJobSettings job(false);
        ASetting* a = AddSetting(job, "A", {"x0", "x1"});
        a->SetWeight(row.weight);
        a->SetTicketWeight(row.ticketWeight);
        AMapContainer container;
        container.entries["A"] = Value(row.changes ? "x1" : "x0");
        job.ReadFromContainer(container, row.raise);
        EXPECT_EQ(row.expected, a->GetWeight());
    }
    // A companion read like any setting keeps weight 0.
    AJobSettings job(false);
    ASetting* a = AddSetting(job, "A", {"x0"});
    ASetting* companion = SetState(a, com_qw_dropwell_util_2_3_3::kMutableEnabledState);
    companion->SetTicketAccess(com_qw_dropwell_util_2_3_3::kTicketReadWrite);
    companion->SetTicketWeight(20);
    AMapContainer container;
    container.entries["AEnabledState"] = StateValue(kNotApplicableHiddenState);
    job.ReadFromContainer(container, true);
    EXPECT_EQ(kNotApplicableHiddenState, a->GetEnabledState());
    EXPECT_EQ(0u, companion->GetWeight());
}

TEST(ContainerRead, SkippedFailuresAgainstFailuresThatEndTheRead) {
    struct Row {
        char const* name;
        std::function<void()> failure;
        bool skipped;
    };
    const std::vector<Row> rows = {
        {"not found", [] { throw com_qw_dropwell_util_2_3_3::AQWNotFoundException(); }, true},
        {"-9589", [] { throw AQWException(-9589, nullptr, 0, nullptr); }, true},
        {"-9583", [] { throw AQWException(-9583, nullptr, 0, nullptr); }, true},
        {"-30893", [] { throw AQWException(-30893, nullptr, 0, nullptr); }, true},
        {"-50", [] { throw AQWBadParameterException(); }, false},
        {"-9590", [] { throw AQWException(-9590, nullptr, 0, nullptr); }, false},
        {"std", [] { throw std::runtime_error("container"); }, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        AJobSettings job(false);
        BuildFive(job);
        AMapContainer container;
        for (char const* name : {"A", "B", "C", "D", "E"}) container.entries[name] = Value("x1");
        container.readFailures["C"] = row.failure;
        if (row.skipped) {
            job.ReadFromContainer(container, true);
            EXPECT_EQ("x1", Current(S(job, "D")));
            EXPECT_EQ("x1", Current(S(job, "E")));
        } else {
            EXPECT_ANY_THROW(job.ReadFromContainer(container, true));
            EXPECT_EQ("x0", Current(S(job, "D")));
        }
        EXPECT_EQ("x1", Current(S(job, "B")));
        EXPECT_EQ(20u, S(job, "B")->GetWeight());
        EXPECT_EQ("x0", Current(S(job, "C")));
        EXPECT_EQ(1u, S(job, "C")->GetWeight());
        EXPECT_TRUE(NoTemporaryValues(job));
    }
    {
        // The exceptions pass as they are; a foreign one becomes AQWInternalException.
        AJobSettings job(false);
        BuildFive(job);
        AMapContainer container;
        container.readFailures["B"] = [] { throw AQWBadParameterException(); };
        EXPECT_THROW(job.ReadFromContainer(container, false), AQWBadParameterException);
        container.readFailures["B"] = [] { throw std::runtime_error("x"); };
        EXPECT_THROW(job.ReadFromContainer(container, false), std::runtime_error);
        container.readFailures["B"] = [] { throw 7; };
        EXPECT_THROW(job.ReadFromContainer(container, false), AQWInternalException);
    }
    {
        // A value the setting does not know is skipped.
        AJobSettings job(false);
        BuildFive(job);
        AMapContainer container;
        container.entries["B"] = Value("unknown");
        container.entries["C"] = Value("x1");
        job.ReadFromContainer(container, true);
        EXPECT_EQ("x0", Current(S(job, "B")));
        EXPECT_EQ("x1", Current(S(job, "C")));
    }
}

// --- writing

namespace {

class ContainerWrite : public ::testing::Test {
protected:
    void SetUp() override { qwplatform::testing::ResetCoreServices(); }
    void TearDown() override { qwplatform::testing::ResetCoreServices(); }

    // A at its baseline value with weight 1, B at it with weight 20, C changed, D not
    // applicable at the baseline value, E not applicable and changed.
    void Build(AJobSettings& job, AJobSettings& baseline) {
        BuildFive(job);
        SetState(S(job, "D"), kNotApplicableHiddenState);
        SetState(S(job, "E"), kNotApplicableHiddenState);
        baseline = job;
        S(job, "B")->SetWeight(20);
        SetCurrent(S(job, "C"), "x1");
        SetCurrent(S(job, "E"), "x1");
    }

    std::string Written(SInt32 version, bool withBaseline, bool failGestalt = false) {
        qwplatform::testing::ResetCoreServices();
        qwplatform::testing::SetSystemVersion(version);
        if (failGestalt) qwplatform::testing::SetGestaltFailure(-5551);
        AJobSettings job(false);
        AJobSettings baseline(false);
        Build(job, baseline);
        AMapContainer container;
        job.WriteToContainer(true, container, withBaseline ? &baseline : nullptr, nullptr);
        return Joined(container.writes);
    }
};

}  // namespace

TEST_F(ContainerWrite, RulesBySystemVersion) {
    // 10.2: at the baseline with weight 1 and absent from the container: not written,
    // whether applicable or not.
    EXPECT_EQ("B,C,E", Written(0x1028, true));
    EXPECT_EQ("A,B,C,D,E", Written(0x1028, false));
    // A failed Gestalt counts as 10.2.
    EXPECT_EQ("B,C,E", Written(0x1058, true, true));
    // Later systems: not-applicable settings only when they differ from the baseline.
    EXPECT_EQ("A,B,C,E", Written(0x1039, true));
    EXPECT_EQ("A,B,C", Written(0x1039, false));
    EXPECT_EQ("A,B,C,E", Written(0x1058, true));
    EXPECT_EQ("A,B,C", Written(0x1058, false));
}

TEST_F(ContainerWrite, TenTwoWritesWhatTheContainerHoldsAndWhatTheBaselineLacks) {
    qwplatform::testing::SetSystemVersion(0x1028);
    AJobSettings job(false);
    AJobSettings baseline(false);
    Build(job, baseline);
    AddSetting(job, "F", {"x0"});
    AMapContainer container;
    container.entries["A"] = Value("x0");
    job.WriteToContainer(true, container, &baseline, nullptr);
    EXPECT_EQ("A,B,C,E,F", Joined(container.writes));

    // On later systems a baseline failure leaves a not-applicable setting unwritten.
    qwplatform::testing::SetSystemVersion(0x1058);
    SetState(S(job, "F"), kNotApplicableHiddenState);
    container.writes.clear();
    job.WriteToContainer(true, container, &baseline, nullptr);
    EXPECT_EQ("A,B,C,E", Joined(container.writes));
}

TEST_F(ContainerWrite, PriorityPassApplicationAndSyntheticSettings) {
    AJobSettings job(false);
    BuildFive(job);
    S(job, "C")->SetUsedByApplication();
    std::unique_ptr<ASetting> synthetic(new ASetting(AQWString("Syn"), AQWString("Syn"), false));
    synthetic->SetDefaultValidValues(Pick({"s0"}));
    synthetic->SetValue(Value("s0"), false, false);
    job.AddSyntheticSetting(synthetic.release());
    S(job, "E")->SetTicketAccess(kTicketNoAccess);

    std::vector<ASetting*> priority = {S(job, "D"), nullptr, S(job, "C"), S(job, "B"),
                                       S(job, "Syn")};
    AMapContainer container;
    container.entries["B"] = Value("x0");
    job.WriteToContainer(false, container, nullptr, &priority);
    // D first (absent), B left to the main pass; C (the application's) and the companion
    // C gained, synthetic and no-access settings never.
    EXPECT_EQ("D,A,B,D", Joined(container.writes));

    container.writes.clear();
    container.entries.erase("D");
    job.WriteToContainer(true, container, nullptr, &priority);
    EXPECT_EQ("D,C,A,B,C,D", Joined(container.writes));

    // Container failures end the write.
    container.writes.clear();
    container.writeFailures["B"] = [] { throw AQWBadParameterException(); };
    EXPECT_THROW(job.WriteToContainer(true, container, nullptr, nullptr), AQWBadParameterException);
    EXPECT_EQ("A", Joined(container.writes));
}

TEST_F(ContainerWrite, PriorityListOfAnyLengthEnds) {
    AJobSettings job(false);
    BuildFive(job);
    std::vector<ASetting*> priority(70000, S(job, "A"));
    priority.back() = S(job, "B");
    AMapContainer container;
    job.WriteToContainer(true, container, nullptr, &priority);
    // Once written, A is present: the pass writes it once, and reaches B at the end.
    EXPECT_EQ("A,B,A,B,C,D,E", Joined(container.writes));
}
