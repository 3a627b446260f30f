// The solver: MakeValid on the chained-cycle problem side by side with libcups'
// cupsResolveConflicts on the same options, choices and constraints written as a PPD with
// UIConstraints (the resolver alone, and with the option marking a caller does around it);
// the L series of cycles at the front of a chain, with attempts per repair; generated jobs
// of 10 to 125 settings holding one cycle among chains; and building the validation map
// against vertices + edges. The attempts, times and ratios are printed last.
//
// The problem: n settings O0..O(n-1) of k values c0..c(k-1), all at c0; Oi = c1 makes c0
// invalid for O(i+1) (a chain), and with L >= 2, O(L-1) = c1 also makes c0 invalid for O0,
// closing a cycle of L settings at the front. The user sets O0 := c1 at weight 1000; under a
// conflict a setting's default is the first value left (c1), so the lightest repair moves
// every later setting to c1 and keeps the user's change.
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BenchRatios.h"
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

// The three cases time their iterations themselves, by one clock on both sides: pausing the
// benchmark's timer costs about a microsecond per pause on this platform (the timer reads the
// process's CPU time by a system call), and that would count towards whichever side pauses.
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point begin) {
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// --- the chained cycle, ours

struct AChained {
    std::unique_ptr<AJobSettings> job;
    std::vector<ASetting*> settings;
    std::vector<ASettingValueResource> values;  // c0..c(k-1)
};

AChained BuildChained(int n, int k, int cycle) {
    AChained chained;
    chained.job.reset(new AJobSettings(false));
    AJobSettings& job = *chained.job;
    std::vector<int> all;
    std::vector<int> left;
    for (int v = 0; v < k; ++v) {
        all.push_back(v);
        if (v > 0) left.push_back(v);
        chained.values.push_back(Value("c" + std::to_string(v)));
    }
    for (int i = 0; i < n; ++i) {
        const std::string name = "O" + std::to_string(i);
        std::unique_ptr<ASetting> setting(
            new ASetting(AQWString(name.c_str()), AQWString(name.c_str()), false));
        setting->SetDefaultValidValues(Pick("c", all, 0));
        setting->SetValue(chained.values[0], false, false);
        job.AddSetting(setting.get());
        chained.settings.push_back(setting.release());
    }
    auto constrain = [&](ASetting* dependency, ASetting* dependent) {
        job.AddDependency(dependency, dependent);
        ValueRefSet set = {{dependency, 2}};
        dependent->SetValidValues(set, Pick("c", left, 1));
    };
    for (int i = 0; i + 1 < n; ++i) constrain(chained.settings[i], chained.settings[i + 1]);
    if (cycle >= 2) constrain(chained.settings[cycle - 1], chained.settings[0]);
    chained.settings[0]->SetWeight(1000);
    return chained;
}

// The attempts of one repair and whether it kept the user's change, per (n, k, L).
std::map<std::tuple<int, int, int>, std::pair<double, bool> > gOurs;
std::map<std::tuple<int, int, int>, bool> gCupsResolved;

void BM_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int k = static_cast<int>(state.range(1));
    const int cycle = static_cast<int>(state.range(2));
    AChained chained = BuildChained(n, k, cycle);
    AJobSettings& job = *chained.job;
    qwengine::testing::ResetComponentAttemptCount();
    bool kept = true;
    for (auto _ : state) {
        for (ASetting* setting : chained.settings)
            setting->SetValue(chained.values[0], false, false);
        // Timed: the user's change and the whole repair.
        const Clock::time_point begin = Clock::now();
        chained.settings[0]->SetValue(chained.values[1], false, false);
        try {
            job.MakeValid(false, false);
        } catch (AQWNotFoundException const&) {
            kept = false;
        }
        state.SetIterationTime(Seconds(begin));
        kept = kept && job.IsValid() && chained.settings[0]->GetValue() == chained.values[1];
    }
    const double attempts = static_cast<double>(qwengine::testing::ComponentAttemptCount()) /
                            static_cast<double>(state.iterations());
    state.counters["attempts"] = attempts;
    state.counters["kept"] = kept ? 1 : 0;
    gOurs[std::make_tuple(n, k, cycle)] = std::make_pair(attempts, kept);
}

