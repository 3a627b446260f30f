// One setting: its properties, value table and current value, valid values, saved valid
// values and the enabled-state companion.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/ASettingValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace engine_test;

namespace {

// The integer inside the value carries the enabled state, and the code name is the text that the
// tests compare. Companions are given their further states through this helper.
ASettingValueResource State(char const* codeName, int state) {
    return ASettingValueResource(
        AIntegerValue::CreateFromParameters(AQWString(codeName), AQWString(), state));
}

// Joins the code names in vector order, so a comparison checks the order as well as the content.
// An empty vector gives an empty string.
std::string Codes(std::vector<ASettingValueResource> const& values) {
    std::string text;
    for (auto const& value : values) text += (text.empty() ? "" : ",") + Code(value);
    return text;
}

// Walks the map in ascending key order and writes each reference beside its code name, as in
// "1=normal,2=draft", so a shifted reference shows up as well as a missing value.
std::string Codes(std::map<unsigned int, ASettingValueResource> const& values) {
    std::string text;
    for (auto const& entry : values) {
        text += (text.empty() ? "" : ",") + std::to_string(entry.first) + "=" + Code(entry.second);
    }
    return text;
}

}  // namespace

// Takes the defaults from a setting that belongs to no job, then builds a second one with the
// immutable flag set to separate guarded changes from unguarded ones.
TEST(SettingTest, ANewSettingHasTheInitialProperties) {
    ASetting setting(AQWString("QWDuplex"), AQWString("Two-Sided"), false);
    EXPECT_EQ(setting.GetWeight(), 1u);
    EXPECT_EQ(setting.GetTicketWeight(), 20u);
    EXPECT_EQ(setting.GetTicketAccess(), kTicketReadWrite);
    EXPECT_EQ(setting.GetSettingType(), kPublicSettingType);
    EXPECT_EQ(setting.GetSettingUIType(), kNoSettingUIType);
    EXPECT_TRUE(setting.GetValue().empty());
    // References start at 1, so a maximum of 0 means the value table is empty.
    EXPECT_EQ(setting.GetMaxValueRef(), 0u);
    EXPECT_EQ(setting.GetJobSettings(), nullptr);
    // A setting that is not a companion throws here instead of answering null, so callers have to
    // know which kind they hold.
    EXPECT_THROW(setting.GetBaseSetting(), AQWNotReadyException);
    EXPECT_TRUE(setting.IsUnconstrained());
    setting.SetWeight(5);
    EXPECT_EQ(setting.GetWeight(), 5u);

    // Only the guarded changes are refused once immutable, and synthetic lifts the guard.
    ASetting frozen(AQWString("QWDuplex"), AQWString("Two-Sided"), true);
    frozen.SetCodeName(AQWString("QWDuplexFeed"));
    EXPECT_EQ(frozen.GetCodeName(), AQWString("QWDuplexFeed"));
    // The refusal comes before the flag is touched, which is why the next check still reads false.
    EXPECT_THROW(frozen.SetUsedByApplication(), AQWNotReadyException);
    EXPECT_FALSE(frozen.GetUsedByApplication());
    EXPECT_THROW(frozen.SetDefaultValidValues(Pick({"a"})), AQWNotReadyException);
    EXPECT_THROW(frozen.AddGetValueHeuristic(AQWString("ATestGVHeuristic")), AQWNotReadyException);
    // Storing a value is not guarded by immutability. "any" is accepted although no reference was
    // made for it, because the value table is still empty.
    frozen.SetValue(Value("any"), false, false);
    EXPECT_EQ(Code(frozen.GetValue()), "any");
    frozen.SetSynthetic();
    // The same call threw a few lines above. Once the pick is in place the setting is constrained.
    frozen.SetDefaultValidValues(Pick({"a"}));
    EXPECT_FALSE(frozen.IsUnconstrained());
}

// References are positions that other settings' conditions rely on, so a known value must keep its
// number: A stays 1 after B has taken 2.
TEST(SettingTest, ReferencesAreNumberedOnFirstAddAndNeverRenumbered) {
    ASetting setting(AQWString("QWPaperType"), AQWString("Paper"), false);
    EXPECT_EQ(setting.MakeValueReferenceAdd(Value("A")), 1u);
    EXPECT_EQ(setting.MakeValueReferenceAdd(Value("B")), 2u);
    // This is a second request with an equal value, so the existing 1 is answered and the table
    // does not grow.
    EXPECT_EQ(setting.MakeValueReferenceAdd(Value("A")), 1u);
    // The empty value maps to 0, the "no value" reference, and takes no place in the table, so the
    // maximum on the next line is still 2.
    EXPECT_EQ(setting.MakeValueReferenceAdd(ASettingValueResource()), 0u);
    EXPECT_EQ(setting.GetMaxValueRef(), 2u);
    EXPECT_EQ(Code(setting.ResolveValueReference(2)), "B");
    // Resolving a reference past the end, or 0, gives an empty value instead of throwing.
    EXPECT_TRUE(setting.ResolveValueReference(3).empty());
    EXPECT_TRUE(setting.ResolveValueReference(0).empty());
    EXPECT_EQ(setting.MakeValueReferenceNoAdd(Value("B")), 2u);
    EXPECT_EQ(setting.MakeValueReferenceNoAdd(ASettingValueResource()), 0u);
    // A lookup without adding throws for an unknown value, while the empty value one line above is
    // answered with 0.
    EXPECT_THROW(setting.MakeValueReferenceNoAdd(Value("C")), AQWNotFoundException);
    // The index orders values: another type cannot be looked up while it is in use.
    const ASettingValueResource other(
        ABooleanValue::CreateFromParameters(AQWString("A"), AQWString("A"), true));
    EXPECT_THROW(setting.MakeValueReferenceAdd(other), AQWBadParameterException);
    // SetValue looks its argument up in the same table once that has entries, so it meets the same
    // type check.
    EXPECT_THROW(setting.SetValue(other, false, false), AQWBadParameterException);
}

