// The stored form of a setting and of a job: round trips, defaults, crafted failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>

#include "StorageTestSupport.h"
#include "containers/ASettingDictionaryStorage.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AArray.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/FileTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace engine_test;
using namespace storagetest;

namespace {

// "QWPrintQuality" depends on "QWPaperType" and "QWDuplex" with two conditional entries; the
// duplex setting has a companion; heuristics of every kind; every flag and kind set.
class RichJob : public ::testing::Test {
protected:
    // Builds one job that exercises the whole stored form. The heuristic classes are registered
    // first because the calls below name them by class name only, and the restores look them up by
    // the same names. The tests treat the job as the truth to compare restored copies with.
    void SetUp() override {
        RegisterTestHeuristics();
        paper = AddSetting(job, "QWPaperType", {"plain", "photo", "glossy"});
        duplex = AddSetting(job, "QWDuplex", {"off", "on"});
        quality = AddSetting(job, "QWPrintQuality", {"draft", "normal", "best", "max"});
        job.AddDependency(paper, quality);
        job.AddDependency(duplex, quality);
        // Values are referred to by number, counted from 1 in the order they were listed. {paper,
        // 2} with {duplex, 1} therefore means photo with off, and that combination allows normal
        // and best and prefers best. The next entry, 3 with 2, means glossy with on and allows
        // only max.
        quality->SetValidValues(ValueRefSet{{paper, 2}, {duplex, 1}},
                                Pick({"normal", "best"}, "best"));
        quality->SetValidValues(ValueRefSet{{paper, 3}, {duplex, 2}}, Pick({"max"}));
        // Passing true creates the companion setting QWDuplexEnabledState, while false just looks
        // it up. The tests rely on that difference to tell a restored companion from a newly made
        // one.
        duplex->GetEnabledStateSetting(true);
        quality->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
        quality->AddGetValidValuesHeuristic(AQWString("ATestGVVHeuristic"));
        quality->AddGetAllValidValuesHeuristic(AQWString("ATestGAVVHeuristic"));
        quality->AddReadFromJobTicketHeuristic(AQWString("ATestRFJTHeuristic"));
        quality->SetSettingType(kPrivateSettingType);
        quality->SetSettingUIType(kRangeSettingUIType);
        quality->SetTicketAccess(kTicketReadOnly);
        quality->SetTicketWeight(7);
        quality->SetInstallableOption(true);
        paper->SetUsedByApplication();
        // In the stored list each pair leads with the last argument of these calls. The two calls
        // give QWPrintQuality and then QWPaperType, which is the order the script in the
        // property-list test expects.
        job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWPaperType"),
                                 AQWString("QWPrintQuality"));
        job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWDuplex"),
                                 AQWString("QWPaperType"));
    }

    AJobSettings job{false};
    ASetting* paper = nullptr;
    ASetting* duplex = nullptr;
    ASetting* quality = nullptr;
};

// A stored job written as a property list of the given format.
CF_auto_ptr<CFDataRef> Bytes(ADictionary const& stored,
                             CFPropertyListFormat format = kCFPropertyListBinaryFormat_v1_0) {
    // The result changes owner through release(), so only the returned pointer lets go of the
    // data. Handing over get() instead would leave two owners releasing one object.
    AutoResource<CFDataRef> bytes = stored.GetPropertyList(format);
    return CF_auto_ptr<CFDataRef>(bytes.release());
}

ADictionary StoredJob(CFDataRef bytes) { return ADictionary::FromPropertyList(bytes); }

}  // namespace

TEST_F(RichJob, RestoredJobEqualsTheStoredOne) {
    std::unique_ptr<AJobSettings> restored = RoundTrip(job);
    ExpectSameJobs(job, *restored);
    ASetting* q = restored->SettingFromCodeName(AQWString("QWPrintQuality"));
    EXPECT_EQ(q->GetSettingType(), kPrivateSettingType);
    EXPECT_EQ(q->GetTicketWeight(), 7u);
    EXPECT_EQ(q->GetConditionalValidValues().size(), 2u);
    ASetting* d = restored->SettingFromCodeName(AQWString("QWDuplex"));
    // The lookup passes false, so it cannot create a companion. A result that is not null shows
    // that the link itself came back from the stored form.
    ASSERT_NE(d->GetEnabledStateSetting(false), nullptr);
    EXPECT_EQ(d->GetEnabledStateSetting(false)->GetWeight(), 0u);
    EXPECT_EQ(d->GetEnabledStateSetting(false)->GetBaseSetting(), d);
    // A copied job must link its companion to the base setting inside the copy. The expected
    // pointer is therefore taken from the copy; a link still leading into the restored job would
    // fail the comparison and would dangle once that job is gone.
    AJobSettings const copy(*restored);
    ASetting const* const copied = copy.SettingFromCodeName(AQWString("QWDuplex"));
    EXPECT_EQ(copy.SettingFromCodeName(AQWString("QWDuplexEnabledState"))->GetBaseSetting(),
              copied);
    EXPECT_TRUE(restored->SettingFromCodeName(AQWString("QWPaperType"))->GetUsedByApplication());
    // The same call succeeded in SetUp on the original setting. A restored setting refuses further
    // heuristics with a not-ready exception.
    EXPECT_THROW(q->AddGetValueHeuristic(AQWString("ATestGVHeuristic")), AQWNotReadyException);
}

