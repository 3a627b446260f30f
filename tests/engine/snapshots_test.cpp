// Saving and restoring a job's values by code string, resetting to defaults, comparing with
// another job, and the listings by type and installable option.
#include <gtest/gtest.h>

#include "SolverTestSupport.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

using namespace engine_test;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;
using com_qw_dropwell_util_2_3_3::kLockedEnabledState;
using com_qw_dropwell_util_2_3_3::kMutableEnabledState;
using com_qw_dropwell_util_2_3_3::kPrivateSettingType;
using com_qw_dropwell_util_2_3_3::kPublicSettingType;

namespace {

// P (p0 default) and Q conditioned on P: under p1 only q1, under p0 q0 (default) and q1.
void BuildChain(AJobSettings& job) {
    ASetting* p = AddSetting(job, "P", {"p0", "p1"});
    ASetting* q = AddSetting(job, "Q", {"q0", "q1", "q2"});
    Condition(job, q, {p}, [](std::vector<int> const& key) {
        return key[0] == 1 ? std::make_pair(std::vector<int>{1}, 1)
                           : std::make_pair(std::vector<int>{0, 1}, 0);
    });
}

std::string State(std::map<AQWString, AQWString> const& state) {
    std::string text;
    for (auto const& entry : state) {
        text += (text.empty() ? "" : ",") + std::string(entry.first.GetCString()) + "=" +
                entry.second.GetCString();
    }
    return text;
}

std::string CodeNames(std::vector<ASetting*> const& settings) {
    std::string text;
    for (ASetting* s : settings)
        text += (text.empty() ? "" : ",") + std::string(s->GetCodeName().GetCString());
    return text;
}

}  // namespace

TEST(Snapshots, SaveAndRestoreByCodeString) {
    AJobSettings job(false);
    BuildChain(job);
    ASetting* p = job.SettingFromCodeName(AQWString("P"));
    ASetting* q = job.SettingFromCodeName(AQWString("Q"));
    std::map<AQWString, AQWString> state;
    state[AQWString("stale")] = AQWString("x");
    job.SaveJobSettingsState(state);
    EXPECT_EQ("P=p0,Q=q0", State(state));

    SetCurrent(p, "p1");
    SetCurrent(q, "q1");
    q->SetWeight(20);
    std::map<AQWString, AQWString> saved = state;
    // A name no pick offers leaves the setting's value; names the job lacks are ignored.
    saved[AQWString("Missing")] = AQWString("m");
    job.RestoreJobSettingState(saved, false);
    EXPECT_EQ("p0", Current(p));
    EXPECT_EQ("q0", Current(q));
    EXPECT_EQ(20u, q->GetWeight());
    saved[AQWString("Q")] = AQWString("q9");
    SetCurrent(q, "q1");
    job.RestoreJobSettingState(saved, false);
    EXPECT_EQ("q1", Current(q));

    // With makeValid the restored values are repaired: P=p1 rules out Q=q0, and Q's weight
    // (which the restore leaves at 20) makes changing P the lighter repair.
    saved[AQWString("P")] = AQWString("p1");
    saved[AQWString("Q")] = AQWString("q0");
    job.RestoreJobSettingState(saved, true);
    EXPECT_TRUE(job.IsValid());
    EXPECT_EQ("p0", Current(p));
    EXPECT_EQ("q0", Current(q));
    q->SetWeight(1);
    job.RestoreJobSettingState(saved, true);
    EXPECT_EQ("p1", Current(p));
    EXPECT_EQ("q1", Current(q));

    // A repair that cannot be made passes its failure; the restored values stay.
    q->SetDefaultValidValues(Pick({"q0", "q1", "q2"}, "q2"));
    saved[AQWString("Q")] = AQWString("q2");
    saved[AQWString("P")] = AQWString("p0");
    SetState(q, kLockedEnabledState);
    EXPECT_THROW(job.RestoreJobSettingState(saved, true), AQWNotFoundException);
    EXPECT_EQ("q2", Current(q));
    EXPECT_TRUE(NoTemporaryValues(job));
}

