// Ratios of our times to a peer's, measured side by side in one run: a console reporter that
// keeps the time per iteration of every repetition, and prints, after the runs, the ratio of
// the fastest repetitions and of the median ones.
#ifndef QW_BENCH_BENCHRATIOS_H
#define QW_BENCH_BENCHRATIOS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qwbench {

// Repetitions of every benchmark unless the command line asks otherwise.
constexpr int kRepetitions = 5;

// Initialises Google Benchmark with the repetitions of all benchmarks interleaved, so that a
// change in the machine's load during the run falls on ours and the peer's alike; a flag given
// on the command line still wins. False when the command line holds an unknown argument.
inline bool InitializeInterleaved(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0 || run.error_occurred)
                continue;
            // The function and its arguments, without the options the name also carries.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            mTimes[name].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of each repetition of a benchmark (function/arguments), in run order.
    const std::vector<double>& Times(const std::string& name) const {
        static const std::vector<double> kNone;
        const auto found = mTimes.find(name);
        return found == mTimes.end() ? kNone : found->second;
    }
    const std::map<std::string, std::vector<double> >& AllTimes() const { return mTimes; }

    static double Min(std::vector<double> times) {
        return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
    }
    static double Median(std::vector<double> times) {
        if (times.empty()) return 0;
        std::sort(times.begin(), times.end());
        const size_t half = times.size() / 2;
        return times.size() % 2 != 0 ? times[half] : (times[half - 1] + times[half]) / 2;
    }

    // "ratio <label>: min <a> median <b> (target <target>)"; nothing when either ran not.
    void PrintRatio(const std::string& label, const std::string& ours, const std::string& peer,
                    const char* target) const {
        const std::vector<double>& a = Times(ours);
        const std::vector<double>& b = Times(peer);
        if (a.empty() || b.empty() || Min(b) <= 0 || Median(b) <= 0) return;
        std::printf("ratio %-44s min %6.2f  median %6.2f  (%zu runs; target %s)\n", label.c_str(),
                    Min(a) / Min(b), Median(a) / Median(b), std::min(a.size(), b.size()), target);
    }

private:
    std::map<std::string, std::vector<double> > mTimes;
};

}  // namespace qwbench

#endif
