// A generated driver bundle of about 10.5 MB of attribute XML over 248 files, loaded through
// CreateAttributeMgr, beside the same files read and parsed by expat alone and by the
// platform's XML parser alone, every baseline reading the files the same plain way; prints the
// throughputs, the ratios to expat (min and median of the repetitions), the memory used per
// MB of XML, and the resident memory that one manager of the sample printer holds.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <expat.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"

namespace {

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy;
using com_qw_dropwell_util_2_3_3::AttributeMgrHelper;

// These counts fix the size of the test data: 240 model files plus 8 shared ones make 248 files,
// and 240 * 72 + 8 * 400 = 20480 media entries. Changing any of them changes the XML size, so
// results from before and after are no longer measured on the same input.
constexpr int kModels = 240;
constexpr int kShared = 8;
constexpr int kMediaPerModel = 72;
constexpr int kMediaPerShared = 400;

// Generate fills this through Write, which appends each path and adds its size. The files list
// therefore drives the two parser baselines and also gives the count that a complete load must
// reach.
struct Generated {
    std::string folder;              // the temporary folder holding the bundle
    std::string bundle;              // .../Gen.bundle
    std::vector<std::string> files;  // every XML file
    size_t bytes = 0;                // their total size
};

// Shared by the generator, the benchmarks and main. Generate must have filled it before any
// benchmark runs; after that it is only read.
Generated gBundle;
std::vector<double> gReleaseSeconds;  // every release of a loaded manager
// Peak resident memory before the benchmarks start; BM_CreateAttributeMgr subtracts it from the
// later peak to get the growth.
long gRSSBeforeKB = 0;
long gPeakRSSGrowthKB = 0;
long gRetainedKB = 0;  // resident memory held by a loaded manager, at most

// Managers of the sample printer held at once for the measure of one.
constexpr int kSampleManagers = 8;
const std::string kSampleBundle = QW_SOURCE_DIR "/tests/fixtures/bundles/QW9000Sample.bundle";

// Writes one media entry whose values cycle with the index, so the text is the same on every run.
// Index 9, for example, gets platform 10.3 (9 % 3 + 3), ink limit 2.625 (1.5 + 9 * 0.125) and a
// link to margins-1 (9 % 4). The entry mixes strings, numbers, a boolean, data, an array, a link
// and escaped ampersands, so a parser meets more than plain text.
void Media(std::ostringstream& out, int model, int index) {
    out << "      <media-" << index << " Platform=\"OSX GE 10." << (index % 3 + 3) << "\">\n"
        << "        <Media-Name Type=\"STRING\">Paper " << index << " &amp; coating " << model
        << "</Media-Name>\n"
        << "        <PCL-Media-Type Type=\"INTEGER\">" << index % 17 << "</PCL-Media-Type>\n"
        << "        <ink-limit Type=\"FLOAT\">" << 1.5 + (index % 10) * 0.125 << "</ink-limit>\n"
        << "        <Black-Ink Type=\"BOOLEAN\">" << (index % 2 ? "Y" : "N") << "</Black-Ink>\n"
        << "        <reset Type=\"DATA\">\\x1b&amp;l" << index % 9 << "M</reset>\n"
        << "        <qualities Type=\"ARRAY\"><q Type=\"STRING\">draft</q>"
        << "<q Type=\"STRING\">normal</q><q Type=\"STRING\">best</q></qualities>\n"
        << "        <margins Link=\"job-template custom margins-" << index % 4 << "\"></margins>\n"
        << "      </media-" << index << ">\n";
}

// Builds the XML of one model. The shared file is picked by model % kShared, so model 13 refers to
// shared-5 and each shared file is named by 240 / 8 = 30 models. These names must stay in step
// with the paths that Generate writes.
std::string ModelFile(int model) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel>\n  <printers>\n    <model-"
        << model << ">\n      <model-name Type=\"STRING\">QW " << 9000 + model << "</model-name>\n"
        << "      <shared File=\"Common/shared-" << model % kShared << ".xml\"></shared>\n"
        << "      <resolutions Type=\"MATRIX\" Axes=\"media, quality\">\n";
    // The matrix names media-0 to media-11, all of which exist because the loop below writes
    // kMediaPerModel entries; keep that constant at 12 or more if the names are to match entries.
    for (int i = 0; i < 12; ++i) {
        out << "        <media-" << i << ".best><dpi Type=\"INTEGER\">1200</dpi></media-" << i
            << ".best>\n";
    }
    out << "        <_ANY_._ANY_><dpi Type=\"INTEGER\">600</dpi></_ANY_._ANY_>\n"
        << "      </resolutions>\n";
    for (int i = 0; i < kMediaPerModel; ++i) Media(out, model, i);
    out << "    </model-" << model << ">\n  </printers>\n</ostrel>\n";
    return out.str();
}

