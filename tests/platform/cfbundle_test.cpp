// Bundles: Info.plist in both formats and when broken, folder URLs, localized strings, the main
// bundle and its hooks, loading code and function lookup confined to the bundle's executable.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/CFTestSupport.h"
#include "platform/TempFolder.h"

// Exercises bundles from opening to unloading: each test names a folder, gets an owned bundle for
// it through a shared helper, and compares the answers with literal texts, numbers or pointers.
// Most folders are fixtures, while the version test writes its own Info.plist files into a
// temporary folder. Bundles are kept in a process-wide registry, so a bundle can still be found
// after the test's own reference is gone. Hooks can replace or remove the main bundle, and those
// tests depend on the order of the hook calls. The exported function gives the running program a
// symbol of its own to look up.
extern "C" __attribute__((visibility("default"))) int QWBundleTestMainExport(void) {
    return 3;
}

namespace {

using namespace qwplatform::testing;

// Both prefixes end in a slash, so a bundle name can be appended directly. The macros must expand
// to string literals, because they are joined to the text that follows by literal concatenation.
const std::string kFixtures = QW_FIXTURES_DIR "/bundles/";
const std::string kBuilt = QW_BUILT_FIXTURES_DIR "/bundles/";

// The temporary folder URL lives until the create call has returned. A null result gives an empty
// owner, which is how the tests check for a folder that is not a bundle.
CFOwned<CFBundleRef> OpenBundle(const std::string& path) {
    return CFOwned<CFBundleRef>(CFBundleCreate(nullptr, PathURL(path, true).get()));
}

// An absent key and a value of another type both give "(none)", so the cast to a string is reached
// only after the type check. The value comes from a Get call and is borrowed, so it is not
// released here.
std::string InfoString(CFBundleRef bundle, const char* key) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, MakeString(key).get());
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return "(none)";
    return Text(static_cast<CFStringRef>(value));
}

// With a null buffer realpath allocates the result, so it has to be freed here; freeing null after
// a failure is harmless. The failure itself shows as an empty string.
std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    std::string answer = resolved ? resolved : "";
    free(resolved);
    return answer;
}

TEST(CFBundle, AnswersInfoKeysInBothFormatsAndFolderURLs) {
    CFOwned<CFBundleRef> sample = OpenBundle(kFixtures + "Sample.bundle");
    ASSERT_TRUE(sample);
    EXPECT_EQ("com.qw.fixture.sample", Text(CFBundleGetIdentifier(sample.get())));
    // The version number holds one part per byte from the top, with the lowest byte zero:
    // 0x02030300 reads as 2, 3, 3.
    EXPECT_EQ(0x02030300u, CFBundleGetVersionNumber(sample.get()));
    EXPECT_EQ("XMLData", InfoString(sample.get(), "XMLData"));
    CFTypeRef number = CFBundleGetValueForInfoDictionaryKey(sample.get(), CFSTR("QWNumber"));
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(CFNumberGetTypeID(), CFGetTypeID(number));
    EXPECT_EQ(nullptr, CFBundleGetValueForInfoDictionaryKey(sample.get(), CFSTR("Absent")));

    // The expected texts start from the resolved folder, because bundle URLs carry the real path
    // even when the fixture path passes through a link. The slash is left off here and added in
    // each expectation.
    const std::string folder = "file://" + RealPath(kFixtures + "Sample.bundle");
    CFOwned<CFURLRef> url(CFBundleCopyBundleURL(sample.get()));
    CFOwned<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(sample.get()));
    CFOwned<CFURLRef> plugIns(CFBundleCopyBuiltInPlugInsURL(sample.get()));
    EXPECT_EQ(folder + "/", URLText(url.get()));
    EXPECT_EQ(folder + "/Contents/Resources/", URLText(resources.get()));
    EXPECT_EQ(folder + "/Contents/PlugIns/", URLText(plugIns.get()));
    // A name relative to the plug-ins folder lands inside it.
    CFOwned<CFURLRef> krv = StringURL("KRVInfo.bundle", plugIns.get());
    CFOwned<CFBundleRef> inner(CFBundleCreate(nullptr, krv.get()));
    ASSERT_TRUE(inner);
    EXPECT_EQ("com.qw.fixture.krvinfo", Text(CFBundleGetIdentifier(inner.get())));

    // The same questions go to the second plist format, and the answers must have the same types
    // as from the first: a string identifier, a packed version (1.2 gives 0x01020000) and a number
    // object.
    CFOwned<CFBundleRef> binary = OpenBundle(kFixtures + "Binary.bundle");
    ASSERT_TRUE(binary);
    EXPECT_EQ("com.qw.fixture.binary", Text(CFBundleGetIdentifier(binary.get())));
    EXPECT_EQ(0x01020000u, CFBundleGetVersionNumber(binary.get()));
    EXPECT_EQ(CFNumberGetTypeID(),
              CFGetTypeID(CFBundleGetValueForInfoDictionaryKey(binary.get(), CFSTR("QWPMBundle"))));
}

