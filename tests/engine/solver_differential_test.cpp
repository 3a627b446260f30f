// The cycle search with the model of its members against the plain search that tries every
// subset and every order: seeded random jobs of one cycle of 2 to 7 settings (2 or 3 values,
// weights 0 to 7, conditional picks over a ring and random further dependencies, sometimes an
// upstream setting, members in every enabled state), each solved both ways, solution by
// solution. The budget is far above what the plain search needs, so neither runs out.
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