// Builds one shared file. The margins sit under job-template and custom because the links written
// by Media spell out that path.
std::string SharedFile(int shared) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<job-template>\n  <custom>\n";
    // Four sets of margins, matching the index % 4 in Media; with fewer, some links would name an
    // element that no shared file holds.
    for (int m = 0; m < 4; ++m) {
        out << "    <margins-" << m << "><Top-Margin Type=\"FLOAT\">9.0</Top-Margin>"
            << "<Bottom-Margin Type=\"FLOAT\">36.0</Bottom-Margin></margins-" << m << ">\n";
    }
    out << "    <set-" << shared << ">\n";
    for (int i = 0; i < kMediaPerShared; ++i) Media(out, shared, i);
    // The CDATA section adds a form of text that the media entries do not have.
    out << "    <![CDATA[ notes for set " << shared << " ]]>\n    </set-" << shared
        << ">\n  </custom>\n</job-template>\n";
    return out.str();
}

// Writes one XML file and records it in gBundle. The stream is a temporary, so the file is flushed
// and closed at the end of that statement, before any benchmark opens it.
void Write(std::string const& path, std::string const& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    gBundle.files.push_back(path);
    gBundle.bytes += bytes.size();
}

void Generate() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qwbenchXXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so it needs the string's own writable
    // buffer, and pattern holds the real folder name afterwards.
    if (mkdtemp(&pattern[0]) == nullptr) std::abort();
    gBundle.folder = pattern;
    gBundle.bundle = pattern + "/Gen.bundle";
    std::filesystem::create_directories(gBundle.bundle + "/Contents");
    // The property list is written directly and not through Write, so it counts neither in the
    // bytes nor in the file count that the load is checked against.
    std::ofstream(gBundle.bundle + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.qw.bench.generated</string>"
           "<key>XMLData</key><string>XMLData</string>"
           "<key>Printers</key><string>Printers</string></dict></plist>\n";
    const std::string xml = gBundle.bundle + "/Contents/Resources/XMLData/";
    for (int m = 0; m < kModels; ++m) {
        char name[64];
        // Three digits with leading zeros, as in model-007.xml, give every model name the same
        // length and make name order equal to number order.
        std::snprintf(name, sizeof name, "Printers/model-%03d.xml", m);
        Write(xml + name, ModelFile(m));
    }
    for (int s = 0; s < kShared; ++s) {
        Write(xml + "Common/shared-" + std::to_string(s) + ".xml", SharedFile(s));
    }
}

// The caller owns the returned bundle and must release it. The path and the URL are only needed to
// create it and are released here.
CFBundleRef BundleAt(std::string const& folder) {
    CFStringRef path =
        CFStringCreateWithCString(kCFAllocatorDefault, folder.c_str(), kCFStringEncodingUTF8);
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    CFRelease(path);
    return bundle;
}

CFBundleRef Bundle() {
    return BundleAt(gBundle.bundle);
}