TEST(CFBundle, OneObjectPerFolderAndNullForNoFolder) {
    CFOwned<CFBundleRef> first = OpenBundle(kFixtures + "Sample.bundle");
    // The count is taken before the second create, so the comparison below shows that opening the
    // folder again adds exactly one reference instead of making another object.
    const CFIndex count = CFGetRetainCount(first.get());
    // This path names the same folder with a different spelling, so sharing the object cannot
    // depend on comparing path texts as given.
    CFOwned<CFBundleRef> second = OpenBundle(kFixtures + "Sample.bundle/Contents/..");
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(count + 1, CFGetRetainCount(first.get()));
    EXPECT_EQ(CFBundleGetTypeID(), CFGetTypeID(first.get()));
    EXPECT_EQ(first.get(), CFBundleGetBundleWithIdentifier(CFSTR("com.qw.fixture.sample")));

    EXPECT_FALSE(OpenBundle(kFixtures + "Missing.bundle"));
    // This path exists but is a file, so existence alone is not enough to make a bundle.
    EXPECT_FALSE(OpenBundle(kFixtures + "Sample.bundle/Contents/Info.plist"));
    EXPECT_EQ(nullptr,
              CFBundleGetBundleWithIdentifier(CFSTR("com.apple.print.framework.PrintCore")));
    EXPECT_EQ(nullptr, CFBundleGetBundleWithIdentifier(CFSTR("com.qw.fixture.never-made")));
}

TEST(CFBundle, ConcurrentCreatesShareOneObject) {
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector is not resized while they run, so no
    // lock is needed. A slot ends up holding the pointer from the thread's last round.
    std::vector<CFBundleRef> seen(8, nullptr);
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // The index is captured by value, since the loop changes it while earlier threads may
        // still be running.
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < 50; ++i) {
                CFOwned<CFBundleRef> bundle = OpenBundle(kFixtures + "Binary.bundle");
                // The raw pointer is stored without a reference and outlives the owner in this
                // scope. It stays usable for the checks below because the registry still holds the
                // bundle.
                seen[t] = bundle.get();
            }
        });
    }
    // The slots may be read only after the joins, which make the writes of the threads visible
    // here.
    for (std::thread& thread : threads) thread.join();
    for (CFBundleRef bundle : seen) EXPECT_EQ(seen[0], bundle);
    // By now 8 threads times 50 rounds, 400 owned references, have been released. A lost or
    // surplus retain during the concurrent creates would leave a count other than 1.
    EXPECT_EQ(1, CFGetRetainCount(seen[0]));  // the registry's reference alone
}

