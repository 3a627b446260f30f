// APMCacheDefaults: the three places of the printer-model cache with their modes and read-only
// mark, writes that only the cache's own rules allow, and damaged or hostile files.
#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "description/APMCacheDefaults.h"
#include "foundation/FileTestSupport.h"

namespace {

using com_qw_dropwell_util_2_3_3::ADefaults;
using com_qw_dropwell_util_2_3_3::APMCacheDefaults;
using com_qw_dropwell_util_2_3_3::AQWString;
using filetest::ModeOf;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;
namespace fs = std::filesystem;

constexpr char kIdentifier[] = "com.qw.print.test.PMCache";
constexpr UInt32 kVersion233 = 0x02030300;
constexpr char kCachesFileName[] = "com.qw.print.test.PMCache.pm_info.plist";

std::string PropertyList(std::string const& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// A cache file of this bundle's version holding "Model" = `model`.
std::string CacheFile(std::string const& model, UInt32 version = kVersion233) {
    return PropertyList("<dict><key>Model</key><string>" + model +
                        "</string><key>com.qw.print.defaults.QWDefaultsVer</key><integer>" +
                        std::to_string(version) + "</integer></dict>");
}

// A driver bundle made in a temporary folder through the bundle stand-in, and a caches folder
// of its own; the environment variable is cleared.
class PMCache : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QW_GENERATE_PRINTER_MODEL_CACHE");
        ASSERT_FALSE(mRoot.path().empty());
        fs::create_directories(mRoot / "caches");
        fs::create_directories(mRoot / "Driver.bundle/Contents/Resources");
        WriteFile(
            mRoot / "Driver.bundle/Contents/Info.plist",
            PropertyList(std::string("<dict><key>CFBundleIdentifier</key><string>") + kIdentifier +
                         "</string><key>CFBundleVersion</key><string>2.3.3</string>"
                         "</dict>"));
        qwplatform::testing::SetFolder(kLocalDomain, kCachedDataFolderType, mRoot / "caches");
    }

    CFBundleRef Bundle() {
        if (!mBundle)
            mBundle.reset(
                CFBundleCreate(nullptr, filetest::Url(mRoot / "Driver.bundle", true).get()));
        return mBundle.get();
    }

    std::string BundleFile() const {
        return mRoot / "Driver.bundle/Contents/Resources/pm_info.plist";
    }
    std::string CachesFile() const { return mRoot / ("caches/" + std::string(kCachesFileName)); }
    bool CachesEmpty() const { return fs::is_empty(mRoot / "caches"); }

    static void Put(ADefaults& cache, char const* key, char const* value) {
        cache.GetValues().SetData(AQWString(key), AQWString(value));
        cache.SetDirty();
    }

    static std::string Model(ADefaults const& cache) {
        AQWString model;
        if (!cache.GetValues().ContainsKey(AQWString("Model"))) return "(none)";
        cache.GetValues().GetData(AQWString("Model"), &model);
        return model.GetCString();
    }

    // python3's plistlib reads the file as an XML dictionary with these two entries.
    static bool ReadByPlistlib(std::string const& path, std::string const& model) {
        std::string const check =
            "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'),"
            "fmt=plistlib.FMT_XML); sys.exit(0 if d=={'Model':'" +
            model + "','com.qw.print.defaults.QWDefaultsVer':" + std::to_string(kVersion233) +
            "} else 1)\" '" + path + "'";
        return std::system(check.c_str()) == 0;
    }

    // A first load of the cache finds no file and chooses `path`, where a change is then
    // written with `mode`, as python3's plistlib reads it.
    void ExpectFreshAndWritableAt(APMCacheDefaults& cache, std::string const& path, int mode) {
        cache.Init(Bundle());
        EXPECT_TRUE(cache.Load());  // a fresh, stamped start
        EXPECT_EQ("file://" + path, filetest::UrlText(cache.GetFileURL()));
        EXPECT_FALSE(cache.IsReadOnly());
        EXPECT_EQ(mode, cache.GetPermissionsToDefaultsFile());

        Put(cache, "Model", "Stylist 900");
        cache.Sync();
        EXPECT_FALSE(cache.IsDirty());
        EXPECT_EQ(mode, ModeOf(path));
        EXPECT_TRUE(ReadByPlistlib(path, "Stylist 900"));
    }

    TempFolder mRoot;
    CF_auto_ptr<CFBundleRef> mBundle;
};

