// The solver: MakeValid on generated jobs of 10 to 125 settings holding one invalid cycle of
// 2 to 10 settings among chains of conditioned settings, once with a one-change repair and
// once with none (the full search or the attempt budget ends it); the attempts per cycle;
// and building the validation map against vertices + edges.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/SolverTesting.h"
#include "foundation/AQWNotFoundException.h"
#include "values/ACRSettingValue.h"
#include "values/ASettingValue.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

ASettingValueResource Value(std::string const& name) {
    auto* value = static_cast<ASettingValue*>(ACRSettingValue::Create(ASettingValue::kTypeName));
    value->SetCodeName(AQWString(name.c_str()));
    return ASettingValueResource(value);
}

ValuePick<ASettingValueResource> Pick(std::string const& prefix, std::vector<int> const& values,
                                      int defaultValue) {
    ValuePick<ASettingValueResource> pick;
    for (int v : values) pick.values().push_back(Value(prefix + std::to_string(v)));
    pick.defaultVal() = Value(prefix + std::to_string(defaultValue));
    return pick;
}

ASetting* Add(AJobSettings& job, std::string const& name, int count) {
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString(name.c_str()), AQWString(name.c_str()), false));
    std::vector<int> all;
    for (int v = 0; v < count; ++v) all.push_back(v);
    setting->SetDefaultValidValues(Pick(name + "_", all, 0));
    setting->SetValue(Value(name + "_0"), false, false);
    job.AddSetting(setting.get());
    return setting.release();
}

struct AGenerated {
    std::unique_ptr<AJobSettings> job;
    ASetting* fixer = nullptr;  // the member whose change repairs the cycle, if any
};

// settings in all: a cycle of `members` (each depending on every other member and on the
// last setting of the first chain), the rest chains of five settings of three values, each
// conditioned on its predecessor (any value, default following the predecessor's); half of
// the chains feed the cycle, half hang below its first member. With repairable, member 0
// alone repairs the cycle: it is always valid and defaults to v1, and the others admit
// everything while it holds v1, else only v1 with the unhelpful default v0. Otherwise every
// member admits only v1 and defaults to v0.
AGenerated Generate(int settings, int members, bool repairable) {
    AGenerated generated;
    generated.job.reset(new AJobSettings(false));
    AJobSettings& job = *generated.job;
    const int rest = settings - members;
    std::vector<std::vector<ASetting*> > chains;
    int made = 0;
    for (int c = 0; made < rest; ++c) {
        std::vector<ASetting*> chain;
        for (int i = 0; i < 5 && made < rest; ++i, ++made) {
            ASetting* s = Add(job, "C" + std::to_string(c) + "_" + std::to_string(i), 3);
            if (!chain.empty()) {
                ASetting* previous = chain.back();
                job.AddDependency(previous, s);
                for (unsigned int r = 1; r <= 3; ++r) {
                    ValueRefSet set = {{previous, r}};
                    s->SetValidValues(set, Pick(s->GetCodeName().GetCString() + std::string("_"),
                                                {0, 1, 2}, static_cast<int>(r - 1)));
                }
            }
            chain.push_back(s);
        }
        chains.push_back(chain);
    }
    std::vector<ASetting*> cycle;
    for (int i = 0; i < members; ++i) cycle.push_back(Add(job, "X" + std::to_string(i), 2));
    ASetting* feed = chains.empty() ? nullptr : chains.front().back();
    for (int i = 0; i < members; ++i) {
        std::vector<ASetting*> others;
        for (int j = 0; j < members; ++j) {
            if (j != i) others.push_back(cycle[j]);
        }
        for (ASetting* other : others) job.AddDependency(other, cycle[i]);
        if (feed != nullptr) job.AddDependency(feed, cycle[i]);
        const std::string prefix = cycle[i]->GetCodeName().GetCString() + std::string("_");
        if (!repairable) {
            cycle[i]->SetDefaultValidValues(Pick(prefix, {1}, 0));
        } else if (i == 0) {
            cycle[i]->SetDefaultValidValues(Pick(prefix, {0, 1}, 1));
        } else {
            // Member 0 holds v0: only v1; member 0 at v1: both.
            cycle[i]->SetDefaultValidValues(Pick(prefix, {1}, 0));
            ValueRefSet set = {{cycle[0], 2}};
            ValuePick<ASettingValueResource> both = Pick(prefix, {0, 1}, 0);
            cycle[i]->SetValidValues(set, both);
        }
    }
    // The lower half of the chains hang below the first member.
    for (std::size_t c = chains.size() / 2 + 1; c < chains.size(); ++c) {
        job.AddDependency(cycle.front(), chains[c].front());
    }
    generated.fixer = repairable ? cycle.front() : nullptr;
    return generated;
}

void MakeValidCase(benchmark::State& state, bool repairable) {
    const int settings = static_cast<int>(state.range(0));
    const int members = static_cast<int>(state.range(1));
    AGenerated generated = Generate(settings, members, repairable);
    AJobSettings& job = *generated.job;
    qwengine::testing::ResetComponentAttemptCount();
    bool failed = false;
    for (auto _ : state) {
        try {
            job.MakeValid(false, false);
        } catch (AQWNotFoundException const&) {
            failed = true;
        }
        if (generated.fixer != nullptr) {
            state.PauseTiming();
            generated.fixer->SetValue(Value("X0_0"), false, false);
            state.ResumeTiming();
        }
    }
    if (failed == repairable) state.SkipWithError("unexpected outcome");
    state.counters["attempts"] =
        benchmark::Counter(static_cast<double>(qwengine::testing::ComponentAttemptCount()) /
                           static_cast<double>(state.iterations()));
}

void BM_MakeValid_OneChange(benchmark::State& state) {
    MakeValidCase(state, true);
}
void BM_MakeValid_NoRepair(benchmark::State& state) {
    MakeValidCase(state, false);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int settings : {10, 25, 50, 125}) {
        for (int members : {2, 4, 6, 8, 10}) b->Args({settings, members});
    }
    b->Unit(benchmark::kMillisecond);
}

// The map over chains of three-valued settings and companions: vertices + edges grow
// linearly with the settings.
void BM_ComputeValidationMap(benchmark::State& state) {
    const int settings = static_cast<int>(state.range(0));
    AGenerated generated = Generate(settings, 4, true);
    AJobSettings& job = *generated.job;
    int companions = 0;
    for (ASetting* setting : job) {
        if (!setting->IsEnabledState() && ++companions % 4 == 0)
            setting->GetEnabledStateSetting(true);
    }
    for (auto _ : state) job.ComputeValidationMap();
    state.SetComplexityN(static_cast<int64_t>(job.GetDependencyGraph().NumVertices()));
}

}  // namespace

BENCHMARK(BM_MakeValid_OneChange)->Apply(Sizes);
BENCHMARK(BM_MakeValid_NoRepair)->Apply(Sizes);
BENCHMARK(BM_ComputeValidationMap)
    ->RangeMultiplier(2)
    ->Range(125, 8000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
