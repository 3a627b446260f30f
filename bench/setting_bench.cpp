// Settings: value lookups and SetValue over settings of 10 to 100,000 values, through the
// value index (fitted against log n) beside the walk through the table that a setting falls
// back to once its index is emptied (fitted against n); and IsValid of a job of the 125
// well-known settings with conditional picks, mutable beside immutable (the valid-refs cache).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "values/ACRSettingValue.h"
#include "values/ASettingValue.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

ASettingValueResource Value(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "v%06d", i);
    auto* value = static_cast<ASettingValue*>(ACRSettingValue::Create(ASettingValue::kTypeName));
    value->SetCodeName(AQWString(name));
    return ASettingValueResource(value);
}

// A setting with n values; with walk, its index emptied (adding an empty value like an
// existing one empties the index and changes nothing else).
std::unique_ptr<ASetting> MakeSetting(int n, bool walk) {
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString("QWPaperType"), AQWString("Paper"), false));
    for (int i = 0; i < n; ++i) setting->MakeValueReferenceAdd(Value(i));
    if (walk) {
        std::vector<AQWString> none;
        setting->AddValueAndCopyConstraints(ASettingValueResource(), ASettingValueResource(),
                                            ASettingValueResource(), none);
    }
    return setting;
}

void Lookup(benchmark::State& state, bool walk) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<ASetting> setting = MakeSetting(n, walk);
    const ASettingValueResource probe = Value(n / 2);
    for (auto _ : state) benchmark::DoNotOptimize(setting->MakeValueReferenceNoAdd(probe));
    state.SetComplexityN(n);
}

void BM_MakeValueReferenceNoAdd(benchmark::State& state) {
    Lookup(state, false);
}
void BM_MakeValueReferenceNoAdd_TableWalk(benchmark::State& state) {
    Lookup(state, true);
}

void SetValues(benchmark::State& state, bool walk) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<ASetting> setting = MakeSetting(n, walk);
    const ASettingValueResource a = Value(n / 2);
    const ASettingValueResource b = Value(n / 3);
    bool flip = false;
    for (auto _ : state) {
        setting->SetValue(flip ? a : b, false, true);
        flip = !flip;
    }
    state.SetComplexityN(n);
}

void BM_SetValue(benchmark::State& state) {
    SetValues(state, false);
}
void BM_SetValue_TableWalk(benchmark::State& state) {
    SetValues(state, true);
}

BENCHMARK(BM_MakeValueReferenceNoAdd)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Complexity(benchmark::oLogN);
BENCHMARK(BM_MakeValueReferenceNoAdd_TableWalk)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SetValue)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oLogN);
BENCHMARK(BM_SetValue_TableWalk)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);

// The 125 well-known settings, 8 values each; every setting from the third on depends on the
// two before it and has one conditional pick per combination of their values (64 entries),
// so that a lookup walks its entries and their tries; every setting is valid.
std::unique_ptr<AJobSettings> MakeJob(bool immutable) {
    std::unique_ptr<AJobSettings> job(new AJobSettings(false));
    std::vector<ASetting*> settings;
    std::vector<ASettingValueResource> values;
    for (int v = 0; v < 8; ++v) values.push_back(Value(v));
    for (int i = 0; i < kJobSettingCount; ++i) {
        std::unique_ptr<ASetting> s(
            new ASetting(AQWString(kSettingCodeNames[i]), AQWString("x"), false));
        s->SetDefaultValidValues(ValuePick<ASettingValueResource>(values, values[0]));
        s->SetValue(values[(i * 3) % 8], false, false);
        job->AddSetting(s.get());
        settings.push_back(s.release());
    }
    for (int i = 2; i < kJobSettingCount; ++i) {
        job->AddDependency(settings[i - 2], settings[i]);
        job->AddDependency(settings[i - 1], settings[i]);
        for (unsigned int a = 1; a <= 8; ++a) {
            for (unsigned int b = 1; b <= 8; ++b) {
                // Each combination its own pick: the valid values rotate with a and b.
                std::vector<ASettingValueResource> valid;
                for (unsigned int k = 0; k < 4; ++k) valid.push_back(values[(a + b + k) % 8]);
                ValueRefSet set{{settings[i - 2], a}, {settings[i - 1], b}};
                settings[i]->SetValidValues(set, ValuePick<ASettingValueResource>(valid, valid[0]));
            }
        }
    }
    // Each setting takes its default under its dependencies' values: the whole job is valid,
    // so IsValid asks every setting.
    for (ASetting* s : settings) s->MakeValid(false);
    if (immutable) job->SetImmutable();
    return job;
}

void JobIsValid(benchmark::State& state, bool immutable) {
    std::unique_ptr<AJobSettings> job = MakeJob(immutable);
    // Fills the caches of the immutable job.
    if (!job->IsValid()) state.SkipWithError("the job is not valid");
    for (auto _ : state) benchmark::DoNotOptimize(job->IsValid());
}

void BM_JobIsValid_Mutable(benchmark::State& state) {
    JobIsValid(state, false);
}
void BM_JobIsValid_Immutable(benchmark::State& state) {
    JobIsValid(state, true);
}

BENCHMARK(BM_JobIsValid_Mutable);
BENCHMARK(BM_JobIsValid_Immutable);

}  // namespace

BENCHMARK_MAIN();
