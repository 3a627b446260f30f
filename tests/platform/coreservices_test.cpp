// Folder lookup with its test redirection, and the monotonic time calls.
#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "platform/CFTestSupport.h"
#include "platform/TempFolder.h"

namespace {

using qwplatform::testing::SetFolder;
using qwplatform::testing::SetFolderMissing;

// Points a folder domain and type at a temporary path, asks FSFindFolder for it, and checks the
// outcome through stat and through the URL made from the FSRef. The time tests check how durations
// are turned into absolute nanoseconds and then use such a value as a deadline. Folder
// redirections, the umask and the environment belong to the whole process, so each folder test
// sets up the ones it relies on before it calls FSFindFolder.
TEST(FSFindFolder, RedirectedCachesFolderIsCreatedSharedDespiteUmask) {
    ATempFolder temp;
    const std::string caches = temp / "a/b/Caches";
    SetFolder(kLocalDomain, kCachedDataFolderType, caches);
    FSRef ref;
    EXPECT_EQ(fnfErr, FSFindFolder(kLocalDomain, kCachedDataFolderType, false, &ref));
    struct stat info {};
    // A lookup that may not create has to leave the disk as it was.
    EXPECT_NE(0, stat(caches.c_str(), &info));

    // This mask would take all group and other permissions from a new folder. It is restored right
    // after the call, so that later files get their usual modes.
    const mode_t old = umask(077);
    EXPECT_EQ(noErr, FSFindFolder(kLocalDomain, kCachedDataFolderType, true, &ref));
    umask(old);
    ASSERT_EQ(0, stat(caches.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Full access for everyone plus the sticky bit, which lets users share the folder but delete
    // only their own entries.
    EXPECT_EQ(01777u, info.st_mode & 07777);
    ASSERT_EQ(0, stat((temp / "a").c_str(), &info));
    // A parent made on the way gets 0755, where the mask alone would have left 0700.
    EXPECT_EQ(0755u, info.st_mode & 07777);
    // Found now without creating; the ref names the folder as a folder URL.
    FSRef found;
    EXPECT_EQ(noErr, FSFindFolder(kLocalDomain, kCachedDataFolderType, false, &found));
    CFOwned<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &found));
    EXPECT_EQ("file://" + caches + "/", URLText(url.get()));
    // A zeroed FSRef names no folder, so the conversion gives null.
    FSRef invalid{};
    EXPECT_EQ(nullptr, CFURLCreateFromFSRef(nullptr, &invalid));
}

// The user's own caches folder: under $XDG_CACHE_HOME when it is absolute, else ~/.cache;
// made for the user alone.
TEST(FSFindFolder, UsersCachesFolderIsTheUsersAlone) {
    ATempFolder temp;
    FSRef ref;
    setenv("XDG_CACHE_HOME", (temp / "xdg").c_str(), 1);
    setenv("HOME", (temp / "home").c_str(), 1);
    // With nothing masked, the 0700 seen below can only come from the lookup itself.
    const mode_t old = umask(0);
    EXPECT_EQ(noErr, FSFindFolder(kUserDomain, kCachedDataFolderType, true, &ref));
    CFOwned<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &ref));
    // The division binds tighter than the plus, so the path is joined before the scheme is put in
    // front.
    EXPECT_EQ("file://" + temp / "xdg/qwprint/", URLText(url.get()));
    struct stat info {};
    ASSERT_EQ(0, stat((temp / "xdg/qwprint").c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 07777);
    // The parent that had to be created is just as private as the folder inside it.
    ASSERT_EQ(0, stat((temp / "xdg").c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 07777);

    setenv("XDG_CACHE_HOME", "relative", 1);
    // The relative value is ignored and the folder under HOME does not exist yet, so the one made
    // earlier under xdg is not found again.
    EXPECT_EQ(fnfErr, FSFindFolder(kUserDomain, kCachedDataFolderType, false, &ref));
    EXPECT_EQ(noErr, FSFindFolder(kUserDomain, kCachedDataFolderType, true, &ref));
    umask(old);
    url.reset(CFURLCreateFromFSRef(nullptr, &ref));
    EXPECT_EQ("file://" + temp / "home/.cache/qwprint/", URLText(url.get()));
}

TEST(FSFindFolder, MissingUnknownAndBadArguments) {
    ATempFolder temp;
    FSRef ref;
    // A folder marked missing stays missing even when the caller allows creation.
    SetFolderMissing(kLocalDomain, kCachedDataFolderType);
    EXPECT_EQ(fnfErr, FSFindFolder(kLocalDomain, kCachedDataFolderType, true, &ref));
    EXPECT_EQ(fnfErr, FSFindFolder(kLocalDomain, 0x74656d70, true, &ref));
    EXPECT_EQ(paramErr, FSFindFolder(kLocalDomain, kCachedDataFolderType, true, nullptr));

    // A regular file where the folder should be is no folder, and is never replaced.
    FILE* file = fopen((temp / "plain").c_str(), "w");
    ASSERT_NE(nullptr, file);
    fclose(file);
    SetFolder(kLocalDomain, kCachedDataFolderType, temp / "plain");
    EXPECT_EQ(fnfErr, FSFindFolder(kLocalDomain, kCachedDataFolderType, true, &ref));

    // Another pair is known once a test registers it; reset forgets it.
    SetFolder(-32763, 0x74656d70, temp.Path());
    EXPECT_EQ(noErr, FSFindFolder(-32763, 0x74656d70, false, &ref));
    qwplatform::testing::ResetFolders();
    EXPECT_EQ(fnfErr, FSFindFolder(-32763, 0x74656d70, false, &ref));
}

// Positive durations are milliseconds and negative ones microseconds, so 1 adds 1000000 ns and
// -5000 adds 5000000 ns. INT32_MIN has a magnitude that does not fit 32 bits and needs a wider
// type before its sign is changed. In the last two rows the sum would pass the 64-bit limit and
// stays at UINT64_MAX instead of wrapping to an early time.
TEST(Time, AddDurationCountsMillisecondsAndMicrosecondsAndSaturates) {
    const struct {
        Duration duration;
        AbsoluteTime start;
        AbsoluteTime expected;
    } cases[] = {
        {0, 5, 5},
        {1, 5, 1000005},
        {kDurationSecond, 0, 1000000000},
        {-1, 5, 1005},
        {-5000, 0, 5000000},
        {INT32_MAX, 0, UINT64_C(2147483647) * 1000000},
        {INT32_MIN, 0, UINT64_C(2147483648) * 1000},
        {1, UINT64_MAX - 10, UINT64_MAX},
        {-1, UINT64_MAX, UINT64_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, AddDurationToAbsolute(c.duration, c.start))
            << c.duration << " + " << c.start;
    }
}

TEST(Time, DelayUntilWaitsForTheDeadline) {
    const AbsoluteTime start = UpTime();
    // Absolute time is already in nanoseconds, so the conversion changes nothing.
    EXPECT_EQ(start, AbsoluteToNanoseconds(start));
    // 30 is positive and so means 30 ms, or 30000000 ns after the start.
    AbsoluteTime deadline = AddDurationToAbsolute(30, start);
    EXPECT_EQ(noErr, MPDelayUntil(&deadline));
    EXPECT_GE(UpTime(), deadline);
    // A deadline already past returns at once (no upper bound asserted).
    AbsoluteTime past = start;
    EXPECT_EQ(noErr, MPDelayUntil(&past));
    EXPECT_EQ(paramErr, MPDelayUntil(nullptr));
    EXPECT_LE(start, UpTime());
}

}  // namespace