TEST(SettingTest, LookupsWalkTheTableOnceTheIndexIsEmptied) {
    ASetting setting(AQWString("QWPaperType"), AQWString("Paper"), false);
    setting.MakeValueReferenceAdd(Value("A"));
    setting.MakeValueReferenceAdd(Value("B"));
    // Saves the table holding A and B. C is added after this point, so the restore drops it and
    // the maximum falls from 3 back to 2.
    setting.StoreValidValues(false);
    EXPECT_EQ(setting.MakeValueReferenceAdd(Value("C")), 3u);
    // Puts the saved table back and empties the index.
    setting.RestoreValidValues(false);
    EXPECT_EQ(setting.GetMaxValueRef(), 2u);
    EXPECT_EQ(setting.MakeValueReferenceNoAdd(Value("A")), 1u);
    EXPECT_EQ(setting.MakeValueReferenceNoAdd(Value("B")), 2u);
    EXPECT_THROW(setting.MakeValueReferenceNoAdd(Value("C")), AQWNotFoundException);
    // Reference 3 is handed out again; the index stays empty, so values are compared by
    // equality (another type is simply not equal).
    EXPECT_EQ(setting.MakeValueReferenceAdd(Value("D")), 3u);
    // The code name matches that of the first value on purpose: if type were ignored, the next
    // call would answer 1 and not 4.
    const ASettingValueResource other(
        ABooleanValue::CreateFromParameters(AQWString("A"), AQWString("A"), true));
    EXPECT_EQ(setting.MakeValueReferenceAdd(other), 4u);
    EXPECT_EQ(setting.MakeValueReferenceNoAdd(Value("D")), 3u);
}

// In SetValue the second argument asks for the heuristics to run and the third for an equal value
// to be skipped. The calls below vary the two separately.
TEST(SettingTest, SetValueAcceptsKnownAndEmptyValuesAndRunsHeuristicsOnlyAfterAValue) {
    RegisterTestHeuristics();
    AJobSettings job(false);
    ASetting* setting = AddSetting(job, "QWPaperType", {});
    // With these entries the table is no longer empty, so from here SetValue refuses a non-empty
    // value it does not contain.
    setting->MakeValueReferenceAdd(Value("plain"));
    setting->MakeValueReferenceAdd(Value("photo"));
    job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWPaperType"),
                             AQWString("QWPaperType"));
    std::vector<std::string> runs;
    // Records each run as "old>new", which shows both that the heuristic ran and which values it
    // was handed.
    Hooks().setValue = [&runs](IJSSVHeuristic*, ASettingValueResource oldValue,
                               ASettingValueResource newValue) {
        runs.push_back(Code(oldValue) + ">" + Code(newValue));
    };
    setting->SetValue(Value("plain"), true, false);  // the old value was empty
    EXPECT_TRUE(runs.empty());
    // An equal value still runs the heuristics when skipping is not asked for, giving
    // "plain>plain".
    setting->SetValue(Value("plain"), true, false);
    setting->SetValue(Value("plain"), true, true);  // equal: skipped
    setting->SetValue(Value("photo"), true, true);
    EXPECT_EQ(runs, (std::vector<std::string>{"plain>plain", "plain>photo"}));
    // The unknown value is refused before anything is stored, so "photo" remains and no run is
    // recorded.
    EXPECT_THROW(setting->SetValue(Value("glossy"), true, false), AQWNotFoundException);
    EXPECT_EQ(Code(setting->GetValue()), "photo");
    // An empty value is accepted without a table entry and clears the setting. The old value
    // "photo" was not empty, so this makes the third run.
    setting->SetValue(ASettingValueResource(), true, false);
    EXPECT_TRUE(setting->GetValue().empty());
    EXPECT_EQ(runs.size(), 3u);

    // A setting without a job skips the heuristics.
    ASetting alone(AQWString("QWPaperType"), AQWString("Paper"), false);
    // Nothing is added to the table by storing "x"; if it were, the unknown "y" on the next line
    // would be refused.
    alone.SetValue(Value("x"), false, false);
    alone.SetValue(Value("y"), true, false);
    EXPECT_EQ(Code(alone.GetValue()), "y");
}

