// The stored form of one setting: defaults of absent keys and of keys of another kind,
// required keys, a heuristic class that is not registered, equal values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "containers/ASettingDictionaryStorage.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AArray.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace engine_test;

namespace {

typedef ASettingDictionaryStorage S;

class SettingStorage : public ::testing::Test {
protected:
    // The same heuristic is added twice on purpose: a later test puts an unknown class between the
    // two stored entries. The companion is created here so that the stored form of the source
    // names it.
    void SetUp() override {
        RegisterTestHeuristics();
        source = AddSetting(job, "QWDuplex", {"off", "on"});
        companion = source->GetEnabledStateSetting(true);
        source->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
        source->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
        source->AddReadFromJobTicketHeuristic(AQWString("ATestRFJTHeuristic"));
    }

    // Returns the stored tree of a setting for a test to damage. Each call stores anew, so changes
    // to one result do not reach the next.
    ADictionary Stored(ASetting const& setting) {
        S storage;
        storage.Store(setting);
        return storage.GetData();
    }

    // A fresh setting of the code name in a job holding the source's other settings.
    ASetting* Fresh(char const* codeName) {
        // Replacing the job destroys the previous one together with its settings. A pointer from
        // an earlier call to Fresh is invalid from here on.
        target.reset(new AJobSettings(false));
        // Both settings are created whichever one is asked for, because restoring QWDuplex looks
        // up its companion by name in the same job.
        for (char const* name : {"QWDuplex", "QWDuplexEnabledState"}) {
            std::unique_ptr<ASetting> s(new ASetting(false));
            s->SetCodeName(AQWString(name));
            s->SetTypeTag(job.SettingFromCodeName(AQWString(name))->GetDefaultValue().type());
            // The job takes over the setting, and the local owner lets go only after the call
            // returned. If the call throws, the setting is still deleted here.
            target->AddSettingImp(s.get());
            s.release();
        }
        return target->SettingFromCodeName(AQWString(codeName));
    }

    AJobSettings job{false};
    ASetting* source = nullptr;
    ASetting* companion = nullptr;
    std::unique_ptr<AJobSettings> target;
};

CF_auto_ptr<CFNumberRef> Number(int value) {
    return CF_auto_ptr<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
}

}  // namespace

TEST_F(SettingStorage, AbsentAndOtherKindsOfOptionalKeysGiveDefaults) {
    // One optional key, either removed or replaced by an object of a kind or value it does not
    // accept.
    struct Case {
        char const* key;
        CFTypeRef value;  // null: the key removed
    };
    CF_auto_ptr<CFNumberRef> two = Number(2);
    Case const cases[] = {{S::kUserNameKey, nullptr},       {S::kUserNameKey, two.get()},
                          {S::kSettingTypeKey, nullptr},    {S::kSettingTypeKey, CFSTR("1")},
                          {S::kSettingTypeKey, two.get()},  {S::kSettingUITypeKey, CFSTR("x")},
                          {S::kTicketAccessKey, nullptr},   {S::kTicketAccessKey, CFSTR("x")},
                          {S::kTicketWeightKey, nullptr},   {S::kTicketWeightKey, kCFBooleanTrue},
                          {S::kUsedByApplicationKey, two.get()},
                          {S::kInstallableOptionKey, two.get()},
                          {S::kEnabledSettingKey, two.get()}};
    // Both settings are tried because some defaults depend on the role. A missing weight reads as
    // 20 for an ordinary setting and 0 for a companion, and missing access as read-write against
    // none.
    for (bool ofCompanion : {false, true}) {
        ASetting* const setting = ofCompanion ? companion : source;
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (ofCompanion ? " companion" : ""));
            ADictionary stored = Stored(*setting);
            if (c.value == nullptr) {
                stored.RemoveItem(AQWString(c.key));
            } else {
                stored.SetDataAsCFType(AQWString(c.key), c.value);
            }
            ASetting* fresh = Fresh(ofCompanion ? "QWDuplexEnabledState" : "QWDuplex");
            S(stored).Restore(*fresh);
            // The keys are character pointers, so one side is made a string to compare text and
            // not addresses.
            std::string const key = c.key;
            if (key == S::kUserNameKey) {
                EXPECT_STREQ(fresh->GetUserName().GetCString(), "unknown setting");
            } else if (key == S::kSettingTypeKey) {
                // The number 2 is among the values tried here, so a type of the right kind with an
                // unaccepted number ends up as public too.
                EXPECT_EQ(fresh->GetSettingType(), kPublicSettingType);
            } else if (key == S::kSettingUITypeKey) {
                EXPECT_EQ(fresh->GetSettingUIType(), kNoSettingUIType);
            } else if (key == S::kTicketAccessKey) {
                EXPECT_EQ(fresh->GetTicketAccess(), ofCompanion ? kTicketNoAccess : kTicketReadWrite);
            } else if (key == S::kTicketWeightKey) {
                EXPECT_EQ(fresh->GetTicketWeight(), ofCompanion ? 0u : 20u);
            } else if (key == S::kUsedByApplicationKey) {
                EXPECT_FALSE(fresh->GetUsedByApplication());
            } else if (key == S::kInstallableOptionKey) {
                EXPECT_FALSE(fresh->IsInstallableOption());
            } else if (key == S::kEnabledSettingKey && !ofCompanion) {
                EXPECT_EQ(fresh->GetEnabledStateSetting(false), nullptr);
            }
            // The highest reference is still restored, which shows that a bad optional key does
            // not stop the rest of the restore.
            EXPECT_EQ(fresh->GetMaxValueRef(), setting->GetMaxValueRef());
        }
    }
}

