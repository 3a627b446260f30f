// CFSTR constants are usable from other files' static initialisers, and are immortal.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

// Checks that string constants work before main, across two source files whose dynamic
// initialisers run in an unspecified order. Each side reads the other's constant into a variable,
// guarding against null with -1 or false, and the tests later compare those results. Further tests
// cover equality with created strings, release, and a first use raced by threads.
extern const CFStringRef kHelperKey;
extern const CFStringRef kHelperTable[3];
extern const CFStringRef kTestFileKey;
extern CFIndex gTestFileKeyLengthSeenByHelper;

const CFStringRef kTestFileKey = CFSTR("test.file.key");

namespace {

// Dynamic initialisers of this file, reading the other file's constants.
const CFIndex sHelperKeyLength = kHelperKey != nullptr ? CFStringGetLength(kHelperKey) : -1;
const bool sTableEqual =
    kHelperTable[2] != nullptr && CFEqual(kHelperTable[2], CFSTR("\xC3\xA9t\xC3\xA9"));

TEST(CFLiteral, UsableFromStaticInitialisersOfEitherFile) {
    // "helper.key" has 10 characters; -1 here would mean the constant was still null when the
    // initialiser ran.
    EXPECT_EQ(10, sHelperKeyLength);
    EXPECT_TRUE(sTableEqual);
    EXPECT_EQ(13, gTestFileKeyLengthSeenByHelper);
    EXPECT_EQ(3, CFStringGetLength(kHelperTable[2]));
}

TEST(CFLiteral, ImmortalAndEqualToCreatedStrings) {
    const long live = qwplatform::testing::LiveObjectCount();
    CFStringRef created = CFStringCreateWithCString(nullptr, "helper.key", kCFStringEncodingASCII);
    EXPECT_TRUE(CFEqual(kHelperKey, created));
    EXPECT_TRUE(CFEqual(created, kHelperKey));
    EXPECT_EQ(CFHash(created), CFHash(kHelperKey));
    EXPECT_EQ(LONG_MAX, CFGetRetainCount(kHelperKey));
    // Releasing a constant must have no effect, so the comparison after it still works.
    CFRelease(kHelperKey);
    EXPECT_EQ(kCFCompareEqualTo, CFStringCompare(kHelperKey, created, 0));
    CFRelease(created);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFLiteral, FirstUseFromManyThreadsGivesOneString) {
    std::vector<CFTypeRef> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = CFRetain(CFSTR("raced.literal")); });
    }
    for (std::thread& thread : threads) thread.join();
    // Compares addresses: whichever thread came first, all eight must get one object.
    for (CFTypeRef s : seen) EXPECT_EQ(seen[0], s);
}

TEST(CFLiteralDeath, InvalidUTF8AbortsAtFirstUse) {
    EXPECT_DEATH(CFStringGetLength(CFSTR("bad \xFF")), "CFSTR");
}

}  // namespace