// SetValue skipping an equal value: whether the value given is equal to the stored one is
// read from the references the setting remembers for both objects where it can, else the
// values are compared; either way an equal value changes nothing (the stored object stays,
// no heuristic runs) and a different one is stored.
TEST(SettingTest, SetValueSkipsAnEqualValueHoweverItsReferenceIsKnown) {
    RegisterTestHeuristics();
    // Each row gives one way of arriving at the comparison. The outcome depends on whether the
    // code name is "plain", the stored value, and not on the other two flags.
    struct ACase {
        char const* label;
        char const* given;
        // Looked up beforehand as a temporary value, so its reference is remembered.
        bool remembered;
        // The value index emptied: the table's values are no longer known to differ.
        bool indexEmptied;
        bool skipped;
    };
    const ACase cases[] = {
        {"equal, remembered", "plain", true, false, true},
        {"different, remembered", "photo", true, false, false},
        {"equal, looked up anew", "plain", false, false, true},
        {"different, looked up anew", "photo", false, false, false},
        {"equal, remembered, no index", "plain", true, true, true},
        {"different, remembered, no index", "photo", true, true, false},
        {"a third value, looked up anew", "glossy", false, false, false},
    };
    for (ACase const& c : cases) {
        SCOPED_TRACE(c.label);
        AJobSettings job(false);
        ASetting* setting = AddSetting(job, "QWPaperType", {"plain", "photo"});
        // Gives "glossy" a reference as well, so that SetValue can take it without throwing while
        // it still differs from the stored value.
        setting->SetDefaultValidValues(Pick({"plain", "photo", "glossy"}));
        // Saving and restoring at once leaves the table's contents as they were but empties the
        // index. The value is then stored again, so that its lookup too happens without the index.
        if (c.indexEmptied) {
            setting->StoreValidValues(false);
            setting->RestoreValidValues(false);
            setting->SetValue(Value("plain"), false, false);
        }
        job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWPaperType"),
                                 AQWString("QWPaperType"));
        int runs = 0;
        Hooks().setValue = [&runs](IJSSVHeuristic*, ASettingValueResource, ASettingValueResource) {
            ++runs;
        };
        // Keeps hold of the stored object so that it can be compared by address after the call.
        const ASettingValueResource stored = setting->GetValue();
        // FindValue answers the value held in the table, whereas Value builds one from the code
        // name that the setting has not yet looked up.
        const ASettingValueResource given =
            c.remembered ? setting->FindValue(AQWString(c.given)) : Value(c.given);
        ASSERT_FALSE(given.empty());
        if (c.remembered) {
            // Checking validity makes the setting look up the temporary value's reference. The
            // temporary value must be cleared again, since GetValue would otherwise return it and
            // hide what SetValue stored.
            setting->SetTempValue(given);
            setting->IsValid();
            setting->ClearTempValue();
        }
        setting->SetValue(given, true, true);
        EXPECT_EQ(runs, c.skipped ? 0 : 1);
        // Compares addresses and not contents: an equal value that was wrongly stored would pass a
        // comparison of code names.
        EXPECT_EQ(setting->GetValue().get(), c.skipped ? stored.get() : given.get());
        EXPECT_TRUE(setting->IsValid());
        // The hook holds a reference to this pass's counter, so it is dropped before the counter
        // goes out of scope.
        Hooks().setValue = nullptr;
    }
}

TEST(SettingTest, GetValuePrefersTheTemporaryValueAndRunsHeuristicsInOrder) {
    RegisterTestHeuristics();
    AJobSettings job(false);
    ASetting* setting = AddSetting(job, "QWPaperType", {"plain", "photo"});
    setting->SetTempValue(Value("photo"));
    EXPECT_EQ(Code(setting->GetValue()), "photo");
    // An equal stored value skips even while a temporary value is set.
    setting->SetValue(Value("plain"), true, true);
    EXPECT_EQ(Code(setting->GetValue()), "photo");
    setting->ClearTempValue();
    EXPECT_EQ(Code(setting->GetValue()), "plain");

    setting->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
    // Adding the same heuristic name twice keeps two entries, and both run.
    setting->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
    std::string seen;
    // The value arrives by reference and is replaced, so each heuristic sees the result of the one
    // before: "plain" becomes "plain+", and then "plain++".
    Hooks().getValue = [&seen](IJSHeuristic*, ASettingValueResource& value) {
        seen += Code(value) + ";";
        value = Value((Code(value) + "+").c_str());
    };
    EXPECT_EQ(Code(setting->GetValue()), "plain++");
    EXPECT_EQ(seen, "plain;plain+;");
    EXPECT_EQ(setting->GetGetValueHeuristics().size(), 2u);
}