// The resident memory of the process now: the tree lives partly outside malloc's heap (its
// arena maps its own blocks), so malloc's statistics would miss it.
long ResidentKB() {
    // The second field of statm is the resident size in pages, so it is scaled by the page size:
    // with 4096-byte pages, 1000 pages give 4000 KB. A file that can't be opened or read gives 0.
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The highest resident size the process has reached so far, in KB on Linux. It never falls when
// memory is freed, unlike ResidentKB, so only its growth between two moments tells anything.
long MaxRSSKB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The XML bytes of the sample printer's bundle.
size_t SampleXMLBytes() {
    size_t bytes = 0;
    for (auto const& entry :
         std::filesystem::recursive_directory_iterator(kSampleBundle + "/Contents/Resources")) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml") {
            bytes += static_cast<size_t>(entry.file_size());
        }
    }
    return bytes;
}

// The resident memory that one attribute manager of the sample printer adds: the growth of
// the process's resident memory over kSampleManagers managers loaded and held at once (one
// warm-up load first, so that what the first load of a process sets up is not counted).
double SampleManagerResidentKB() {
    CFBundleRef bundle = BundleAt(kSampleBundle);
    ATravineAttribLoadPolicy policy(ATravineAttribLoadPolicy::kOstrel, false);
    // The warm-up result is not kept, so that manager handle is destroyed at the end of this
    // statement.
    AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, AQWString());
    // Hands free heap pages back to the system before the first reading. Otherwise the managers
    // below could reuse pages that are already resident, and the growth would come out too small.
    malloc_trim(0);
    const long before = ResidentKB();
    // decltype does not evaluate its operand, so this names the element type without loading
    // anything.
    std::vector<decltype(AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy,
                                                                AQWString()))>
        managers;
    for (int i = 0; i < kSampleManagers; ++i) {
        managers.push_back(
            AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, AQWString()));
        if (!managers.back()) std::abort();
    }
    // Must be read while the vector still holds all the managers. A growth of 4000 KB, for
    // example, gives 4000 / 8 = 500 KB for each.
    const long after = ResidentKB();
    managers.clear();
    malloc_trim(0);
    CFRelease(bundle);
    return static_cast<double>(after - before) / kSampleManagers;
}

// Times one complete load per iteration. Checking, measuring memory and releasing happen while the
// timer is paused, and the release is timed separately with its own clock. The library calls this
// function again for each repetition, so the globals it updates gather results over all of them.
void BM_CreateAttributeMgr(benchmark::State& state) {
    CFBundleRef bundle = Bundle();
    ATravineAttribLoadPolicy policy(ATravineAttribLoadPolicy::kKestova, false);
    long residentBefore = ResidentKB();
    for (auto _ : state) {
        auto mgr = AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, AQWString());
        // Releasing the manager (freeing the tree) is not part of the load.
        state.PauseTiming();
        // A load that returns nothing or has read fewer files than were generated would look fast,
        // so it is reported as an error and its time is not used.
        if (!mgr || mgr.get()->GetFilesCount() != gBundle.files.size()) {
            state.SkipWithError("load failed");
            break;
        }
        // Taken before the reset, while the tree is still alive, against the level left after the
        // previous release. The largest growth seen is kept.
        gRetainedKB = std::max(gRetainedKB, ResidentKB() - residentBefore);
        benchmark::DoNotOptimize(mgr.get());
        const auto released = std::chrono::steady_clock::now();
        mgr.reset();
        // glibc defers merging the freed chunks to the next large allocation; do it here, so
        // that the next load does not pay for this release.
        malloc_trim(0);
        // The release time includes the malloc_trim call. One value is added per iteration,
        // including the trial runs by which the library chooses its iteration count, so there can
        // be many more values than repetitions.
        gReleaseSeconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count());
        // Read again after the trim, so memory that stayed resident after this release is not
        // counted as held by the next manager.
        residentBefore = ResidentKB();
        state.ResumeTiming();
    }
    gPeakRSSGrowthKB = MaxRSSKB() - gRSSBeforeKB;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gBundle.bytes));
    CFRelease(bundle);
}

