// The job-settings cache of a driver bundle, the sample printer stored and restored, and the
// container factory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "StorageTestSupport.h"
#include "attributes/AAttributeMgrFactory.h"
#include "attributes/IAttributeMgr.h"
#include "containers/ABinaryPropertyListView.h"
#include "containers/ASettingDictionaryStorage.h"
#include "containers/ASettingsContainerFactory.h"
#include "description/GeneratedDescriptionTestSupport.h"
#include "description/SamplePrinterTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/FileTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace storagetest;

namespace {

void WriteBytes(std::string const& path, CFDataRef bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes)), CFDataGetLength(bytes));
}

// A copy of the sample printer's bundle whose XMLData folder holds the built job, stored at
// test time under "qw9000.jtz".
class SampleCache : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(QW_FIXTURES_DIR "/bundles/QW9000Sample.bundle",
                              folder / "Sample.bundle", std::filesystem::copy_options::recursive);
        resources = folder / "Sample.bundle/Contents/Resources";
        bytes = StoredBytes(printer.Build());
        WriteBytes(resources + "/XMLData/qw9000.jtz", bytes.get());
        bundle = qwtest::BundleAt(folder / "Sample.bundle");
        ASSERT_NE(bundle, nullptr);
    }
    void TearDown() override {
        if (bundle != nullptr) CFRelease(bundle);
    }

    std::unique_ptr<AJobSettings> Cached(char const* name) {
        return JobSettingsCacheUtility::CreateJobSettings(AQWString(name), bundle);
    }

    filetest::TempFolder folder;
    qwtest::SamplePrinter printer;
    std::string resources;
    CF_auto_ptr<CFDataRef> bytes;
    CFBundleRef bundle = nullptr;
};

}  // namespace

TEST_F(SampleCache, RestoredSamplePrinterEqualsTheBuiltOne) {
    std::unique_ptr<AJobSettings> cached = Cached("qw9000.jtz");
    ASSERT_NE(cached, nullptr);
    ExpectSameJobs(*printer.job, *cached);
    EXPECT_TRUE(cached->IsImmutable());
    // A copy of the restored job carries the companions' links over as its own.
    AJobSettings const copy(*cached);
    ExpectSameJobs(*printer.job, copy);
}

TEST_F(SampleCache, EveryChangeToTheAnswerIsRefused) {
    std::unique_ptr<AJobSettings> cached = Cached("qw9000.jtz");
    ASSERT_NE(cached, nullptr);
    engine_test::RegisterTestHeuristics();
    ASetting* const first = *cached->begin();
    // A refused setting stays the caller's.
    std::unique_ptr<ASetting> extra(new ASetting(AQWString("QWNew"), AQWString("n"), false));
    EXPECT_THROW(cached->AddSetting(extra.get()), AQWNotReadyException);
    EXPECT_THROW(first->AddGetValueHeuristic(AQWString("ATestGVHeuristic")), AQWNotReadyException);
}

// The cache is restored as every user's settings: only from a file no other user controls.
TEST_F(SampleCache, RestoresOnlyFromATrustedFile) {
    std::string const xmlData = resources + "/XMLData";
    std::string const file = xmlData + "/qw9000.jtz";
    ASSERT_NE(Cached("qw9000.jtz"), nullptr);
    // The folder swapped for a link to another folder holding a planted job.
    std::string const planted = folder / "planted";
    ASSERT_EQ(rename(xmlData.c_str(), planted.c_str()), 0);
    ASSERT_EQ(symlink(planted.c_str(), xmlData.c_str()), 0);
    EXPECT_EQ(Cached("qw9000.jtz"), nullptr);
    ASSERT_EQ(unlink(xmlData.c_str()), 0);
    ASSERT_EQ(rename(planted.c_str(), xmlData.c_str()), 0);
    // A folder or file that anyone may write.
    ASSERT_EQ(chmod(xmlData.c_str(), 0777), 0);
    EXPECT_EQ(Cached("qw9000.jtz"), nullptr);
    ASSERT_EQ(chmod(xmlData.c_str(), 0755), 0);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    EXPECT_EQ(Cached("qw9000.jtz"), nullptr);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_NE(Cached("qw9000.jtz"), nullptr);
    if (geteuid() != 0) GTEST_SKIP() << "giving the cache to another user needs root";
    ASSERT_TRUE(filetest::GiveToOtherUser(file));
    EXPECT_EQ(Cached("qw9000.jtz"), nullptr);
}