TEST(SettingTest, FindsValuesInTheTableOrInThePicks) {
    AJobSettings job(false);
    ASetting* setting = AddSetting(job, "QWPaperType", {"plain", "photo"});
    // Puts "hidden" in the value table without adding it to a pick, which is what separates the
    // two searches below.
    setting->MakeValueReferenceAdd(Value("hidden"));
    EXPECT_EQ(Code(setting->FindValue(AQWString("hidden"))), "hidden");
    // Code names are matched with regard to case.
    EXPECT_TRUE(setting->FindValue(AQWString("Hidden")).empty());
    // This search goes through the picks, so a value that is merely in the table is not found.
    EXPECT_TRUE(setting->FindValueMatchingCodeName(AQWString("hidden")).empty());
    EXPECT_EQ(Code(setting->FindValueMatchingCodeName(AQWString("photo"))), "photo");
    // The predicate receives the candidate first and the given value second. Comparing two
    // characters makes "ph" a prefix test that "plain" fails and "photo" passes.
    const ASettingValueResource found = setting->FindMatchingValue(
        Value("ph"),
        [](ASettingValueResource const& candidate, ASettingValueResource const& given) {
            return Code(candidate).compare(0, 2, Code(given)) == 0;
        });
    EXPECT_EQ(Code(found), "photo");
}

namespace {

// "QWPrintQuality" depends on "QWPaperType" (plain 1, photo 2, glossy 3).
class ValidValuesTest : public ::testing::Test {
protected:
    // The dependency is declared before a test gives quality picks conditioned on paper. Paper
    // starts out as "plain", reference 1, so that is the condition in force until a test changes
    // it.
    void SetUp() override {
        RegisterTestHeuristics();
        paper = AddSetting(job, "QWPaperType", {"plain", "photo", "glossy"});
        quality = AddSetting(job, "QWPrintQuality", {});
        job.AddDependency(paper, quality);
    }

    AJobSettings job{false};
    ASetting* paper = nullptr;
    ASetting* quality = nullptr;
};

}  // namespace

// Names writes a pick as "default:values", so the checks cover the default and the order of the
// values too.
TEST_F(ValidValuesTest, EqualPicksShareOneEntryAndTheFirstMatchWins) {
    quality->SetDefaultValidValues(Pick({"normal"}));
    quality->SetValidValues({{paper, 1}}, Pick({"draft", "normal"}));
    quality->SetValidValues({{paper, 2}}, Pick({"draft", "normal"}));
    // The same two values in another order and with another default are a different pick, so they
    // get their own entry.
    quality->SetValidValues({{paper, 3}}, Pick({"normal", "draft"}, "draft"));
    // Reference 0 in a condition stands for any paper. The entries are now one for papers 1 and 2,
    // one for 3 and one for any, hence the three counted below.
    quality->SetValidValues({{paper, 0}}, Pick({"best"}));
    ASSERT_EQ(quality->GetConditionalValidValues().size(), 3u);
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 2}}, false)),
              "draft:draft,normal");
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 3}}, false)),
              "draft:normal,draft");
    // The entry for any paper comes last: the earlier entries win where both match.
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 1}}, false)),
              "draft:draft,normal");
    // Paper has no reference 7, so just the entry for any paper matches. It is used ahead of the
    // default pick "normal", which serves when no entry matches.
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 7}}, false)), "best:best");
    // The current set: paper "plain".
    EXPECT_EQ(Names(*quality, quality->GetValidValues()), "draft:draft,normal");
}

TEST_F(ValidValuesTest, ValidityDefaultsAndMakeValid) {
    quality->SetValidValues({{paper, 1}}, Pick({"draft", "normal"}, "normal"));
    // The default "draft" is not among the values of this pick, which sets up the case where the
    // default is itself not valid.
    quality->SetValidValues({{paper, 2}}, Pick({"best"}, "draft"));
    quality->SetValue(Value("draft"), false, false);
    EXPECT_TRUE(quality->IsValid());
    EXPECT_EQ(Code(quality->GetDefaultValue()), "normal");
    // Changing paper switches quality to its second pick without touching quality's own value,
    // which therefore becomes invalid.
    paper->SetValue(Value("photo"), false, false);
    // "draft" is the pick's default, which does not count.
    EXPECT_FALSE(quality->IsValid());
    EXPECT_TRUE(quality->IsValueValid(Value("best")));
    // A value missing from the table is answered with false here, not with an exception.
    EXPECT_FALSE(quality->IsValueValid(Value("unknown")));
    EXPECT_EQ(Code(quality->GetValue()), "draft");
    EXPECT_EQ(Code(quality->GetDefaultValue()), "draft");
    // MakeValid falls back on the pick's default, which is "draft" already, so the value does not
    // move to the listed "best".
    quality->MakeValid(false);
    EXPECT_EQ(Code(quality->GetValue()), "draft");
    // No entry matches and the default pick is empty: no default, MakeValid does nothing.
    paper->SetValue(Value("glossy"), false, false);
    // With no values in the pick the requested default is dropped too, and the default reference
    // becomes 0.
    quality->SetDefaultValidValues(Pick({}, "normal"));
    EXPECT_TRUE(quality->GetDefaultValidValues().empty());
    EXPECT_EQ(quality->GetDefaultValidValues().defaultVal(), 0u);
    EXPECT_TRUE(quality->GetDefaultValue().empty());
    quality->MakeValid(false);
    EXPECT_EQ(Code(quality->GetValue()), "draft");
    EXPECT_FALSE(quality->IsValid());

    // Unconstrained: any non-empty value is valid and the default is the current value.
    EXPECT_TRUE(paper->IsValid());
    ASetting* free = AddSetting(job, "QWDocumentName", {});
    // Even without constraints an empty value does not count as valid.
    EXPECT_FALSE(free->IsValid());
    free->SetValue(Value("letter"), false, false);
    EXPECT_TRUE(free->IsValid());
    EXPECT_EQ(Code(free->GetDefaultValue()), "letter");
}

