// Builds on several threads at once: each thread loads the sample printer with its own
// attribute manager, parser and job, builds and repairs the job again and again, and gets what
// a build on one thread gets. Run under ThreadSanitizer too (scripts/tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DescriptionTestSupport.h"
#include "SamplePrinterTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Code;
using qwtest::PicksText;
using qwtest::SamplePrinter;

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 200;

// Every setting's value and picks after the build, then the values after choosing film and
// repairing the job.
std::string BuildAndRepair(SamplePrinter& printer) {
    AJobSettings& job = printer.Build();
    std::string out;
    for (ASetting* setting : job) {
        out += Code(setting->GetValue()) + " [" + PicksText(*setting) + "]\n";
    }
    ASetting* paperType = job.SettingFromCodeName(AQWString("QWPaperType"));
    paperType->SetValue(paperType->FindValueMatchingCodeName(AQWString("transparency")), false,
                        true);
    paperType->SetWeight(20);
    job.MakeValid(false, false);
    out += job.IsValid() ? "valid\n" : "invalid\n";
    for (ASetting* setting : job) out += Code(setting->GetValue()) + "\n";
    return out;
}

}  // namespace

TEST(SamplePrinterThreads, FourThreadsBuildAndRepairTheirOwnJobs) {
    std::string expected;
    {
        SamplePrinter printer;
        expected = BuildAndRepair(printer);
    }
    ASSERT_NE(std::string::npos, expected.find("valid\n"));

    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            try {
                SamplePrinter printer;
                for (int round = 0; round < kRounds; ++round) {
                    if (BuildAndRepair(printer) != expected) ++mismatches;
                }
            } catch (...) {
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, mismatches.load());
}