TEST(CFBundle, MissingEmptyOrMalformedInfoPlistAnswersEmpty) {
    // A bundle whose Info.plist is absent, empty, unparsable or not a dictionary still opens. It
    // behaves as if it had no keys, so callers get an empty dictionary and not null.
    for (const char* name :
         {"NoInfo.bundle", "EmptyInfo.bundle", "MalformedInfo.bundle", "ArrayInfo.bundle"}) {
        CFOwned<CFBundleRef> bundle = OpenBundle(kFixtures + name);
        ASSERT_TRUE(bundle) << name;
        CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
        ASSERT_NE(nullptr, info) << name;
        EXPECT_EQ(0, CFDictionaryGetCount(info)) << name;
        EXPECT_EQ(nullptr, CFBundleGetIdentifier(bundle.get())) << name;
        EXPECT_EQ(0u, CFBundleGetVersionNumber(bundle.get())) << name;
        EXPECT_FALSE(CFBundleLoadExecutable(bundle.get())) << name;
        EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.get())) << name;
        // With no value and no table to search, the key itself comes back.
        EXPECT_EQ("Key", TakeText(CFBundleCopyLocalizedString(bundle.get(), CFSTR("Key"), nullptr,
                                                              nullptr)));
    }
}

TEST(CFBundle, VersionNumbers) {
    ATempFolder temp;
    // One to three decimal parts are accepted, each from 0 to 255, and they fill the bytes from
    // the top: "1.2" gives 1 << 24 | 2 << 16, which is 0x01020000. 256 does not fit a byte, so it
    // gives 0, as do a fourth part, an empty part, a letter or a leading space. A refused version
    // therefore looks the same as a missing one.
    const struct {
        const char* version;
        UInt32 number;
    } cases[] = {
        {"1", 0x01000000},
        {"1.2", 0x01020000},
        {"1.2.3", 0x01020300},
        {"255.255.255", 0xFFFFFF00},
        {"256", 0},
        {"1.2.3.4", 0},
        {"1.x", 0},
        {"", 0},
        {"1..2", 0},
        {"1.2.", 0},
        {" 1", 0},
    };
    // Each case gets its own folder, v0.bundle to v10.bundle. Bundles are shared per folder, so
    // reusing one could bring back the object made for an earlier version.
    int index = 0;
    for (const auto& c : cases) {
        const std::string folder = temp / ("v" + std::to_string(index++) + ".bundle");
        // mkdir makes one level at a time, so the bundle folder has to come before Contents.
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        ASSERT_EQ(0, mkdir((folder + "/Contents").c_str(), 0755));
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the bundle is opened.
        std::ofstream(folder + "/Contents/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleVersion</key><string>"
            << c.version << "</string></dict></plist>\n";
        CFOwned<CFBundleRef> bundle = OpenBundle(folder);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(c.number, CFBundleGetVersionNumber(bundle.get())) << c.version;
    }
}

TEST(CFBundle, LocalizedStringsFollowThePreferredLanguagesThenTheBaseTable) {
    CFOwned<CFBundleRef> bundle = OpenBundle(kFixtures + "Sample.bundle");
    // A null value or table is passed on as null and not as an empty string, since the checks
    // below tell the two apart for the value. The temporary strings live until the whole call has
    // finished.
    const auto localized = [&](const char* key, const char* value, const char* table) {
        return TakeText(CFBundleCopyLocalizedString(bundle.get(), MakeString(key).get(),
                                                    value ? MakeString(value).get() : nullptr,
                                                    table ? MakeString(table).get() : nullptr));
    };
    // A null table means "Localizable", as the next check shows by naming it. "Paper" is found in
    // the English table, while "Ink" is missing there and comes from the base table.
    EXPECT_EQ("Paper (en)", localized("Paper", nullptr, nullptr));
    EXPECT_EQ("Paper (en)", localized("Paper", nullptr, "Localizable"));
    EXPECT_EQ("Ink (base)", localized("Ink", nullptr, nullptr));
    // No table in use has "Tray", so the answer falls back to the given value, or to the key when
    // that value is null or empty.
    EXPECT_EQ("Tray", localized("Tray", nullptr, nullptr));
    EXPECT_EQ("Tray", localized("Tray", "", nullptr));
    EXPECT_EQ("Default", localized("Tray", "Default", nullptr));
    EXPECT_EQ("Broken", localized("Broken", nullptr, "Broken"));  // malformed table: absent
    EXPECT_EQ("Paper", localized("Paper", nullptr, "NoSuchTable"));

    // With French first the same keys are searched in a new order. "Tray" now has a translation,
    // and "Ink" still falls through to the base table.
    SetPreferredLocalizations({"fr", "en"});
    EXPECT_EQ("Papier", localized("Paper", nullptr, nullptr));
    EXPECT_EQ("Bac", localized("Tray", nullptr, nullptr));
    EXPECT_EQ("Ink (base)", localized("Ink", nullptr, nullptr));
}

TEST(CFBundle, MainBundleIsDerivedFromTheExecutable) {
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(main, CFBundleGetMainBundle());
    // This link leads to the running executable, so the expected folder is found without asking
    // the bundle code.
    std::string folder = RealPath("/proc/self/exe");
    // Cutting at the last slash leaves the folder without its own slash, which the expectation
    // adds again.
    folder.erase(folder.rfind('/'));
    CFOwned<CFURLRef> url(CFBundleCopyBundleURL(main));
    EXPECT_EQ("file://" + folder + "/", URLText(url.get()));
    // The main bundle's executable is the running program, so it counts as loaded before any load
    // call, and loading it succeeds.
    EXPECT_TRUE(CFBundleIsExecutableLoaded(main));
    EXPECT_TRUE(CFBundleLoadExecutable(main));
    // Comparing addresses proves that the lookup found this very function. That needs its plain C
    // name and default visibility, since a mangled or hidden symbol would not be found under this
    // name.
    EXPECT_EQ(reinterpret_cast<void*>(&QWBundleTestMainExport),
              CFBundleGetFunctionPointerForName(main, CFSTR("QWBundleTestMainExport")));
}

TEST(CFBundle, AProgramInsideABundleHasThatBundleAsMain) {
    const std::string program = kBuilt + "MainApp.app/Contents/MacOS/MainApp";
    // popen runs the command through a shell, so the quotes keep a path with spaces in one piece.
    FILE* output = popen(("'" + program + "'").c_str(), "r");
    ASSERT_NE(nullptr, output);
    std::string text;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, output) != nullptr) text += buffer;
    // pclose waits for the program and returns its exit status. Zero means it ended normally with
    // success; otherwise its output is shown to explain the failure.
    EXPECT_EQ(0, pclose(output)) << text;
    // The whole output is compared, so a missing, extra or reordered line also fails the test.
    EXPECT_EQ("url file://" + RealPath(kBuilt + "MainApp.app") +
                  "/\nidentifier com.qw.fixture.mainapp\nloaded 1\nanchor 1\n",
              text);
}

