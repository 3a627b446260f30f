// The colour-profile registerer over the ColorSync stand-in: finding the printer's device,
// testing and setting its profile, the scope stored, and the profile files it refuses.
#include <ColorSync/ColorSync.h>
#include <ColorSync/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/FilePathUtil.h"
#include "foundation/FileTestSupport.h"
#include "media/AColorSyncProfile.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using qwplatform::testing::ColorSyncCall;
using ARegisterer = AColorSyncProfile::ACustomProfileRegisterer;

constexpr CMDeviceClass kScannerClass = 0x7363616E;

// A dictionary of localized names; a value "#n" is stored as the number n.
CF_auto_ptr<CFDictionaryRef> Names(std::vector<std::pair<std::string, std::string>> const& pairs) {
    // This reference is owned by hand until the return statement wraps it, so an early return
    // added in between would leak the dictionary.
    CFMutableDictionaryRef names = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (auto const& pair : pairs) {
        CF_auto_ptr<CFStringRef> key = filetest::Text(pair.first);
        // Indexing an empty string at 0 yields a null character, so an empty name is stored as
        // text.
        if (pair.second[0] == '#') {
            int n = std::stoi(pair.second.substr(1));
            CF_auto_ptr<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberIntType, &n));
            // The dictionary's callbacks retain key and value, so the owners here may release
            // theirs at the end of each pass.
            CFDictionarySetValue(names, key.get(), number.get());
        } else {
            CFDictionarySetValue(names, key.get(), filetest::Text(pair.second).get());
        }
    }
    return CF_auto_ptr<CFDictionaryRef>(names);
}

std::string FileURL(std::string const& path) {
    CF_auto_ptr<CFURLRef> url =
        FilePathUtil::CreateURLForFileSystemPath(filetest::Text(path).get(), 0);
    return filetest::String(CFURLGetString(url.get()));
}

void WriteFile(std::string const& path) {
    std::ofstream(path) << "icc";
}

// The default id 60 has the qualifier z0, whose ColorSync id is 696; the tests look up stored
// profiles under that number.
ASettingValueResource Profile(std::string const& code, std::string const& url, int id = 60) {
    return ASettingValueResource(AColorSyncProfile::CreateFromParameters(
        AQWString(code.c_str()), AQWString("user"), AQWString(url.c_str()), id, 0));
}

// The result is a borrowed pointer, so callers keep the handle in a local variable for as long as
// they use it.
AColorSyncProfile const* P(ASettingValueResource const& handle) {
    return value_cast<AColorSyncProfile>(handle);
}

long Calls(ColorSyncCall call) {
    return qwplatform::testing::ColorSyncCallCount(call);
}

class ProfileRegisterer : public ::testing::Test {
protected:
    void SetUp() override {
        qwplatform::testing::ResetColorSync();
        qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 4,
                                            Names({{"en", "Studio"}}).get());
        fFile = fFolder / "glossy.icc";
        WriteFile(fFile);
    }

    filetest::TempFolder fFolder;
    std::string fFile;
};

TEST_F(ProfileRegisterer, FindsThePrinterDeviceByLocalizedName) {
    // Drops the fixture's own Studio printer, which would otherwise be an extra match.
    qwplatform::testing::ResetColorSync();
    qwplatform::testing::RegisterDevice(kScannerClass, 1, Names({{"en", "Studio"}}).get());
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 2, nullptr);
    // Names that are no dictionary at all are passed over.
    CF_auto_ptr<CFArrayRef> notNames(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    // The cast only satisfies the compiler: the object still reports itself as an array at run
    // time, so the lookup has to check the type before reading names from it.
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 9,
                                        reinterpret_cast<CFDictionaryRef>(notNames.get()));
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 3, Names({{"en", "Studio"}}).get(),
                                        false);
    // The number under en must be skipped without ending the search of this device, because the de
    // entry is the one that matches. It matches studio but not Studio, so the comparison is
    // case-sensitive.
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 4,
                                        Names({{"en", "#7"}, {"de", "studio"}}).get());
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 5,
                                        Names({{"en", "Other"}, {"fr", "Studio"}}).get());
    // Device 6 also matches Studio but is registered after device 5, whose fr name already
    // matches; the expected answer is 5, the earlier one.
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 6, Names({{"en", "Studio"}}).get());
    struct ACase {
        const char* name;
        UInt32 device;
    } const cases[] = {{"Studio", 5}, {"Other", 5}, {"studio", 4}, {"Nobody", 0}, {"", 0}};
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.device, ARegisterer(AQWString(c.name)).GetDeviceID());
    }
}

