// RegionUtils: the region names, their order and spelling, one list for every caller.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "description/RegionUtils.h"

namespace {

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::RegionUtils;

// Checks the list behind RegionUtils::GetPossibleRegionNames for its exact content, for being one
// object across calls, and for being complete when many threads ask at once. Texts copies the
// names into standard strings, so that whole lists compare in order and a mismatch prints
// readably. The other tests compare addresses, because an equal copy would not show that callers
// share one list.
std::vector<std::string> Texts(std::vector<AQWString> const& names) {
    std::vector<std::string> texts;
    for (AQWString const& name : names) texts.emplace_back(name.GetCString());
    return texts;
}

TEST(RegionUtils, SixNamesInTableOrderLetterForLetter) {
    std::vector<std::string> const expected = {"US-English",   "Canada-French",
                                               "Intl-English", "Japan-Japanese",
                                               "Europe-other", "Brazil-Portugus"};
    EXPECT_EQ(expected, Texts(RegionUtils::GetPossibleRegionNames()));
    // Exact comparison: the lower-case "o" of "Europe-other" is part of the name.
    EXPECT_FALSE(RegionUtils::GetPossibleRegionNames()[4] == CFSTR("Europe-Other"));
    EXPECT_TRUE(RegionUtils::GetPossibleRegionNames()[4] == CFSTR("Europe-other"));
}

TEST(RegionUtils, EveryCallAnswersTheSameList) {
    std::vector<AQWString> const* const first = &RegionUtils::GetPossibleRegionNames();
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(first, &RegionUtils::GetPossibleRegionNames());
        // The size is checked on every round, so a call that appended the names again would be
        // noticed.
        EXPECT_EQ(6u, first->size());
    }
}

TEST(RegionUtils, ConcurrentFirstCallsSeeOneFullList) {
    // Both vectors get their full size before a thread starts, and each thread writes only its own
    // element, so no lock is needed.
    constexpr int kThreads = 16;
    std::vector<std::vector<AQWString> const*> seen(kThreads, nullptr);
    std::vector<std::size_t> sizes(kThreads, 0);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back([&, index] {
            std::vector<AQWString> const& names = RegionUtils::GetPossibleRegionNames();
            seen[index] = &names;
            sizes[index] = names.size();
        });
    // Joining comes before the results are read; it also keeps the captured locals alive while the
    // threads use them.
    for (std::thread& thread : threads) thread.join();
    for (int index = 0; index < kThreads; ++index) {
        EXPECT_EQ(seen[0], seen[index]);
        // The size was taken inside the thread, so a list seen half filled would show here even if
        // it was complete later.
        EXPECT_EQ(6u, sizes[index]);
    }
    EXPECT_EQ("Brazil-Portugus", Texts(*seen[0]).back());
}

}  // namespace
