// A property list of 10,000 mixed values written and read back through the CoreFoundation
// stand-in, beside the same bytes read and written by libplist alone; prints the time ratios.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 10000;

CFMutableDictionaryRef MakeSample() {
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (int i = 0; i < kValues; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "key%05d", (i * 7919) % 100000);
        CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
        CFTypeRef value = nullptr;
        const SInt64 n = static_cast<SInt64>(i) * 1000003 - 5000000;
        const double r = i * 0.25 - 17.125;
        switch (i % 8) {
            case 0: {
                char text[48];
                std::snprintf(text, sizeof text, "value %d \xC3\xA9", i);
                value = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
                break;
            }
            case 1:
                value = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &n);
                break;
            case 2:
                value = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &r);
                break;
            case 3:
                value = CFRetain(i % 3 == 0 ? kCFBooleanTrue : kCFBooleanFalse);
                break;
            case 4: {
                UInt8 bytes[16];
                for (int b = 0; b < 16; ++b) bytes[b] = static_cast<UInt8>(i + b);
                value = CFDataCreate(kCFAllocatorDefault, bytes, sizeof bytes);
                break;
            }
            case 5:
                value = CFDateCreate(kCFAllocatorDefault, 300000000.0 + i);
                break;
            case 6: {
                CFNumberRef a = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &n);
                const void* items[] = {a, kCFBooleanTrue, k};
                value = CFArrayCreate(kCFAllocatorDefault, items, 3, &kCFTypeArrayCallBacks);
                CFRelease(a);
                break;
            }
            default: {
                CFNumberRef a = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &r);
                const void* keys[] = {CFSTR("n"), CFSTR("s")};
                const void* values[] = {a, k};
                value = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2,
                                           &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
                CFRelease(a);
                break;
            }
        }
        CFDictionarySetValue(root, k, value);
        CFRelease(value);
        CFRelease(k);
    }
    return root;
}

CFPropertyListRef Sample() {
    static CFPropertyListRef sSample = MakeSample();
    return sSample;
}

CFDataRef WriteWithStandIn(CFPropertyListRef plist, CFPropertyListFormat format) {
    CFWriteStreamRef stream =
        CFWriteStreamCreateWithAllocatedBuffers(kCFAllocatorDefault, kCFAllocatorDefault);
    CFWriteStreamOpen(stream);
    if (CFPropertyListWriteToStream(plist, stream, format, nullptr) == 0) std::abort();
    CFDataRef data =
        static_cast<CFDataRef>(CFWriteStreamCopyProperty(stream, kCFStreamPropertyDataWritten));
    CFWriteStreamClose(stream);
    CFRelease(stream);
    return data;
}

CFPropertyListRef ReadWithStandIn(CFDataRef data) {
    CFReadStreamRef stream = CFReadStreamCreateWithBytesNoCopy(
        kCFAllocatorDefault, CFDataGetBytePtr(data), CFDataGetLength(data), kCFAllocatorNull);
    CFReadStreamOpen(stream);
    CFPropertyListRef plist =
        CFPropertyListCreateFromStream(kCFAllocatorDefault, stream, 0,
                                       kCFPropertyListMutableContainersAndLeaves, nullptr, nullptr);
    if (plist == nullptr) std::abort();
    CFReadStreamClose(stream);
    CFRelease(stream);
    return plist;
}

// The stand-in's bytes of the sample, one per format.
CFDataRef SampleBytes(CFPropertyListFormat format) {
    static CFDataRef sXML = WriteWithStandIn(Sample(), kCFPropertyListXMLFormat_v1_0);
    static CFDataRef sBinary = WriteWithStandIn(Sample(), kCFPropertyListBinaryFormat_v1_0);
    return format == kCFPropertyListXMLFormat_v1_0 ? sXML : sBinary;
}

plist_t ParseWithLibplist(CFDataRef data) {
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                      static_cast<uint32_t>(CFDataGetLength(data)), &root);
    if (root == nullptr) std::abort();
    return root;
}

void WriteWithLibplist(plist_t root, CFPropertyListFormat format) {
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == kCFPropertyListXMLFormat_v1_0) {
        plist_to_xml(root, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        plist_to_xml_free(bytes);
    } else {
        plist_to_bin(root, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        plist_to_bin_free(bytes);
    }
}

CFPropertyListFormat FormatOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kCFPropertyListXMLFormat_v1_0 : kCFPropertyListBinaryFormat_v1_0;
}

void StandIn_WriteRead(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    for (auto _ : state) {
        CFDataRef data = WriteWithStandIn(Sample(), format);
        CFPropertyListRef back = ReadWithStandIn(data);
        benchmark::DoNotOptimize(back);
        CFRelease(back);
        CFRelease(data);
    }
}

void Libplist_WriteRead(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    CFDataRef data = SampleBytes(format);
    for (auto _ : state) {
        plist_t root = ParseWithLibplist(data);
        WriteWithLibplist(root, format);
        plist_free(root);
    }
}

void StandIn_Write(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    for (auto _ : state) {
        CFDataRef data = WriteWithStandIn(Sample(), format);
        benchmark::DoNotOptimize(data);
        CFRelease(data);
    }
}

void Libplist_Write(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    plist_t root = ParseWithLibplist(SampleBytes(format));
    for (auto _ : state) WriteWithLibplist(root, format);
    plist_free(root);
}

void StandIn_Read(benchmark::State& state) {
    CFDataRef data = SampleBytes(FormatOf(state));
    for (auto _ : state) {
        CFPropertyListRef back = ReadWithStandIn(data);
        benchmark::DoNotOptimize(back);
        CFRelease(back);
    }
}

void Libplist_Read(benchmark::State& state) {
    CFDataRef data = SampleBytes(FormatOf(state));
    for (auto _ : state) {
        plist_t root = ParseWithLibplist(data);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}

BENCHMARK(StandIn_WriteRead)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Libplist_WriteRead)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StandIn_Write)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Libplist_Write)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StandIn_Read)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Libplist_Read)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Console output plus, at the end, each stand-in time over its libplist time (the median when
// run with --benchmark_repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                mMedians[name] = run.real_accumulated_time;
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                mTimes[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const std::map<std::string, double>& times = mMedians.empty() ? mTimes : mMedians;
        for (const auto& [name, time] : times) {
            if (name.rfind("StandIn_", 0) != 0) continue;
            const auto other = times.find("Libplist_" + name.substr(8));
            if (other == times.end() || other->second <= 0) continue;
            std::printf("ratio %-28s stand-in / libplist = %.2f\n", name.substr(8).c_str(),
                        time / other->second);
        }
    }

private:
    std::map<std::string, double> mTimes;
    std::map<std::string, double> mMedians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CFDataRef xml = SampleBytes(kCFPropertyListXMLFormat_v1_0);
    CFDataRef binary = SampleBytes(kCFPropertyListBinaryFormat_v1_0);
    std::printf("sample: %d values, %ld bytes XML, %ld bytes binary\n", kValues,
                CFDataGetLength(xml), CFDataGetLength(binary));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
