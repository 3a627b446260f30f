// The set-value base and the reset: source and target, the dictionary form, clones, the
// reset of a target to its default along chains of heuristics, and cycles that come to rest.
#include <gtest/gtest.h>

#include "SetValueTestSupport.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "heuristics/AJSSetValueHeuristic.h"
#include "heuristics/AJSSetValueSameAsSourceHeuristic.h"
#include "heuristics/AJSSetValueSetDefaultHeuristic.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

ADictionary SetValueDictionary(char const* className, char const* source) {
    ADictionary dictionary = HeuristicDictionary(className);
    if (source != nullptr) dictionary.SetData(AQWString("SourceSettingName"), AQWString(source));
    return dictionary;
}

// Source S ("s1", "s2", "s3") and targets whose defaults follow S: T's default is "t1" while
// S is "s1", "t2" while S is "s2" and "t1" again while S is "s3"; U's default follows T the
// same way ("u1" with "t1", "u2" with "t2").
struct ChainJob {
    ChainJob() {
        s = job.Add("S", {"s1", "s2", "s3"});
        t = job.Add("T", {"t1", "t2"});
        u = job.Add("U", {"u1", "u2"});
        job->AddDependency(s, t);
        job->AddDependency(t, u);
        ConditionalPick(t, s, "s1", {"t1", "t2"}, "t1");
        ConditionalPick(t, s, "s2", {"t1", "t2"}, "t2");
        ConditionalPick(t, s, "s3", {"t1", "t2"}, "t1");
        ConditionalPick(u, t, "t1", {"u1", "u2"}, "u1");
        ConditionalPick(u, t, "t2", {"u1", "u2"}, "u2");
    }
    TestJob job;
    ASetting* s;
    ASetting* t;
    ASetting* u;
};

}  // namespace

TEST(SetValueBaseTest, DictionaryRoundTripCarriesTheSourceAndTheCreatorGivesTheTarget) {
    TestJob job;
    job.Add("QWPrintQuality", {"normal"});
    Owned<IJSSVHeuristic> first =
        CreateByName<IJSSVHeuristic>("AJSSetValueSetDefaultHeuristic", "T", &job.Job());
    first->SetSourceCodeName(AQWString("QWPrintQuality"));
    const ADictionary dictionary = first->GetDictionary();
    EXPECT_TRUE(Equal(dictionary,
                      SetValueDictionary("AJSSetValueSetDefaultHeuristic", "QWPrintQuality")));
    EXPECT_EQ(AQWString(kSourceNameKey), AQWString("SourceSettingName"));

    Owned<IJSSVHeuristic> second = CreateFrom<IJSSVHeuristic>(dictionary, "T2", &job.Job());
    ASSERT_NE(dynamic_cast<AJSSetValueSetDefaultHeuristic*>(second.get()), nullptr);
    EXPECT_EQ(second->GetSourceCodeName(), AQWString("QWPrintQuality"));
    EXPECT_EQ(second->GetTargetCodeName(), AQWString("T2"));
    EXPECT_TRUE(Equal(second->GetDictionary(), dictionary));
}

TEST(SetValueBaseTest, ADictionaryWithoutAStringSourceAddsNothing) {
    TestJob job;
    job.Add("T", {"a"});
    EXPECT_THROW(job->AddSetValueHeuristic(
                     SetValueDictionary("AJSSetValueSetDefaultHeuristic", nullptr), AQWString("T")),
                 AQWNotFoundException);
    ADictionary numberSource = HeuristicDictionary("AJSSetValueSetDefaultHeuristic",
                                                   {{"SourceSettingName", 7}});
    EXPECT_THROW(job->AddSetValueHeuristic(numberSource, AQWString("T")), AQWNotReadyException);
    EXPECT_TRUE(job->GetSetValueHeuristics().empty());

    // ReadDictionary on its own: the class name is read, the source left as it was.
    Owned<IJSSVHeuristic> heuristic =
        CreateByName<IJSSVHeuristic>("AJSSetValueSetDefaultHeuristic", "T", &job.Job());
    heuristic->SetSourceCodeName(AQWString("Before"));
    EXPECT_THROW(heuristic->ReadDictionary(
                     SetValueDictionary("AJSSetValueSameAsSourceHeuristic", nullptr)),
                 AQWNotFoundException);
    EXPECT_EQ(heuristic->GetName(), AQWString("AJSSetValueSameAsSourceHeuristic"));
    EXPECT_EQ(heuristic->GetSourceCodeName(), AQWString("Before"));
}