TEST_F(ProfileRegisterer, SetsTheProfileForEveryUserOfTheHost) {
    ARegisterer registerer(AQWString("Studio"));
    ASSERT_EQ(4u, registerer.GetDeviceID());
    ASettingValueResource profile = Profile("glossy", FileURL(fFile));
    // Nothing has been stored on the device yet, so the profile cannot be current.
    EXPECT_FALSE(registerer.IsProfileCurrentProfile(P(profile)));
    EXPECT_TRUE(registerer.SetCurrentProfile(P(profile)));
    EXPECT_EQ(1, qwplatform::testing::SetDeviceProfileCallCount());

    CMProfileLocation stored{};
    CMDeviceProfileScope scope{};
    // 696 is the ColorSync id for profile id 60, the key under which the registerer stores the
    // file.
    ASSERT_TRUE(qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 4, 696, &stored, &scope));
    EXPECT_EQ(cmPathBasedProfile, stored.locType);
    EXPECT_EQ(fFile, stored.u.pathLoc.path);
    EXPECT_EQ(kCFPreferencesAnyUser, scope.userName);
    EXPECT_EQ(kCFPreferencesCurrentHost, scope.hostName);
    EXPECT_TRUE(registerer.IsProfileCurrentProfile(P(profile)));

    // Already current: no second set.
    EXPECT_TRUE(registerer.SetCurrentProfile(P(profile)));
    EXPECT_EQ(1, qwplatform::testing::SetDeviceProfileCallCount());
    // The same file under another id is not current there.
    ASettingValueResource other = Profile("glossy", FileURL(fFile), 61);
    // Id 61 leads to a different ColorSync id, under which the device holds nothing, so an equal
    // path is not enough.
    EXPECT_FALSE(registerer.IsProfileCurrentProfile(P(other)));
}

// A profile registered for every user must be one no other user can change or replace.
TEST_F(ProfileRegisterer, RegistersOnlyTrustedProfileFiles) {
    mkdir((fFolder / "open").c_str(), 0700);
    // mkdir filters its mode through the umask, which could remove the very write bits under test;
    // chmod sets them exactly.
    chmod((fFolder / "open").c_str(), 0777);
    mkdir((fFolder / "group").c_str(), 0700);
    chmod((fFolder / "group").c_str(), 0770);
    mkdir((fFolder / "sticky").c_str(), 0700);
    chmod((fFolder / "sticky").c_str(), 01777);
    for (const char* name : {"open/p.icc", "group/p.icc", "sticky/p.icc", "writable.icc"})
        WriteFile(fFolder / name);
    // With the files themselves at 0644, only the folder's mode can decide these three cases.
    for (const char* name : {"open/p.icc", "group/p.icc", "sticky/p.icc"})
        chmod((fFolder / name).c_str(), 0644);
    chmod((fFolder / "writable.icc").c_str(), 0666);
    struct ACase {
        const char* file;
        bool taken;
    } const cases[] = {
        {"open/p.icc", false},   // anyone may put another file in its place
        {"group/p.icc", false},  // so may the folder's group
        {"writable.icc", false},
        {"sticky/p.icc", true},  // the current user's file in a sticky folder
    };
    ARegisterer registerer(AQWString("Studio"));
    int id = 60;
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets its own id, so a profile stored by one case cannot count as current in
        // another.
        ASettingValueResource profile = Profile("glossy", FileURL(fFolder / c.file), id++);
        EXPECT_EQ(c.taken, registerer.SetCurrentProfile(P(profile)));
        EXPECT_EQ(c.taken, registerer.IsProfileCurrentProfile(P(profile)));
    }
    // Only the file in the sticky folder reaches ColorSync; there the sticky bit keeps ordinary
    // users from renaming or deleting files they do not own.
    EXPECT_EQ(1, qwplatform::testing::SetDeviceProfileCallCount());
}

