// The well-known code names and their reverse lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "foundation/AQWString.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// The std::string result is built before the temporary AQWString is destroyed, so the caller holds
// its own copy of the characters.
std::string Text(CFStringRef name) {
    return AQWString(name).GetCString();
}

}  // namespace

// A repeated name is stored once in the set, so one duplicate in the table would bring its size
// down to 124 and fail the last check.
TEST(JobSettingTest, TheTableHoldsOneHundredTwentyFiveDistinctAsciiNames) {
    std::set<std::string> names;
    for (int i = 0; i < kJobSettingCount; ++i) {
        const std::string name = Text(kSettingCodeNames[i]);
        // ASSERT ends the test here, because the character loop below has nothing to check in a
        // name without characters.
        ASSERT_FALSE(name.empty()) << i;
        for (char c : name) EXPECT_TRUE(c > ' ' && c < 0x7f) << name;
        names.insert(name);
    }
    EXPECT_EQ(kJobSettingCount, 125);
    EXPECT_EQ(names.size(), 125u);
    // Pins a few names to their positions. Position 2 is asked both as a number and as
    // kQWPaperType, so the enumerators and the table cannot drift apart there unnoticed.
    const struct {
        int index;
        char const* name;
    } fixed[] = {{0, "QWApplicationSettingsLocked"}, {2, "QWPaperType"},
                 {kQWPaperType, "QWPaperType"},      {87, "QW_AP_ColorMatching"},
                 {100, "WendrelMediaGradePDE"},      {105, "ToolboxPDE"},
                 {118, "QWPPrintoutWillBeClipped"},  {124, "QWSupportedCustomMedia"}};
    for (auto const& entry : fixed) EXPECT_EQ(Text(kSettingCodeNames[entry.index]), entry.name);
}

// Zero is both the position of the first name and the answer for an unknown one, so a caller
// cannot tell a miss from a hit on position 0 by the result alone.
TEST(JobSettingTest, EveryNameLooksUpToItsPositionAndAnythingElseToZero) {
    for (int i = 0; i < kJobSettingCount; ++i) {
        EXPECT_EQ(LookupSettingIndex(kSettingCodeNames[i]), i) << Text(kSettingCodeNames[i]);
    }
    // Near misses of a real name: other case, a space before or after, and a mere prefix. The
    // lookup has to match the whole name exactly.
    char const* others[] = {"qwpapertype",    "QWPAPERTYPE", " QWPaperType",
                            "QWPaperType ",   "QWPaper",     "",
                            "QWNoSuchSetting"};
    for (char const* other : others) {
        EXPECT_EQ(LookupSettingIndex(AQWString(other).GetCFString()), 0) << other;
        // Asking twice checks that a miss leaves nothing behind that changes the next answer.
        EXPECT_EQ(LookupSettingIndex(AQWString(other).GetCFString()), 0) << other;
    }
    EXPECT_EQ(LookupSettingIndex(nullptr), 0);
}

TEST(JobSettingTest, ConcurrentFirstLookupsAllAnswerRight) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates under them. Each thread
    // counts in its own element and needs no lock.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kJobSettingCount; ++i) {
                // Each thread starts 17 names further on and wraps round: thread 7 starts at 119
                // and reaches position 0 after six steps.
                const int index = (i + t * 17) % kJobSettingCount;
                if (LookupSettingIndex(kSettingCodeNames[index]) != index) ++failures[t];
            }
        });
    }
    // The counters are read after every thread has been joined, which makes the plain int elements
    // fit to read here.
    for (std::thread& thread : threads) thread.join();
    for (int count : failures) EXPECT_EQ(count, 0);
}

TEST(JobSettingTest, CompareSettingsOrdersByExactCodeName) {
    auto setting = [](char const* name) {
        return std::make_unique<ASetting>(AQWString(name), AQWString(name), false);
    };
    // The order is by character code: 'V' comes before 'l' in the second pair, 'Y' before '_' in
    // the fourth, and a name comes before a longer one that starts with it.
    const struct {
        char const* before;
        char const* after;
    } pairs[] = {{"QWPaperType", "QWPaperTypeIsGlossy"},
                 {"QWAppVersionNumber", "QWApplicationSettingsLocked"},
                 {"QWPPrintoutWillBeClipped", "QWPaperCategoriesOrder"},
                 {"QWYellowAdjustment", "QW_AP_ColorMatching"},
                 {"BackSidePde", "QWApplicationSettingsLocked"},
                 {"EdgeFillPde", "QWAccounting"},
                 {"MediaGradePde", "QWAdjustedRegion"},
                 {"QW_AP_ColorMatching", "SnapImagePDE"},
                 {"QWZ", "ToolboxPDE"},
                 {"QWSupportedCustomMedia", "WendrelMediaGradePDE"}};
    for (auto const& pair : pairs) {
        auto a = setting(pair.before);
        auto b = setting(pair.after);
        EXPECT_TRUE(CompareSettings(a.get(), b.get())) << pair.before << " " << pair.after;
        EXPECT_FALSE(CompareSettings(b.get(), a.get())) << pair.before << " " << pair.after;
        EXPECT_FALSE(CompareSettings(a.get(), a.get()));
    }
    // Sorting the whole table puts the pane names without prefix around the "QW" names.
    std::vector<std::unique_ptr<ASetting>> owned;
    // Sorting moves these plain pointers, while `owned` keeps the settings alive in table order.
    std::vector<ASetting*> all;
    for (int i = 0; i < kJobSettingCount; ++i) {
        owned.push_back(setting(AQWString(kSettingCodeNames[i]).GetCString()));
        all.push_back(owned.back().get());
    }
    std::sort(all.begin(), all.end(), CompareSettings);
    std::string first, last;
    for (int i = 0; i < 3; ++i) first += std::string(all[i]->GetCodeName().GetCString()) + " ";
    for (int i = 122; i < 125; ++i) last += std::string(all[i]->GetCodeName().GetCString()) + " ";
    EXPECT_EQ(first, "BackSidePde EdgeFillPde MediaGradePde ");
    EXPECT_EQ(last, "SnapImagePDE ToolboxPDE WendrelMediaGradePDE ");
}
