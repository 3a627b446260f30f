// GetValue of a paper size through the borderless GetValue heuristic, with 10 to 1,000
// logical paper sizes: the same size asked again and again (the heuristic's cache answers)
// beside two sizes asked in turn (every question scans the logical sizes). Both loops store
// the size before asking, so that they differ only in what the cache can do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/QWSettingValue.h"
#include "values/APaperSize.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Plain size k of width 100 + 3k and height 200 + 3k, or its borderless twin.
ASettingValueResource Size(int k, bool borderless) {
    char name[32];
    std::snprintf(name, sizeof name, borderless ? "size-%d-borderless" : "size-%d", k);
    ASettingValueResource value = QWSettingValue::CreateMediaSizeValue();
    APaperSize* size = QWSettingValue::ValueToPaperSize(value);
    size->SetCodeName(AQWString(name));
    const PMRect paper = {0, 0, 200.0 + 3 * k, 100.0 + 3 * k};
    size->SetPaperRect(paper);
    size->SetPageRect(borderless ? paper : PMRect{9, 9, paper.bottom - 9, paper.right - 9});
    size->SetFullBleed(borderless);
    return value;
}

ASetting* Add(AJobSettings& job, char const* codeName,
              std::vector<ASettingValueResource> const& values) {
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString(codeName), AQWString(codeName), false));
    if (!values.empty()) {
        ValuePick<ASettingValueResource> pick;
        pick.values() = values;
        pick.defaultVal() = values.front();
        setting->SetDefaultValidValues(pick);
        setting->SetValue(values.front(), false, false);
    }
    job.AddSetting(setting.get());
    return setting.release();
}

// n logical sizes (n / 2 plain ones, each with its twin), manual borderless on, and the
// physical size carrying the heuristic.
struct BorderlessJob {
    explicit BorderlessJob(int n) : job(false) {
        std::vector<ASettingValueResource> sizes;
        for (int k = 0; k < n / 2; ++k) {
            sizes.push_back(Size(k, false));
            sizes.push_back(Size(k, true));
        }
        Add(job, "QWPaperInfo", sizes);
        Add(job, "QWManualBorderless",
            {QWSettingValue::BoolToValue(true), QWSettingValue::BoolToValue(false)});
        physical = Add(job, "QWPhysicalPaperSize", {});
        physical->AddGetValueHeuristic(AQWString("AJSGetValueBorderlessPaperSizeHeuristic"));
        first = Size(n / 4, false);
        second = Size(n / 4 + 1, false);
    }

    AJobSettings job;
    ASetting* physical = nullptr;
    ASettingValueResource first;
    ASettingValueResource second;
};

void BM_BorderlessGetValue_SameSize(benchmark::State& state) {
    BorderlessJob fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fixture.physical->SetValue(fixture.first, false, false);
        benchmark::DoNotOptimize(fixture.physical->GetValue());
    }
    state.SetComplexityN(state.range(0));
}

void BM_BorderlessGetValue_TwoSizesInTurn(benchmark::State& state) {
    BorderlessJob fixture(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        fixture.physical->SetValue(flip ? fixture.first : fixture.second, false, false);
        benchmark::DoNotOptimize(fixture.physical->GetValue());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_BorderlessGetValue_SameSize)->RangeMultiplier(10)->Range(10, 1000)->Complexity();
BENCHMARK(BM_BorderlessGetValue_TwoSizesInTurn)->RangeMultiplier(10)->Range(10, 1000)->Complexity();

BENCHMARK_MAIN();