TEST(CFBundle, MainBundleHooks) {
    // The hook changes which folder is the main bundle but not which program is running, so
    // lookups on it still reach this executable.
    SetMainBundlePath(kFixtures + "Sample.bundle");
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ("com.qw.fixture.sample", Text(CFBundleGetIdentifier(main)));
    // Its executable is still the main program.
    EXPECT_TRUE(CFBundleIsExecutableLoaded(main));
    EXPECT_NE(nullptr, CFBundleGetFunctionPointerForName(main, CFSTR("QWBundleTestMainExport")));
    EXPECT_EQ(main, CFBundleGetBundleWithIdentifier(CFSTR("com.qw.fixture.sample")));

    SetNoMainBundle();
    EXPECT_EQ(nullptr, CFBundleGetMainBundle());
    // Clearing the override differs from setting none: the bundle derived from the executable
    // comes back, and it is not the sample bundle. The pointer in main is borrowed, so the calls
    // after this rely on the sample object outliving its time as main bundle.
    ClearMainBundleOverride();
    ASSERT_NE(nullptr, CFBundleGetMainBundle());
    EXPECT_NE(main, CFBundleGetMainBundle());
    // The former main bundle is an ordinary bundle again: nothing loaded.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(main));
    EXPECT_EQ(nullptr, CFBundleGetFunctionPointerForName(main, CFSTR("QWBundleTestMainExport")));
}

