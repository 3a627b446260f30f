// ADefaults: first run, versions, damaged or hostile entries at the file's place, modes, and
// writes that never follow a link nor lose the old file.
#include "foundation/ADefaults.h"

#include "foundation/AQWInternalException.h"
#include "foundation/ASafeFile.h"
#include "foundation/FileTestSupport.h"

#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using com_qw_dropwell_util_2_3_3::ADefaults;
using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASafeFile;
using filetest::ModeOf;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;
namespace fs = std::filesystem;

// Init answers this number for the first fixture bundle, and Load stamps it into values that start
// afresh.
constexpr UInt32 kVersion233 = 0x02030300;
// MakeURLToDefaults joins the bundle's identifier and its argument with a dot, so "defaults" gives
// this name and "cache" gives com.qw.print.test.Defaults.cache.
constexpr char kFileName[] = "com.qw.print.test.Defaults.defaults";

// The caller owns the returned bundle by the Create rule and must check it for null, which
// CFBundleCreate answers when it can't make a bundle from the folder.
CFBundleRef OpenBundle(char const* name) {
    std::string const path = std::string(QW_FIXTURES_DIR) + "/defaults/" + name + ".bundle";
    return CFBundleCreate(nullptr, filetest::Url(path, true).get());
}

// Each test gets its own caches folder, shared and sticky like the real one.
class Defaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mCaches.path().empty());
        // The sticky bit matters to the tests with two users: anyone may create files here, but
        // apart from root and the folder's owner only a file's owner may rename or delete it.
        fs::permissions(mCaches.path(), static_cast<fs::perms>(01777));
        // Must come before any Load or Sync, since from here on the caches folder that ADefaults
        // looks up is the test's own.
        qwplatform::testing::SetFolder(kLocalDomain, kCachedDataFolderType, mCaches.path());
        // The order fixes the indices used by the tests: Bundle(0) is V233, Bundle(1) is V240 and
        // Bundle(2) is V200.
        for (char const* name : {"V233", "V240", "V200"}) {
            CFBundleRef const bundle = OpenBundle(name);
            ASSERT_NE(nullptr, bundle) << name;
            // The vector takes over the reference from OpenBundle. Bundle() hands out plain
            // references that stay valid only as long as the fixture.
            mBundles.emplace_back(bundle);
        }
    }

    CFBundleRef Bundle(int index) const { return mBundles[index].get(); }
    std::string FilePath() const { return mCaches / kFileName; }

    // Writes, through a fresh instance of `bundle`, the values with one entry.
    void WriteWith(CFBundleRef bundle, char const* key, int value) {
        // Load runs before the entry is set, so the version stamp and the values of an accepted
        // file are written along with it. SetDirty is what makes Sync write.
        ADefaults defaults;
        defaults.Init(bundle);
        defaults.Load();
        defaults.GetValues().SetData(AQWString(key), value);
        defaults.SetDirty();
        defaults.Sync();
        // A failed ASSERT leaves only this helper, so the calling test still runs on with whatever
        // file is there.
        ASSERT_FALSE(defaults.IsDirty());
    }

    static bool Has(ADefaults const& defaults, char const* key) {
        return defaults.GetValues().ContainsKey(AQWString(key));
    }

    static CFIndex Count(ADefaults const& defaults) {
        return CFDictionaryGetCount(defaults.GetValues().GetCFDictionary());
    }

    // The stamp lives among the values under its own key. If it is absent, GetData raises
    // AQWNotFoundException, so a missing stamp fails the test instead of reading as 0.
    static unsigned int Stamp(ADefaults const& defaults) {
        unsigned int stamp = 0;
        defaults.GetValues().GetData(AQWString(ADefaults::VersionKey()), &stamp);
        return stamp;
    }

    // Entries of the caches folder other than the defaults file (temporary files left over).
    std::vector<std::string> Strays() const {
        // Directory order is unspecified, so a test that compares several names has to sort them
        // first.
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(mCaches.path()))
            if (entry.path().filename() != kFileName)
                names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder mCaches;
    std::vector<CF_auto_ptr<CFBundleRef>> mBundles;
};

