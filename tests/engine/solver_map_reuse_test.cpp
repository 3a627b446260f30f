// A mutable job keeps its validation map from one search to the next while nothing the map is
// built from has changed. Seeded random jobs grow step by step (settings added with
// conditional picks or none, dependencies added that may close cycles, edges of the graph
// added and removed directly, companions created, values and enabled states changed); after
// every step the map the search used and its solution are compared with those of a map built
// afresh.
#include <gtest/gtest.h>

#include <random>

#include "SolverTestSupport.h"
#include "engine/SolverTesting.h"

using namespace engine_test;
using com_qw_dropwell_util_2_3_3::AGraphEdge;
using com_qw_dropwell_util_2_3_3::AGraphVertex;
using com_qw_dropwell_util_2_3_3::EnabledState;

namespace {

// The components in the map's order, each with its members' names in list order and the
// positions of the components it leads to.
std::string DescribeMap(AJobSettings const& job) {
    AJobSettings::ValidationMap const& map = job.GetValidationMap();
    std::map<AGraphVertex const*, std::size_t> position;
    for (std::size_t p = 0; p < map.fOrder.size(); ++p) position[map.fOrder[p]] = p;
    std::string text;
    for (AGraphVertex const* component : map.fOrder) {
        const std::any data = component->GetData();
        auto const* list = std::any_cast<std::vector<AGraphVertex*> const*>(&data);
        if (list == nullptr || *list == nullptr) return "bad component";
        text += "[";
        for (AGraphVertex const* member : **list) {
            text += AJobSettings::SettingFromVertex(member)->GetCodeName().GetCString();
            text += " ";
        }
        text += "->";
        for (AGraphEdge const* edge : component->GetOutEdges()) {
            text += " " + std::to_string(position.at(edge->GetTarget()));
        }
        text += "]";
    }
    return text;
}

class SolverMapReuse : public ::testing::Test {
protected:
    void TearDown() override { qwengine::testing::ResetComponentAttemptBudget(); }
};

// Settings entered in an order other than their names'.
std::string NameFor(int k) {
    return std::string(1, static_cast<char>('A' + (k * 7) % 26)) + std::to_string(k);
}

}  // namespace

TEST_F(SolverMapReuse, ASearchSeesEveryChangeThatBearsOnTheMap) {
    static const EnabledState kStates[] = {com_qw_dropwell_util_2_3_3::kMutableEnabledState,
                                           com_qw_dropwell_util_2_3_3::kMutableDisabledState,
                                           com_qw_dropwell_util_2_3_3::kLockedEnabledState,
                                           com_qw_dropwell_util_2_3_3::kNotApplicableHiddenState};
    int solved = 0;
    int cycles = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        auto uniform = [&random](int low, int high) {
            return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
        };
        AJobSettings job(false);
        std::vector<ASetting*> settings;  // the job's own, no companions
        int made = 0;
        auto rule = [&](int count) {
            return [&, count](std::vector<int> const&) {
                std::vector<int> allowed;
                while (allowed.empty()) {
                    for (int v = 0; v < count; ++v) {
                        if (uniform(0, 2) != 0) allowed.push_back(v);
                    }
                }
                return std::make_pair(allowed, uniform(0, count - 1));
            };
        };
        auto addSetting = [&]() {
            const std::string name = NameFor(made++);
            const int count = uniform(2, 3);
            std::vector<std::string> names;
            for (int v = 0; v < count; ++v) names.push_back(name + "v" + std::to_string(v));
            std::vector<char const*> pointers;
            for (auto const& n : names) pointers.push_back(n.c_str());
            ASetting* setting = AddSetting(job, name.c_str(), pointers);
            SetCurrent(setting, pointers[uniform(0, count - 1)]);
            setting->SetWeight(uniform(0, 5));
            std::vector<ASetting*> dependencies;
            for (int d = uniform(0, 2); d > 0 && !settings.empty(); --d) {
                ASetting* dependency = settings[uniform(0, static_cast<int>(settings.size()) - 1)];
                if (std::find(dependencies.begin(), dependencies.end(), dependency) ==
                    dependencies.end())
                    dependencies.push_back(dependency);
            }
            if (!dependencies.empty()) Condition(job, setting, dependencies, rule(count));
            settings.push_back(setting);
        };
        for (int i = 0; i < 3; ++i) addSetting();
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            ASetting* some = settings[uniform(0, static_cast<int>(settings.size()) - 1)];
            switch (uniform(0, 6)) {
                case 0:
                    addSetting();
                    break;
                case 1: {
                    // A dependency where there is none yet; it may close a cycle.
                    ASetting* dependent =
                        settings[uniform(0, static_cast<int>(settings.size()) - 1)];
                    const std::vector<ASetting*> present = job.GetDependencies(dependent);
                    if (some != dependent &&
                        std::find(present.begin(), present.end(), some) == present.end()) {
                        Condition(job, dependent, {some},
                                  rule(static_cast<int>(dependent->GetMaxValueRef())));
                    }
                    break;
                }
                case 2:
                    SetState(some, kStates[uniform(0, 3)]);
                    break;
                case 3:
                    // A companion, created without a state change.
                    some->GetEnabledStateSetting(true);
                    break;
                case 4:
                    SetCurrent(some,
                               Code(some->ResolveValueReference(static_cast<unsigned int>(
                                        uniform(1, static_cast<int>(some->GetMaxValueRef())))))
                                   .c_str());
                    break;
                case 5: {
                    // An edge of the graph itself added or removed, past the job.
                    ASetting* other = settings[uniform(0, static_cast<int>(settings.size()) - 1)];
                    if (other == some) break;
                    auto& graph = job.GetDependencyGraph();
                    auto* from = const_cast<AGraphVertex*>(job.DependencyVertex(some));
                    auto* to = const_cast<AGraphVertex*>(job.DependencyVertex(other));
                    if (graph.IsAdjacent(from, to)) {
                        graph.RemoveEdge(from, to);
                    } else {
                        graph.AddEdge(from, to);
                    }
                    break;
                }
                default:
                    break;  // nothing changed: the map stays
            }
            const bool force = uniform(0, 3) == 0;
            AJobSettings::Solution kept;
            const bool keptFound = job.FindValidSolution(kept, force);
            const std::string keptMap = DescribeMap(job);
            job.DiscardValidationMap();
            AJobSettings::Solution fresh;
            const bool freshFound = job.FindValidSolution(fresh, force);
            ASSERT_TRUE(NoTemporaryValues(job));
            if (!job.IsValid()) {
                EXPECT_EQ(keptMap, DescribeMap(job));
            }
            EXPECT_EQ(keptFound, freshFound);
            EXPECT_EQ(Describe(kept), Describe(fresh));
            if (!fresh.empty()) ++solved;
            for (auto const& members : job.GetValidationMap().fComponents) {
                if (members.size() > 1) ++cycles;
            }
        }
    }
    // Repairs and cycles occur often enough to mean something.
    EXPECT_GT(solved, 500);
    EXPECT_GT(cycles, 500);
}