// --- the same problem for libcups

std::string WritePPD(int n, int k, int cycle) {
    char path[] = "/tmp/qw-solver-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::string();
    close(fd);
    std::ofstream out(path);
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"CHAINED.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Chained)\"\n"
           "*ModelName: \"Chained\"\n*ShortNickName: \"Chained\"\n*NickName: \"Chained\"\n"
           "*PSVersion: \"(3010.000) 0\"\n";
    for (int i = 0; i + 1 < n; ++i) {
        out << "*UIConstraints: *O" << i << " c1 *O" << i + 1 << " c0\n";
    }
    if (cycle >= 2) out << "*UIConstraints: *O" << cycle - 1 << " c1 *O0 c0\n";
    for (int i = 0; i < n; ++i) {
        out << "*OpenUI *O" << i << "/O" << i << ": PickOne\n*DefaultO" << i << ": c0\n";
        for (int v = 0; v < k; ++v) out << "*O" << i << " c" << v << "/c" << v << ": \"\"\n";
        out << "*CloseUI: *O" << i << "\n";
    }
    return path;
}

void CupsCase(benchmark::State& state, bool marking) {
    const int n = static_cast<int>(state.range(0));
    const int k = static_cast<int>(state.range(1));
    const int cycle = static_cast<int>(state.range(2));
    const std::string path = WritePPD(n, k, cycle);
    ppd_file_t* ppd = path.empty() ? nullptr : ppdOpenFile(path.c_str());
    if (!path.empty()) unlink(path.c_str());
    if (ppd == nullptr) {
        state.SkipWithError("PPD not read");
        return;
    }
    bool resolved = true;
    for (auto _ : state) {
        // Timed: the resolver call, with the marking around it when asked.
        if (!marking) ppdMarkDefaults(ppd);
        const Clock::time_point begin = Clock::now();
        cups_option_t* options = nullptr;
        int count = 0;
        if (marking) {
            ppdMarkDefaults(ppd);
            count = cupsAddOption("O0", "c1", count, &options);
            cupsMarkOptions(ppd, count, options);
        }
        resolved = cupsResolveConflicts(ppd, "O0", "c1", &count, &options) == 1 && resolved;
        if (marking) cupsMarkOptions(ppd, count, options);
        cupsFreeOptions(count, options);
        state.SetIterationTime(Seconds(begin));
    }
    ppdClose(ppd);
    state.counters["resolved"] = resolved ? 1 : 0;
    gCupsResolved[std::make_tuple(n, k, cycle)] = resolved;
}

void BM_CupsResolver(benchmark::State& state) {
    CupsCase(state, false);
}
void BM_CupsResolverMarking(benchmark::State& state) {
    CupsCase(state, true);
}

// The L series at n = 125, k = 3, and the problems without a cycle.
void Problems(benchmark::internal::Benchmark* b) {
    for (int cycle : {2, 4, 6, 8, 10, 12, 14, 16}) b->Args({125, 3, cycle});
    for (int n : {10, 25, 50, 125}) {
        for (int k : {2, 3, 4, 5}) b->Args({n, k, 0});
    }
    b->Unit(benchmark::kMicrosecond)
        ->MinTime(0.05)
        ->Repetitions(qwbench::kRepetitions)
        ->UseManualTime();
}

// --- generated jobs: one cycle among chains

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
        for (int j = 0; j < members; ++j) {
            if (j != i) job.AddDependency(cycle[j], cycle[i]);
        }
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
            cycle[i]->SetValidValues(set, Pick(prefix, {0, 1}, 0));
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