TEST_F(Defaults, FirstRunStampsAndWritesOnlyAfterAChange) {
    // With this mask a plain create with mode 0666 gives 0644. The 0666 expected below therefore
    // shows that Sync sets the mode itself and doesn't rely on the caller's umask.
    filetest::Umask const mask(022);
    ADefaults defaults;
    EXPECT_EQ(kVersion233, defaults.Init(Bundle(0)));
    // Load answers true when the values start afresh and false when the file's values are kept.
    // The stamp it adds is the one entry counted below, and it does not make the values dirty.
    EXPECT_TRUE(defaults.Load());
    EXPECT_TRUE(defaults.IsLoaded());
    EXPECT_FALSE(defaults.IsDirty());
    EXPECT_EQ(1, Count(defaults));
    EXPECT_EQ(kVersion233, Stamp(defaults));
    EXPECT_EQ("file://" + FilePath(), filetest::UrlText(defaults.GetFileURL()));

    defaults.Sync();  // nothing changed: nothing written
    EXPECT_FALSE(fs::exists(FilePath()));

    defaults.GetValues().SetData(AQWString("Paper"), AQWString("A4"));
    defaults.SetDirty();
    defaults.Sync();
    EXPECT_FALSE(defaults.IsDirty());
    EXPECT_EQ(0666, ModeOf(FilePath()));
    EXPECT_TRUE(Strays().empty());

    // An independent reader sees an XML property list with both entries.
    std::string const check =
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'),"
        "fmt=plistlib.FMT_XML); sys.exit(0 if d=={'Paper':'A4',"
        "'com.qw.print.defaults.QWDefaultsVer':" + std::to_string(kVersion233) +
        "} else 1)\" " + FilePath();
    // std::system answers 0 only if Python ran and found exactly these two entries, so an extra
    // key, a binary format or a stamp written as a negative number fails here.
    EXPECT_EQ(0, std::system(check.c_str()));
}

TEST_F(Defaults, SameVersionKeepsTheFilesValues) {
    WriteWith(Bundle(0), "Quality", 3);
    ADefaults defaults;
    defaults.Init(Bundle(0));
    // False means that the file was accepted: its stamp equals the one of this bundle.
    EXPECT_FALSE(defaults.Load());
    EXPECT_TRUE(defaults.IsCompatible());
    int quality = 0;
    defaults.GetValues().GetData(AQWString("Quality"), &quality);
    EXPECT_EQ(3, quality);
}

// A file stamped by V240 is dropped as a whole when V233 loads it. No old value is carried over,
// and only the new stamp remains.
TEST_F(Defaults, AnotherVersionStartsAfresh) {
    WriteWith(Bundle(1), "Quality", 3);
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_TRUE(defaults.Load());
    EXPECT_FALSE(Has(defaults, "Quality"));
    EXPECT_EQ(1, Count(defaults));
    EXPECT_EQ(kVersion233, Stamp(defaults));
}

// 0xC8010000 is 3355508736, above the largest signed 32-bit value. Held as a signed 32-bit number
// it becomes -939458560, so the stamp from the file must be compared by its bits, or each Load
// would start afresh.
TEST_F(Defaults, VersionWithTheHighBitSurvivesTheFile) {
    WriteWith(Bundle(2), "Quality", 5);
    ADefaults defaults;
    EXPECT_EQ(0xC8010000u, defaults.Init(Bundle(2)));
    EXPECT_FALSE(defaults.Load());
    EXPECT_TRUE(Has(defaults, "Quality"));
}