TEST_F(ValidValuesTest, InvalidAndAllValidValues) {
    // The calls number quality's values in this order: normal 1, draft 2, best 3, photo 4 and
    // unused 5. This "photo" belongs to quality's own table and has nothing to do with paper's
    // reference 2.
    quality->SetDefaultValidValues(Pick({"normal", "draft"}));
    quality->SetValidValues({{paper, 1}}, Pick({"draft"}));
    quality->SetValidValues({{paper, 2}}, Pick({"best", "normal", "photo"}));
    quality->MakeValueReferenceAdd(Value("unused"));
    std::vector<ASettingValueResource> invalid;
    // A leftover entry shows that the call replaces the vector's contents and does not append to
    // them.
    invalid.push_back(Value("stale"));
    quality->GetInvalidValues(invalid);
    // These are the values of all the picks minus "draft", the one valid for plain paper. "unused"
    // is in the table but in no pick, so neither list has it.
    EXPECT_EQ(Codes(invalid), "normal,best,photo");
    EXPECT_EQ(Codes(quality->GetAllValidValues(false)), "1=normal,2=draft,3=best,4=photo");

    quality->AddGetAllValidValuesHeuristic(AQWString("ATestGAVVHeuristic"));
    // Removes "best" by its reference. The later call without heuristics still lists it, so the
    // heuristic works on the answer and not on the setting's own data.
    Hooks().getAllValidValues =
        [](IJSHeuristic*, std::map<unsigned int, ASettingValueResource>& all) { all.erase(3); };
    EXPECT_EQ(Codes(quality->GetAllValidValues(true)), "1=normal,2=draft,4=photo");
    EXPECT_EQ(Codes(quality->GetAllValidValues(false)), "1=normal,2=draft,3=best,4=photo");
    EXPECT_EQ(quality->GetGetAllValidValuesHeuristics().size(), 1u);
}

TEST_F(ValidValuesTest, ValidValuesByCodeNameAnswerAnEmptyPickOnFailure) {
    quality->SetValidValues({{paper, 2}}, Pick({"best"}));
    ASetting::VariantValueSet photo{{AQWString("QWPaperType"), Value("photo")}};
    EXPECT_EQ(Names(*quality, quality->GetValidValues(photo)), "best:best");
    // An unknown setting name or an unknown value gives an empty pick, so callers of this overload
    // need not expect AQWNotFoundException.
    ASetting::VariantValueSet unknownName{{AQWString("QWNoSuchSetting"), Value("photo")}};
    EXPECT_TRUE(quality->GetValidValues(unknownName).empty());
    ASetting::VariantValueSet unknownValue{{AQWString("QWPaperType"), Value("canvas")}};
    EXPECT_TRUE(quality->GetValidValues(unknownValue).empty());
    // The failed lookup of "canvas" must not have added it to paper's table.
    EXPECT_EQ(paper->GetMaxValueRef(), 3u);
}

TEST_F(ValidValuesTest, StoreAndRestorePartByPart) {
    quality->SetDefaultValidValues(Pick({"normal"}));
    quality->SetValidValues({{paper, 1}}, Pick({"draft"}));
    // The saved state holds normal 1 and draft 2. The changes below add best 3 and fast 4, and
    // restoring takes the maximum from 4 back to 2.
    quality->StoreValidValues(false);
    quality->StoreValidValues(false);  // the first saved state stays
    quality->SetDefaultValidValues(Pick({"best"}));
    quality->SetValidValues({{paper, 1}}, Pick({"fast"}));
    EXPECT_EQ(quality->GetMaxValueRef(), 4u);
    quality->RestoreValidValues(false);
    EXPECT_EQ(Names(*quality, quality->GetDefaultValidValues()), "normal:normal");
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 1}}, false)), "draft:draft");
    EXPECT_EQ(quality->GetConditionalValidValues().size(), 1u);
    EXPECT_EQ(quality->GetMaxValueRef(), 2u);
    // The references given since the save are handed out again.
    EXPECT_EQ(quality->MakeValueReferenceAdd(Value("superb")), 3u);

    // A part that was empty when saved stays unsaved.
    ASetting* free = AddSetting(job, "QWDocumentName", {});
    free->StoreValidValues(false);
    free->SetDefaultValidValues(Pick({"letter"}));
    free->RestoreValidValues(false);
    // Restoring does not bring back an empty pick: with nothing saved for that part, "letter"
    // stays.
    EXPECT_EQ(Names(*free, free->GetDefaultValidValues()), "letter:letter");
}