// FindSolution for a value only the default pick holds, on a setting of six dependencies of
// ten values whose one conditional entry of 55 combinations covers the current combination
// and every one-change one (target: within 50 ms).
void BM_FindSolutionSixDependencies(benchmark::State& state) {
    AJobSettings job(false);
    std::vector<ASetting*> dependencies;
    for (int d = 0; d < 6; ++d) {
        ASetting* dependency = Add(job, "D" + std::to_string(d), 10);
        dependency->SetValue(dependency->ResolveValueReference(4), false, false);
        dependencies.push_back(dependency);
    }
    ASetting* t = Add(job, "T", 2);
    for (ASetting* d : dependencies) job.AddDependency(d, t);
    ValueRefSet base;
    for (ASetting* d : dependencies) base.emplace(d, 4);
    t->SetValidValues(base, Pick("T_", {0}, 0));
    for (ASetting* d : dependencies) {
        for (unsigned int r = 1; r <= 10; ++r) {
            if (r == 4) continue;
            ValueRefSet set = base;
            set[d] = r;
            t->SetValidValues(set, Pick("T_", {0}, 0));
        }
    }
    const ASettingValueResource wanted = t->FindValue(AQWString("T_1"));
    std::size_t changed = 0;
    for (auto _ : state) {
        ASetting::VariantValueSet changes;
        ASetting::GetValidValuesHeuristics heuristics;
        t->FindSolution(wanted, changes, heuristics);
        changed = changes.size();
    }
    state.counters["changes"] = static_cast<double>(changed);
}

std::string Name(char const* function, std::tuple<int, int, int> const& key) {
    return std::string(function) + "/" + std::to_string(std::get<0>(key)) + "/" +
           std::to_string(std::get<1>(key)) + "/" + std::to_string(std::get<2>(key));
}

}  // namespace

BENCHMARK(BM_Ours)->Apply(Problems);
BENCHMARK(BM_CupsResolver)->Apply(Problems);
BENCHMARK(BM_CupsResolverMarking)->Apply(Problems);
BENCHMARK(BM_MakeValid_OneChange)->Apply(Sizes);
BENCHMARK(BM_MakeValid_NoRepair)->Apply(Sizes);
BENCHMARK(BM_FindSolutionSixDependencies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeValidationMap)
    ->RangeMultiplier(2)
    ->Range(125, 8000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!qwbench::InitializeInterleaved(argc, argv)) return 1;
    qwbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nchained cycle at the front, n = 125, k = 3 (ours: attempts per repair)\n");
    std::printf("%4s %10s %6s %14s %14s %12s\n", "L", "attempts", "kept", "ours ms (min)",
                "ours ms (med)", "cups solved");
    for (auto const& entry : gOurs) {
        if (std::get<2>(entry.first) == 0) continue;
        std::vector<double> const& times = reporter.Times(Name("BM_Ours", entry.first));
        const auto cups = gCupsResolved.find(entry.first);
        std::printf("%4d %10.1f %6s %14.3f %14.3f %12s\n", std::get<2>(entry.first),
                    entry.second.first, entry.second.second ? "yes" : "no",
                    qwbench::RatioReporter::Min(times) * 1e3,
                    qwbench::RatioReporter::Median(times) * 1e3,
                    cups == gCupsResolved.end() ? "-"
                    : cups->second              ? "yes"
                                                : "no");
    }
    std::printf("\nratios to libcups on the same problem (ours / peer; min and median)\n");
    for (auto const& entry : gOurs) {
        const std::string label = "n=" + std::to_string(std::get<0>(entry.first)) +
                                  " k=" + std::to_string(std::get<1>(entry.first)) +
                                  " L=" + std::to_string(std::get<2>(entry.first));
        const char* target = std::get<2>(entry.first) == 0 ? "<= 1 with marking" : "-";
        reporter.PrintRatio(label + " resolver", Name("BM_Ours", entry.first),
                            Name("BM_CupsResolver", entry.first), target);
        reporter.PrintRatio(label + " resolver+marking", Name("BM_Ours", entry.first),
                            Name("BM_CupsResolverMarking", entry.first), target);
    }
    benchmark::Shutdown();
    return 0;
}
