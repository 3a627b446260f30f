// Building a job's settings: the sample printer, and a generated description of 125 settings
// with rules over two or three earlier settings and two matrices. The attribute load and the
// build are timed apart; the counter "evaluations" is the rule evaluations of one build.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "JobSettingsBenchSupport.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/AttributeMgrHelper.h"
#include "description/ABundlePrinterInformation.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using qwbench::BundleAt;
using qwbench::GeneratedPrinter;
using qwbench::Policy;

void SampleLoad(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(qwbench::kSampleBundlePath);
    for (auto _ : state) {
        AttributeMgrHelper::AttributeMgrOwner mgr =
            AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, Policy(), AQWString(""));
        benchmark::DoNotOptimize(mgr.get());
    }
    CFRelease(bundle);
}
BENCHMARK(SampleLoad)->Unit(benchmark::kMillisecond);

// Builds with a new parser each time, as a driver module does; reports the evaluations.
void TimeBuilds(benchmark::State& state, IPrinterInformation& info) {
    uint64_t evaluations = 0;
    for (auto _ : state) {
        AJobSettingsParser parser;
        std::unique_ptr<AJobSettings> job = parser.CreateJobSettings(info);
        evaluations = parser.GetRuleEvaluationCount();
        benchmark::DoNotOptimize(job.get());
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
}

void SampleBuild(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(qwbench::kSampleBundlePath);
    AttributeMgrHelper::AttributeMgrOwner mgr =
        AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, Policy(), AQWString(""));
    AAttribute* root = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
    ABundlePrinterInformation info(mgr.get(), root);
    TimeBuilds(state, info);
    CFRelease(bundle);
}
BENCHMARK(SampleBuild)->Unit(benchmark::kMillisecond);

void GeneratedLoad(benchmark::State& state) {
    GeneratedPrinter printer;
    for (auto _ : state) {
        IAttributeMgr* mgr = printer.Load();
        benchmark::DoNotOptimize(mgr);
        mgr->Release();
    }
}
BENCHMARK(GeneratedLoad)->Unit(benchmark::kMillisecond);

void GeneratedBuild(benchmark::State& state) {
    GeneratedPrinter printer;
    IAttributeMgr* mgr = printer.Load();
    AAttribute* root = mgr->GetAttribute(AAttributePath("ostrel printer"));
    ABundlePrinterInformation info(mgr, root);
    TimeBuilds(state, info);
    mgr->Release();
}
BENCHMARK(GeneratedBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