TEST_F(SampleCache, MissingAndUnsafeNamesAnswerNull) {
    EXPECT_EQ(Cached("none.jtz"), nullptr);
    // Stored jobs planted where unsafe names point are never read.
    WriteBytes(resources + "/planted.jtz", bytes.get());
    std::filesystem::create_directories(resources + "/XMLData/sub");
    WriteBytes(resources + "/XMLData/sub/planted.jtz", bytes.get());
    ASSERT_EQ(symlink((resources + "/XMLData/qw9000.jtz").c_str(),
                      (resources + "/XMLData/link.jtz").c_str()),
              0);
    for (char const* name : {"../planted.jtz", "sub/planted.jtz", "", ".", "..", "link.jtz"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Cached(name), nullptr);
    }
    UniChar const withNul[] = {'q', 0, 'x'};
    EXPECT_FALSE(JobSettingsCacheUtility::IsPlainFileName(AQWString(withNul, 3)));
    EXPECT_TRUE(JobSettingsCacheUtility::IsPlainFileName(AQWString("..jtz")));
    // A damaged cache answers null too.
    std::ofstream(resources + "/XMLData/bad.jtz") << "not a property list";
    EXPECT_EQ(Cached("bad.jtz"), nullptr);
}

namespace {

std::unique_ptr<AJobSettings> BuildGenerated(int count) {
    filetest::TempFolder folder;
    std::ofstream(folder / "printer.xml") << qwtest::GeneratedDescription(count);
    ATravineAttribLoadPolicy policy(ATravineAttribLoadPolicy::kOstrel, false);
    IAttributeMgr* mgr = AAttributeMgrFactory::Create();
    mgr->Load(AQWString((folder / "").c_str()), 0, policy, AQWString("printer.xml"));
    AAttribute* root = mgr->GetAttribute(AAttributePath("ostrel printer"));
    ABundlePrinterInformation info(mgr, root);
    AJobSettingsParser parser;
    std::unique_ptr<AJobSettings> job = parser.CreateJobSettings(info);
    mgr->Release();
    return job;
}

// The binary stored job is read in place; its XML form, the same stored job, as a tree.
void ExpectInPlaceReadEqualsTreeRead(AJobSettings const& built) {
    CF_auto_ptr<CFDataRef> const bytes = StoredBytes(built);
    ABinaryPropertyListView view(CFDataGetBytePtr(bytes.get()),
                                 static_cast<std::size_t>(CFDataGetLength(bytes.get())));
    ASSERT_TRUE(view.Open());
    AutoResource<CFDataRef> const xml =
        ADictionary::FromPropertyList(bytes.get()).GetPropertyList(kCFPropertyListXMLFormat_v1_0);
    AJobSettings inPlace(false);
    AJobSettings tree(false);
    RestoreBytes(bytes.get(), inPlace);
    RestoreBytes(xml.get(), tree);
    ExpectSameJobs(built, inPlace);
    ExpectSameJobs(tree, inPlace);
    // Stored again, both give the very bytes they were read from.
    EXPECT_TRUE(CFEqual(StoredBytes(inPlace).get(), bytes.get()));
    EXPECT_TRUE(CFEqual(StoredBytes(tree).get(), bytes.get()));
    // Store writes what the property-list writer writes of the same tree.
    AutoResource<CFDataRef> const rewritten =
        ADictionary::FromPropertyList(bytes.get())
            .GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    EXPECT_TRUE(CFEqual(rewritten.get(), bytes.get()));
}

}  // namespace

TEST_F(SampleCache, StoredJobsReadInPlaceEqualTheTreeReadOnes) {
    ExpectInPlaceReadEqualsTreeRead(*printer.job);
    for (int count : {4, 40, 125}) {
        SCOPED_TRACE(count);
        std::unique_ptr<AJobSettings> const generated = BuildGenerated(count);
        ASSERT_TRUE(generated);
        ExpectInPlaceReadEqualsTreeRead(*generated);
    }
}

