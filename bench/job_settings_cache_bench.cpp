// A job from its stored job (the job-settings cache) against building it from its XML
// description, with the attribute load and without it, for the sample printer and for the
// generated description of 125 settings; Store's time and bytes. The ratios come last.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "JobSettingsBenchSupport.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/AttributeMgrHelper.h"
#include "containers/ADataContainer.h"
#include "containers/AJobSettingsDictionaryStorage.h"
#include "description/ABundlePrinterInformation.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"
#include "foundation/AutoResource.h"
#include "foundation/CF_auto_ptr.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using qwbench::BundleAt;
using qwbench::GeneratedPrinter;
using qwbench::Policy;

char const kSampleCache[] = "qw9000.jtz";
char const kGeneratedCache[] = "generated.jtz";

// The sample printer's job from its bundle: the attribute load, then the build.
std::unique_ptr<AJobSettings> BuildSample(CFBundleRef bundle) {
    AttributeMgrHelper::AttributeMgrOwner mgr =
        AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, Policy(), AQWString(""));
    AAttribute* root = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
    ABundlePrinterInformation info(mgr.get(), root);
    AJobSettingsParser parser;
    return parser.CreateJobSettings(info);
}

std::unique_ptr<AJobSettings> BuildGenerated(GeneratedPrinter const& printer) {
    IAttributeMgr* mgr = printer.Load();
    std::unique_ptr<AJobSettings> job = GeneratedPrinter::Build(mgr);
    mgr->Release();
    return job;
}

CF_auto_ptr<CFDataRef> Store(AJobSettings const& job) {
    AutoResource<IDataContainer*> memory(ADataContainer::CreateInstance(nullptr));
    AutoResource<IJobSettingsStorage*> storage(
        AJobSettingsDictionaryStorage::CreateInstance(memory.get()));
    storage.get()->Store(job);
    return CF_auto_ptr<CFDataRef>(memory.get()->Pop());
}

// A copy of the sample bundle whose XMLData folder holds the sample's stored job and the
// generated description's stored job, both written by Store.
class CachedBundle {
public:
    static CachedBundle& Get() {
        static CachedBundle sBundle;
        return sBundle;
    }
    ~CachedBundle() {
        CFRelease(fBundle);
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }
    CFBundleRef Bundle() const { return fBundle; }
    long Bytes(char const* name) const {
        return static_cast<long>(std::filesystem::file_size(CacheFolder() + name));
    }

private:
    CachedBundle() {
        char pattern[] = "/tmp/qwbenchXXXXXX";
        fFolder = mkdtemp(pattern);
        std::filesystem::copy(qwbench::kSampleBundlePath, fFolder + "/Sample.bundle",
                              std::filesystem::copy_options::recursive);
        CFBundleRef original = BundleAt(qwbench::kSampleBundlePath);
        Write(kSampleCache, *BuildSample(original));
        CFRelease(original);
        GeneratedPrinter printer;
        Write(kGeneratedCache, *BuildGenerated(printer));
        fBundle = BundleAt(fFolder + "/Sample.bundle");
    }
    std::string CacheFolder() const {
        return fFolder + "/Sample.bundle/Contents/Resources/XMLData/";
    }
    void Write(char const* name, AJobSettings const& job) const {
        CF_auto_ptr<CFDataRef> bytes = Store(job);
        std::ofstream(CacheFolder() + name, std::ios::binary)
            .write(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())),
                   CFDataGetLength(bytes.get()));
    }

    std::string fFolder;
    CFBundleRef fBundle = nullptr;
};

void TimeRestores(benchmark::State& state, char const* name) {
    CFBundleRef bundle = CachedBundle::Get().Bundle();
    for (auto _ : state) {
        std::unique_ptr<AJobSettings> job =
            JobSettingsCacheUtility::CreateJobSettings(AQWString(name), bundle);
        if (!job) state.SkipWithError("no cached job");
        benchmark::DoNotOptimize(job.get());
    }
}