TEST_F(RichJob, PushedBytesAreABinaryPropertyListThatPlistlibReads) {
    CF_auto_ptr<CFDataRef> bytes = StoredBytes(job);
    // This has to stop the test on failure, since the next check reads eight bytes from the start
    // of the data.
    ASSERT_GT(CFDataGetLength(bytes.get()), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())), 8),
              "bplist00");
    filetest::TempFolder folder;
    std::string const path = folder / "job.plist";
    // The stream is a temporary, destroyed at the end of the statement. The file is thereby
    // flushed and closed before the script opens it, and the same holds for the script file below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())),
               CFDataGetLength(bytes.get()));
    // An independent reader checks the layout. The names list alternates code name and type tag,
    // so n[0::2] picks the code names: five settings take ten strings. The comparison of set(d)
    // also rules out stray top-level keys, as the tree may hold one dictionary per setting, the
    // names list and the heuristics list. The last assertion shows that an empty heuristic list of
    // a setting is left out rather than stored empty.
    std::string const script =
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "n=d['OstrelSettingNames']\n"
        "assert all(isinstance(x,str) for x in n)\n"
        "codes=n[0::2]\n"
        "assert codes==sorted(codes) and len(codes)==5, codes\n"
        "assert set(d)=={c+'.OstrelSettingData' for c in codes}|{'OstrelSettingNames','OstrelHeuristics'}\n"
        "h=d['OstrelHeuristics']\n"
        "assert [p[0] for p in h]==['QWPrintQuality','QWPaperType']\n"
        "assert h[0][1]['HeuristicName']=='ATestSVHeuristic'\n"
        "q=d['QWPrintQuality.OstrelSettingData']\n"
        "assert isinstance(q['SettingMaxValueRef'],int) and q['SettingInstallableOption'] is True\n"
        "assert q['SettingDefaultValidValues'][0]=='ValuePick'\n"
        "assert 'SettingEnabledSetting' in d['QWDuplex.OstrelSettingData']\n"
        "assert 'SettingGetAllValidValuesHeuristics' not in d['QWDuplex.OstrelSettingData']\n";
    std::string const scriptPath = folder / "check.py";
    std::ofstream(scriptPath) << script;
    // A failed Python assertion ends the interpreter with a nonzero status, which makes this
    // comparison fail. The test needs python3 on the path.
    EXPECT_EQ(std::system(("python3 " + scriptPath + " " + path).c_str()), 0);
}

// Store writes straight from the job what the property-list writer writes of its tree, and
// refuses what that writer refuses.
TEST_F(RichJob, StoredBytesAreThoseOfThePropertyListWriter) {
    CF_auto_ptr<CFDataRef> const bytes = StoredBytes(job);
    // The stored bytes are parsed into a tree and written again by the property-list writer.
    // Equality is byte for byte, so the order of keys and the sharing of objects must agree too,
    // not just the content.
    EXPECT_TRUE(CFEqual(Bytes(StoredJob(bytes.get())).get(), bytes.get()));
    // 0xD800 opens a surrogate pair that 'x' does not complete, so the first text is not valid
    // UTF-16. In the second, 0xD83D and 0xDE00 form one character and 0xE9 is a single unit
    // outside ASCII, so it must be accepted.
    UniChar const loneSurrogate[] = {'Q', 0xD800, 'x'};
    UniChar const wide[] = {'Q', 0xD83D, 0xDE00, 0xE9};
    for (bool refused : {true, false}) {
        quality->SetUserName(refused ? AQWString(loneSurrogate, 3) : AQWString(wide, 4));
        // Each pass gets its own container and storage, so the accepted store cannot be affected
        // by what the refused one left behind.
        ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
        StorageOwner storage(AJobSettingsDictionaryStorage::CreateInstance(memory.get()));
        if (refused) {
            try {
                storage.get()->Store(job);
                ADD_FAILURE() << "stored";
            } catch (AQWException const& e) {
                EXPECT_EQ(e.GetCode(), -50);
            }
            // A refused store must leave nothing to collect. If Pop returned data here, a caller
            // could take a partly written job for a complete one.
            EXPECT_THROW(CF_auto_ptr<CFDataRef>(memory.get()->Pop()), AQWException);
        } else {
            storage.get()->Store(job);
            CF_auto_ptr<CFDataRef> const written(memory.get()->Pop());
            EXPECT_TRUE(CFEqual(Bytes(StoredJob(written.get())).get(), written.get()));
            std::unique_ptr<AJobSettings> const restored = RoundTrip(job);
            ExpectSameJobs(job, *restored);
        }
    }
}