TEST_F(ProfileRegisterer, AnotherUsersProfileIsNotRegistered) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a profile to another user needs root";
    mkdir((fFolder / "theirs").c_str(), 0755);
    WriteFile(fFolder / "theirs/p.icc");
    // The modes here would pass on their own, so the refusal has to come from ownership: once of
    // the folder, once of the file.
    chmod((fFolder / "theirs/p.icc").c_str(), 0644);
    const std::string theirFile = fFolder / "their.icc";
    WriteFile(theirFile);
    chmod(theirFile.c_str(), 0644);
    ASSERT_TRUE(filetest::GiveToOtherUser(fFolder / "theirs"));
    ASSERT_TRUE(filetest::GiveToOtherUser(theirFile));
    ARegisterer registerer(AQWString("Studio"));
    for (const std::string& path : {fFolder / "theirs/p.icc", theirFile}) {
        SCOPED_TRACE(path);
        ASettingValueResource profile = Profile("glossy", FileURL(path));
        EXPECT_FALSE(registerer.SetCurrentProfile(P(profile)));
    }
    EXPECT_EQ(0, Calls(ColorSyncCall::SetDeviceProfile));
}

TEST_F(ProfileRegisterer, NoProfileNoCall) {
    // The device exists, so the null profile alone must account for the missing calls.
    ARegisterer registerer(AQWString("Studio"));
    EXPECT_FALSE(registerer.IsProfileCurrentProfile(nullptr));
    EXPECT_FALSE(registerer.SetCurrentProfile(nullptr));
    EXPECT_EQ(0, Calls(ColorSyncCall::GetDeviceProfile));
    EXPECT_EQ(0, Calls(ColorSyncCall::SetDeviceProfile));
}

TEST_F(ProfileRegisterer, NoDeviceNoCall) {
    ARegisterer registerer(AQWString("Nobody"));
    EXPECT_EQ(0u, registerer.GetDeviceID());
    ASettingValueResource profile = Profile("glossy", FileURL(fFile));
    EXPECT_FALSE(registerer.SetCurrentProfile(P(profile)));
    EXPECT_EQ(0, qwplatform::testing::SetDeviceProfileCallCount());
}

TEST_F(ProfileRegisterer, CustomProfileWithoutURLCallsNothing) {
    ARegisterer registerer(AQWString("Studio"));
    // Counted after construction, so the comparison below covers only the two questions and shows
    // that they do not search the devices again.
    const long iterations = Calls(ColorSyncCall::IterateColorDevices);
    ASettingValueResource profile = Profile("custom-profile", "");
    EXPECT_FALSE(registerer.IsProfileCurrentProfile(P(profile)));
    EXPECT_FALSE(registerer.SetCurrentProfile(P(profile)));
    EXPECT_EQ(0, Calls(ColorSyncCall::GetDeviceProfile));
    EXPECT_EQ(0, Calls(ColorSyncCall::SetDeviceProfile));
    EXPECT_EQ(iterations, Calls(ColorSyncCall::IterateColorDevices));
}

TEST_F(ProfileRegisterer, ColorSyncFailuresAnswerFalse) {
    ARegisterer registerer(AQWString("Studio"));
    ASettingValueResource profile = Profile("glossy", FileURL(fFile));
    // The injected failure hits a single call, so the same request succeeds when repeated and the
    // registerer keeps no error state.
    qwplatform::testing::FailNext(ColorSyncCall::SetDeviceProfile, -171);
    EXPECT_FALSE(registerer.SetCurrentProfile(P(profile)));
    EXPECT_TRUE(registerer.SetCurrentProfile(P(profile)));
    qwplatform::testing::FailNext(ColorSyncCall::GetDeviceProfile, -172);
    EXPECT_FALSE(registerer.IsProfileCurrentProfile(P(profile)));
    EXPECT_TRUE(registerer.IsProfileCurrentProfile(P(profile)));

    qwplatform::testing::FailNext(ColorSyncCall::IterateColorDevices, -173);
    // A new registerer is needed to run the device search again; a failed search gives 0, the same
    // answer as an unknown name.
    EXPECT_EQ(0u, ARegisterer(AQWString("Studio")).GetDeviceID());
}