void TimeStores(benchmark::State& state, AJobSettings const& job) {
    CFIndex bytes = 0;
    for (auto _ : state) bytes = CFDataGetLength(Store(job).get());
    state.counters["bytes"] = static_cast<double>(bytes);
}

void SampleRestore(benchmark::State& state) {
    TimeRestores(state, kSampleCache);
}

void SampleLoadAndBuild(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(qwbench::kSampleBundlePath);
    for (auto _ : state) benchmark::DoNotOptimize(BuildSample(bundle).get());
    CFRelease(bundle);
}

void SampleBuild(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(qwbench::kSampleBundlePath);
    AttributeMgrHelper::AttributeMgrOwner mgr =
        AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, Policy(), AQWString(""));
    AAttribute* root = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
    ABundlePrinterInformation info(mgr.get(), root);
    for (auto _ : state) {
        AJobSettingsParser parser;
        benchmark::DoNotOptimize(parser.CreateJobSettings(info).get());
    }
    CFRelease(bundle);
}

void SampleStore(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(qwbench::kSampleBundlePath);
    TimeStores(state, *BuildSample(bundle));
    CFRelease(bundle);
}

void GeneratedRestore(benchmark::State& state) {
    TimeRestores(state, kGeneratedCache);
}

void GeneratedLoadAndBuild(benchmark::State& state) {
    GeneratedPrinter printer;
    for (auto _ : state) benchmark::DoNotOptimize(BuildGenerated(printer).get());
}

void GeneratedBuild(benchmark::State& state) {
    GeneratedPrinter printer;
    IAttributeMgr* mgr = printer.Load();
    for (auto _ : state) benchmark::DoNotOptimize(GeneratedPrinter::Build(mgr).get());
    mgr->Release();
}

void GeneratedStore(benchmark::State& state) {
    GeneratedPrinter printer;
    TimeStores(state, *BuildGenerated(printer));
}

// Each restore runs beside the two builds it is compared with; twice the usual repetitions,
// since the ratios are read off the fastest and the median ones.
void Register(char const* name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(2 * qwbench::kRepetitions);
}

void PrintMilliseconds(qwbench::RatioReporter const& reporter, char const* name, long bytes) {
    std::vector<double> const& times = reporter.Times(name);
    if (times.empty()) return;
    std::printf("%-22s min %7.3f ms  median %7.3f ms  %ld bytes\n", name,
                1000 * qwbench::RatioReporter::Min(times),
                1000 * qwbench::RatioReporter::Median(times), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of all the benchmarks interleave, so that a change in the machine's load
    // during the run falls on the restores and the builds alike; a flag given later still wins.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    Register("SampleRestore", SampleRestore);
    Register("SampleLoadAndBuild", SampleLoadAndBuild);
    Register("SampleBuild", SampleBuild);
    Register("SampleStore", SampleStore);
    Register("GeneratedRestore", GeneratedRestore);
    Register("GeneratedLoadAndBuild", GeneratedLoadAndBuild);
    Register("GeneratedBuild", GeneratedBuild);
    Register("GeneratedStore", GeneratedStore);

    qwbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    CachedBundle const& cached = CachedBundle::Get();
    std::printf("\nStore of the whole job, time per store and bytes of the stored job\n");
    PrintMilliseconds(reporter, "SampleStore", cached.Bytes(kSampleCache));
    PrintMilliseconds(reporter, "GeneratedStore", cached.Bytes(kGeneratedCache));
    std::printf("\nrestore time / build time, both in this run (0.10 is 10 times faster)\n");
    reporter.PrintRatio("sample: restore / load and build", "SampleRestore", "SampleLoadAndBuild",
                        "<= 0.10");
    reporter.PrintRatio("sample: restore / build alone", "SampleRestore", "SampleBuild", "-");
    reporter.PrintRatio("125 settings: restore / load and build", "GeneratedRestore",
                        "GeneratedLoadAndBuild", "-");
    reporter.PrintRatio("125 settings: restore / build alone", "GeneratedRestore", "GeneratedBuild",
                        "-");
    benchmark::Shutdown();
    return 0;
}
