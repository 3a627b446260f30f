// The cycle search with the model of its members against the plain search that tries every
// subset and every order: seeded random jobs of one cycle of 2 to 7 settings (2 or 3 values,
// weights 0 to 7, conditional picks over a ring and random further dependencies, sometimes an
// upstream setting, members in every enabled state), each solved both ways, solution by
// solution. The budget is far above what the plain search needs, so neither runs out. And the
// walks that take what they knew of the job before them against walks that read every setting
// they reach, on random jobs in a dependency order.
#include <gtest/gtest.h>

#include <random>

#include "SolverTestSupport.h"
#include "engine/SolverTesting.h"

using namespace engine_test;
using com_qw_dropwell_util_2_3_3::EnabledState;

namespace {

typedef std::pair<std::vector<int>, int> Allowed;

struct AGenerated {
    std::unique_ptr<AJobSettings> job;
    bool force = false;
};

AGenerated Generate(unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    AGenerated generated;
    generated.job.reset(new AJobSettings(false));
    AJobSettings& job = *generated.job;
    generated.force = uniform(0, 3) == 0;
    const int members = uniform(2, 7);
    ASetting* upstream = nullptr;
    if (uniform(0, 2) == 0) {
        const int count = uniform(2, 3);
        std::vector<std::string> names;
        for (int v = 0; v < count; ++v) names.push_back("u" + std::to_string(v));
        std::vector<char const*> pointers;
        for (auto const& name : names) pointers.push_back(name.c_str());
        upstream = AddSetting(job, "U", pointers);
        upstream->SetDefaultValidValues(Pick(pointers, pointers[uniform(0, count - 1)]));
        SetCurrent(upstream, pointers[uniform(0, count - 1)]);
        upstream->SetWeight(uniform(0, 7));
    }
    // Names that sort otherwise than the order the settings enter the job.
    std::vector<ASetting*> cycle;
    for (int i = 0; i < members; ++i) {
        const std::string name = "M" + std::to_string((i * 5 + 3) % 11);
        const int count = uniform(2, 3);
        std::vector<std::string> names;
        for (int v = 0; v < count; ++v) names.push_back(name + "v" + std::to_string(v));
        std::vector<char const*> pointers;
        for (auto const& n : names) pointers.push_back(n.c_str());
        cycle.push_back(AddSetting(job, name.c_str(), pointers));
    }
    for (int i = 0; i < members; ++i) {
        // The ring keeps the members one cycle; further dependencies at random.
        std::vector<ASetting*> dependencies = {cycle[(i + members - 1) % members]};
        for (int j = 0; j < members; ++j) {
            if (j != i && j != (i + members - 1) % members && uniform(0, 2) == 0) {
                dependencies.push_back(cycle[j]);
            }
        }
        if (upstream != nullptr && uniform(0, 1) == 0) dependencies.push_back(upstream);
        const int count = static_cast<int>(cycle[i]->GetMaxValueRef());
        // Every combination its own pick, or a few combinations over a default pick.
        const bool full = uniform(0, 1) == 0;
        std::vector<int> all;
        for (int v = 0; v < count; ++v) all.push_back(v);
        Allowed fallback(all, uniform(0, count - 1));
        Condition(job, cycle[i], dependencies, [&](std::vector<int> const&) {
            if (!full && uniform(0, 2) != 0) return fallback;
            std::vector<int> allowed;
            while (allowed.empty()) {
                for (int v = 0; v < count; ++v) {
                    if (uniform(0, 2) != 0) allowed.push_back(v);
                }
            }
            // Sometimes a default the pick does not hold.
            const int def = uniform(0, 4) == 0
                                ? uniform(0, count - 1)
                                : allowed[uniform(0, static_cast<int>(allowed.size()) - 1)];
            return Allowed(allowed, def);
        });
    }
    static const EnabledState kStates[] = {com_qw_dropwell_util_2_3_3::kMutableDisabledState,
                                           com_qw_dropwell_util_2_3_3::kMutableHiddenState,
                                           com_qw_dropwell_util_2_3_3::kLockedEnabledState,
                                           com_qw_dropwell_util_2_3_3::kNotApplicableHiddenState};
    for (int i = 0; i < members; ++i) {
        const std::string name = Code(cycle[i]->ResolveValueReference(
            static_cast<unsigned int>(uniform(1, static_cast<int>(cycle[i]->GetMaxValueRef())))));
        SetCurrent(cycle[i], name.c_str());
        cycle[i]->SetWeight(uniform(0, 7));
        if (uniform(0, 5) == 0) SetState(cycle[i], kStates[uniform(0, 3)]);
    }
    return generated;
}

class SolverDifferential : public ::testing::Test {
protected:
    void SetUp() override {
        qwengine::testing::SetComponentAttemptBudget(100000000UL);
        qwengine::testing::ResetComponentAttemptCount();
    }
    void TearDown() override {
        qwengine::testing::SetPlainComponentSearch(false);
        qwengine::testing::SetPlainWalks(false);
        qwengine::testing::ResetComponentAttemptBudget();
    }
};

}  // namespace