TEST(SetValueBaseTest, ACloneHasTheClassTargetAndSourceAndTargetIsTheSettingCodeName) {
    TestJob job;
    job.Add("S", {"a"});
    job.Add("T", {"a"});
    IJSSVHeuristic* original =
        AttachSetValue(job.Job(), "AJSSetValueSameAsSourceHeuristic", "S", "T");
    Owned<IJSSVHeuristic> clone = CloneOf<IJSSVHeuristic>(original);
    ASSERT_NE(dynamic_cast<AJSSetValueSameAsSourceHeuristic*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetName(), AQWString("AJSSetValueSameAsSourceHeuristic"));
    EXPECT_EQ(clone->GetTargetCodeName(), AQWString("T"));
    EXPECT_EQ(clone->GetSourceCodeName(), AQWString("S"));
    EXPECT_EQ(clone->GetJobSettings(), &job.Job());

    clone->SetTargetCodeName(AQWString("Other"));
    EXPECT_EQ(clone->GetSettingCodeName(), AQWString("Other"));
    clone->SetSettingCodeName(AQWString("Third"));
    EXPECT_EQ(clone->GetTargetCodeName(), AQWString("Third"));
    // The original is its own object.
    EXPECT_EQ(original->GetTargetCodeName(), AQWString("T"));

    auto* base = dynamic_cast<AJSSetValueHeuristic*>(original);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetSource(), job["S"]);
    EXPECT_EQ(base->GetTarget(), job["T"]);
    original->SetSourceCodeName(AQWString("Nowhere"));
    EXPECT_THROW(base->GetSource(), AQWNotFoundException);

    // A copied job's heuristics are clones pointed at the copy.
    AJobSettings copy(job.Job());
    ASSERT_EQ(copy.GetSetValueHeuristics().size(), 1u);
    auto* copied = dynamic_cast<AJSSetValueHeuristic*>(copy.GetSetValueHeuristics()[0].get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetJobSettings(), &copy);
    EXPECT_EQ(copied->GetTarget(), copy.SettingFromCodeName(AQWString("T")));
}

TEST(SetValueBaseTest, ASourceDifferingOnlyInLetterCaseDoesNotRun) {
    ChainJob chain;
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "s", "T");
    Change(chain.s, "s2");
    EXPECT_EQ(Current(chain.t), "t1");
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "S", "T");
    Change(chain.s, "s1");
    Change(chain.s, "s2");
    EXPECT_EQ(Current(chain.t), "t2");
}

TEST(SetDefaultResetTest, ATargetAtItsDefaultIsLeftAloneAndRunsNothing) {
    ChainJob chain;
    SetValueWatch watch;
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "S", "T");
    watch.Watch(chain.job.Job(), "T");
    watch.Watch(chain.job.Job(), "S");
    // "s3" keeps T's default at "t1", which T holds.
    Change(chain.s, "s3");
    EXPECT_EQ(Current(chain.t), "t1");
    EXPECT_EQ(watch.log, (std::vector<std::string>{"S>watched:s3"}));
}

TEST(SetDefaultResetTest, AnEmptyDefaultChangesNothing) {
    ChainJob chain;
    // A target whose pick names no default.
    ASetting* v = chain.job.Add("V", {"v1", "v2"});
    TestJob::SetPick(v, {"v1", "v2"}, nullptr);
    TestJob::Select(v, "v2");
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "S", "V");
    Change(chain.s, "s2");
    EXPECT_EQ(Current(v), "v2");
}

TEST(SetDefaultResetTest, ResetsPropagateAlongAChainAndStopWhereTheDefaultIsHeld) {
    ChainJob chain;
    SetValueWatch watch;
    ASetting* w = chain.job.Add("W", {"w1", "w2"});
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "S", "T");
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "T", "U");
    // W has no valid-value list of its own beyond its table: its default is its value.
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "U", "W");
    watch.Watch(chain.job.Job(), "W");
    Change(chain.s, "s2");
    EXPECT_EQ(Current(chain.t), "t2");
    EXPECT_EQ(Current(chain.u), "u2");
    EXPECT_EQ(Current(w), "w1");
    EXPECT_TRUE(watch.log.empty());
    // Back to "s1": both follow again.
    Change(chain.s, "s1");
    EXPECT_EQ(Current(chain.t), "t1");
    EXPECT_EQ(Current(chain.u), "u1");
}

