// Building a job's settings: the sample printer, and a generated description of 125 settings
// with rules over two or three earlier settings and two matrices. The attribute load and the
// build are timed apart; the counter "evaluations" is the rule evaluations of one build.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "attributes/AAttribute.h"
#include "attributes/AAttributeMgrFactory.h"
#include "attributes/AAttributePath.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "description/ABundlePrinterInformation.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

CFBundleRef SampleBundle() {
    std::string const path = QW_SOURCE_DIR "/tests/fixtures/bundles/QW9000Sample.bundle";
    CFStringRef text =
        CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    CFRelease(text);
    return bundle;
}

ATravineAttribLoadPolicy& Policy() {
    static ATravineAttribLoadPolicy sPolicy(ATravineAttribLoadPolicy::kOstrel, false);
    return sPolicy;
}

void SampleLoad(benchmark::State& state) {
    CFBundleRef bundle = SampleBundle();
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
    CFBundleRef bundle = SampleBundle();
    AttributeMgrHelper::AttributeMgrOwner mgr =
        AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, Policy(), AQWString(""));
    AAttribute* root = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
    ABundlePrinterInformation info(mgr.get(), root);
    TimeBuilds(state, info);
    CFRelease(bundle);
}
BENCHMARK(SampleBuild)->Unit(benchmark::kMillisecond);

// 125 settings G0 ... G124 of three values each; from G3 on each has rules over two or three
// of the settings before it, and G123 and G124 are matrices over two of them.
std::string GeneratedDescription() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel><printer>"
                      "<printer-information></printer-information><job-settings>";
    for (int n = 0; n < 125; ++n) {
        std::string const name = "G" + std::to_string(n);
        out += "<" + name + "><user-name Type=\"STRING\">" + name +
               "</user-name><value-type Type=\"STRING\">AStringValue</value-type>";
        std::string const a = "G" + std::to_string(n / 2);
        std::string const b = "G" + std::to_string(n / 3);
        std::string const c = "G" + std::to_string(n / 5);
        if (n >= 123) {
            out += "<matrix-values Type=\"MATRIX\" Axes=\"" + a + "," + b + "\">"
                   "<_ANY_._ANY_><v0 Type=\"STRING\">v0</v0><v1 Type=\"STRING\">v1</v1>"
                   "<Default Type=\"STRING\">v0</Default></_ANY_._ANY_>"
                   "<v1._ANY_><v1 Type=\"STRING\">v1</v1><v2 Type=\"STRING\">v2</v2>"
                   "<Default Type=\"STRING\">v1</Default></v1._ANY_>"
                   "<v2.v2><v2 Type=\"STRING\">v2</v2></v2.v2></matrix-values>";
        } else {
            out += "<possible-values><v0 Type=\"STRING\">v0</v0><v1 Type=\"STRING\">v1</v1>"
                   "<v2 Type=\"STRING\">v2</v2></possible-values>";
            if (n >= 3) {
                std::string const third = n % 2 == 0 ? " or " + c + " in {v0}" : "";
                out += "<valid-values Type=\"STRING\">v2: not (" + a + " in {v2} and " + b +
                       " in {v1})" + third + ".</valid-values>"
                       "<default-value Type=\"STRING\">v1 if " + a + " in {v1}. v0 otherwise."
                       "</default-value>";
            }
        }
        out += "</" + name + ">";
    }
    return out + "</job-settings></printer></ostrel>\n";
}

struct GeneratedPrinter {
    GeneratedPrinter() {
        char pattern[] = "/tmp/qwbenchXXXXXX";
        folder = mkdtemp(pattern);
        std::ofstream(folder + "/printer.xml") << GeneratedDescription();
    }
    ~GeneratedPrinter() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    IAttributeMgr* Load() const {
        IAttributeMgr* mgr = AAttributeMgrFactory::Create();
        mgr->Load(AQWString(folder.c_str()), 0, Policy(), AQWString("printer.xml"));
        return mgr;
    }
    std::string folder;
};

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