// A whole file by one plain read, as a careful reader would: the baselines pay no more for
// their bytes than the load does.
std::string ReadWhole(std::string const& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) std::abort();
    // Sizing the string once from fstat avoids growing it while reading.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // read may return fewer bytes than asked for, so the loop continues at the offset reached. An
    // error, or an end of file before the expected size, aborts the program, so a baseline is
    // never timed on partial data.
    while (done < bytes.size()) {
        const ssize_t got = read(fd, &bytes[done], bytes.size() - done);
        if (got <= 0) std::abort();
        done += static_cast<size_t>(got);
    }
    close(fd);
    return bytes;
}

struct Counts {
    long elements = 0;
    long characters = 0;
};

void XMLCALL OnStart(void* data, XML_Char const*, XML_Char const**) {
    ++static_cast<Counts*>(data)->elements;
}
void XMLCALL OnEnd(void*, XML_Char const*) {}
// Expat may deliver one stretch of text in several calls, so the lengths are added up.
void XMLCALL OnText(void* data, XML_Char const*, int length) {
    static_cast<Counts*>(data)->characters += length;
}

void BM_ExpatAlone(benchmark::State& state) {
    for (auto _ : state) {
        // One set of counts covers all files of an iteration; passing it to DoNotOptimize below
        // keeps the handlers' work from being optimised away.
        Counts counts;
        for (std::string const& file : gBundle.files) {
            const std::string bytes = ReadWhole(file);
            // An expat parser handles one document, so a new one is made for each file and its
            // setup is part of the baseline.
            XML_Parser parser = XML_ParserCreate(nullptr);
            XML_SetUserData(parser, &counts);
            XML_SetElementHandler(parser, OnStart, OnEnd);
            XML_SetCharacterDataHandler(parser, OnText);
            // The final argument 1 says that this buffer is the whole document, so an unfinished
            // document is reported as an error here.
            if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) !=
                XML_STATUS_OK) {
                state.SkipWithError("expat failed");
            }
            XML_ParserFree(parser);
        }
        benchmark::DoNotOptimize(counts.elements);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gBundle.bytes));
}

// The platform's XML parser with callbacks that keep nothing: the share of the load that is
// the parser's own.
void* OnCreate(CFXMLParserRef, CFXMLNodeRef, void* info) {
    return info;
}
void OnAddChild(CFXMLParserRef, void*, void*, void*) {}
void OnEndStructure(CFXMLParserRef, void*, void*) {}

void BM_PlatformParserAlone(benchmark::State& state) {
    for (auto _ : state) {
        long parsed = 0;
        for (std::string const& file : gBundle.files) {
            const std::string bytes = ReadWhole(file);
            // CFDataCreate copies the bytes, so this baseline also pays for one copy of each file.
            CFDataRef data =
                CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes.data()),
                             static_cast<CFIndex>(bytes.size()));
            // The two null entries mean that no external entities are resolved and no error
            // callback runs; a failed parse shows only in the result of CFXMLParserParse.
            CFXMLParserCallBacks callBacks = {1,       OnCreate, OnAddChild, OnEndStructure,
                                              nullptr, nullptr};
            CFXMLParserContext context = {0, &parsed, nullptr, nullptr, nullptr};
            CFXMLParserRef parser =
                CFXMLParserCreate(kCFAllocatorDefault, data, nullptr, kCFXMLParserSkipWhitespace, 1,
                                  &callBacks, &context);
            if (parser == nullptr || !CFXMLParserParse(parser)) state.SkipWithError("parse failed");
            if (parser != nullptr) CFRelease(parser);
            CFRelease(data);
            ++parsed;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gBundle.bytes));
}

}  // namespace