TEST_F(ValidValuesTest, AnImmutableSettingCachesMatchesButNeverHeuristicResults) {
    quality->SetValidValues({{paper, 1}}, Pick({"draft", "normal"}));
    // Added before the job becomes immutable, because adding heuristics is among the guarded
    // changes.
    quality->AddGetValidValuesHeuristic(AQWString("ATestGVVHeuristic"));
    int runs = 0;
    // Shortens the pick in place. If the shortened pick were cached, the second call would lose
    // "draft" as well and the call without heuristics would lack "normal".
    Hooks().getValidValues = [&runs](IJSHeuristic*, ValuePick<unsigned int>& pick) {
        ++runs;
        pick.values().pop_back();
    };
    job.SetImmutable();
    const ValueRefSet plain{{paper, 1}};
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs(plain, true)), "draft:draft");
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs(plain, true)), "draft:draft");
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs(plain, false)), "draft:draft,normal");
    // Both calls that asked for heuristics ran them, so a cached match does not save the run.
    EXPECT_EQ(runs, 2);

    // A synthetic setting of the immutable job changes its picks: the cached match goes.
    quality->SetSynthetic();
    quality->SetValidValues({{paper, 1}}, Pick({"best"}));
    quality->SetValidValues({{paper, 0}}, Pick({"fast"}));
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 2}}, false)), "fast:fast");
    // Has no effect on the two lookups below, because a conditional entry matches in both and the
    // default pick is not reached.
    quality->SetDefaultValidValues(Pick({"x"}));
    // The pick "best", given later for the same condition, does not displace the earlier one.
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs(plain, false)), "draft:draft,normal");
    EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 2}}, false)), "fast:fast");
}

namespace {

class CompanionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestHeuristics();
        duplex = AddSetting(job, "QWDuplex", {"off", "on"});
        // The companion's user name is built from this one, so it is set before a test creates the
        // companion.
        duplex->SetUserName(AQWString("Two-Sided"));
    }
    AJobSettings job{false};
    ASetting* duplex = nullptr;
};

}  // namespace

TEST_F(CompanionTest, IsCreatedOnDemandWithItsFixedProperties) {
    EXPECT_EQ(duplex->GetEnabledState(), kMutableEnabledState);
    // With false the call just asks and answers null; with true it creates the companion, and
    // repeated calls return the same object.
    EXPECT_EQ(duplex->GetEnabledStateSetting(false), nullptr);
    EXPECT_FALSE(job.SettingExists(AQWString("QWDuplexEnabledState")));
    ASetting* companion = duplex->GetEnabledStateSetting(true);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(duplex->GetEnabledStateSetting(true), companion);
    EXPECT_EQ(job.SettingFromCodeName(AQWString("QWDuplexEnabledState")), companion);
    EXPECT_EQ(companion->GetUserName(), AQWString("Two-Sided Enabled State"));
    EXPECT_TRUE(companion->IsEnabledState());
    EXPECT_EQ(companion->GetBaseSetting(), duplex);
    EXPECT_EQ(companion->GetEnabledState(), kMutableEnabledState);
    EXPECT_EQ(companion->GetWeight(), 0u);
    // The change is ignored without an exception, so a companion's weight stays 0.
    companion->SetWeight(5);
    EXPECT_EQ(companion->GetWeight(), 0u);
    EXPECT_EQ(companion->GetTicketAccess(), kTicketNoAccess);
    EXPECT_EQ(companion->GetTicketWeight(), 0u);
    EXPECT_EQ(companion->GetSettingType(), kPrivateSettingType);
    EXPECT_EQ(companion->GetTypeTag(), AQWString("AIntegerValue"));
    EXPECT_EQ(companion->GetMaxValueRef(), 1u);
    EXPECT_EQ(Code(companion->GetValue()), "mutable-enabled");
    EXPECT_TRUE(companion->IsValid());
    // A companion cannot have a companion of its own, so these calls throw even when no creation
    // is asked for.
    EXPECT_THROW(companion->GetEnabledStateSetting(false), AQWNotReadyException);
    EXPECT_THROW(companion->SetEnabledState(kMutableDisabledState, false), AQWNotReadyException);
    // A companion knows only the states declared for it.
    duplex->SetEnabledState(kMutableDisabledState, false);
    EXPECT_EQ(duplex->GetEnabledState(), kMutableEnabledState);

    ASetting alone(AQWString("QWDuplex"), AQWString("Two-Sided"), false);
    // Without a job there is nowhere to look a companion up, so even the plain question throws.
    EXPECT_THROW(alone.GetEnabledStateSetting(false), AQWNotReadyException);
}