TEST_F(PMCache, GenerationModeWritesTheBundlesFileWith0644) {
    filetest::Umask const mask(077);
    setenv("QW_GENERATE_PRINTER_MODEL_CACHE", "ON", 1);
    ExpectFreshAndWritableAt(APMCacheDefaults::Instance(), BundleFile(), 0644);
    EXPECT_TRUE(CachesEmpty());

    // With the file now present, generation mode still chooses it and may write it.
    APMCacheDefaults again;
    again.Init(Bundle());
    EXPECT_FALSE(again.Load());
    EXPECT_EQ("Stylist 900", Model(again));
    EXPECT_FALSE(again.IsReadOnly());
    Put(again, "Model", "Stylist 910");
    again.Sync();
    EXPECT_FALSE(again.IsDirty());
    EXPECT_TRUE(ReadByPlistlib(BundleFile(), "Stylist 910"));
}

// The bundle's file outside generation mode: read, never written, by Sync or at destruction.
void ExpectReadOnlyBundleFile(APMCacheDefaults& cache, CFBundleRef bundle,
                              std::string const& bundleFile) {
    std::string const before = ReadFile(bundleFile);
    cache.Init(bundle);
    EXPECT_FALSE(cache.Load());
    EXPECT_EQ("file://" + bundleFile, filetest::UrlText(cache.GetFileURL()));
    EXPECT_TRUE(cache.IsReadOnly());
    EXPECT_EQ(0644, cache.GetPermissionsToDefaultsFile());
    cache.GetValues().SetData(AQWString("Model"), AQWString("Changed"));
    cache.SetDirty();
    cache.Sync();
    EXPECT_TRUE(cache.IsDirty());
    EXPECT_EQ(before, ReadFile(bundleFile));
}

TEST_F(PMCache, BundleFileWithoutTheVariableIsReadOnly) {
    WriteFile(BundleFile(), CacheFile("Stylist 900"));
    fs::permissions(BundleFile(), static_cast<fs::perms>(0644));
    ExpectReadOnlyBundleFile(APMCacheDefaults::Instance(), Bundle(), BundleFile());
    EXPECT_EQ("Changed", Model(APMCacheDefaults::Instance()));
    EXPECT_TRUE(CachesEmpty());
    EXPECT_EQ(0644, ModeOf(BundleFile()));
}

TEST_F(PMCache, BundleFileWithTheVariableInSmallLettersIsReadOnly) {
    setenv("QW_GENERATE_PRINTER_MODEL_CACHE", "on", 1);
    WriteFile(BundleFile(), CacheFile("Stylist 900"));
    ExpectReadOnlyBundleFile(APMCacheDefaults::Instance(), Bundle(), BundleFile());
    EXPECT_TRUE(CachesEmpty());
}

TEST_F(PMCache, NoBundleFileFallsBackToTheCachesFolderWith0666) {
    filetest::Umask const mask(022);
    APMCacheDefaults& cache = APMCacheDefaults::Instance();
    ExpectFreshAndWritableAt(cache, CachesFile(), 0666);
    EXPECT_FALSE(fs::exists(fs::symlink_status(BundleFile())));

    // The mode chosen at load lasts: a later load that finds the bundle's file keeps 0666.
    WriteFile(BundleFile(), CacheFile("Stylist 900"));
    cache.Load();
    EXPECT_TRUE(cache.IsReadOnly());
    EXPECT_EQ(0666, cache.GetPermissionsToDefaultsFile());
}

TEST_F(PMCache, ShouldCreateOnlyForExactlyON) {
    struct Case {
        char const* value;  // null: unset
        bool create;
    } const cases[] = {{"ON", true},   {nullptr, false}, {"on", false},
                       {"ON ", false}, {"", false},      {"ONE", false}};
    APMCacheDefaults cache;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        if (c.value != nullptr)
            setenv("QW_GENERATE_PRINTER_MODEL_CACHE", c.value, 1);
        else
            unsetenv("QW_GENERATE_PRINTER_MODEL_CACHE");
        EXPECT_EQ(c.create, cache.ShouldCreate());
    }
}

TEST_F(PMCache, DestroyingADirtyCacheWritesAtItsOwnPlaceAndMode) {
    {
        // Generation mode: the bundle's file at 0644, never the base's 0666.
        setenv("QW_GENERATE_PRINTER_MODEL_CACHE", "ON", 1);
        APMCacheDefaults cache;
        cache.Init(Bundle());
        cache.Load();
        Put(cache, "Model", "Stylist 900");
    }
    EXPECT_EQ(0644, ModeOf(BundleFile()));
    EXPECT_TRUE(ReadByPlistlib(BundleFile(), "Stylist 900"));

    // Read-only: destruction writes nothing, neither in the bundle nor in the caches folder.
    unsetenv("QW_GENERATE_PRINTER_MODEL_CACHE");
    std::string const before = ReadFile(BundleFile());
    {
        APMCacheDefaults cache;
        cache.Init(Bundle());
        EXPECT_FALSE(cache.Load());
        EXPECT_TRUE(cache.IsReadOnly());
        Put(cache, "Model", "Changed");
    }
    EXPECT_EQ(before, ReadFile(BundleFile()));
    EXPECT_EQ(0644, ModeOf(BundleFile()));
    EXPECT_TRUE(CachesEmpty());
}