TEST_F(Defaults, FileThatIsNoDictionaryIsUnreadable) {
    struct Case {
        char const* what;
        std::string contents;
    } const cases[] = {
        {"garbage", "\x01\x02 not a property list"},
        {"empty", ""},
        {"array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer>"
                  "</array></plist>"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the damaged contents over the good file that the round before left behind.
        WriteFile(FilePath(), c.contents);
        ADefaults defaults;
        defaults.Init(Bundle(0));
        EXPECT_TRUE(defaults.Load());
        EXPECT_EQ(1, Count(defaults));
        EXPECT_EQ(kVersion233, Stamp(defaults));
        defaults.SetDirty();
        defaults.Sync();
        EXPECT_FALSE(defaults.IsDirty());
        ADefaults again;
        again.Init(Bundle(0));
        // The second instance accepts the file, which shows that Sync replaced the damaged
        // contents with a complete file and did not merely clear the dirty flag.
        EXPECT_FALSE(again.Load());
    }
}

TEST_F(Defaults, WrongModeIsReplacedByA0666File) {
    WriteWith(Bundle(0), "Quality", 1);
    // The owner can still read a 0600 file, so Load keeps its values. Only IsConsistent reports
    // the mode, and the next Sync puts it right.
    fs::permissions(FilePath(), static_cast<fs::perms>(0600));
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_FALSE(defaults.Load());
    EXPECT_FALSE(defaults.IsConsistent());
    defaults.GetValues().SetData(AQWString("Quality"), 2);
    defaults.SetDirty();
    defaults.Sync();
    EXPECT_FALSE(defaults.IsDirty());
    EXPECT_EQ(0666, ModeOf(FilePath()));
    EXPECT_TRUE(defaults.IsConsistent());
    EXPECT_TRUE(Strays().empty());

    ADefaults again;
    again.Init(Bundle(0));
    EXPECT_FALSE(again.Load());
    int quality = 0;
    again.GetValues().GetData(AQWString("Quality"), &quality);
    // The value written last comes back, so replacing the file for its mode lost nothing.
    EXPECT_EQ(2, quality);
}

TEST_F(Defaults, FolderInTheFilesPlaceIsNeitherReadNorReplaced) {
    // The inner folder is the witness: if Sync cleared the place to make room for its file, it
    // would be gone.
    fs::create_directories(FilePath() + "/inside");
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_TRUE(defaults.Load());
    EXPECT_FALSE(defaults.IsConsistent());
    defaults.SetDirty();
    defaults.Sync();
    EXPECT_TRUE(defaults.IsDirty());  // tried again at the next Sync
    EXPECT_TRUE(fs::is_directory(FilePath() + "/inside"));
    EXPECT_TRUE(Strays().empty());

    fs::remove_all(FilePath());
    // No new SetDirty is needed, because the failed Sync left the values dirty. Once the place is
    // free, the same values are written.
    defaults.Sync();
    EXPECT_FALSE(defaults.IsDirty());
    EXPECT_TRUE(fs::is_regular_file(FilePath()));
}

TEST_F(Defaults, LinkInTheFilesPlaceIsNeverFollowed) {
    // The link leads to a valid defaults file of this version elsewhere.
    TempFolder elsewhere;
    std::string const victim = elsewhere / "victim.plist";
    // The target is made by ADefaults itself, so following the link would make Load answer false
    // and show the Secret entry. Damaged contents could not tell a refused link from an unreadable
    // file.
    WriteWith(Bundle(0), "Secret", 42);
    fs::rename(FilePath(), victim);
    // Differs from the 0666 that Sync gives its own file, so a mode change made through the link
    // would show in the check of the target below.
    fs::permissions(victim, static_cast<fs::perms>(0644));
    std::string const before = ReadFile(victim);
    fs::create_symlink(victim, FilePath());

    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_TRUE(defaults.Load());  // the link is not read
    EXPECT_FALSE(Has(defaults, "Secret"));
    EXPECT_FALSE(defaults.IsConsistent());
    defaults.SetDirty();
    defaults.Sync();
    EXPECT_FALSE(defaults.IsDirty());
    EXPECT_EQ(before, ReadFile(victim));
    EXPECT_EQ(0644, ModeOf(victim));
    // symlink_status looks at the entry itself. A plain status would follow a link that is still
    // there and report the regular file behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(FilePath())));
    EXPECT_EQ(0666, ModeOf(FilePath()));
}

TEST_F(Defaults, FifoInTheFilesPlaceIsNotWaitedOnAndIsReplaced) {
    // An ordinary open for reading blocks on a FIFO until some process opens it for writing, which
    // never happens here, so such a Load would hang the test.
    ASSERT_EQ(0, mkfifo(FilePath().c_str(), 0666));
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_TRUE(defaults.Load());  // returns at once: nothing opens the other end
    defaults.SetDirty();
    defaults.Sync();
    EXPECT_FALSE(defaults.IsDirty());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(FilePath())));
}