TEST_F(CompanionTest, StatesFollowTheCompanionsValueAndDriveValidity) {
    ASetting* companion = duplex->GetEnabledStateSetting(true);
    companion->MakeValueReferenceAdd(State("locked-disabled", kLockedDisabledState));
    companion->MakeValueReferenceAdd(State("notapplicable-hidden", kNotApplicableHiddenState));
    // The heuristic is attached to the companion's code name, so a change of state runs it as a
    // change of the companion's value.
    job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWDuplexEnabledState"),
                             AQWString("QWDuplex"));
    int runs = 0;
    Hooks().setValue = [&runs](IJSSVHeuristic*, ASettingValueResource, ASettingValueResource) {
        ++runs;
    };
    job.SetSettingEnabledState(AQWString("QWDuplex"), kLockedDisabledState, true);
    EXPECT_EQ(duplex->GetEnabledState(), kLockedDisabledState);
    EXPECT_EQ(job.GetSettingEnabledState(AQWString("QWDuplex")), kLockedDisabledState);
    EXPECT_EQ(runs, 1);
    // The state is already the current one, so the value is skipped as equal and the count stays
    // at 1.
    duplex->SetEnabledState(kLockedDisabledState, true);
    EXPECT_EQ(runs, 1);

    // A not-applicable state makes the setting valid whatever its value.
    duplex->SetDefaultValidValues(Pick({"off"}));
    // "on" is still in the value table, so it can be stored although the pick now lists just
    // "off".
    duplex->SetValue(Value("on"), false, false);
    EXPECT_FALSE(duplex->IsValid());
    // The state is read through the companion's GetValue, so a temporary value there overrides the
    // stored state until it is cleared.
    companion->SetTempValue(State("notapplicable-hidden", kNotApplicableHiddenState));
    EXPECT_EQ(duplex->GetEnabledState(), kNotApplicableHiddenState);
    EXPECT_TRUE(duplex->IsValid());
    companion->ClearTempValue();
    EXPECT_EQ(duplex->GetEnabledState(), kLockedDisabledState);
    EXPECT_FALSE(duplex->IsValid());

    // A companion whose value is not an integer value cannot tell a state.
    companion->SetTempValue(Value("odd"));
    EXPECT_THROW(duplex->GetEnabledState(), AQWBadParameterException);
    EXPECT_THROW(job.GetSettingEnabledState(AQWString("QWNoSuchSetting")), AQWNotFoundException);
}

TEST_F(CompanionTest, CreationIsRefusedOnAnImmutableSettingUnlessSynthetic) {
    job.SetImmutable();
    EXPECT_THROW(duplex->GetEnabledStateSetting(true), AQWNotReadyException);
    // The refused creation must leave nothing behind in the job.
    EXPECT_FALSE(job.SettingExists(AQWString("QWDuplexEnabledState")));
    std::unique_ptr<ASetting> synthetic(
        new ASetting(AQWString("QWCropLines"), AQWString("Crop"), true));
    job.AddSyntheticSetting(synthetic.get());
    // Ownership is given up after the job has accepted the setting; had the call thrown, the
    // unique_ptr would still have freed it.
    ASetting* added = synthetic.release();
    ASetting* companion = added->GetEnabledStateSetting(true);
    // The companion takes both the synthetic mark and the immutability of its base setting.
    EXPECT_TRUE(companion->IsSynthetic());
    EXPECT_TRUE(companion->IsImmutable());
    EXPECT_TRUE(job.SettingExists(AQWString("QWCropLinesEnabledState")));
}

TEST_F(CompanionTest, ACompanionWhoseNameIsTakenIsRefusedAndNotLinked) {
    // Occupies the code name that the companion would get, which is the base's code name followed
    // by "EnabledState".
    AddSetting(job, "QWDuplexEnabledState", {"x"});
    EXPECT_THROW(duplex->GetEnabledStateSetting(true), AQWBadParameterException);
    EXPECT_EQ(duplex->GetEnabledStateSetting(false), nullptr);
    // With no companion linked, the setting reports the mutable-enabled state.
    EXPECT_EQ(duplex->GetEnabledState(), kMutableEnabledState);
}

TEST_F(CompanionTest, UsedByApplicationMakesACompanion) {
    duplex->SetUsedByApplication();
    EXPECT_TRUE(duplex->GetUsedByApplication());
    // Asks without creating, so a non-null answer proves that the companion was already made by
    // SetUsedByApplication.
    EXPECT_NE(duplex->GetEnabledStateSetting(false), nullptr);
}