TEST_F(PMCache, ProcessWideInstanceWritesDirtyValuesAtExit) {
    setenv("QW_GENERATE_PRINTER_MODEL_CACHE", "ON", 1);
    CFBundleRef const bundle = Bundle();
    pid_t const child = fork();
    if (child == 0) {
        APMCacheDefaults& cache = APMCacheDefaults::Instance();
        cache.Init(bundle);
        cache.Load();
        Put(cache, "Model", "AtExit");
        std::exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0644, ModeOf(BundleFile()));
    EXPECT_TRUE(ReadByPlistlib(BundleFile(), "AtExit"));
}

TEST_F(PMCache, UrlIsNullBeforeInitAndBlindToItsName) {
    APMCacheDefaults cache;
    EXPECT_FALSE(cache.MakeURLToDefaults(CFSTR("defaults")));
    EXPECT_FALSE(cache.Load());
    cache.SetDirty();
    cache.Sync();  // no file: nothing to write

    cache.Init(Bundle());
    std::string const expected = "file://" + CachesFile();
    for (CFStringRef name : {CFSTR("defaults"), CFSTR("other.plist"), CFSTR("../x")})
        EXPECT_EQ(expected, filetest::UrlText(cache.MakeURLToDefaults(name).get()));
    EXPECT_EQ(expected, filetest::UrlText(cache.MakeURLToDefaults(nullptr).get()));

    // A bundle without an identifier gives no file at all.
    fs::create_directories(mRoot / "Bare.bundle/Contents");
    WriteFile(mRoot / "Bare.bundle/Contents/Info.plist",
              PropertyList("<dict><key>CFBundleVersion</key><string>2.3.3</string></dict>"));
    CF_auto_ptr<CFBundleRef> const bare(
        CFBundleCreate(nullptr, filetest::Url(mRoot / "Bare.bundle", true).get()));
    ASSERT_TRUE(bare);
    APMCacheDefaults orphan;
    orphan.Init(bare.get());
    EXPECT_FALSE(orphan.MakeURLToDefaults(CFSTR("defaults")));
    EXPECT_FALSE(orphan.Load());
}

TEST_F(PMCache, InstanceIsAlwaysTheSameObject) {
    std::vector<APMCacheDefaults*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&seen, index] { seen[index] = &APMCacheDefaults::Instance(); });
    for (std::thread& thread : threads) thread.join();
    for (APMCacheDefaults* instance : seen) EXPECT_EQ(&APMCacheDefaults::Instance(), instance);
    // It is the cache's own object, not the plain defaults file's.
    EXPECT_NE(static_cast<ADefaults*>(&APMCacheDefaults::Instance()), &ADefaults::Instance());
}

// A file that is no property-list dictionary, or of another version, starts the values afresh,
// in a writable and in a read-only cache alike.
TEST_F(PMCache, DamagedOrForeignFilesStartAfresh) {
    struct Case {
        char const* what;
        std::string contents;
    } const cases[] = {
        {"garbage", "\x01\x02 not a property list"},
        {"array", PropertyList("<array><string>Model</string></array>")},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Model</key>"},
        {"other version", CacheFile("Old", 0x02000000)},
        {"no version", PropertyList("<dict><key>Model</key><string>Old</string></dict>")},
    };
    for (bool generate : {true, false}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (generate ? ", generation mode" : ", read-only"));
            if (generate)
                setenv("QW_GENERATE_PRINTER_MODEL_CACHE", "ON", 1);
            else
                unsetenv("QW_GENERATE_PRINTER_MODEL_CACHE");
            WriteFile(BundleFile(), c.contents);
            APMCacheDefaults cache;
            cache.Init(Bundle());
            EXPECT_TRUE(cache.Load());
            EXPECT_EQ(!generate, cache.IsReadOnly());
            EXPECT_EQ("(none)", Model(cache));
            EXPECT_EQ(1, CFDictionaryGetCount(cache.GetValues().GetCFDictionary()));
            Put(cache, "Model", "New");
            cache.Sync();
            if (generate)
                EXPECT_TRUE(ReadByPlistlib(BundleFile(), "New"));
            else
                EXPECT_EQ(c.contents, ReadFile(BundleFile()));
        }
    }
    EXPECT_TRUE(CachesEmpty());
}