namespace {

// The outcome of restoring bytes: the failure's code (0 for none), the settings and job-level
// heuristics made, and the job stored again when it was restored.
struct AOutcome {
    int code = 0;
    std::size_t settings = 0;
    std::size_t heuristics = 0;
    std::string stored;

    bool operator==(AOutcome const& other) const {
        return code == other.code && settings == other.settings && heuristics == other.heuristics &&
               stored == other.stored;
    }
};

AOutcome Outcome(CFDataRef bytes) {
    AOutcome outcome;
    AJobSettings job(false);
    try {
        RestoreBytes(bytes, job);
        CF_auto_ptr<CFDataRef> const again = StoredBytes(job);
        outcome.stored.assign(reinterpret_cast<char const*>(CFDataGetBytePtr(again.get())),
                              static_cast<std::size_t>(CFDataGetLength(again.get())));
    } catch (AQWException const& e) {
        outcome.code = e.GetCode();
    }
    for (auto it = job.begin(); it != job.end(); ++it) ++outcome.settings;
    outcome.heuristics = job.GetSetValueHeuristics().size();
    return outcome;
}

// The outcome of restoring the bytes as the tree of their list (the reader of objects, from
// the XML form of what it reads); bytes that are no list fail as the restore fails them.
AOutcome TreeOutcome(CFDataRef bytes) {
    AOutcome expected;
    CFStringRef error = nullptr;
    CF_auto_ptr<CFPropertyListRef> const tree(
        CFPropertyListCreateFromXMLData(nullptr, bytes, kCFPropertyListImmutable, &error));
    if (error != nullptr) CFRelease(error);
    if (!tree) {
        expected.code = -50;
        return expected;
    }
    CF_auto_ptr<CFDataRef> const xml(CFPropertyListCreateXMLData(nullptr, tree.get()));
    if (!xml) {
        expected.code = -108;
        return expected;
    }
    return Outcome(xml.get());
}

}  // namespace

// The stored jobs of the fuzz target's corpus and regressions restore alike read in place
// and read as trees: the same failure, or the same job stored again.
TEST(StoredJobFiles, RestoreAlikeInPlaceAndAsTrees) {
    std::size_t files = 0;
    for (char const* folder : {"/fuzz/corpus/stored_job", "/fuzz/regressions/stored_job"}) {
        for (auto const& entry :
             std::filesystem::directory_iterator(std::string(QW_SOURCE_DIR) + folder)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            std::string const content((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
            CF_auto_ptr<CFDataRef> const data(
                CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(content.data()),
                             static_cast<CFIndex>(content.size())));
            AOutcome const actual = Outcome(data.get());
            AOutcome const expected = TreeOutcome(data.get());
            EXPECT_TRUE(actual == expected) << actual.code << " / " << expected.code << ", "
                                            << actual.settings << " / " << expected.settings;
            ++files;
        }
    }
    EXPECT_GT(files, 10u);
}

// Damaged copies of a stored job restore alike read in place and read as the tree of the
// same list: the same failure at the same point, or the same job.
TEST_F(SampleCache, DamagedStoredJobsRestoreAlikeInPlaceAndAsTrees) {
    std::string const original(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())),
                               static_cast<std::size_t>(CFDataGetLength(bytes.get())));
    std::uint32_t state = 12345;
    auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    std::size_t inPlace = 0;
    for (int round = 0; round < 400; ++round) {
        std::string damaged = original;
        int const changes = 1 + static_cast<int>(next(3));
        for (int k = 0; k < changes; ++k) {
            damaged[next(static_cast<std::uint32_t>(damaged.size()))] =
                static_cast<char>(next(256));
        }
        if (round % 10 == 9) damaged.resize(next(static_cast<std::uint32_t>(damaged.size())));
        CF_auto_ptr<CFDataRef> const data(
            CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(damaged.data()),
                         static_cast<CFIndex>(damaged.size())));
        ABinaryPropertyListView view(reinterpret_cast<UInt8 const*>(damaged.data()),
                                     damaged.size());
        if (view.Open()) ++inPlace;
        AOutcome const expected = TreeOutcome(data.get());
        AOutcome const actual = Outcome(data.get());
        EXPECT_TRUE(actual == expected)
            << "round " << round << ": " << actual.code << " / " << expected.code << ", "
            << actual.settings << " / " << expected.settings;
    }
    // Many damaged lists are still read in place (the others hold bytes it leaves to the tree).
    EXPECT_GT(inPlace, 25u);
}

