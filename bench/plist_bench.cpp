// Property lists of 10,000 and 100,000 mixed values written and read back through the
// CoreFoundation stand-in, beside the same bytes read and written by libplist alone; prints the
// time ratios (min and median of the repetitions) last.
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchRatios.h"

namespace {

// These sizes drive the registered arguments, the sample lines and the ratio loop alike, so the
// names looked up at the end follow any change made here.
constexpr int kSizes[] = {10000, 100000};

// Builds a dictionary in which eight kinds of value take turns by i % 8. The caller owns the
// result.
CFMutableDictionaryRef MakeSample(int values) {
    // A capacity of 0 sets no limit. The type callbacks retain keys and values, which is why the
    // loop can release its own references after each insertion.
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (int i = 0; i < values; ++i) {
        char key[32];
        // Multiplying modulo the prime 1000003 scatters the keys yet keeps them distinct for every
        // i below it: i = 1 gives key007919 and i = 127 gives key005710. The LL suffix prevents
        // int overflow once i passes about 271,000.
        std::snprintf(key, sizeof key, "key%06d", static_cast<int>((i * 7919LL) % 1000003));
        CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
        CFTypeRef value = nullptr;
        // Covers both signs and more than 32 bits: i = 1 gives -3999997 and i = 99999 gives
        // 99994299997.
        const SInt64 n = static_cast<SInt64>(i) * 1000003 - 5000000;
        // The results are multiples of 0.125, which a double holds exactly; i = 2 gives -16.625.
        const double r = i * 0.25 - 17.125;
        switch (i % 8) {
            case 0: {
                char text[48];
                // The two escaped bytes are one accented letter in UTF-8, so these strings are not
                // pure ASCII.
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
                // The boolean constants are retained so that the CFRelease after the switch is
                // balanced in this case as in the others.
                value = CFRetain(i % 3 == 0 ? kCFBooleanTrue : kCFBooleanFalse);
                break;
            case 4: {
                UInt8 bytes[16];
                // The cast wraps at 256: for i = 252 the bytes run from 252 to 255 and then from 0
                // to 11.
                for (int b = 0; b < 16; ++b) bytes[b] = static_cast<UInt8>(i + b);
                value = CFDataCreate(kCFAllocatorDefault, bytes, sizeof bytes);
                break;
            }
            case 5:
                value = CFDateCreate(kCFAllocatorDefault, 300000000.0 + i);
                break;
            case 6: {
                CFNumberRef a = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &n);
                // The array retains its items, so the number can be released right away, and the
                // key string k also serves as a value.
                const void* items[] = {a, kCFBooleanTrue, k};
                value = CFArrayCreate(kCFAllocatorDefault, items, 3, &kCFTypeArrayCallBacks);
                CFRelease(a);
                break;
            }
            default: {
                CFNumberRef a = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &r);
                // CFSTR strings are constants and need no release, unlike the number created
                // above.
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

// Each size is built once and kept until the process ends, so callers borrow the result and must
// not release it. The reference into the map stays valid because map nodes do not move.
CFPropertyListRef Sample(int values) {
    static std::map<int, CFPropertyListRef> sSamples;
    CFPropertyListRef& sample = sSamples[values];
    if (sample == nullptr) sample = MakeSample(values);
    return sample;
}

CFDataRef WriteWithStandIn(CFPropertyListRef plist, CFPropertyListFormat format) {
    CFWriteStreamRef stream =
        CFWriteStreamCreateWithAllocatedBuffers(kCFAllocatorDefault, kCFAllocatorDefault);
    CFWriteStreamOpen(stream);
    // A result of 0 means that nothing was written. Aborting keeps a failed write from being
    // reported as a fast one.
    if (CFPropertyListWriteToStream(plist, stream, format, nullptr) == 0) std::abort();
    // The written bytes are fetched while the stream is still open. By the Copy rule the caller
    // owns the data, which outlives the stream.
    CFDataRef data =
        static_cast<CFDataRef>(CFWriteStreamCopyProperty(stream, kCFStreamPropertyDataWritten));
    CFWriteStreamClose(stream);
    CFRelease(stream);
    return data;
}

CFPropertyListRef ReadWithStandIn(CFDataRef data) {
    // The stream reads the bytes of data in place, and kCFAllocatorNull keeps it from freeing
    // them, so data must stay alive until the stream is released.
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

// The stand-in's bytes of the sample, one per format and size.
CFDataRef SampleBytes(CFPropertyListFormat format, int values) {
    static std::map<std::pair<CFPropertyListFormat, int>, CFDataRef> sBytes;
    // The map owns the bytes for the rest of the run, so the benchmarks that use them do not
    // release them.
    CFDataRef& bytes = sBytes[{format, values}];
    if (bytes == nullptr) bytes = WriteWithStandIn(Sample(values), format);
    return bytes;
}

// The format is detected from the bytes, so one function serves XML and binary. Failure is
// recognised by the root staying null; otherwise the caller frees the tree with plist_free.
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
    // Each writer's buffer goes back through its matching free function, and that release is part
    // of the measured time.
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
int ValuesOf(const benchmark::State& state) {
    return static_cast<int>(state.range(1));
}

void StandIn_WriteRead(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    for (auto _ : state) {
        // Sample is called inside the loop, but main has already built every size while printing
        // the byte counts, so only a map lookup is timed here.
        CFDataRef data = WriteWithStandIn(Sample(ValuesOf(state)), format);
        CFPropertyListRef back = ReadWithStandIn(data);
        benchmark::DoNotOptimize(back);
        CFRelease(back);
        CFRelease(data);
    }
}

void Libplist_WriteRead(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    CFDataRef data = SampleBytes(format, ValuesOf(state));
    for (auto _ : state) {
        plist_t root = ParseWithLibplist(data);
        WriteWithLibplist(root, format);
        plist_free(root);
    }
}

void StandIn_Write(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    for (auto _ : state) {
        CFDataRef data = WriteWithStandIn(Sample(ValuesOf(state)), format);
        benchmark::DoNotOptimize(data);
        CFRelease(data);
    }
}

void Libplist_Write(benchmark::State& state) {
    const CFPropertyListFormat format = FormatOf(state);
    // The tree is parsed once before the loop, so only the writing is timed.
    plist_t root = ParseWithLibplist(SampleBytes(format, ValuesOf(state)));
    for (auto _ : state) WriteWithLibplist(root, format);
    plist_free(root);
}

void StandIn_Read(benchmark::State& state) {
    CFDataRef data = SampleBytes(FormatOf(state), ValuesOf(state));
    for (auto _ : state) {
        CFPropertyListRef back = ReadWithStandIn(data);
        benchmark::DoNotOptimize(back);
        // Freeing the tree is inside the loop here and in Libplist_Read, so both sides pay for it.
        CFRelease(back);
    }
}

void Libplist_Read(benchmark::State& state) {
    CFDataRef data = SampleBytes(FormatOf(state), ValuesOf(state));
    for (auto _ : state) {
        plist_t root = ParseWithLibplist(data);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}

void Arguments(benchmark::internal::Benchmark* benchmark) {
    // The argument names become part of the benchmark names, as in /binary:0/values:10000, and
    // main assembles the same text to find the results. Their order must match FormatOf and
    // ValuesOf.
    benchmark->ArgNames({"binary", "values"});
    for (int values : kSizes) {
        for (int binary : {0, 1}) benchmark->Args({binary, values});
    }
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(qwbench::kRepetitions);
}

// The names pair up by suffix: main puts StandIn_ or Libplist_ before Write, Read or WriteRead to
// get the two sides of a ratio.
BENCHMARK(StandIn_WriteRead)->Apply(Arguments);
BENCHMARK(Libplist_WriteRead)->Apply(Arguments);
BENCHMARK(StandIn_Write)->Apply(Arguments);
BENCHMARK(Libplist_Write)->Apply(Arguments);
BENCHMARK(StandIn_Read)->Apply(Arguments);
BENCHMARK(Libplist_Read)->Apply(Arguments);

}  // namespace

int main(int argc, char** argv) {
    if (!qwbench::InitializeInterleaved(argc, argv)) return 1;
    // Besides printing sizes, this loop fills the caches behind Sample and SampleBytes before any
    // benchmark starts, so building the samples does not fall into a timed loop.
    for (int values : kSizes) {
        std::printf("sample: %d values, %ld bytes XML, %ld bytes binary\n", values,
                    CFDataGetLength(SampleBytes(kCFPropertyListXMLFormat_v1_0, values)),
                    CFDataGetLength(SampleBytes(kCFPropertyListBinaryFormat_v1_0, values)));
    }
    qwbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nstand-in time / libplist time on the same content\n");
    const struct {
        const char* what;
        int binary;
        const char* target;
    } kRatios[] = {{"Write", 0, "<= 2"},
                   {"Read", 1, "<= 1.5 at 100000 values"},
                   {"Read", 0, "<= 1.7"},
                   {"Write", 1, "no worse than 1.2-1.7"},
                   {"WriteRead", 0, "-"},
                   {"WriteRead", 1, "-"}};
    for (const auto& ratio : kRatios) {
        for (int values : kSizes) {
            const std::string args =
                "/binary:" + std::to_string(ratio.binary) + "/values:" + std::to_string(values);
            const std::string label = std::string(ratio.binary ? "binary " : "XML ") + ratio.what +
                                      ", " + std::to_string(values) + " values";
            reporter.PrintRatio(label, std::string("StandIn_") + ratio.what + args,
                                std::string("Libplist_") + ratio.what + args, ratio.target);
        }
    }
    benchmark::Shutdown();
    return 0;
}