TEST(SetDefaultResetTest, AMissingTargetEndsTheChangeWithTheSourceChanged) {
    ChainJob chain;
    chain.job->AddSetValueHeuristicImp(AQWString("AJSSetValueSetDefaultHeuristic"),
                                       AQWString("S"), AQWString("Missing"));
    AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "S", "T");
    EXPECT_THROW(Change(chain.s, "s2"), AQWNotFoundException);
    EXPECT_EQ(Current(chain.s), "s2");
    EXPECT_EQ(Current(chain.t), "t1");
}

TEST(SetDefaultResetTest, LockedAndDisabledTargetsAreResetLikeOthers) {
    for (char const* state : {"locked-enabled", "mutable-disabled", "mutable-hidden"}) {
        SCOPED_TRACE(state);
        ChainJob chain;
        chain.job.Companion(chain.t, {state});
        AttachSetValue(chain.job.Job(), "AJSSetValueSetDefaultHeuristic", "S", "T");
        Change(chain.s, "s2");
        EXPECT_EQ(Current(chain.t), "t2");
    }
}

TEST(SetValueCycleTest, TwoSameAsSourceHeuristicsComeToRestAtTheNewValue) {
    TestJob job;
    ASetting* a = job.Add("A", {"x", "y", "z"});
    ASetting* b = job.Add("B", {"x", "y", "z"});
    SetValueWatch watch;
    AttachSetValue(job.Job(), "AJSSetValueSameAsSourceHeuristic", "A", "B");
    AttachSetValue(job.Job(), "AJSSetValueSameAsSourceHeuristic", "B", "A");
    watch.Watch(job.Job(), "A");
    EXPECT_NO_THROW(Change(a, "y"));
    EXPECT_EQ(Current(a), "y");
    EXPECT_EQ(Current(b), "y");
    EXPECT_NO_THROW(Change(b, "z"));
    EXPECT_EQ(Current(a), "z");
    EXPECT_EQ(Current(b), "z");
    // A's watcher ran for the store from B inside the user's change of A and then for the
    // change itself; for the change of B, once.
    EXPECT_EQ(watch.log, (std::vector<std::string>{"A>watched:y", "A>watched:y", "A>watched:z"}));
    EXPECT_NO_THROW(job->ExecuteAllSetValueHeuristics());
    EXPECT_EQ(Current(a), "z");
    EXPECT_EQ(Current(b), "z");
}

TEST(SetValueCycleTest, ResetsWhoseDefaultsDependOnEachOtherComeToRest) {
    // A's default is the opposite of B, B's default follows A: without a guard each reset
    // would change the other for ever.
    TestJob job;
    ASetting* a = job.Add("A", {"x", "y"});
    ASetting* b = job.Add("B", {"x", "y"});
    job->AddDependency(b, a);
    job->AddDependency(a, b);
    ConditionalPick(a, b, "x", {"x", "y"}, "y");
    ConditionalPick(a, b, "y", {"x", "y"}, "x");
    ConditionalPick(b, a, "x", {"x", "y"}, "x");
    ConditionalPick(b, a, "y", {"x", "y"}, "y");
    AttachSetValue(job.Job(), "AJSSetValueSetDefaultHeuristic", "A", "B");
    AttachSetValue(job.Job(), "AJSSetValueSetDefaultHeuristic", "B", "A");
    EXPECT_NO_THROW(Change(a, "y"));
    // B followed A to "y", A then went to the opposite, and the running A>B did not run again.
    EXPECT_EQ(Current(b), "y");
    EXPECT_EQ(Current(a), "x");
    // The guard unwound: the next change runs the heuristics again.
    EXPECT_NO_THROW(Change(b, "x"));
    EXPECT_EQ(Current(a), "y");
    EXPECT_EQ(Current(b), "y");
}

TEST(SetValueCycleTest, AFailureInsideACycleUnwindsTheGuard) {
    TestJob job;
    ASetting* a = job.Add("A", {"x", "y", "z"});
    ASetting* b = job.Add("B", {"x", "y"});
    AttachSetValue(job.Job(), "AJSSetValueSameAsSourceHeuristic", "A", "B");
    AttachSetValue(job.Job(), "AJSSetValueSameAsSourceHeuristic", "B", "A");
    // B does not know "z".
    EXPECT_THROW(Change(a, "z"), AQWNotFoundException);
    EXPECT_EQ(Current(a), "z");
    EXPECT_EQ(Current(b), "x");
    Change(a, "y");
    EXPECT_EQ(Current(b), "y");
}
