// The sample printer's job from its stored job (the job-settings cache) against building it
// from its XML description, with and without the attribute load; Store's time and bytes.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/ATravineAttribLoadPolicy.h"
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

std::string const kSampleBundle = QW_SOURCE_DIR "/tests/fixtures/bundles/QW9000Sample.bundle";

CFBundleRef BundleAt(std::string const& path) {
    CF_auto_ptr<CFStringRef> text(
        CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8));
    CF_auto_ptr<CFURLRef> url(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text.get(),
                                                            kCFURLPOSIXPathStyle, true));
    return CFBundleCreate(kCFAllocatorDefault, url.get());
}

ATravineAttribLoadPolicy& Policy() {
    static ATravineAttribLoadPolicy sPolicy(ATravineAttribLoadPolicy::kOstrel, false);
    return sPolicy;
}

std::unique_ptr<AJobSettings> Build(CFBundleRef bundle) {
    AttributeMgrHelper::AttributeMgrOwner mgr =
        AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, Policy(), AQWString(""));
    AAttribute* root = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
    ABundlePrinterInformation info(mgr.get(), root);
    AJobSettingsParser parser;
    return parser.CreateJobSettings(info);
}

CF_auto_ptr<CFDataRef> Store(AJobSettings const& job) {
    AutoResource<IDataContainer*> memory(ADataContainer::CreateInstance(nullptr));
    AutoResource<IJobSettingsStorage*> storage(
        AJobSettingsDictionaryStorage::CreateInstance(memory.get()));
    storage.get()->Store(job);
    return CF_auto_ptr<CFDataRef>(memory.get()->Pop());
}

// A copy of the sample bundle whose XMLData folder holds its stored job "qw9000.jtz".
struct CachedSample {
    CachedSample() {
        char pattern[] = "/tmp/qwbenchXXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::copy(kSampleBundle, folder + "/Sample.bundle",
                              std::filesystem::copy_options::recursive);
        CFBundleRef original = BundleAt(kSampleBundle);
        CF_auto_ptr<CFDataRef> bytes = Store(*Build(original));
        CFRelease(original);
        std::ofstream(folder + "/Sample.bundle/Contents/Resources/XMLData/qw9000.jtz",
                      std::ios::binary)
            .write(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())),
                   CFDataGetLength(bytes.get()));
        bundle = BundleAt(folder + "/Sample.bundle");
    }
    ~CachedSample() {
        CFRelease(bundle);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    CFBundleRef bundle;
};

void SampleRestore(benchmark::State& state) {
    CachedSample sample;
    for (auto _ : state) {
        std::unique_ptr<AJobSettings> job =
            JobSettingsCacheUtility::CreateJobSettings(AQWString("qw9000.jtz"), sample.bundle);
        if (!job) state.SkipWithError("no cached job");
        benchmark::DoNotOptimize(job.get());
    }
}
BENCHMARK(SampleRestore)->Unit(benchmark::kMillisecond);

void SampleLoadAndBuild(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(kSampleBundle);
    for (auto _ : state) benchmark::DoNotOptimize(Build(bundle).get());
    CFRelease(bundle);
}
BENCHMARK(SampleLoadAndBuild)->Unit(benchmark::kMillisecond);

void SampleBuildOnly(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(kSampleBundle);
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
BENCHMARK(SampleBuildOnly)->Unit(benchmark::kMillisecond);

void SampleStore(benchmark::State& state) {
    CFBundleRef bundle = BundleAt(kSampleBundle);
    std::unique_ptr<AJobSettings> job = Build(bundle);
    CFIndex bytes = 0;
    for (auto _ : state) bytes = CFDataGetLength(Store(*job).get());
    state.counters["bytes"] = static_cast<double>(bytes);
    CFRelease(bundle);
}
BENCHMARK(SampleStore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