namespace {

// A property-list object from a short text: [a, b] an array, 12 or -1 an integer, 1.5 a
// real, "t" a string.
CF_auto_ptr<CFTypeRef> Form(char const*& text) {
    if (*text == '[') {
        ++text;
        CF_auto_ptr<CFMutableArrayRef> array(
            CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        while (*text != ']') {
            CFArrayAppendValue(array.get(), Form(text).get());
            if (*text == ',') ++text;
        }
        ++text;
        return CF_auto_ptr<CFTypeRef>(array.release());
    }
    if (*text == '"') {
        char const* const end = std::strchr(text + 1, '"');
        std::string const content(text + 1, end);
        text = end + 1;
        return CF_auto_ptr<CFTypeRef>(
            CFStringCreateWithCString(nullptr, content.c_str(), kCFStringEncodingUTF8));
    }
    char* end = nullptr;
    double const real = std::strtod(text, &end);
    bool const isReal = std::find(text, static_cast<char const*>(end), '.') != end;
    text = end;
    if (isReal) return CF_auto_ptr<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
    SInt64 const integer = static_cast<SInt64>(real);
    return CF_auto_ptr<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberSInt64Type, &integer));
}

}  // namespace

// The conditional picks of a stored setting read in place give what the reader of their
// objects gives: the same conditions and picks, or the same failure.
TEST_F(SampleCache, ConditionalPicksReadInPlaceAsTheirObjectsAre) {
    struct ACase {
        char const* setting;
        char const* picks;
    };
    // QWDryTime depends on QWPaperType and QWPrintQuality, QWPaperType on nothing.
    ACase const cases[] = {
        {"QWDryTime", "[]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]],[\"ValuePick\",3,[2,3]]]]"},
        {"QWDryTime",
         "[[[[0],[[[3],[[]]]]],[\"ValuePick\",3,[2,3]]],[[[3],[[[0],[[]]]]],[\"ValuePick\",4,[]]]"
         "]"},
        // Repeated, descending and extra keys; fewer keys than children.
        {"QWDryTime", "[[[[2,2],[[[3],[[]]],[[1],[[]]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[5,0],[[[3,1],[[],[]]],[[2],[[]]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[],[]]],[[9],[[]]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[-1],[[[4294967295],[[]]]]],[\"ValuePick\",-2,[-3]]]]"},
        // No combinations; an inner node without children; a path running past the last
        // dependency; more keys than children.
        {"QWDryTime", "[[[[],[]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[],[]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[[1],[[]]]]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0,3],[[[3],[[]]]]],[\"ValuePick\",3,[2]]]]"},
        // The list form, a key list without keys, trees of other lengths.
        {"QWDryTime", "[[[[[\"QWPaperType\",2],[\"QWPrintQuality\",3]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[],[[]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]],[]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0]],[\"ValuePick\",3,[2]]]]"},
        // Numbers of other kinds or ranges, other picks, entries of other shapes.
        {"QWDryTime", "[[[[0.0],[[[3],[[]]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[3.7],[[]]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[4294967296],[[]]]]],[\"ValuePick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]],[\"ValuePick\",3.5,[2.5]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]],[\"ValuePick\",-4294967297,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]],[\"Pick\",3,[2]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]],[\"ValuePick\",3]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]],[\"ValuePick\",3,2]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]]]]"},
        {"QWDryTime", "[[[[0],[[[3],[[]]]]],[\"ValuePick\",3,[2]],7]]"},
        {"QWDryTime", "[7]"},
        {"QWDryTime", "[[[[0],[\"x\"]],[\"ValuePick\",3,[2]]]]"},
        // A setting without dependencies.
        {"QWPaperType", "[[[[],[]],[\"ValuePick\",3,[2]]]]"},
        {"QWPaperType", "[]"},
    };
    int restored = 0;
    int refused = 0;
    for (ACase const& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.picks);
        char const* text = c.picks;
        CF_auto_ptr<CFTypeRef> const picks = Form(text);
        ADictionary stored = ADictionary::FromPropertyList(bytes.get());
        ADictionary setting;
        stored.GetData(AQWString((std::string(c.setting) + ".OstrelSettingData").c_str()),
                       &setting);
        ASSERT_TRUE(setting.ContainsKey(AQWString(ASettingDictionaryStorage::kValidValuesKey)));
        setting.SetDataAsCFType(AQWString(ASettingDictionaryStorage::kValidValuesKey), picks.get());
        stored.SetData(AQWString((std::string(c.setting) + ".OstrelSettingData").c_str()),
                       setting.GetCFDictionary());
        AutoResource<CFDataRef> const binary =
            stored.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
        AutoResource<CFDataRef> const xml = stored.GetPropertyList(kCFPropertyListXMLFormat_v1_0);
        ABinaryPropertyListView view(CFDataGetBytePtr(binary.get()),
                                     static_cast<std::size_t>(CFDataGetLength(binary.get())));
        ASSERT_TRUE(view.Open());
        AOutcome const inPlace = Outcome(binary.get());
        AOutcome const asTree = Outcome(xml.get());
        EXPECT_TRUE(inPlace == asTree) << inPlace.code << " / " << asTree.code;
        (inPlace.code == 0 ? restored : refused)++;
        if (inPlace.code != 0) continue;
        // Stored again straight from the job: the property-list writer's bytes of its tree.
        CF_auto_ptr<CFDataRef> const again(
            CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(inPlace.stored.data()),
                         static_cast<CFIndex>(inPlace.stored.size())));
        AutoResource<CFDataRef> const rewritten =
            ADictionary::FromPropertyList(again.get())
                .GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
        EXPECT_TRUE(CFEqual(rewritten.get(), again.get()));
    }
    // Both kinds of outcome are among the cases.
    EXPECT_GT(restored, 5);
    EXPECT_GT(refused, 5);
}

