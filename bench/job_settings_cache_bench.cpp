// A job from its stored job (the job-settings cache) against building it from its XML
// description, with the attribute load and without it, for the sample printer and for the
// generated description of 125 settings; Store's time and bytes. The same first call in fresh
// processes: each a child process of this program that times its first restore or its first
// load and build, the children of both sides taking turns. The ratios come last.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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

// Both names are used twice: CachedBundle writes a stored job under the name, and the restores
// look it up by the same name in the copied bundle.
char const kSampleCache[] = "qw9000.jtz";
char const kGeneratedCache[] = "generated.jtz";

// The sample printer's job from its bundle: the attribute load, then the build.
std::unique_ptr<AJobSettings> BuildSample(CFBundleRef bundle) {
    // Locals are destroyed in reverse order, so the parser and info go before the manager they
    // were built on. The manager's teardown also falls within the time of any caller that times
    // this function.
    AttributeMgrHelper::AttributeMgrOwner mgr =
        AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, Policy(), AQWString(""));
    AAttribute* root = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
    ABundlePrinterInformation info(mgr.get(), root);
    AJobSettingsParser parser;
    return parser.CreateJobSettings(info);
}

// Load hands over a reference that is released here, once the job exists. The job outlives the
// attribute manager, and a caller that times this call pays for load, build and release together.
std::unique_ptr<AJobSettings> BuildGenerated(GeneratedPrinter const& printer) {
    IAttributeMgr* mgr = printer.Load();
    std::unique_ptr<AJobSettings> job = GeneratedPrinter::Build(mgr);
    mgr->Release();
    return job;
}

// The job is written through a storage object into an in-memory container, and Pop then takes the
// bytes out. The storage is declared after the container it writes to, so it is destroyed first.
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
    // The copy is made on the first call and shared by every later one, then removed at normal
    // exit. Child processes return from main through RunFirstCall, which never comes here, so they
    // neither create a folder nor delete the parent's.
    static CachedBundle& Get() {
        static CachedBundle sBundle;
        return sBundle;
    }
    ~CachedBundle() {
        CFRelease(fBundle);
        // The overload taking an error code is used so that a failed removal cannot throw out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }
    CFBundleRef Bundle() const { return fBundle; }
    std::string BundlePath() const { return fFolder + "/Sample.bundle"; }
    // This overload of file_size throws when the file does not exist, so the name has to be one
    // that the constructor has written.
    long Bytes(char const* name) const {
        return static_cast<long>(std::filesystem::file_size(CacheFolder() + name));
    }

private:
    // The order matters: the bundle is copied first because Write needs an existing XMLData
    // folder, and the copy is opened only once both stored jobs are in it.
    CachedBundle() {
        // A writable array, since mkdtemp replaces the six X characters in place with the unique
        // part of the name.
        char pattern[] = "/tmp/qwbenchXXXXXX";
        fFolder = mkdtemp(pattern);
        std::filesystem::copy(qwbench::kSampleBundlePath, fFolder + "/Sample.bundle",
                              std::filesystem::copy_options::recursive);
        CFBundleRef original = BundleAt(qwbench::kSampleBundlePath);
        // The temporary job lives until the end of the full expression, so the reference passed to
        // Write stays valid throughout the call.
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
        // The temporary stream is flushed and closed at the end of this statement, so the whole
        // file is on disk before the bundle is opened.
        std::ofstream(CacheFolder() + name, std::ios::binary)
            .write(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())),
                   CFDataGetLength(bytes.get()));
    }

    std::string fFolder;
    CFBundleRef fBundle = nullptr;
};

void TimeRestores(benchmark::State& state, char const* name) {
    // Fetched before the loop, so the copying, building and storing behind the first call are not
    // timed. The bundle is borrowed from CachedBundle and must not be released here.
    CFBundleRef bundle = CachedBundle::Get().Bundle();
    for (auto _ : state) {
        std::unique_ptr<AJobSettings> job =
            JobSettingsCacheUtility::CreateJobSettings(AQWString(name), bundle);
        // SkipWithError does not leave the loop body; the loop ends at its next check, so the line
        // below still runs once with a null pointer.
        if (!job) state.SkipWithError("no cached job");
        benchmark::DoNotOptimize(job.get());
    }
}

// Each iteration serialises the same job into a new container and frees the resulting data, so
// allocation and release are part of the time. The counter keeps the length from the last
// iteration.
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
    // The temporary job is destroyed at the end of the statement, so its destruction is timed
    // here, just as it is in TimeRestores, where the job ends with each iteration.
    for (auto _ : state) benchmark::DoNotOptimize(BuildSample(bundle).get());
    CFRelease(bundle);
}