TEST_F(SettingStorage, RequiredKeysMissingOrOfAnotherKind) {
    // The array follows the order in which a restore reads these keys, and the checks on partial
    // results below depend on that order.
    char const* const required[] = {S::kAllValuesKey, S::kDependenciesKey, S::kValidValuesKey,
                                    S::kEnabledStateKey, S::kMaxValueRefKey};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(required[i]);
        for (bool absent : {true, false}) {
            ADictionary stored = Stored(*source);
            if (absent) {
                stored.RemoveItem(AQWString(required[i]));
            } else {
                stored.SetDataAsCFType(AQWString(required[i]), CFSTR("x"));
            }
            ASetting* fresh = Fresh("QWDuplex");
            try {
                S(stored).Restore(*fresh);
                ADD_FAILURE();
            } catch (AQWNotFoundException const&) {
                // The two exceptions keep the causes apart: a missing key is reported as not
                // found, a key of another kind as a bad parameter.
                EXPECT_TRUE(absent);
            } catch (AQWBadParameterException const&) {
                EXPECT_FALSE(absent);
            }
            // The steps before were applied, the later ones not.
            EXPECT_STREQ(fresh->GetUserName().GetCString(), "QWDuplex");
            // Only with i = 0 does the value table itself fail, leaving reference 1 without "off".
            // For the other four keys the table was read before the failure, so reference 1
            // resolves.
            EXPECT_EQ(fresh->ResolveValueReference(1) == Value("off"), i != 0);
            // The highest reference is read last of the five, so it remains 0 whichever of them
            // fails.
            EXPECT_EQ(fresh->GetMaxValueRef(), 0u);
        }
    }
    // An element of another kind in the value table or the dependencies.
    ADictionary stored = Stored(*source);
    AArray bad;
    bad.Append(kCFBooleanTrue);
    for (char const* key : {S::kAllValuesKey, S::kDependenciesKey, S::kValidValuesKey}) {
        // Starts again from an undamaged form; otherwise the bad value table of the first pass
        // would also cause the failures of the next two.
        stored = Stored(*source);
        stored.SetData(AQWString(key), bad);
        EXPECT_THROW(S(stored).Restore(*Fresh("QWDuplex")), AQWBadParameterException) << key;
    }
}

TEST_F(SettingStorage, UnregisteredHeuristicEndsOnlyItsList) {
    ADictionary stored = Stored(*source);
    AArray list;
    stored.GetData(AQWString(S::kGetValueHeuristicListKey), &list);
    ADictionary unknown;
    unknown.Create();
    unknown.SetData(AQWString("HeuristicName"), AQWString("ANoSuchHeuristic"));
    // The order is known, unknown, known. One heuristic is expected afterwards: the first is kept,
    // the unknown class ends the list without an exception, and the third is not reached. The
    // separate list of job-ticket heuristics is still read.
    AArray changed;
    changed.Append(list.GetValue(0));
    changed.Append(unknown.GetCFDictionary());
    changed.Append(list.GetValue(1));
    stored.SetData(AQWString(S::kGetValueHeuristicListKey), changed);
    ASetting* fresh = Fresh("QWDuplex");
    S(stored).Restore(*fresh);
    EXPECT_EQ(fresh->GetGetValueHeuristics().size(), 1u);
    EXPECT_EQ(fresh->GetReadFromJobTicketHeuristics().size(), 1u);
}