TEST_F(RichJob, XmlPropertyListRestoresAlike) {
    ADictionary const stored = StoredJob(StoredBytes(job).get());
    AJobSettings restored(false);
    RestoreBytes(Bytes(stored, kCFPropertyListXMLFormat_v1_0).get(), restored);
    ExpectSameJobs(job, restored);
}

TEST_F(RichJob, SecondPassFollowsCodeNameOrderWhateverTheNamesList) {
    ADictionary stored = StoredJob(StoredBytes(job).get());
    AArray names;
    stored.GetData(AQWString(kSettingListKey), &names);
    // Reversed pairs: the dependent setting comes first.
    AArray reversed;
    // The list holds pairs, so the loop walks back two at a time and keeps each type tag behind
    // its code name. With ten entries it appends 8 and 9, then 6 and 7, down to 0 and 1. The index
    // is signed so that it can drop below zero and end the loop.
    for (int i = static_cast<int>(names.GetSize()) - 2; i >= 0; i -= 2) {
        reversed.Append(names.GetValue(i));
        reversed.Append(names.GetValue(i + 1));
    }
    stored.SetData(AQWString(kSettingListKey), reversed);
    AJobSettings restored(false);
    RestoreBytes(Bytes(stored).get(), restored);
    ExpectSameJobs(job, restored);
}

// Dependency names are found whether or not they are the string objects of the names list;
// a name the job lacks adds no dependency.
TEST_F(RichJob, DependencyNamesFoundByTextAndUnknownOnesSkipped) {
    ADictionary stored = StoredJob(StoredBytes(job).get());
    ADictionary setting;
    stored.GetData(AQWString("QWPrintQuality.OstrelSettingData"), &setting);
    AArray dependencies;
    CF_auto_ptr<CFStringRef> const paperName(
        CFStringCreateWithCString(nullptr, "QWPaperType", kCFStringEncodingUTF8));
    dependencies.Append(paperName.get());
    dependencies.Append(CFSTR("QWNoSuchSetting"));
    dependencies.Append(CFSTR("QWDuplex"));
    setting.SetData(AQWString(ASettingDictionaryStorage::kDependenciesKey), dependencies);
    // A binary property list can let several places share one string object, while XML spells out
    // each occurrence. Trying both shows that matching the names does not depend on such sharing.
    for (CFPropertyListFormat format :
         {kCFPropertyListBinaryFormat_v1_0, kCFPropertyListXMLFormat_v1_0}) {
        AJobSettings restored(false);
        RestoreBytes(Bytes(stored, format).get(), restored);
        ExpectSameJobs(job, restored);
    }
}

namespace {

// One way to damage a stored job and what must follow. A failed restore does not empty the job it
// was filling, so the two counts record how far it got before it threw.
struct Failure {
    char const* name;
    std::function<void(ADictionary&)> craft;
    int code;
    // Settings are created from the names list before their dictionaries are read. A failure in
    // the list leaves the pairs completed so far, while a later failure leaves all 5.
    std::size_t settingsLeft;
    std::size_t jobHeuristicsLeft;
};

}  // namespace

