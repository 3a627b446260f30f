// UpsamplingK1 over a page-wide one-bit plane: widening by 2 and 4, blank rows, repetition.
#include "foundation/UpsamplingK1.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// 8 inches at 360 dpi, 64 rows; args: horizontal factor, vertical factor, every n-th row blank
// (0: none).
void BM_Upsample(benchmark::State& state) {
    unsigned long const factor = static_cast<unsigned long>(state.range(0));
    unsigned long const vertical = static_cast<unsigned long>(state.range(1));
    long const blankEvery = state.range(2);
    unsigned long const width = 2880, rows = 64;
    unsigned long const sourceRowBytes = (width + 7) / 8;
    // Both row sizes round bits up to whole bytes: 2880 pixels take 360 bytes, and at factor 4 the
    // 11520 output pixels take 1440.
    unsigned long const outputRowBytes = (factor * width + 7) / 8;
    std::vector<unsigned char> source(rows * sourceRowBytes);
    // The fixed seed gives every run and every argument set the same source bits, so their times
    // compare.
    std::mt19937 random(7);
    for (auto& byte : source)
        byte = static_cast<unsigned char>(random());
    std::vector<unsigned char> flags(rows, 0);
    // Testing blankEvery first keeps 0 from looping forever on a zero step; 2 flags rows 0, 2, up
    // to 62, whose source bytes stay random.
    for (unsigned long r = 0; blankEvery > 0 && r < rows; r += static_cast<unsigned long>(blankEvery))
        flags[r] = 0xFF;
    std::vector<unsigned char> output(rows * vertical * outputRowBytes);
    for (auto _ : state) {
        int const answer = UpsamplingK1(source.data(), output.data(), sourceRowBytes,
                                        outputRowBytes, width, rows, factor, vertical,
                                        flags.data());
        benchmark::DoNotOptimize(answer);
        benchmark::ClobberMemory();
    }
    // Throughput counts output bytes, not source bytes: at 4 by 4, 23,040 bytes in make 368,640
    // out per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(output.size()));
}

// The last two cases differ only in the flagged rows.
BENCHMARK(BM_Upsample)
    ->Args({1, 2, 0})
    ->Args({2, 1, 0})
    ->Args({2, 2, 0})
    ->Args({4, 4, 0})
    ->Args({4, 4, 2});

}  // namespace

BENCHMARK_MAIN();