TEST_F(SolverDifferential, ModelSearchGivesThePlainSearchsSolutionOnRandomCycles) {
    int repaired = 0;
    int unrepairable = 0;
    unsigned long plainAttempts = 0;
    unsigned long modelAttempts = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        AGenerated generated = Generate(seed);
        AJobSettings& job = *generated.job;
        AJobSettings::Solution plain;
        AJobSettings::Solution model;
        qwengine::testing::SetPlainComponentSearch(true);
        qwengine::testing::ResetComponentAttemptCount();
        const bool plainFound = job.FindValidSolution(plain, generated.force);
        plainAttempts += qwengine::testing::ComponentAttemptCount();
        qwengine::testing::SetPlainComponentSearch(false);
        qwengine::testing::ResetComponentAttemptCount();
        const bool modelFound = job.FindValidSolution(model, generated.force);
        modelAttempts += qwengine::testing::ComponentAttemptCount();
        ASSERT_TRUE(NoTemporaryValues(job));
        EXPECT_EQ(plainFound, modelFound);
        EXPECT_EQ(Describe(plain), Describe(model));
        if (!plain.empty()) ++repaired;
        if (!plainFound) ++unrepairable;
    }
    // Both outcomes occur often enough to mean something, and the model saves attempts.
    EXPECT_GT(repaired, 1000);
    EXPECT_GT(unrepairable, 50);
    EXPECT_LT(modelAttempts, plainAttempts);
    std::printf("attempts: plain %lu, with the model %lu\n", plainAttempts, modelAttempts);
}

// --- walks that keep what they know of the job against walks that read every setting