void SampleBuild(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(qwbench::kSampleBundlePath);
    // Manager, root and info are prepared once outside the loop, which leaves only the parser and
    // the build in the measured time.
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
    // The job is built while the argument is evaluated, before the timed loop starts, and it lives
    // until TimeStores returns.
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
    // All iterations build from one loaded manager, so it can be released only after the loop.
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
    // No times means the benchmark did not run, for example because a filter left it out; its row
    // is then dropped. Times are in seconds, so 0.0042 is printed as 4.200 ms.
    if (times.empty()) return;
    std::printf("%-22s min %7.3f ms  median %7.3f ms  %ld bytes\n", name,
                1000 * qwbench::RatioReporter::Min(times),
                1000 * qwbench::RatioReporter::Median(times), bytes);
}

// ---- the first call in a fresh process

char const kFirstCallFlag[] = "--qw_first_call";
// Rounds of fresh processes, each round one child per kind.
constexpr int kFreshRounds = 21;

// The values index kFirstCallNames and the vectors returned by TimeFreshProcesses. A new kind
// needs a name at the same position, a branch in RunFirstCall and a change to the literal 4 in
// TimeFreshProcesses.
enum FirstCall { kSampleRestoreCall, kSampleBuildCall, kGeneratedRestoreCall, kGeneratedBuildCall };
char const* const kFirstCallNames[] = {"sample-restore", "sample-build", "generated-restore",
                                       "generated-build"};

// The steady clock never runs backwards, so an elapsed time cannot turn negative and be mistaken
// for the failure value.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// In a child: the time of this process's first call of the kind, printed in seconds. The
// restore reads the stored jobs of the bundle at `bundlePath`, the sample's build the sample
// bundle; what comes before the call (the bundle, the generated XML file) is not timed.
int RunFirstCall(char const* kind, char const* bundlePath) {
    // A negative value stands for failure. A kind that matches no branch leaves it unchanged, so
    // the child prints nothing and exits with 1.
    double seconds = -1;
    if (std::strcmp(kind, kFirstCallNames[kSampleRestoreCall]) == 0 ||
        std::strcmp(kind, kFirstCallNames[kGeneratedRestoreCall]) == 0) {
        bool const sample = std::strcmp(kind, kFirstCallNames[kSampleRestoreCall]) == 0;
        CFBundleRef bundle = BundleAt(bundlePath);
        auto const start = std::chrono::steady_clock::now();
        std::unique_ptr<AJobSettings> job = JobSettingsCacheUtility::CreateJobSettings(
            AQWString(sample ? kSampleCache : kGeneratedCache), bundle);
        // The clock is read while the job is still alive, so its destruction is not counted,
        // unlike in the repeated benchmarks.
        seconds = Seconds(start);
        // A restore that yields no job would look very fast, so it is turned into a failure
        // instead of being reported as a time.
        if (!job) seconds = -1;
        CFRelease(bundle);
    } else if (std::strcmp(kind, kFirstCallNames[kSampleBuildCall]) == 0) {
        CFBundleRef bundle = BundleAt(qwbench::kSampleBundlePath);
        auto const start = std::chrono::steady_clock::now();
        std::unique_ptr<AJobSettings> job = BuildSample(bundle);
        seconds = Seconds(start);
        CFRelease(bundle);
    } else if (std::strcmp(kind, kFirstCallNames[kGeneratedBuildCall]) == 0) {
        GeneratedPrinter printer;
        auto const start = std::chrono::steady_clock::now();
        std::unique_ptr<AJobSettings> job = BuildGenerated(printer);
        seconds = Seconds(start);
    }
    if (seconds < 0) return 1;
    // This number is the first thing the parent parses from the child's standard output, so
    // nothing may be printed before it. Nine decimals keep nanoseconds: 4.2 ms becomes
    // 0.004200000.
    std::printf("%.9f\n", seconds);
    return 0;
}

// The seconds a fresh child process of this program spends in its first call of the kind;
// negative when the child failed.
double TimeFreshProcess(std::string const& self, FirstCall kind, std::string const& bundlePath) {
    // The command has the form '<program>' --qw_first_call sample-build '<bundle>'. The quotes
    // keep a path with spaces as one argument, so the child sees the argc of 4 that main tests
    // for.
    std::string const command =
        "'" + self + "' " + kFirstCallFlag + " " + kFirstCallNames[kind] + " '" + bundlePath + "'";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return -1;
    double seconds = -1;
    if (std::fscanf(child, "%lf", &seconds) != 1) seconds = -1;
    // pclose runs even after a failed read, so that the child is waited for. A non-zero exit
    // status discards a number that was already read.
    if (pclose(child) != 0) seconds = -1;
    return seconds;
}