TEST_F(Defaults, FailedWriteKeepsTheOldFile) {
    WriteWith(Bundle(0), "Quality", 1);
    std::string const before = ReadFile(FilePath());

    ADefaults defaults;
    defaults.Init(Bundle(0));
    ASSERT_FALSE(defaults.Load());
    // Four times the 1024-byte limit set below, so the write is bound to fail after it has begun
    // and not at the opening of the file.
    std::string const big(4096, 'x');
    defaults.GetValues().SetData(AQWString("Big"), AQWString(big.c_str()));
    defaults.SetDirty();
    {
        // Writes past 1 KiB fail (EFBIG) for every user, root included.
        struct sigaction ignore {};
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write
        // returns EFBIG and Sync gets to handle the failure.
        ignore.sa_handler = SIG_IGN;
        struct sigaction old {};
        sigaction(SIGXFSZ, &ignore, &old);
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        struct rlimit small = limit;
        // Only the soft limit is lowered. The hard limit stays, so an unprivileged process may
        // raise the soft one again.
        small.rlim_cur = 1024;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        defaults.Sync();
        // Put back before the checks, because the limit holds for any file of the process,
        // including one that the test output is redirected to.
        setrlimit(RLIMIT_FSIZE, &limit);
        sigaction(SIGXFSZ, &old, nullptr);
    }
    EXPECT_TRUE(defaults.IsDirty());
    EXPECT_EQ(before, ReadFile(FilePath()));
    EXPECT_TRUE(Strays().empty());
    // The same instance still holds the values and the dirty flag, so a plain retry completes the
    // write that failed.
    defaults.Sync();
    EXPECT_FALSE(defaults.IsDirty());
    EXPECT_NE(before, ReadFile(FilePath()));
}