namespace {

// A job of 3 to 24 settings in a dependency order (each conditioned on up to three earlier
// ones, sometimes one setting also on a later one, closing a small cycle), some without
// picks, some with companions in any state whose own picks may hang on an earlier setting;
// current values either the table's own objects or equal copies.
struct AWalkJob {
    std::unique_ptr<AJobSettings> job;
    std::vector<ASetting*> settings;
    bool force = false;
};

AWalkJob GenerateWalkJob(unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    AWalkJob generated;
    generated.job.reset(new AJobSettings(false));
    AJobSettings& job = *generated.job;
    generated.force = uniform(0, 3) == 0;
    const int count = uniform(3, 24);
    std::vector<ASetting*>& settings = generated.settings;
    for (int i = 0; i < count; ++i) {
        const std::string name = "W" + std::to_string((i * 7 + 3) % 29);
        std::vector<std::string> names;
        for (int v = 0, values = uniform(2, 4); v < values; ++v) {
            names.push_back(name + "v" + std::to_string(v));
        }
        std::vector<char const*> pointers;
        for (auto const& n : names) pointers.push_back(n.c_str());
        if (uniform(0, 9) == 0) {
            // No picks: any value is valid.
            std::unique_ptr<ASetting> free(
                new ASetting(AQWString(name.c_str()), AQWString(name.c_str()), false));
            free->SetValue(Value(pointers.front()), false, false);
            job.AddSetting(free.get());
            settings.push_back(free.release());
            continue;
        }
        settings.push_back(AddSetting(job, name.c_str(), pointers));
    }
    auto rule = [&](int values) {
        const bool sparse = uniform(0, 2) == 0;
        std::vector<int> all;
        for (int v = 0; v < values; ++v) all.push_back(v);
        Allowed fallback(all, uniform(0, values - 1));
        return [&, values, sparse, fallback](std::vector<int> const&) {
            if (sparse && uniform(0, 2) != 0) return fallback;
            std::vector<int> allowed;
            while (allowed.empty()) {
                for (int v = 0; v < values; ++v) {
                    if (uniform(0, 2) != 0) allowed.push_back(v);
                }
            }
            const int def = uniform(0, 4) == 0
                                ? uniform(0, values - 1)
                                : allowed[uniform(0, static_cast<int>(allowed.size()) - 1)];
            return Allowed(allowed, def);
        };
    };
    // Setting `closing` also depends on the next one, which depends on it: a cycle of two.
    int closing = uniform(0, 5) == 0 ? uniform(1, count - 2) : -1;
    if (closing > 0 &&
        (settings[closing]->IsUnconstrained() || settings[closing + 1]->IsUnconstrained()))
        closing = -1;
    for (int i = 1; i < count; ++i) {
        if (settings[i]->IsUnconstrained()) continue;
        std::vector<ASetting*> dependencies;
        for (int j = i - 1; j >= 0 && dependencies.size() < 3; --j) {
            if (uniform(0, 3) == 0 || (j == i - 1 && (uniform(0, 1) == 0 || i == closing + 1)))
                dependencies.push_back(settings[j]);
        }
        if (i == closing) dependencies.push_back(settings[i + 1]);
        if (dependencies.empty()) continue;
        Condition(job, settings[i], dependencies,
                  rule(static_cast<int>(settings[i]->GetMaxValueRef())));
    }
    static const EnabledState kStates[] = {com_qw_dropwell_util_2_3_3::kMutableEnabledState,
                                           com_qw_dropwell_util_2_3_3::kMutableDisabledState,
                                           com_qw_dropwell_util_2_3_3::kLockedEnabledState,
                                           com_qw_dropwell_util_2_3_3::kLockedHiddenState,
                                           com_qw_dropwell_util_2_3_3::kNotApplicableDisabledState,
                                           com_qw_dropwell_util_2_3_3::kNotApplicableHiddenState};
    for (int i = 0; i < count; ++i) {
        ASetting* setting = settings[i];
        if (setting->GetMaxValueRef() > 0) {
            const unsigned int reference =
                static_cast<unsigned int>(uniform(1, static_cast<int>(setting->GetMaxValueRef())));
            if (uniform(0, 1) == 0) {
                setting->SetValue(setting->ResolveValueReference(reference), false, false);
            } else {
                SetCurrent(setting, Code(setting->ResolveValueReference(reference)).c_str());
            }
        }
        setting->SetWeight(uniform(0, 7));
        if (uniform(0, 3) != 0) continue;
        ASetting* companion = SetState(setting, kStates[uniform(0, 5)]);
        // A companion whose state hangs on an earlier setting: resetting that one moves it.
        if (i > 0 && uniform(0, 1) == 0) {
            ASetting* dependency = settings[uniform(0, i - 1)];
            if (dependency->GetMaxValueRef() == 0) continue;
            job.AddDependency(dependency, companion);
            for (unsigned int r = 1; r <= dependency->GetMaxValueRef(); ++r) {
                ValuePick<ASettingValueResource> states;
                for (int s = 0; s < 6; ++s) {
                    if (uniform(0, 1) == 0) states.values().push_back(StateValue(kStates[s]));
                }
                if (states.values().empty()) states.values().push_back(StateValue(kStates[0]));
                states.defaultVal() = StateValue(kStates[uniform(0, 5)]);
                companion->SetValidValues(ValueRefSet{{dependency, r}}, states);
            }
        }
    }
    if (uniform(0, 5) == 0) {
        job.SetImmutable();
        // Some settings keep their dependency lists.
        for (ASetting* setting : settings) {
            if (uniform(0, 1) == 0) setting->GetDependencies();
        }
    }
    return generated;
}

}  // namespace

TEST_F(SolverDifferential, WalksThatKeepWhatTheyKnowGiveThePlainWalksSolutionOnRandomJobs) {
    int repaired = 0;
    int unrepairable = 0;
    int valid = 0;
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        AWalkJob generated = GenerateWalkJob(seed);
        AJobSettings& job = *generated.job;
        std::mt19937 random(seed);
        // Three rounds on one job: solved both ways, repaired, then one setting moved.
        for (int round = 0; round < 3; ++round) {
            AJobSettings::Solution plain;
            AJobSettings::Solution kept;
            qwengine::testing::SetPlainWalks(true);
            const bool plainFound = job.FindValidSolution(plain, generated.force);
            qwengine::testing::SetPlainWalks(false);
            const bool keptFound = job.FindValidSolution(kept, generated.force);
            ASSERT_TRUE(NoTemporaryValues(job));
            EXPECT_EQ(plainFound, keptFound);
            ASSERT_EQ(Describe(plain), Describe(kept));
            if (!plain.empty()) ++repaired;
            if (!plainFound) ++unrepairable;
            if (plainFound && plain.empty()) ++valid;
            if (!plain.empty()) job.ApplySolution(plain, false, generated.force);
            ASetting* moved = generated.settings[random() % generated.settings.size()];
            if (moved->GetMaxValueRef() > 0) {
                const unsigned int reference =
                    1 + static_cast<unsigned int>(random() % moved->GetMaxValueRef());
                SetCurrent(moved, Code(moved->ResolveValueReference(reference)).c_str());
            }
        }
    }
    // Every outcome occurs often enough to mean something.
    EXPECT_GT(repaired, 1500);
    EXPECT_GT(unrepairable, 100);
    EXPECT_GT(valid, 100);
    std::printf("repaired %d, unrepairable %d, valid %d\n", repaired, unrepairable, valid);
}