// The time unit affects only the console table. RatioReporter works from the accumulated seconds,
// so main can treat its values as seconds.
BENCHMARK(BM_CreateAttributeMgr)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(qwbench::kRepetitions);
BENCHMARK(BM_ExpatAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(qwbench::kRepetitions);
BENCHMARK(BM_PlatformParserAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(qwbench::kRepetitions);

int main(int argc, char** argv) {
    // Runs before the generated bundle is made and loaded, so that memory left resident by that
    // larger work can't absorb the sample managers and hide their growth.
    const double sampleKB = SampleManagerResidentKB();
    Generate();
    // Taken after Generate, so the memory used to build the XML text already lies under this
    // baseline.
    gRSSBeforeKB = MaxRSSKB();  // the loads run first, so the peak they reach is theirs
    if (!qwbench::InitializeInterleaved(argc, argv)) return 1;
    qwbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double mb = static_cast<double>(gBundle.bytes) / (1024.0 * 1024.0);
    // The reporter stores times under the function name without the options for minimum time and
    // repetitions, so the bare name finds them. A benchmark that was filtered out gives a median
    // of 0, which the checks below use to avoid dividing by zero.
    const double load = qwbench::RatioReporter::Median(reporter.Times("BM_CreateAttributeMgr"));
    const double expat = qwbench::RatioReporter::Median(reporter.Times("BM_ExpatAlone"));
    const double parser = qwbench::RatioReporter::Median(reporter.Times("BM_PlatformParserAlone"));
    std::printf("\nattribute XML: %.2f MB in %zu files\n", mb, gBundle.files.size());
    if (load > 0 && expat > 0) {
        // Megabytes of 1024 * 1024 bytes over seconds per pass: 10.5 MB loaded in 0.05 s prints
        // 210.0 MB/s.
        std::printf("CreateAttributeMgr: %.1f MB/s; expat alone: %.1f MB/s (medians)\n", mb / load,
                    mb / expat);
    }
    if (parser > 0) std::printf("platform XML parser alone (no tree): %.1f MB/s\n", mb / parser);
    const double release = qwbench::RatioReporter::Median(gReleaseSeconds);
    if (load > 0) {
        std::printf("releasing a loaded manager: %.0f ms (%.0f %% of the load; medians)\n",
                    release * 1000.0, 100.0 * release / load);
        // Both figures are KB turned into MB and divided by the XML size: a growth of 64512 KB is
        // 63 MB, which over 10.5 MB of XML prints 6.00.
        std::printf(
            "memory per MB of XML: peak RSS growth %.2f MB, resident memory held by a loaded "
            "manager %.2f MB\n",
            gPeakRSSGrowthKB / 1024.0 / mb, gRetainedKB / 1024.0 / mb);
    } else {
        std::printf(
            "no load ran: the filter must match BM_CreateAttributeMgr (for example "
            "\"CreateAttributeMgr|Alone\")\n");
    }
    std::printf(
        "resident memory of one attribute manager of the sample printer: %.0f KB (%.1f KB of "
        "XML; %d held at once)\n",
        sampleKB, SampleXMLBytes() / 1024.0, kSampleManagers);
    // Prints nothing when either benchmark has no times, so a filtered run needs no check here.
    reporter.PrintRatio("CreateAttributeMgr / expat, same bytes", "BM_CreateAttributeMgr",
                        "BM_ExpatAlone", "<= 2");
    reporter.PrintRatio("platform parser alone / expat", "BM_PlatformParserAlone", "BM_ExpatAlone",
                        "-");
    // The fastest release is set against the fastest load, and the median against the median; the
    // two need not come from the same iteration. A release of 0.002 s beside a load of 0.05 s
    // gives 0.04.
    const double fastestLoad = qwbench::RatioReporter::Min(reporter.Times("BM_CreateAttributeMgr"));
    if (load > 0 && fastestLoad > 0) {
        std::printf("ratio %-44s min %6.2f  median %6.2f  (%zu releases; target <= 0.05)\n",
                    "freeing the tree / load",
                    qwbench::RatioReporter::Min(gReleaseSeconds) / fastestLoad, release / load,
                    gReleaseSeconds.size());
    }
    if (load > 0) {
        std::printf("ratio %-44s %6.2f  (target <= 6.7)\n", "peak memory of the tree / XML size",
                    gPeakRSSGrowthKB / 1024.0 / mb);
    }
    // With an error code the removal does not throw, so a failed cleanup changes neither the
    // printed results nor the exit status.
    std::error_code ignored;
    std::filesystem::remove_all(gBundle.folder, ignored);
    return 0;
}