// Lists of other kinds than the in-place read takes are read as trees, with the same result.
TEST_F(SampleCache, OtherListsAreReadAsTrees) {
    ADictionary stored = ADictionary::FromPropertyList(bytes.get());
    ADictionary setting;
    stored.GetData(AQWString("QWColorMode.OstrelSettingData"), &setting);
    UniChar const accented[] = {'C', 'o', 'u', 'l', 'e', 'u', 'r', 0xE9};
    setting.SetData(AQWString(ASettingDictionaryStorage::kUserNameKey), AQWString(accented, 8));
    AutoResource<CFDataRef> const changed =
        stored.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    ABinaryPropertyListView view(CFDataGetBytePtr(changed.get()),
                                 static_cast<std::size_t>(CFDataGetLength(changed.get())));
    EXPECT_FALSE(view.Open());
    AJobSettings restored(false);
    RestoreBytes(changed.get(), restored);
    EXPECT_TRUE(restored.SettingFromCodeName(AQWString("QWColorMode"))->GetUserName() ==
                AQWString(accented, 8));
    // A list cut short opens as no list.
    std::string const original(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())),
                               static_cast<std::size_t>(CFDataGetLength(bytes.get())));
    ABinaryPropertyListView shortList(reinterpret_cast<UInt8 const*>(original.data()),
                                      original.size() - 1);
    EXPECT_FALSE(shortList.Open());
}

TEST(ContainerFactoryTest, NullStoresAnswerNull) {
    EXPECT_EQ(ASettingsContainerFactory::CreateTicket(nullptr), nullptr);
    EXPECT_EQ(ASettingsContainerFactory::CreatePPDDictionary(static_cast<PMTicketRef>(nullptr)),
              nullptr);
    EXPECT_EQ(ASettingsContainerFactory::CreatePPDDictionary(static_cast<PMPrintSettings>(nullptr)),
              nullptr);
    EXPECT_EQ(ASettingsContainerFactory::CreatePPDDictionary(
                  static_cast<CFMutableDictionaryRef>(nullptr)),
              nullptr);
    EXPECT_EQ(ASettingsContainerFactory::CreatePPDFile(nullptr), nullptr);
}