TEST(Snapshots, SavingAnEmptyValueStopsTheSave) {
    AJobSettings job(false);
    AddSetting(job, "A", {"a0"});
    AddSetting(job, "B", {});
    AddSetting(job, "C", {"c0"});
    std::map<AQWString, AQWString> state;
    EXPECT_THROW(job.SaveJobSettingsState(state), AQWNotReadyException);
    EXPECT_EQ("A=a0", State(state));
}

TEST(Snapshots, ResetGoesInDependencyOrderAndResetsWeights) {
    for (bool includeApplication : {false, true}) {
        SCOPED_TRACE(includeApplication);
        AJobSettings job(false);
        // Q enters the job before P, so that only the dependency order resets P first.
        ASetting* q = AddSetting(job, "Q", {"q0", "q1", "q2"});
        ASetting* p = AddSetting(job, "P", {"p0", "p1"});
        Condition(job, q, {p}, [](std::vector<int> const& key) {
            return key[0] == 1 ? std::make_pair(std::vector<int>{1}, 1)
                               : std::make_pair(std::vector<int>{0, 1, 2}, 0);
        });
        ASetting* app = AddSetting(job, "App", {"a0", "a1"});
        app->SetUsedByApplication();
        SetCurrent(p, "p1");
        SetCurrent(q, "q2");
        SetCurrent(app, "a1");
        p->SetWeight(20);
        q->SetWeight(30);
        app->SetWeight(20);
        job.ResetToDefaults(includeApplication);
        EXPECT_EQ("p0", Current(p));
        EXPECT_EQ("q0", Current(q));
        EXPECT_EQ(1u, p->GetWeight());
        EXPECT_EQ(1u, q->GetWeight());
        EXPECT_EQ(includeApplication ? "a0" : "a1", Current(app));
        EXPECT_EQ(includeApplication ? 1u : 20u, app->GetWeight());
        EXPECT_EQ(0u, app->GetEnabledStateSetting(false)->GetWeight());
        EXPECT_FALSE(job.GetValidationMap().fOrder.empty());
    }
}

TEST(Snapshots, ModifiedSettingsAreAppended) {
    AJobSettings job(false);
    BuildChain(job);
    AddSetting(job, "R", {"r0", "r1"});
    AJobSettings baseline(job);
    std::vector<ASetting*> modified;
    job.GetModifiedSettings(true, &baseline, &modified);
    EXPECT_TRUE(modified.empty());
    SetCurrent(job.SettingFromCodeName(AQWString("Q")), "q1");
    job.GetModifiedSettings(true, &baseline, &modified);
    job.GetModifiedSettings(true, &baseline, &modified);
    EXPECT_EQ("Q,Q", CodeNames(modified));
    // A setting the baseline lacks is left out, and so is one used by the application.
    AddSetting(job, "New", {"n0"});
    job.SettingFromCodeName(AQWString("R"))->SetUsedByApplication();
    SetCurrent(job.SettingFromCodeName(AQWString("R")), "r1");
    modified.clear();
    job.GetModifiedSettings(false, &baseline, &modified);
    EXPECT_EQ("Q", CodeNames(modified));
    modified.clear();
    job.GetModifiedSettings(true, &baseline, &modified);
    EXPECT_EQ("Q,R", CodeNames(modified));
}

TEST(Snapshots, ListingsByTypeAndInstallableOption) {
    AJobSettings job(false);
    ASetting* b = AddSetting(job, "B", {"b0"});
    ASetting* a = AddSetting(job, "A", {"a0"});
    ASetting* c = AddSetting(job, "C", {"c0"});
    b->SetSettingType(kPrivateSettingType);
    a->SetInstallableOption(true);
    b->SetInstallableOption(true);
    c->SetInstallableOption(true);
    SetState(b, kLockedEnabledState);
    SetState(c, kMutableEnabledState);
    std::vector<ASetting*> settings(1, a);
    job.GetSettingsByType(kPrivateSettingType, settings);
    // Vertex order: the companions entered after A, B and C.
    EXPECT_EQ("B,BEnabledState,CEnabledState", CodeNames(settings));
    job.GetSettingsByType(kPublicSettingType, settings);
    EXPECT_EQ("A,C", CodeNames(settings));
    job.GetInstallableOptionSettings(settings);
    EXPECT_EQ("A,C", CodeNames(settings));
}