// Times of the first call per kind, the kinds taking turns within each round and the first
// kind of a round moving on from round to round.
std::vector<std::vector<double> > TimeFreshProcesses(std::string const& bundlePath) {
    char self[4096];
    // readlink does not terminate the string, so one byte of the buffer is held back for the zero
    // added below.
    ssize_t const length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::vector<std::vector<double> > times(4);
    // The four empty vectors keep main's lookups by kind in range; the fresh-process rows are then
    // left out and the ratios printed as not measured.
    if (length <= 0) return times;
    self[length] = 0;
    for (int round = 0; round < kFreshRounds; ++round) {
        for (int k = 0; k < 4; ++k) {
            // Round 0 runs kinds 0, 1, 2, 3 and round 1 runs 1, 2, 3, 0. Over 21 rounds kind 0
            // goes first six times and the others five times each, which spreads any effect of
            // position.
            FirstCall const kind = static_cast<FirstCall>((round + k) % 4);
            double const seconds = TimeFreshProcess(self, kind, bundlePath);
            // Failed children are dropped, so the vectors may differ in length and an index does
            // not identify a round.
            if (seconds >= 0) times[kind].push_back(seconds);
        }
    }
    return times;
}

// Minimum is divided by minimum and median by median, not round by round, so unequal run counts
// are fine. With ours at 2 ms and the peer at 25 ms the ratio is 0.08. The target is only printed,
// not checked, and the smaller of the two run counts is shown.
void PrintFreshRatio(char const* label, std::vector<double> const& ours,
                     std::vector<double> const& peer, char const* target) {
    using qwbench::RatioReporter;
    if (ours.empty() || peer.empty()) {
        std::printf("ratio %-44s not measured (a child failed)\n", label);
        return;
    }
    std::printf("ratio %-44s min %6.2f  median %6.2f  (%zu runs; target %s)\n", label,
                RatioReporter::Min(ours) / RatioReporter::Min(peer),
                RatioReporter::Median(ours) / RatioReporter::Median(peer),
                std::min(ours.size(), peer.size()), target);
}

void PrintFreshMilliseconds(char const* name, std::vector<double> const& times) {
    if (times.empty()) return;
    std::printf("%-22s min %7.3f ms  median %7.3f ms  (%zu fresh processes)\n", name,
                1000 * qwbench::RatioReporter::Min(times),
                1000 * qwbench::RatioReporter::Median(times), times.size());
}

}  // namespace

int main(int argc, char** argv) {
    // This must come before the benchmark setup: a child has to time its own first call, without
    // parsing benchmark flags or running any benchmark beforehand.
    if (argc == 4 && std::strcmp(argv[1], kFirstCallFlag) == 0) {
        return RunFirstCall(argv[2], argv[3]);
    }
    if (!qwbench::InitializeInterleaved(argc, argv)) return 1;
    // These names are the keys by which the reporter is asked for times and ratios below, so a
    // renamed benchmark must be renamed there too.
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

    // If a filter left out both restore benchmarks, the cached bundle is created here. The
    // children need its path and the store rows need its file sizes.
    CachedBundle const& cached = CachedBundle::Get();
    std::printf("\nFirst call in a fresh process: %d rounds of one child per kind, in turn\n",
                kFreshRounds);
    std::vector<std::vector<double> > const fresh = TimeFreshProcesses(cached.BundlePath());
    PrintFreshMilliseconds("sample restore", fresh[kSampleRestoreCall]);
    PrintFreshMilliseconds("sample load and build", fresh[kSampleBuildCall]);
    PrintFreshMilliseconds("125 settings restore", fresh[kGeneratedRestoreCall]);
    PrintFreshMilliseconds("125 settings load+build", fresh[kGeneratedBuildCall]);

    std::printf("\nStore of the whole job, time per store and bytes of the stored job\n");
    PrintMilliseconds(reporter, "SampleStore", cached.Bytes(kSampleCache));
    PrintMilliseconds(reporter, "GeneratedStore", cached.Bytes(kGeneratedCache));
    std::printf("\nrestore time / build time, both in this run (0.10 is 10 times faster)\n");
    // The first benchmark named is the numerator, so a value below 1 means that the restore is the
    // faster side.
    reporter.PrintRatio("sample: restore / load and build", "SampleRestore", "SampleLoadAndBuild",
                        "<= 0.10");
    PrintFreshRatio("sample, fresh process: restore / load+build", fresh[kSampleRestoreCall],
                    fresh[kSampleBuildCall], "<= 0.10");
    reporter.PrintRatio("sample: restore / build alone", "SampleRestore", "SampleBuild", "-");
    reporter.PrintRatio("125 settings: restore / load and build", "GeneratedRestore",
                        "GeneratedLoadAndBuild", "-");
    PrintFreshRatio("125, fresh process: restore / load+build", fresh[kGeneratedRestoreCall],
                    fresh[kGeneratedBuildCall], "-");
    reporter.PrintRatio("125 settings: restore / build alone", "GeneratedRestore", "GeneratedBuild",
                        "-");
    reporter.PrintRatio("sample: store / restore", "SampleStore", "SampleRestore", "<= 1");
    reporter.PrintRatio("125 settings: store / restore", "GeneratedStore", "GeneratedRestore",
                        "<= 1");
    benchmark::Shutdown();
    return 0;
}