TEST(CFBundle, MainBundleRefusesASymbolOfAnotherImage) {
    // Loaded into the global scope, where dlsym on the main program would find it.
    void* handle = dlopen((kBuilt + "Dependent.bundle/Contents/MacOS/Dependent").c_str(),
                          RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    void* program = dlopen(nullptr, RTLD_LAZY);
    // This establishes the premise: a plain lookup through the program's handle does find the
    // symbol. The null below therefore comes from the bundle refusing a symbol of another image,
    // not from the symbol being absent.
    ASSERT_NE(nullptr, dlsym(program, "QWFixtureDependentEntry"));
    EXPECT_EQ(nullptr, CFBundleGetFunctionPointerForName(CFBundleGetMainBundle(),
                                                         CFSTR("QWFixtureDependentEntry")));
}

TEST(CFBundle, LoadsItsExecutableAndFindsOnlyItsOwnFunctions) {
    CFOwned<CFBundleRef> bundle = OpenBundle(kBuilt + "Dependent.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.get()));
    // Lookup never loads.
    EXPECT_EQ(nullptr,
              CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("QWFixtureDependentEntry")));
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.get()));
    // Loading is an explicit step. Before it the lookup gives null and leaves the bundle unloaded;
    // after it the same name resolves.
    ASSERT_TRUE(CFBundleLoadExecutable(bundle.get())) << LastLoadError(bundle.get());
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle.get()));
    EXPECT_EQ("", LastLoadError(bundle.get()));
    auto entry = reinterpret_cast<int (*)()>(
        CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("QWFixtureDependentEntry")));
    ASSERT_NE(nullptr, entry);
    // Calling the function shows that the pointer is usable and not merely non-null.
    EXPECT_EQ(8, entry());
    // The library it links defines this one, not the bundle.
    EXPECT_EQ(nullptr,
              CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("QWFixtureDependencySymbol")));
    EXPECT_EQ(nullptr,
              CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("_QWFixtureDependentEntry")));
}

TEST(CFBundle, FailedLoadsAreReported) {
    CFOwned<CFBundleRef> bad = OpenBundle(kFixtures + "BadExecutable.bundle");
    ASSERT_TRUE(bad);
    // A load that fails must return false, leave a message behind and keep the bundle marked as
    // not loaded.
    EXPECT_FALSE(CFBundleLoadExecutable(bad.get()));
    EXPECT_NE("", LastLoadError(bad.get()));
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bad.get()));

    // An executable name that leaves Contents/MacOS is refused, never opened.
    CFOwned<CFBundleRef> escaping = OpenBundle(kBuilt + "Escaping.bundle");
    ASSERT_TRUE(escaping);
    EXPECT_FALSE(CFBundleLoadExecutable(escaping.get()));
    EXPECT_NE("", LastLoadError(escaping.get()));
    // The escaping path is not handed out as a URL either, so a caller cannot pick it up and open
    // it directly.
    EXPECT_EQ(nullptr, CFBundleCopyExecutableURL(escaping.get()));
}

TEST(CFBundle, ResetDropsTheRegistry) {
    // The count is taken before the bundle is made and compared at the end, so anything the
    // registry failed to let go of shows as a difference.
    const long live = LiveObjectCount();
    {
        CFOwned<CFBundleRef> bundle = OpenBundle(kFixtures + "Binary.bundle");
        ASSERT_TRUE(bundle);
    }
    // The test's own reference ended with the block above, so finding the bundle here shows that
    // the registry holds one itself.
    EXPECT_NE(nullptr, CFBundleGetBundleWithIdentifier(CFSTR("com.qw.fixture.binary")));
    SetNoMainBundle();
    ResetBundles();
    EXPECT_EQ(nullptr, CFBundleGetBundleWithIdentifier(CFSTR("com.qw.fixture.binary")));
    EXPECT_EQ(live, LiveObjectCount());
}

}  // namespace