TEST_F(PMCache, LinkInTheBundleIsNeitherReadNorWrittenThrough) {
    TempFolder elsewhere;
    std::string const victim = elsewhere / "victim.plist";
    WriteFile(victim, CacheFile("Secret"));
    fs::permissions(victim, static_cast<fs::perms>(0644));
    std::string const before = ReadFile(victim);
    fs::create_symlink(victim, BundleFile());

    for (bool generate : {false, true}) {
        SCOPED_TRACE(generate ? "generation mode" : "read-only");
        if (generate) setenv("QW_GENERATE_PRINTER_MODEL_CACHE", "ON", 1);
        APMCacheDefaults cache;
        cache.Init(Bundle());
        EXPECT_TRUE(cache.Load());  // the link is not read
        EXPECT_EQ("(none)", Model(cache));
        Put(cache, "Model", "New");
        cache.Sync();
        EXPECT_EQ(before, ReadFile(victim));
        EXPECT_EQ(0644, ModeOf(victim));
    }
    // Generation mode put a regular file of its own in the link's place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(BundleFile())));
    EXPECT_EQ(0644, ModeOf(BundleFile()));
    EXPECT_TRUE(ReadByPlistlib(BundleFile(), "New"));
    EXPECT_TRUE(CachesEmpty());
}

TEST_F(PMCache, LinkInTheCachesFolderIsNotFollowed) {
    TempFolder elsewhere;
    std::string const victim = elsewhere / "victim.plist";
    WriteFile(victim, CacheFile("Secret"));
    std::string const before = ReadFile(victim);
    fs::create_symlink(victim, CachesFile());
    APMCacheDefaults cache;
    cache.Init(Bundle());
    EXPECT_TRUE(cache.Load());
    EXPECT_EQ("(none)", Model(cache));
    Put(cache, "Model", "New");
    cache.Sync();
    EXPECT_FALSE(cache.IsDirty());
    EXPECT_EQ(before, ReadFile(victim));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(CachesFile())));
    EXPECT_EQ(0666, ModeOf(CachesFile()));
}

// The shared caches folder fails the trust rule (anyone may rename entries in it): the cache
// lives in the current user's own caches folder, made when missing.
TEST_F(PMCache, OpenSharedFolderFallsBackToTheUsersOwn) {
    filetest::Umask const mask(022);
    fs::permissions(mRoot / "caches", static_cast<fs::perms>(0777));
    WriteFile(CachesFile(), CacheFile("Planted"));
    qwplatform::testing::SetFolder(kUserDomain, kCachedDataFolderType, mRoot / "user");
    APMCacheDefaults cache;
    ExpectFreshAndWritableAt(cache, mRoot / ("user/" + std::string(kCachesFileName)), 0644);
    EXPECT_EQ(0700, ModeOf(mRoot / "user"));
    EXPECT_EQ(CacheFile("Planted"), ReadFile(CachesFile()));
}

// Whatever another user plants at the cache's name in the sticky shared folder is neither
// read nor left in the way of every later write: the cache goes to the user's own folder.
TEST_F(PMCache, AnotherUsersEntryInTheSharedFolderIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "planting entries of another user needs root";
    filetest::Umask const mask(022);
    fs::permissions(mRoot / "caches", static_cast<fs::perms>(01777));
    qwplatform::testing::SetFolder(kUserDomain, kCachedDataFolderType, mRoot / "user");
    std::string const own = mRoot / ("user/" + std::string(kCachesFileName));
    TempFolder elsewhere;
    WriteFile(elsewhere / "victim.plist", CacheFile("Secret"));
    struct Case {
        char const* what;
        std::function<void()> plant;
    } const cases[] = {
        {"a link", [&] { fs::create_symlink(elsewhere / "victim.plist", CachesFile()); }},
        {"a folder", [&] { fs::create_directory(CachesFile()); }},
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(CachesFile().c_str(), 0666)); }},
        {"a 0644 file",
         [&] {
             WriteFile(CachesFile(), CacheFile("Planted"));
             fs::permissions(CachesFile(), static_cast<fs::perms>(0644));
         }},
        {"a 0666 file",
         [&] {
             WriteFile(CachesFile(), CacheFile("Planted"));
             fs::permissions(CachesFile(), static_cast<fs::perms>(0666));
         }},
    };
    alarm(30);  // a FIFO opened for reading would block
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(CachesFile());
        fs::remove_all(mRoot / "user");
        c.plant();
        ASSERT_TRUE(filetest::GiveToOtherUser(CachesFile()));
        APMCacheDefaults cache;
        ExpectFreshAndWritableAt(cache, own, 0644);
        struct stat info;
        ASSERT_EQ(0, lstat(CachesFile().c_str(), &info));
        EXPECT_EQ(filetest::kOtherUser, info.st_uid);
    }
    EXPECT_EQ(CacheFile("Secret"), ReadFile(elsewhere / "victim.plist"));
    // The current user's own entry there is used again once the planted one is gone.
    fs::remove_all(CachesFile());
    APMCacheDefaults cache;
    ExpectFreshAndWritableAt(cache, CachesFile(), 0666);
}

}  // namespace