TEST_F(CompanionTest, TheFilterPassesTheStatesItNames) {
    ASetting* companion = duplex->GetEnabledStateSetting(true);
    companion->MakeValueReferenceAdd(State("locked-hidden", kLockedHiddenState));
    ASetting* other = AddSetting(job, "QWCropLines", {"no"});
    // The first flag lets mutable-enabled settings through and the sixth, used in the next filter,
    // locked-hidden ones.
    const AJobSettings::enabled_state_filter mutableEnabled(&job, true, false, false, false, false,
                                                            false, false, false);
    const AJobSettings::enabled_state_filter lockedHidden(&job, false, false, false, false, false,
                                                          true, false, false);
    // With a null job the filter passes the vertex although none of its flags is set.
    const AJobSettings::enabled_state_filter everything(nullptr, false, false, false, false, false,
                                                        false, false, false);
    AGraphVertex* duplexVertex = AJobSettings::VertexFromSetting(duplex);
    AGraphVertex* otherVertex = AJobSettings::VertexFromSetting(other);
    EXPECT_TRUE(mutableEnabled(duplexVertex));
    // This setting has no companion and still counts as mutable-enabled.
    EXPECT_TRUE(mutableEnabled(otherVertex));
    EXPECT_FALSE(lockedHidden(duplexVertex));
    duplex->SetEnabledState(kLockedHiddenState, false);
    // The filters were built before the state changed and now answer differently, so they read the
    // state at each call.
    EXPECT_FALSE(mutableEnabled(duplexVertex));
    EXPECT_TRUE(lockedHidden(duplexVertex));
    EXPECT_TRUE(everything(duplexVertex));
}

namespace {

// A value that names its type like the base values for a number of asks, and then names
// another: the index can then order it while looking it up and not while inserting it.
class AFlakyValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AFlakyValue";
    static AClassFactory<AFlakyValue> sFactory;
    // The counter is static, which lets this const method use it up. Once it reaches 0 the value
    // names its own type.
    AQWString GetTypeName() const override {
        if (sBudget > 0) {
            --sBudget;
            return AQWString(ASettingValue::kTypeName);
        }
        return AQWString(kTypeName);
    }
    static int sBudget;
};
AFlakyValue::AClassFactory<AFlakyValue> AFlakyValue::sFactory(AFlakyValue::kTypeName);
int AFlakyValue::sBudget = 0;

}  // namespace

TEST(SettingTest, AFailedIndexInsertionEmptiesTheIndexAndStillHandsOutTheReference) {
    AFlakyValue::sFactory.Register();
    bool swallowed = false;
    // How many times the type name is asked for during lookup and insertion is not fixed here, so
    // a range of budgets is tried until one runs out between the two.
    for (int budget = 0; budget < 12; ++budget) {
        ASetting setting(AQWString("QWPaperType"), AQWString("Paper"), false);
        // Gives the index one entry, so that looking up the flaky value has something to be
        // compared with.
        setting.MakeValueReferenceAdd(Value("b"));
        auto* raw = static_cast<AFlakyValue*>(ACRSettingValue::Create(AFlakyValue::kTypeName));
        raw->SetCodeName(AQWString("a"));
        const ASettingValueResource flaky(raw);
        // Set directly before the call so that building the value does not use up any of the
        // budget.
        AFlakyValue::sBudget = budget;
        unsigned int reference = 0;
        try {
            reference = setting.MakeValueReferenceAdd(flaky);
        } catch (AQWBadParameterException const&) {
            // Refused while looking it up: nothing was added.
            EXPECT_EQ(setting.GetMaxValueRef(), 1u) << budget;
            continue;
        }
        EXPECT_EQ(reference, 2u) << budget;
        // A probe of another type: the index refuses it with AQWBadParameterException, whereas a
        // walk through the table simply does not find it.
        const ASettingValueResource other(
            ABooleanValue::CreateFromParameters(AQWString("c"), AQWString("c"), true));
        bool indexEmpty = true;
        try {
            setting.MakeValueReferenceNoAdd(other);
        } catch (AQWBadParameterException const&) {
            indexEmpty = false;  // still ordering by the index
        } catch (AQWNotFoundException const&) {
        }
        // The insertion worked for this budget and the index is still in use, so there is no
        // emptied index to check.
        if (!indexEmpty) continue;
        swallowed = true;
        // From here the flaky value names its own type each time, so the comparisons below are
        // stable.
        AFlakyValue::sBudget = 0;
        EXPECT_EQ(setting.MakeValueReferenceNoAdd(Value("b")), 1u);
        EXPECT_EQ(setting.MakeValueReferenceNoAdd(flaky), 2u);
        EXPECT_EQ(setting.MakeValueReferenceAdd(other), 3u);
    }
    // Without this the test would also pass if no budget had ever made the insertion fail.
    EXPECT_TRUE(swallowed);
}