TEST_F(RichJob, FailuresOfCraftedStoredJobs) {
    // The closure keeps the value without retaining it, so the value must outlive the table. The
    // constant strings passed below do.
    auto setKey = [](char const* key, CFTypeRef value) {
        return [key, value](ADictionary& d) { d.SetDataAsCFType(AQWString(key), value); };
    };
    // The list alternates code name and type tag. An odd number of entries therefore ends in a
    // code name without its tag, which one of the cases uses.
    auto names = [](std::vector<char const*> const& list) {
        return [list](ADictionary& d) {
            AArray a;
            for (char const* n : list) a.Append(ToCFType(AQWString(n)).get());
            d.SetData(AQWString(kSettingListKey), a);
        };
    };
    // The temporary 1 lives until the end of this full expression, and CFNumberCreate copies the
    // integer during the call, so no pointer to it remains.
    CF_auto_ptr<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &(int const&)1));
    // The setting's default pick (or its first conditional one) replaced by this pick form.
    auto pickOf = [](char const* setting, char const* key, int preferred,
                     std::vector<int> const& references) {
        // Capturing by value copies the vector as well, although the parameter is a reference. The
        // closure runs long after the braced list passed to pickOf is gone.
        return [=](ADictionary& d) {
            ADictionary data;
            d.GetData(AQWString(setting) + ".OstrelSettingData", &data);
            // The stored pick is an array of a tag, the preferred reference and an array of
            // allowed references. Preferred 2 with {2, 9} becomes ["ValuePick", 2, [2, 9]], and 9
            // names nothing in a setting with four values.
            AArray pick;
            pick.Append(CFSTR("ValuePick"));
            pick.Append(ToCFType(preferred).get());
            AArray refs;
            for (int reference : references) refs.Append(ToCFType(reference).get());
            pick.Append(refs.Get());
            if (std::string(key) == ASettingDictionaryStorage::kDefaultValidValuesKey) {
                data.SetData(AQWString(key), pick.Get());
            } else {
                // For a conditional pick the first entry is opened and its element 1, the pick,
                // replaced; the condition in element 0 stays. Each level is then put back into the
                // one around it, from the entry out to the setting's dictionary.
                AArray entries;
                data.GetData(AQWString(key), &entries);
                AArray entry(static_cast<CFArrayRef>(entries.GetValue(0)));
                entry.SetValue(pick.Get(), 1);
                entries.SetValue(entry.Get(), 0);
                data.SetData(AQWString(key), entries.Get());
            }
            d.SetData(AQWString(setting) + ".OstrelSettingData", data.GetCFDictionary());
        };
    };
    auto companion = [](char const* setting, char const* named) {
        return [=](ADictionary& d) {
            ADictionary data;
            d.GetData(AQWString(setting) + ".OstrelSettingData", &data);
            data.SetData(AQWString(ASettingDictionaryStorage::kEnabledSettingKey),
                         AQWString(named));
            d.SetData(AQWString(setting) + ".OstrelSettingData", data.GetCFDictionary());
        };
    };
    // In these cases -43 goes with something that cannot be found, such as a key, a companion or a
    // heuristic class, and -50 with something present but unusable. The counts follow the order of
    // work: QWDuplex and QWPaperType are complete pairs before the untagged QWPrintQuality, so 2
    // settings remain there.
    Failure const cases[] = {
        {"names absent", [](ADictionary& d) { d.RemoveItem(AQWString(kSettingListKey)); }, -43,
         0, 0},
        {"names a string", setKey(kSettingListKey, CFSTR("QWDuplex")), -50, 0, 0},
        {"names end without a type tag",
         names({"QWDuplex", "", "QWPaperType", "", "QWPrintQuality"}), -50, 2, 0},
        {"an empty code name", names({"QWDuplex", "", "", ""}), -50, 1, 0},
        {"a code name twice", names({"QWDuplex", "", "QWDuplex", ""}), -50, 1, 0},
        {"a name that is no string",
         [&number](ADictionary& d) {
             AArray a;
             a.Append(number.get());
             a.Append(CFSTR(""));
             d.SetData(AQWString(kSettingListKey), a);
         },
         -50, 0, 0},
        {"a setting's dictionary absent",
         [](ADictionary& d) { d.RemoveItem(AQWString("QWPaperType.OstrelSettingData")); }, -43,
         5, 0},
        {"a setting's entry of another kind",
         setKey("QWDuplex.OstrelSettingData", CFSTR("x")), -50, 5, 0},
        {"a companion the job lacks",
         [](ADictionary& d) {
             ADictionary setting;
             d.GetData(AQWString("QWDuplex.OstrelSettingData"), &setting);
             setting.SetData(AQWString(ASettingDictionaryStorage::kEnabledSettingKey),
                             AQWString("QWNoSuchSetting"));
         },
         -43, 5, 0},
        // What the stored form can name but the job cannot use fails the restore itself.
        {"a default pick naming a value the setting lacks",
         pickOf("QWPrintQuality", ASettingDictionaryStorage::kDefaultValidValuesKey, 2, {2, 9}),
         -50, 5, 0},
        {"a default naming a value the setting lacks",
         pickOf("QWPrintQuality", ASettingDictionaryStorage::kDefaultValidValuesKey, 9, {2}), -50,
         5, 0},
        {"a conditional pick naming a value the setting lacks",
         pickOf("QWPrintQuality", ASettingDictionaryStorage::kValidValuesKey, 0, {4, 5}), -50, 5,
         0},
        {"a companion that is an ordinary setting", companion("QWDuplex", "QWPaperType"), -50, 5,
         0},
        {"a setting its own companion", companion("QWDuplex", "QWDuplex"), -50, 5, 0},
        {"another setting's companion", companion("QWPaperType", "QWDuplexEnabledState"), -50, 5,
         0},
        {"heuristics absent", [](ADictionary& d) { d.RemoveItem(AQWString(kHeuristicListKey)); },
         -43, 5, 0},
        {"heuristics of another kind", setKey(kHeuristicListKey, CFSTR("x")), -50, 5, 0},
        {"a short heuristic pair",
         [](ADictionary& d) {
             AArray list;
             d.GetData(AQWString(kHeuristicListKey), &list);
             // This pair has a code name but no heuristic. It stands behind two good pairs, yet no
             // heuristic is left afterwards, so the shape of the list is checked before the first
             // one is added.
             AArray shortPair;
             shortPair.Append(CFSTR("QWPaperType"));
             list.Append(shortPair.Get());
             d.SetData(AQWString(kHeuristicListKey), list);
         },
         -50, 5, 0},
        {"a heuristic class not registered",
         [](ADictionary& d) {
             AArray list;
             d.GetData(AQWString(kHeuristicListKey), &list);
             AArray pair;
             pair.Append(CFSTR("QWPaperType"));
             ADictionary h;
             h.Create();
             // The pair is well formed and only its class is unknown. That shows up when the
             // heuristic is made, after the two pairs ahead of it were added, hence the 2 that
             // remain.
             h.SetData(AQWString("HeuristicName"), AQWString("ANoSuchHeuristic"));
             pair.Append(h.GetCFDictionary());
             list.Append(pair.Get());
             d.SetData(AQWString(kHeuristicListKey), list);
         },
         -43, 5, 2},
    };
    ADictionary const original = StoredJob(StoredBytes(job).get());
    for (Failure const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case parses its own tree from the bytes. Crafting on the original would carry the
        // damage of one case into the next.
        ADictionary stored = StoredJob(Bytes(original).get());
        c.craft(stored);
        AJobSettings restored(false);
        try {
            RestoreBytes(Bytes(stored).get(), restored);
            ADD_FAILURE() << "restored";
        } catch (AQWException const& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            // The exact type matters as well as the code. Restoring a single setting throws
            // derived classes such as AQWNotFoundException, but the restore of a job must report a
            // plain AQWException carrying the code.
            EXPECT_TRUE(typeid(e) == typeid(AQWException));
        }
        std::size_t count = 0;
        for (auto it = restored.begin(); it != restored.end(); ++it) ++count;
        EXPECT_EQ(count, c.settingsLeft);
        EXPECT_EQ(restored.GetSetValueHeuristics().size(), c.jobHeuristicsLeft);
    }
    // Bytes that are no property list.
    AJobSettings restored(false);
    try {
        // The temporary owner lives until the call returns, so the pointer from get() stays valid
        // throughout the restore.
        RestoreBytes(CF_auto_ptr<CFDataRef>(CFDataCreate(nullptr,
                                                         reinterpret_cast<UInt8 const*>("nope"),
                                                         4))
                         .get(),
                     restored);
        ADD_FAILURE();
    } catch (AQWException const& e) {
        EXPECT_EQ(e.GetCode(), -50);
    }
}

TEST(JobStorageTest, NullContainerAndEmptyJob) {
    EXPECT_THROW(AJobSettingsDictionaryStorage::CreateInstance(nullptr), AQWBadParameterException);
    AJobSettings empty(false);
    ADictionary const stored = ADictionary::FromPropertyList(StoredBytes(empty).get());
    // An empty job still stores its names list and its heuristics list. Both are needed, because a
    // restore fails when either key is absent.
    EXPECT_EQ(CFDictionaryGetCount(stored.GetCFDictionary()), 2);
    std::unique_ptr<AJobSettings> restored = RoundTrip(empty);
    EXPECT_TRUE(restored->begin() == restored->end());
}