// A regular file in the folder whose absolute path has exactly `length` bytes.
std::string FileWithPathLength(std::string const& folder, std::size_t length) {
    // Folder names of 200 bytes keep each path component under the usual 255-byte limit. With a
    // 40-byte folder and length 1023, four steps of 201 bytes reach 844, and a file name of 178
    // bytes after the slash completes 1023. The folder must be at least two bytes shorter than the
    // length, or the unsigned subtraction wraps or leaves no name.
    std::string path = folder;
    while (length - path.size() - 1 > 250) {
        path += "/" + std::string(200, 'd');
        // A second call with the same folder meets folders that already exist; mkdir then fails
        // without harm. Mode 0755 keeps them unwritable for others, so only the length is tested.
        mkdir(path.c_str(), 0755);
    }
    path += "/" + std::string(length - path.size() - 1, 'f');
    WriteFile(path);
    return path;
}

TEST_F(ProfileRegisterer, PathLengthLimitAtItsEdge) {
    ARegisterer registerer(AQWString("Studio"));
    // With its terminating null this path fills 1024 bytes; one byte more must be refused, not cut
    // short.
    const std::string fits = FileWithPathLength(fFolder.path(), 1023);
    const std::string tooLong = FileWithPathLength(fFolder.path(), 1024);
    ASSERT_EQ(1023u, fits.size());
    ASSERT_EQ(1024u, tooLong.size());
    ASettingValueResource longest = Profile("glossy", FileURL(fits));
    EXPECT_TRUE(registerer.SetCurrentProfile(P(longest)));
    CMProfileLocation stored{};
    ASSERT_TRUE(
        qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 4, 696, &stored, nullptr));
    EXPECT_EQ(fits, stored.u.pathLoc.path);
    EXPECT_TRUE(registerer.IsProfileCurrentProfile(P(longest)));

    // A separate id keeps this profile from being compared with the one just stored under 60.
    ASettingValueResource over = Profile("glossy", FileURL(tooLong), 61);
    EXPECT_FALSE(registerer.SetCurrentProfile(P(over)));
    EXPECT_EQ(1, qwplatform::testing::SetDeviceProfileCallCount());
}

TEST_F(ProfileRegisterer, RefusesFilesNotNamedByTheirCanonicalPath) {
    const std::string link = fFolder / "link.icc";
    ASSERT_EQ(0, symlink(fFile.c_str(), link.c_str()));
    const std::string fifo = fFolder / "fifo.icc";
    // Opening a pipe for reading normally blocks until a writer appears, so a check that simply
    // opened the file would hang here.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    mkdir((fFolder / "sub").c_str(), 0755);
    const std::string fileURL = FileURL(fFile);
    // These URLs are joined by hand so that the dot steps and doubled slashes stay in the text.
    // The sub folder exists, so sub/../glossy.icc does lead to the real file and is refused for
    // its spelling alone.
    const std::string inFolder = "file://" + fFolder.path();
    struct ACase {
        const char* why;
        std::string url;
        const char* code;
    } const cases[] = {
        {"no URL", "", "glossy"},
        {"not a URL of a file", "http://example.invalid/glossy.icc", "glossy"},
        {"a bare path", fFile, "glossy"},
        {"a folder", FileURL(fFolder / "sub"), "glossy"},
        {"a symbolic link", FileURL(link), "glossy"},
        {"a pipe", FileURL(fifo), "glossy"},
        {"a missing file", FileURL(fFolder / "missing.icc"), "glossy"},
        {"a dot-dot step", inFolder + "/sub/../glossy.icc", "glossy"},
        {"a dot step", inFolder + "/./glossy.icc", "glossy"},
        {"a doubled slash", inFolder + "//glossy.icc", "glossy"},
        {"a relative file URL", "file:glossy.icc", "glossy"},
        {"a custom profile's link", FileURL(link), "custom-profile"},
    };
    ARegisterer registerer(AQWString("Studio"));
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.why);
        ASettingValueResource profile = Profile(c.code, c.url);
        EXPECT_FALSE(registerer.IsProfileCurrentProfile(P(profile)));
        EXPECT_FALSE(registerer.SetCurrentProfile(P(profile)));
    }
    EXPECT_EQ(0, Calls(ColorSyncCall::GetDeviceProfile));
    EXPECT_EQ(0, Calls(ColorSyncCall::SetDeviceProfile));

    // The same file by its own path is taken.
    ASettingValueResource canonical = Profile("glossy", fileURL);
    // Success with the same registerer and file shows that the refusals above were due to the
    // URLs.
    EXPECT_TRUE(registerer.SetCurrentProfile(P(canonical)));
}

}  // namespace
