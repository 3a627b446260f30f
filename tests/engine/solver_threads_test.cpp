// Four threads, each repairing a job of its own, again and again: the solver keeps no state
// shared between jobs but the attempt counter and budget, which are atomic. Run under
// ThreadSanitizer by scripts/tsan.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "SolverTestSupport.h"
#include "engine/SolverTesting.h"

using namespace engine_test;

namespace {

// O0..O(n-1) of three values at c0; Oi = c1 leaves O(i+1) only c1 and c2 (default c1), and
// O(cycle-1) = c1 does the same to O0; the user's O0 = c1 weighs 1000.
std::vector<ASetting*> BuildChainedCycle(AJobSettings& job, int n, int cycle) {
    std::vector<ASetting*> settings;
    for (int i = 0; i < n; ++i) {
        settings.push_back(AddSetting(job, ("O" + std::to_string(i)).c_str(), {"c0", "c1", "c2"}));
    }
    auto constrain = [&](ASetting* dependency, ASetting* dependent) {
        job.AddDependency(dependency, dependent);
        ValueRefSet set = {{dependency, 2}};
        dependent->SetValidValues(set, Pick({"c1", "c2"}));
    };
    for (int i = 0; i + 1 < n; ++i) constrain(settings[i], settings[i + 1]);
    constrain(settings[cycle - 1], settings[0]);
    settings[0]->SetWeight(1000);
    return settings;
}

}  // namespace

TEST(SolverThreads, FourThreadsRepairTheirOwnJobs) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    std::vector<std::unique_ptr<AJobSettings> > jobs;
    std::vector<std::vector<ASetting*> > settings;
    std::vector<ASettingValueResource> first;
    std::vector<ASettingValueResource> second;
    for (int t = 0; t < kThreads; ++t) {
        jobs.emplace_back(new AJobSettings(false));
        settings.push_back(BuildChainedCycle(*jobs.back(), 20, 4 + t));
        first.push_back(settings.back()[0]->FindValue(AQWString("c0")));
        second.push_back(settings.back()[0]->FindValue(AQWString("c1")));
    }
    std::vector<int> repaired(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (ASetting* setting : settings[t]) {
                    setting->SetValue(setting->FindValue(AQWString("c0")), false, false);
                }
                settings[t][0]->SetValue(second[t], false, false);
                jobs[t]->MakeValid(false, false);
                if (jobs[t]->IsValid() && settings[t][0]->GetValue() == second[t]) ++repaired[t];
                (void)qwengine::testing::ComponentAttemptCount();
                (void)qwengine::testing::ComponentAttemptBudget();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(kRounds, repaired[t]) << t;
    EXPECT_GT(qwengine::testing::ComponentAttemptCount(), 0u);
}