// Runs `body` in a child process as the unprivileged user; answers its exit status.
template <typename Body>
int AsNobody(Body body) {
    pid_t const child = fork();
    if (child == 0) {
        // The group must go first: after setuid the process no longer has the right to change it.
        // Status 100 marks a failed switch and 200, below, a child ended by a signal, so the
        // bodies must not use either.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        // _exit skips the static destructors and exit handlers inherited from the test process,
        // which must run only in the parent.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// In a sticky folder the other user can't rename a new file over root's, but mode 0666 lets it
// write into the existing one. Sync must take that second way.
TEST_F(Defaults, AnotherUsersFileInTheStickyFolderIsWrittenInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own a file another user then writes";
    WriteWith(Bundle(0), "Quality", 1);  // owned by root, mode 0666
    struct stat before;
    ASSERT_EQ(0, lstat(FilePath().c_str(), &before));

    CFBundleRef const bundle = Bundle(0);
    // Status 1 means that the child could not use root's file, and 2 that Sync did not manage to
    // write it.
    int const status = AsNobody([bundle] {
        ADefaults defaults;
        defaults.Init(bundle);
        if (defaults.Load())
            return 1;
        defaults.GetValues().SetData(AQWString("Quality"), 2);
        defaults.SetDirty();
        defaults.Sync();
        return defaults.IsDirty() ? 2 : 0;
    });
    EXPECT_EQ(0, status);
    struct stat after;
    ASSERT_EQ(0, lstat(FilePath().c_str(), &after));
    // The same inode and owner prove that the file was rewritten and not replaced by a new one of
    // the same name.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(0u, after.st_uid);
    EXPECT_EQ(0666u, after.st_mode & 07777);
    EXPECT_TRUE(Strays().empty());
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_FALSE(defaults.Load());
    int quality = 0;
    defaults.GetValues().GetData(AQWString("Quality"), &quality);
    EXPECT_EQ(2, quality);
}

TEST_F(Defaults, AnotherUsersFileWithOtherModeIsLeftAndStaysDirty) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own a file another user then meets";
    WriteWith(Bundle(0), "Quality", 1);
    // Mode 0644 takes away the write access that the test before relied on, and the sticky folder
    // still forbids replacing the file, so Sync has no way left.
    fs::permissions(FilePath(), static_cast<fs::perms>(0644));
    std::string const before = ReadFile(FilePath());
    CFBundleRef const bundle = Bundle(0);
    int const status = AsNobody([bundle] {
        ADefaults defaults;
        defaults.Init(bundle);
        defaults.Load();
        defaults.SetDirty();
        defaults.Sync();
        // The sense is turned round here: staying dirty is the success, since a clean flag would
        // claim a write that could not happen.
        return defaults.IsDirty() ? 0 : 1;
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(before, ReadFile(FilePath()));
    EXPECT_EQ(0644, ModeOf(FilePath()));
    EXPECT_TRUE(Strays().empty());
}

TEST_F(Defaults, ProcessWideInstanceWritesDirtyValuesAtExit) {
    EXPECT_EQ(&ADefaults::Instance(), &ADefaults::Instance());
    CFBundleRef const bundle = Bundle(0);
    pid_t const child = fork();
    if (child == 0) {
        ADefaults& defaults = ADefaults::Instance();
        defaults.Init(bundle);
        defaults.Load();
        defaults.GetValues().SetData(AQWString("AtExit"), true);
        defaults.SetDirty();
        // std::exit destroys static objects and runs exit handlers, which _exit would skip. The
        // child never calls Sync, so the entry can reach the file only on that way out.
        std::exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_FALSE(defaults.Load());
    EXPECT_TRUE(Has(defaults, "AtExit"));
}

TEST_F(Defaults, FileUrlAndModelFileNames) {
    ADefaults defaults;
    EXPECT_FALSE(defaults.MakeURLToDefaults(CFSTR("defaults")));  // no bundle yet
    // False is no sign of an accepted file here: without a bundle there is no file to look for,
    // and the values are not started afresh.
    EXPECT_FALSE(defaults.Load());
    EXPECT_THROW(defaults.GetDefaultsFileNameForPrinterModel(AQWString("Model")),
                 AQWInternalException);
    defaults.Sync();  // no file URL: nothing to do

    defaults.Init(Bundle(0));
    EXPECT_EQ("file://" + (mCaches / "com.qw.print.test.Defaults.cache"),
              filetest::UrlText(defaults.MakeURLToDefaults(CFSTR("cache")).get()));
    // The caller owns the name. The model is appended to the identifier after a dot, with its
    // space kept.
    CF_auto_ptr<CFStringRef> const name =
        defaults.GetDefaultsFileNameForPrinterModel(AQWString("Stylist 900"));
    EXPECT_EQ("com.qw.print.test.Defaults.Stylist 900", filetest::String(name.get()));
    EXPECT_EQ(0666, defaults.GetPermissionsToDefaultsFile());

    // Init has already succeeded with the folder present, so the null URL below shows that the
    // folder is looked up again at each call.
    qwplatform::testing::SetFolderMissing(kLocalDomain, kCachedDataFolderType);
    EXPECT_FALSE(defaults.MakeURLToDefaults(CFSTR("defaults")));
    EXPECT_FALSE(defaults.Load());
}

TEST_F(Defaults, IdentifierCannotLeadOutOfTheCachesFolder) {
    CF_auto_ptr<CFBundleRef> const slash(OpenBundle("Slash"));
    ASSERT_TRUE(slash);
    ADefaults defaults;
    defaults.Init(slash.get());
    // Without a URL neither Load nor Sync has a path to work on, so an identifier of this kind
    // ends in no file at all.
    EXPECT_FALSE(defaults.MakeURLToDefaults(CFSTR("defaults")));
    EXPECT_FALSE(defaults.Load());
    defaults.SetDirty();
    defaults.Sync();
    EXPECT_TRUE(fs::is_empty(mCaches.path()));
}

// An open-file-description lock held by the test on the defaults file.
class HeldLock {
public:
    // Such a lock belongs to the open file and not to the process, so it also conflicts with a
    // lock that ADefaults takes in this same process. Ordinary fcntl locks of one process never
    // conflict with each other. A write lock needs a descriptor open for writing, hence the choice
    // of flags.
    HeldLock(std::string const& path, short type)
        : fFD(open(path.c_str(), (type == F_WRLCK ? O_RDWR : O_RDONLY) | O_CLOEXEC)) {
        // The zeroed fields matter: start 0 and length 0 cover the whole file to any size, and
        // l_pid must be 0 for this kind of lock.
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        fHeld = fFD >= 0 && fcntl(fFD, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock() { Release(); }
    HeldLock(HeldLock const&) = delete;
    HeldLock& operator=(HeldLock const&) = delete;
    // Tells whether the lock was granted at construction. It stays true after Release.
    bool held() const { return fHeld; }
    int fd() const { return fFD; }
    // Closing the descriptor drops the lock. Setting it to -1 makes the later call from the
    // destructor do nothing, so no descriptor number reused meanwhile gets closed.
    void Release() {
        if (fFD >= 0)
            close(fFD);
        fFD = -1;
    }

private:
    int fFD;
    bool fHeld = false;
};

TEST_F(Defaults, ReaderWaitsForAWriterThatHoldsTheLock) {
    // Should Load wait for ever, SIGALRM ends the process instead of leaving the run hanging.
    alarm(30);
    WriteWith(Bundle(0), "Quality", 1);
    std::string const whole = ReadFile(FilePath());
    HeldLock writer(FilePath(), F_WRLCK);
    ASSERT_TRUE(writer.held());
    // A rewrite half done: the reader must not see it.
    ASSERT_EQ(0, ftruncate(writer.fd(), 0));
    // The contents go back before the lock is released. In the other order the waiting reader
    // could get in while the file is still empty.
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(static_cast<ssize_t>(whole.size()),
                  pwrite(writer.fd(), whole.data(), whole.size(), 0));
        writer.Release();
    });
    ADefaults defaults;
    defaults.Init(Bundle(0));
    // Called while the file is empty and locked. A Load that ignored the lock would find no
    // property list and answer true.
    bool const afresh = defaults.Load();
    finisher.join();
    EXPECT_FALSE(afresh);
    EXPECT_TRUE(Has(defaults, "Quality"));
}

TEST_F(Defaults, ALockHeldForeverDelaysTheReadOnlyBriefly) {
    alarm(30);
    WriteWith(Bundle(0), "Quality", 1);
    // Held to the end of the test. Together with the test before, it brackets the wait: Load must
    // hold out for about 200 ms, yet Load and Sync must both finish within the alarm's 30 s.
    HeldLock forever(FilePath(), F_WRLCK);
    ASSERT_TRUE(forever.held());
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_FALSE(defaults.Load());  // read without the lock after the wait
    EXPECT_TRUE(Has(defaults, "Quality"));
    defaults.GetValues().SetData(AQWString("Quality"), 2);
    defaults.SetDirty();
    defaults.Sync();  // replaced beside the locked file, which the holder keeps
    EXPECT_FALSE(defaults.IsDirty());
}

TEST_F(Defaults, FileAboveTheLimitIsUnreadableWithoutBeingRead) {
    alarm(30);
    WriteWith(Bundle(0), "Quality", 1);
    // A sparse file of 1 TiB: reading it whole would take the machine's memory.
    ASSERT_EQ(0, truncate(FilePath().c_str(), off_t(1) << 40));
    ADefaults defaults;
    defaults.Init(Bundle(0));
    EXPECT_TRUE(defaults.Load());
    EXPECT_FALSE(Has(defaults, "Quality"));

    // One byte above the limit is already refused. The file still begins with the valid property
    // list, so the size alone decides.
    ASSERT_EQ(0, truncate(FilePath().c_str(), static_cast<off_t>(ADefaults::kMaxFileSize) + 1));
    EXPECT_TRUE(defaults.Load());
}

TEST_F(Defaults, SyncRemovesTemporariesOfDeadWritersAndItsOwn) {
    pid_t const dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    // The child must be reaped, because an ended process keeps its id until it is waited for and
    // could still pass for a live one.
    waitpid(dead, nullptr, 0);
    std::string const ofDead = ASafeFile::TemporaryName(kFileName, dead, "0123456789abcdef");
    std::string const ofSelf = ASafeFile::TemporaryName(kFileName, getpid(), "00000000ffffffff");
    // The parent process is alive, so its temporary may belong to a write in progress and must
    // stay. The one in ofOther stays because it belongs to another file, although its writer is
    // dead.
    std::string const ofLive = ASafeFile::TemporaryName(kFileName, getppid(), "1111111122222222");
    std::string const ofOther =
        ASafeFile::TemporaryName("com.qw.other.defaults", dead, "3333333344444444");
    for (std::string const& name : {ofDead, ofSelf, ofLive, ofOther})
        WriteFile(mCaches / name, "left over");

    // IsTemporaryOf reads the writer's process id back out of the name, which is how a leftover
    // can be traced to a dead process.
    pid_t writer = 0;
    EXPECT_TRUE(ASafeFile::IsTemporaryOf(ofDead, kFileName, &writer));
    EXPECT_EQ(dead, writer);
    EXPECT_FALSE(ASafeFile::IsTemporaryOf(ofOther, kFileName, &writer));
    EXPECT_FALSE(ASafeFile::IsTemporaryOf(kFileName, kFileName, &writer));

    WriteWith(Bundle(0), "Quality", 1);
    std::vector<std::string> strays = Strays();
    std::sort(strays.begin(), strays.end());
    std::vector<std::string> expected = {ofLive, ofOther};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, strays);
}

TEST_F(Defaults, WriterKilledDuringSyncLeavesNothingForGood) {
    // The killed writer leaves a temporary at most; the next Sync removes it.
    for (int round = 0; round < 20; ++round) {
        CFBundleRef const bundle = Bundle(0);
        pid_t const child = fork();
        if (child == 0) {
            for (int i = 0;; ++i) {
                ADefaults defaults;
                defaults.Init(bundle);
                defaults.Load();
                // The large value lengthens each write, so that the kill is more likely to fall in
                // the middle of one.
                defaults.GetValues().SetData(AQWString("Big"), AQWString(std::string(100000, 'x').c_str()));
                defaults.GetValues().SetData(AQWString("Round"), i);
                defaults.SetDirty();
                defaults.Sync();
            }
        }
        // The delay grows from 5 ms to 24 ms over the twenty rounds, which moves the kill to
        // different points of the child's endless loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round));
        // SIGKILL can't be caught, so no cleanup code of the child runs. Waiting for it afterwards
        // frees its process id.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    WriteWith(Bundle(0), "Quality", 1);
    EXPECT_TRUE(Strays().empty());
}

TEST_F(Defaults, ReadersNeverSeeAnotherUsersRewriteHalfDone) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own a file another user then rewrites";
    alarm(120);
    WriteWith(Bundle(0), "Quality", 1);  // owned by root: nobody rewrites it in place
    CFBundleRef const bundle = Bundle(0);
    pid_t const writer = fork();
    if (writer == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        for (int i = 0; i < 300; ++i) {
            ADefaults defaults;
            defaults.Init(bundle);
            // The child writes only complete files, so a fresh start can come only from a read
            // that met a rewrite half done.
            if (defaults.Load())
                _exit(1);  // started afresh: the file was seen broken
            defaults.GetValues().SetData(AQWString("Round"), i);
            defaults.SetDirty();
            defaults.Sync();
            if (defaults.IsDirty())
                _exit(2);
        }
        _exit(0);
    }
    int afresh = 0;
    int status = 0;
    // With WNOHANG the call answers 0 while the writer runs, so reads go on for as long as there
    // are rewrites to collide with.
    while (waitpid(writer, &status, WNOHANG) == 0) {
        ADefaults defaults;
        defaults.Init(Bundle(0));
        // The writer changes only Round, so Quality must be in each version of the file. Its
        // absence counts as a broken read, just like a fresh start.
        if (defaults.Load() || !Has(defaults, "Quality"))
            ++afresh;
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(0, afresh);
    struct stat info;
    ASSERT_EQ(0, lstat(FilePath().c_str(), &info));
    // Still owned by root, so the rewrites did go into the existing file. A replacement made by
    // the writer would belong to user 65534.
    EXPECT_EQ(0u, info.st_uid);
}

}  // namespace