TEST_F(SettingStorage, MalformedDefaultPickIsForgiven) {
    CF_auto_ptr<CFNumberRef> two = Number(2);
    // The tag and the preferred reference are there, but the array of allowed references is
    // missing. The preferred 2 is still taken and the set of values stays empty.
    AArray twoElements;
    twoElements.Append(CFSTR("ValuePick"));
    twoElements.Append(two.get());
    AArray wrongTag;
    wrongTag.Append(CFSTR("Pick"));
    wrongTag.Append(two.get());
    for (CFTypeRef pick : {CFTypeRef(twoElements.Get()), CFTypeRef(wrongTag.Get()),
                           CFTypeRef(CFSTR("x"))}) {
        ADictionary stored = Stored(*source);
        stored.SetDataAsCFType(AQWString(S::kDefaultValidValuesKey), pick);
        ASetting* fresh = Fresh("QWDuplex");
        S(stored).Restore(*fresh);
        EXPECT_TRUE(fresh->GetDefaultValidValues().values().empty());
        // Comparing pointers tells the cases apart. A wrong tag or a plain string yields no
        // preferred reference, so 0 is expected for those two.
        EXPECT_EQ(fresh->GetDefaultValidValues().defaultVal(), pick == twoElements.Get() ? 2u : 0u);
        EXPECT_TRUE(fresh->GetValue() == source->GetValue());
    }
}

// The default pick and the current value stored as objects of another kind read as absent:
// a setting that already holds a pick and a value keeps them.
TEST_F(SettingStorage, PickAndValueOfAnotherKindLeaveTheSettingAsItWas) {
    CF_auto_ptr<CFNumberRef> two = Number(2);
    struct Case {
        char const* key;
        CFTypeRef value;
    };
    Case const cases[] = {{S::kDefaultValidValuesKey, CFSTR("ValuePick")},
                          {S::kDefaultValidValuesKey, two.get()},
                          {S::kDefaultValidValuesKey, kCFBooleanTrue},
                          {S::kValueKey, CFSTR("on")},
                          {S::kValueKey, kCFBooleanTrue}};
    // The source must have a pick that is not empty, or keeping it could not be told from losing
    // it.
    ASSERT_FALSE(source->GetDefaultValidValues().values().empty());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        ASetting* fresh = Fresh("QWDuplex");
        // The first restore fills the setting from a good form. The second one below reads the
        // damaged form into the same setting, so what the setting holds afterwards shows whether
        // the bad key was passed over or cleared the old content.
        S(Stored(*source)).Restore(*fresh);
        ADictionary stored = Stored(*source);
        stored.SetDataAsCFType(AQWString(c.key), c.value);
        S(stored).Restore(*fresh);
        EXPECT_TRUE(fresh->GetDefaultValidValues() == source->GetDefaultValidValues());
        EXPECT_TRUE(fresh->GetValue() == source->GetValue());
        EXPECT_FALSE(fresh->GetValue().empty());
    }
}

TEST_F(SettingStorage, EqualValuesUnderTwoReferencesIndexTheLower) {
    ADictionary stored = Stored(*source);
    AArray table;
    stored.GetData(AQWString(S::kAllValuesKey), &table);
    AArray pair;
    CF_auto_ptr<CFNumberRef> three = Number(3);
    pair.Append(three.get());
    // Entries of the value table are pairs of reference and value. This takes the value of the
    // first entry, "off" under 1, and stores it again under 3.
    pair.Append(AArray(static_cast<CFArrayRef>(table.GetValue(0))).GetValue(1));
    table.Append(pair.Get());
    stored.SetData(AQWString(S::kAllValuesKey), table);
    ASetting* fresh = Fresh("QWDuplex");
    S(stored).Restore(*fresh);
    // Looking up by value gives the lower reference, 1, while both references still resolve to
    // "off".
    EXPECT_EQ(fresh->MakeValueReferenceNoAdd(Value("off")), 1u);
    EXPECT_TRUE(fresh->ResolveValueReference(3) == Value("off"));
}

TEST_F(SettingStorage, SettingWithoutJobIsRefused) {
    // This setting is never added to a job, and both storing and restoring refuse it for that
    // reason.
    ASetting loose(false);
    S storage;
    EXPECT_THROW(storage.Store(loose), AQWNotReadyException);
    EXPECT_THROW(storage.Restore(loose), AQWNotReadyException);
}
