// A job's settings: the code-name index, dependencies, copies, swaps, immutability and the
// set-value heuristic runs.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/AJobSettings.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace engine_test;

namespace {

// Joins the names with single spaces in the order the job's own iterator yields them, so a
// comparison with one string checks both the contents and the walk order. An empty job gives an
// empty string.
std::string Order(AJobSettings const& job) {
    std::string text;
    for (AJobSettings::const_iterator i = job.begin(); i != job.end(); ++i) {
        text += (text.empty() ? "" : " ") + std::string((*i)->GetCodeName().GetCString());
    }
    return text;
}

// Keeps the vector's order and does not sort, so the dependency tests that use it also pin down
// the order in which dependencies are listed.
std::string CodeNames(std::vector<ASetting*> const& settings) {
    std::string text;
    for (ASetting* s : settings)
        text += (text.empty() ? "" : " ") + std::string(s->GetCodeName().GetCString());
    return text;
}

}  // namespace

TEST(JobSettingsTest, WalksSettingsInCodeNameOrderWhateverTheAddOrder) {
    AJobSettings job(false);
    EXPECT_TRUE(job.IsValid());
    EXPECT_EQ(job.begin(), job.end());
    for (char const* name :
         {"QWPaperType", "QWDuplexFeed", "QW_AP_ColorMatching", "QWPaperInfo", "QWDuplex",
          "BackSidePde", "QWAppVersionNumber", "QWApplicationSettingsLocked"}) {
        AddSetting(job, name, {"v"});
    }
    // The order is by character code, not by dictionary. "QWAppVersionNumber" precedes
    // "QWApplicationSettingsLocked" because 'V' (0x56) is less than 'l' (0x6C), "QWDuplex"
    // precedes its own extension "QWDuplexFeed", and "QW_AP_ColorMatching" comes last because '_'
    // (0x5F) is greater than 'P' (0x50).
    EXPECT_EQ(Order(job),
              "BackSidePde QWAppVersionNumber QWApplicationSettingsLocked QWDuplex QWDuplexFeed "
              "QWPaperInfo QWPaperType QW_AP_ColorMatching");
    EXPECT_TRUE(job.SettingExists(AQWString("QWDuplex")));
    EXPECT_FALSE(job.SettingExists(AQWString("qwduplex")));
    // An absent name has two outcomes: the NoThrow lookup returns null, which its caller has to
    // test for, while the plain lookup and the value getter raise AQWNotFoundException.
    EXPECT_EQ(job.SettingFromCodeNameNoThrow(AQWString("QWNone")), nullptr);
    EXPECT_THROW(job.SettingFromCodeName(AQWString("QWNone")), AQWNotFoundException);
    EXPECT_THROW(job.GetSettingValue(AQWString("QWNone")), AQWNotFoundException);
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("QWDuplex"))), "v");
    EXPECT_EQ(Code(job.GetSettingDefaultValue(AQWString("QWDuplex"))), "v");
    // An iterator bound to no job and one at the end both raise on dereference instead of reading
    // past the index, so a loop has to compare with end() before it uses the element.
    AJobSettings::iterator unbound;
    EXPECT_THROW(*unbound, AQWNotReadyException);
    EXPECT_THROW(*job.end(), AQWNotReadyException);
}

// Each refusal must come before the job changes anything. The refused settings are locals declared
// after the job and destroyed before it, so a job that kept one would be left with a dangling
// pointer.
TEST(JobSettingsTest, RefusesNullNamelessAndTakenSettingsLeavingThemToTheCaller) {
    AJobSettings job(false);
    ASetting* first = AddSetting(job, "QWDuplex", {"off"});
    EXPECT_THROW(job.AddSetting(nullptr), AQWBadParameterException);
    ASetting nameless(AQWString(""), AQWString("x"), false);
    EXPECT_THROW(job.AddSetting(&nameless), AQWBadParameterException);
    EXPECT_THROW(job.AddSyntheticSetting(nullptr), AQWBadParameterException);
    // A second setting of a taken code name stays the caller's; the job keeps the first.
    ASetting second(AQWString("QWDuplex"), AQWString("y"), false);
    EXPECT_THROW(job.AddSetting(&second), AQWBadParameterException);
    // The Imp variant and the synthetic adder check for a taken name as well; going through them
    // is no way to replace a setting that is already indexed.
    EXPECT_THROW(job.AddSettingImp(&second), AQWBadParameterException);
    EXPECT_THROW(job.AddSyntheticSetting(&second), AQWBadParameterException);
    // A null job link, the first setting still being found and a graph with one vertex together
    // show that the three failed attempts left no partial state behind.
    EXPECT_EQ(second.GetJobSettings(), nullptr);
    EXPECT_EQ(job.SettingFromCodeName(AQWString("QWDuplex")), first);
    EXPECT_EQ(job.GetDependencyGraph().NumVertices(), 1u);
    // A vertex without a setting names none.
    AJobSettings::ValidationMap map;
    // A vertex added straight to the map's graph bypasses the job, so nothing has tied a setting
    // to it. The lookup from vertex to setting treats that as an internal error.
    AGraphVertex* bare = map.fComponentGraph.AddVertex();
    EXPECT_THROW(AJobSettings::SettingFromVertex(bare), AQWInternalException);
    // The reverse lookup fails with a different exception: this setting was refused by the job
    // above, so it has no vertex to return.
    EXPECT_THROW(AJobSettings::VertexFromSetting(&second), AQWNotFoundException);
}

TEST(JobSettingsTest, DependencyRules) {
    AJobSettings job(false);
    ASetting* a = AddSetting(job, "QWPaperType", {"plain"});
    ASetting* b = AddSetting(job, "QWPrintQuality", {"normal"});
    ASetting* c = AddSetting(job, "QWDuplex", {"off"});
    // The first argument is the setting depended on and the second is the dependent one. After
    // this call a is listed in GetDependencies(b) and b in GetOutDependencies(a).
    job.AddDependency(a, b);
    // The same pair in the same direction is refused as a duplicate, whereas the reversed pair in
    // the next call is a different edge and is accepted.
    EXPECT_THROW(job.AddDependency(a, b), AQWBadParameterException);
    job.AddDependency(b, a);  // a cycle is allowed
    job.AddDependency(c, b);
    // Dependencies are listed in the order they were added: a first, then c. By name QWDuplex
    // would come first.
    EXPECT_EQ(CodeNames(job.GetDependencies(b)), "QWPaperType QWDuplex");
    EXPECT_EQ(CodeNames(job.GetOutDependencies(a)), "QWPrintQuality");
    EXPECT_THROW(job.AddDependency(nullptr, b), AQWBadParameterException);
    ASetting outsider(AQWString("QWLayout"), AQWString("Layout"), false);
    EXPECT_THROW(job.AddDependency(&outsider, b), AQWBadParameterException);
    EXPECT_THROW(job.GetDependencies(&outsider), AQWBadParameterException);

    // A synthetic setting may gain dependencies in an immutable job, but nothing ordinary may
    // depend on a synthetic one.
    std::unique_ptr<ASetting> owned(
        new ASetting(AQWString("QWCropLines"), AQWString("Crop"), false));
    ASetting* synthetic = owned.get();
    job.AddSyntheticSetting(owned.release());
    EXPECT_TRUE(synthetic->IsSynthetic());
    // The job is still mutable here, so the refusal comes from the rule about synthetic settings.
    // It is reported as a bad parameter, unlike the AQWNotReadyException that immutability causes
    // below.
    EXPECT_THROW(job.AddDependency(synthetic, c), AQWBadParameterException);
    job.SetImmutable();
    EXPECT_THROW(job.AddDependency(c, a), AQWNotReadyException);
    // This read matters beyond its result: it fills the synthetic setting's cached list while that
    // is still empty. Without it the check after the next call could pass even if the cache were
    // not reset.
    EXPECT_EQ(CodeNames(*synthetic->GetDependencies()), "");
    job.AddDependency(c, synthetic);
    // The synthetic setting's cached list was reset.
    EXPECT_EQ(CodeNames(*synthetic->GetDependencies()), "QWDuplex");
    std::vector<ASetting*> out;
    c->GetOutDependencies(out);
    // The caller's vector receives the dependents in the order they were added, from before and
    // after the job became immutable.
    EXPECT_EQ(CodeNames(out), "QWPrintQuality QWCropLines");
}

// The job answers for a setting only while its index holds that very setting under the
// setting's current code name, however the setting's vertex was found before.
TEST(JobSettingsTest, ASettingIsFoundOnlyUnderItsCurrentCodeName) {
    AJobSettings job(false);
    ASetting* paper = AddSetting(job, "QWPaperType", {"plain"});
    ASetting* quality = AddSetting(job, "QWPrintQuality", {"normal"});
    job.AddDependency(paper, quality);

    // Renaming does not move the index entry, which stays under "QWPaperType". Looking up the new
    // name finds nothing, so the job disowns the setting both as the source and as the target of a
    // dependency.
    paper->SetCodeName(AQWString("QWMediaType"));
    EXPECT_THROW(job.GetOutDependencies(paper), AQWBadParameterException);
    EXPECT_THROW(job.AddDependency(quality, paper), AQWBadParameterException);
    // Back under its indexed name, made anew.
    paper->SetCodeName(AQWString("QWPaperType"));
    EXPECT_EQ(CodeNames(job.GetOutDependencies(paper)), "QWPrintQuality");

    // A copy's settings share their names' text with the original's, yet each job knows
    // only its own, also after two of them swapped their contents.
    AJobSettings copy(job);
    ASetting* copyQuality = copy.SettingFromCodeName(AQWString("QWPrintQuality"));
    // The name alone is not enough. The job's index does hold "QWPrintQuality", but the entry is a
    // different object from the copy's, so comparing names without comparing pointers would
    // wrongly accept it.
    EXPECT_THROW(job.GetDependencies(copyQuality), AQWBadParameterException);
    EXPECT_THROW(copy.GetDependencies(quality), AQWBadParameterException);
    // Swapping two settings exchanges their contents, while the two objects stay where they are in
    // their jobs. Each job must therefore go on accepting its own object and refusing the other's,
    // as the next four checks show.
    quality->swap(*copyQuality);
    EXPECT_EQ(CodeNames(job.GetDependencies(quality)), "QWPaperType");
    EXPECT_THROW(copy.GetDependencies(quality), AQWBadParameterException);
    EXPECT_EQ(copy.GetDependencies(copyQuality).size(), 1u);
    EXPECT_THROW(job.GetDependencies(copyQuality), AQWBadParameterException);
    // Undoes the exchange so that the swap of whole jobs below starts from the settings as they
    // were.
    copyQuality->swap(*quality);

    // After the jobs swap, each finds the settings it now holds.
    AJobSettings other(false);
    ASetting* duplex = AddSetting(other, "QWDuplex", {"off"});
    // This swap moves the settings themselves, unlike the one above: paper keeps its address but
    // is now answered for by other, and duplex by job.
    job.swap(other);
    EXPECT_THROW(job.GetOutDependencies(paper), AQWBadParameterException);
    EXPECT_EQ(CodeNames(other.GetOutDependencies(paper)), "QWPrintQuality");
    // A setting may depend on itself, and it is then listed among its own dependencies. The call
    // also shows that job can extend the graph it received in the swap.
    job.AddDependency(duplex, duplex);
    EXPECT_EQ(CodeNames(job.GetDependencies(duplex)), "QWDuplex");
}

TEST(JobSettingsTest, ImmutableJobsRefuseDefinitionChangesButTakeValues) {
    RegisterTestHeuristics();
    AJobSettings job(true);
    ASetting* s = new ASetting(AQWString("QWDuplex"), AQWString("Duplex"), false);
    // The refused setting still belongs to the caller, which is why the same pointer can be handed
    // over again through AddSettingImp, the variant that works on an immutable job.
    EXPECT_THROW(job.AddSetting(s), AQWNotReadyException);
    job.AddSettingImp(s);
    ASetting* t = new ASetting(AQWString("QWPaperType"), AQWString("Paper"), false);
    job.AddSyntheticSetting(t);
    // The job was constructed immutable, yet the call is not redundant: the check after it relies
    // on it to have the setting marked as well.
    job.SetImmutable();
    EXPECT_TRUE(s->IsImmutable());
    EXPECT_TRUE(job.IsImmutable());
    // The target decides. The arguments are heuristic, source and target, and an ordinary target
    // is refused in an immutable job even though the source is synthetic.
    EXPECT_THROW(job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWPaperType"),
                                          AQWString("QWDuplex")),
                 AQWNotReadyException);
    // An unknown target is reported as not found, not as a breach of immutability, so the target
    // is looked up before its kind is judged.
    EXPECT_THROW(job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWPaperType"),
                                          AQWString("QWNone")),
                 AQWNotFoundException);
    EXPECT_NE(job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWDuplex"),
                                       AQWString("QWPaperType")),
              nullptr);
    // The Imp variant skips the immutability check and accepts the very combination that was
    // refused above.
    EXPECT_NE(job.AddSetValueHeuristicImp(AQWString("ATestSVHeuristic"), AQWString("QWPaperType"),
                                          AQWString("QWDuplex")),
              nullptr);
    EXPECT_THROW(s->SetDefaultValidValues(Pick({"on"})), AQWNotReadyException);
    EXPECT_THROW(s->AddGetValueHeuristic(AQWString("ATestGVHeuristic")), AQWNotReadyException);
    EXPECT_NE(s->AddGetValueHeuristicImp(AQWString("ATestGVHeuristic")), nullptr);
    // The public adder works here because t is synthetic; the same call on s has just been
    // refused.
    EXPECT_NE(t->AddGetValueHeuristic(AQWString("ATestGVHeuristic")), nullptr);
    s->SetValue(Value("on"), false, false);
    s->SetWeight(7);
    // A temporary value takes precedence over the set one: GetValue answers "off" although "on"
    // was set two lines earlier.
    s->SetTempValue(Value("off"));
    EXPECT_EQ(Code(s->GetValue()), "off");
    EXPECT_EQ(s->GetWeight(), 7u);
    // Two additions succeeded, one through the public adder and one through the Imp variant. The
    // two refused calls left nothing in the list.
    EXPECT_EQ(job.GetSetValueHeuristics().size(), 2u);
}

TEST(JobSettingsTest, HeuristicAddersNeedAJobAndARegisteredName) {
    RegisterTestHeuristics();
    ASetting alone(AQWString("QWDuplex"), AQWString("Duplex"), false);
    EXPECT_THROW(alone.AddGetValueHeuristic(AQWString("ATestGVHeuristic")),
                 AQWBadParameterException);
    // Unlike the immutability check, the need for a job also holds for the Imp variants.
    EXPECT_THROW(alone.AddGetValidValuesHeuristicImp(AQWString("ATestGVVHeuristic")),
                 AQWBadParameterException);
    AJobSettings job(false);
    ASetting* s = AddSetting(job, "QWDuplex", {"off"});
    // This name is registered, but as a get-value heuristic. Each kind is looked up among its own,
    // so it is unknown here, and the failed call leaves the list empty.
    EXPECT_THROW(s->AddReadFromJobTicketHeuristic(AQWString("ATestGVHeuristic")),
                 AQWNotFoundException);
    EXPECT_TRUE(s->GetReadFromJobTicketHeuristics().empty());
    IJSRFJTHeuristic* read = s->AddReadFromJobTicketHeuristic(AQWString("ATestRFJTHeuristic"));
    EXPECT_EQ(read->GetSettingCodeName(), AQWString("QWDuplex"));
    EXPECT_EQ(read->GetJobSettings(), &job);
    // A count of one means that the returned pointer is borrowed from the setting's list; a caller
    // that wants to keep it must retain it itself.
    EXPECT_EQ(read->GetRetainCount(), 1u);
    ADictionary dictionary;
    // In the dictionary form the entry under kHeuristicNameKey selects the class and the remaining
    // entries configure the new object: "Tag" ends up in fTag.
    dictionary.SetData(AQWString(kHeuristicNameKey), AQWString("ATestGVVHeuristic"));
    dictionary.SetData(AQWString("Tag"), AQWString("red"));
    IJSGVVHeuristic* valid = s->AddGetValidValuesHeuristic(dictionary);
    EXPECT_EQ(dynamic_cast<ATestGVVHeuristic*>(valid)->fTag, AQWString("red"));
    ADictionary sv;
    sv.SetData(AQWString(kHeuristicNameKey), AQWString("ATestSVHeuristic"));
    // The source comes from the dictionary and the target from the argument. The source name is
    // not checked on adding: this job holds no "QWPaperType", and the call still succeeds.
    sv.SetData(AQWString("SourceSettingName"), AQWString("QWPaperType"));
    IJSSVHeuristic* setValue = job.AddSetValueHeuristic(sv, AQWString("QWDuplex"));
    EXPECT_EQ(setValue->GetSourceCodeName(), AQWString("QWPaperType"));
    EXPECT_EQ(setValue->GetTargetCodeName(), AQWString("QWDuplex"));
}

namespace {

// A job with a companion, a dependency, a condition, heuristics of every kind and values.
struct SampleJob {
    SampleJob() {
        // Has to come first, because the adders below find the heuristics by their registered
        // names and raise an exception for an unknown one.
        RegisterTestHeuristics();
        paper = AddSetting(job, "QWPaperType", {"plain", "photo"});
        quality = AddSetting(job, "QWPrintQuality", {"draft", "normal"});
        job.AddDependency(paper, quality);
        // The condition names paper's value by its reference, counted from 1, so 2 means "photo".
        // While paper is "photo", quality may only be "normal"; while it is "plain", the defaults
        // "draft" and "normal" apply.
        quality->SetValidValues({{paper, 2}}, Pick({"normal"}));
        // Passing true creates the companion on demand, and the job then lists it as
        // "QWPrintQualityEnabledState". Passing false, as the checks below do, just reports an
        // existing one or null.
        companion = quality->GetEnabledStateSetting(true);
        quality->AddGetValueHeuristic(AQWString("ATestGVHeuristic"));
        quality->AddGetValidValuesHeuristic(AQWString("ATestGVVHeuristic"));
        quality->AddGetAllValidValuesHeuristic(AQWString("ATestGAVVHeuristic"));
        quality->AddReadFromJobTicketHeuristic(AQWString("ATestRFJTHeuristic"));
        job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString("QWPaperType"),
                                 AQWString("QWPrintQuality"));
        quality->SetValue(Value("normal"), false, false);
    }
    // Declared before the three pointers, which refer to settings the job holds; they stay usable
    // for as long as a job holds those settings, even after a swap.
    AJobSettings job{false};
    ASetting* paper = nullptr;
    ASetting* quality = nullptr;
    ASetting* companion = nullptr;
};

// Checks that nothing in the copy still points into the source: the job links, both directions of
// the companion link, the dependency edge, the setting inside the condition and the heuristics of
// every kind.
void ExpectCopyOf(AJobSettings& copy, SampleJob& source) {
    EXPECT_EQ(Order(copy), Order(source.job));
    ASetting* quality = copy.SettingFromCodeName(AQWString("QWPrintQuality"));
    ASetting* paper = copy.SettingFromCodeName(AQWString("QWPaperType"));
    ASetting* companion = copy.SettingFromCodeName(AQWString("QWPrintQualityEnabledState"));
    EXPECT_NE(quality, source.quality);
    EXPECT_EQ(quality->GetJobSettings(), &copy);
    EXPECT_EQ(quality->GetEnabledStateSetting(false), companion);
    EXPECT_EQ(companion->GetBaseSetting(), quality);
    EXPECT_EQ(copy.GetDependencies(quality), std::vector<ASetting*>{paper});
    // ASSERT instead of EXPECT, because the lines below index element 0. On failure it leaves this
    // helper but not the calling test, and it needs a function that returns void.
    ASSERT_EQ(quality->GetConditionalValidValues().size(), 1u);
    EXPECT_EQ(quality->GetConditionalValidValues()[0].first.GetDependentSettings(),
              std::vector<ASetting*>{paper});
    EXPECT_TRUE(quality->GetConditionalValidValues()[0].first.IsConsistent(&copy));
    EXPECT_EQ(Code(quality->GetValue()), "normal");
    auto const& heuristics = quality->GetGetValueHeuristics();
    ASSERT_EQ(heuristics.size(), 1u);
    // A heuristic carries a single job pointer, so the two jobs cannot share one object; the copy
    // needs its own clone for both pointers to be right.
    EXPECT_NE(heuristics[0].get(), source.quality->GetGetValueHeuristics()[0].get());
    EXPECT_EQ(heuristics[0].get()->GetJobSettings(), &copy);
    EXPECT_EQ(quality->GetGetValidValuesHeuristics()[0].get()->GetJobSettings(), &copy);
    EXPECT_EQ(quality->GetGetAllValidValuesHeuristics()[0].get()->GetJobSettings(), &copy);
    EXPECT_EQ(quality->GetReadFromJobTicketHeuristics()[0].get()->GetJobSettings(), &copy);
    ASSERT_EQ(copy.GetSetValueHeuristics().size(), 1u);
    EXPECT_EQ(copy.GetSetValueHeuristics()[0].get()->GetJobSettings(), &copy);
    EXPECT_EQ(copy.GetSetValueHeuristics()[0].get()->GetSourceCodeName(), AQWString("QWPaperType"));
}

}  // namespace

TEST(JobSettingsTest, ACopyIsDeepAndRepointedToItsOwnSettings) {
    SampleJob sample;
    AJobSettings copy(sample.job);
    ExpectCopyOf(copy, sample);
    // Values are independent.
    copy.SettingFromCodeName(AQWString("QWPrintQuality"))->SetValue(Value("draft"), false, false);
    EXPECT_EQ(Code(sample.quality->GetValue()), "normal");
    // The copy's condition answers for the copy's dependency.
    ASetting* copyPaper = copy.SettingFromCodeName(AQWString("QWPaperType"));
    copyPaper->SetValue(Value("photo"), false, false);
    // The copy's quality was set to "draft" above, and with the copy's paper at "photo" the
    // condition allows just "normal". The source still has "plain" and "normal", so it stays
    // valid.
    EXPECT_FALSE(copy.SettingFromCodeName(AQWString("QWPrintQuality"))->IsValid());
    EXPECT_TRUE(sample.quality->IsValid());

    // Copying a whole job carries its immutability over to the new job and its settings. Copying a
    // single ASetting for a job does not; that copy starts out mutable.
    sample.job.SetImmutable();
    AJobSettings frozen(sample.job);
    EXPECT_TRUE(frozen.IsImmutable());
    for (ASetting* s : frozen) EXPECT_TRUE(s->IsImmutable());
    AJobSettings empty(true);
    AJobSettings emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.IsImmutable());
    EXPECT_EQ(emptyCopy.begin(), emptyCopy.end());
}

TEST(JobSettingsTest, SwapAndAssignmentMoveSettingsAndHeuristicsBetweenJobs) {
    SampleJob sample;
    AJobSettings other(false);
    ASetting* lonely = AddSetting(other, "QWDuplex", {"off"});
    sample.job.swap(other);
    EXPECT_EQ(Order(sample.job), "QWDuplex");
    // The setting objects keep their addresses, so the raw pointers in sample remain usable, but
    // each back pointer has to be switched to the job that now holds the setting.
    EXPECT_EQ(lonely->GetJobSettings(), &sample.job);
    EXPECT_EQ(Order(other), "QWPaperType QWPrintQuality QWPrintQualityEnabledState");
    EXPECT_EQ(sample.quality->GetJobSettings(), &other);
    EXPECT_EQ(sample.quality->GetGetValueHeuristics()[0].get()->GetJobSettings(), &other);
    EXPECT_EQ(other.GetSetValueHeuristics()[0].get()->GetJobSettings(), &other);
    // Adding an edge after the swap shows that other's index and dependency graph arrived
    // together; a graph left behind would not know these two settings.
    other.AddDependency(sample.companion, sample.paper);
    EXPECT_EQ(other.GetDependencies(sample.paper), std::vector<ASetting*>{sample.companion});

    // A set-value heuristic now acts on the job it was swapped into.
    std::vector<AJobSettings*> jobs;
    Hooks().setValue = [&jobs](IJSSVHeuristic* h, ASettingValueResource, ASettingValueResource) {
        jobs.push_back(h->GetJobSettings());
    };
    // With the first flag true the change from "plain" to "photo" reaches the set-value heuristic.
    // The hook must record other exactly once, not the job the heuristic was created in.
    sample.paper->SetValue(Value("photo"), true, false);
    EXPECT_EQ(jobs, std::vector<AJobSettings*>{&other});

    AJobSettings target(false);
    AddSetting(target, "QWLayout", {"one"});
    // Assignment replaces the whole contents, so "QWLayout" disappears, and it copies instead of
    // moving: target gets its own setting objects with the current values, including the "photo"
    // set above.
    target = other;
    EXPECT_EQ(Order(target), Order(other));
    EXPECT_FALSE(target.SettingExists(AQWString("QWLayout")));
    EXPECT_NE(target.SettingFromCodeName(AQWString("QWPaperType")), sample.paper);
    EXPECT_EQ(Code(target.GetSettingValue(AQWString("QWPaperType"))), "photo");
}

TEST(JobSettingsTest, CopyDataKeepsJobLinkAndImmutabilityAndSwapEmptiesCaches) {
    SampleJob sample;
    ASetting* paper = sample.paper;
    ASetting replacement(AQWString("QWPaperType"), AQWString("Other"), false);
    replacement.SetDefaultValidValues(Pick({"canvas"}));
    replacement.SetValue(Value("canvas"), false, false);
    // Saves the valid values "plain" and "photo" before CopyData overwrites them. The saved set
    // belongs to paper and is not part of what CopyData takes from the replacement.
    paper->StoreValidValues(false);
    paper->SetImmutable();
    // CopyData works on an immutable setting. It takes over the name shown to the user, the value
    // and the valid values, but keeps the target's own job link and immutability.
    paper->CopyData(replacement);
    EXPECT_EQ(paper->GetUserName(), AQWString("Other"));
    EXPECT_TRUE(paper->IsImmutable());
    EXPECT_EQ(paper->GetJobSettings(), &sample.job);
    EXPECT_EQ(Code(paper->GetValue()), "canvas");
    // Its own saved valid values come back, not the source's.
    paper->RestoreValidValues(false);
    EXPECT_EQ(Names(*paper, paper->GetDefaultValidValues()), "plain:plain,photo");

    // A copy for another job: mutable, no companion link, equal values, cloned heuristics.
    sample.quality->SetImmutable();
    ASetting copy(*sample.quality, &sample.job);
    EXPECT_FALSE(copy.IsImmutable());
    EXPECT_EQ(copy.GetEnabledStateSetting(false), nullptr);
    EXPECT_EQ(copy.GetValue(), sample.quality->GetValue());
    EXPECT_EQ(copy.GetMaxValueRef(), sample.quality->GetMaxValueRef());
    EXPECT_NE(copy.GetGetValueHeuristics()[0].get(),
              sample.quality->GetGetValueHeuristics()[0].get());
}

TEST(JobSettingsTest, SwappedConditionsBelongToTheSettingThatHoldsThem) {
    SampleJob sample;
    ASetting copy(*sample.quality, &sample.job);
    ASetting* quality = sample.quality;
    // The incoming conditions were made for copy. They must be given quality as their parent,
    // because copy is a local that is destroyed before the job and would leave them with a
    // dangling parent.
    quality->CopyData(copy);
    ASSERT_EQ(quality->GetConditionalValidValues().size(), 1u);
    EXPECT_EQ(quality->GetConditionalValidValues()[0].first.GetParent(), quality);
    // Saving copies the conditions through their parent.
    quality->StoreValidValues(true);
    quality->RestoreValidValues(true);
    EXPECT_EQ(quality->GetConditionalValidValues()[0].first.GetParent(), quality);
}

namespace {

// Settings A to E of one value each ("a0", "a1", ...), and set-value heuristics that set
// their target to the value named like the new source value with the target's letter.
class SetValueRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestHeuristics();
        for (char const* name : {"A", "B", "C", "D", "E"}) AddSetting(job, name, {});
        // Each run is logged as source>target:old>new, for example "A>B:x>1". Logging comes before
        // onRun, so an outer run is listed ahead of the runs nested in it, and a run that throws
        // is still recorded.
        Hooks().setValue = [this](IJSSVHeuristic* h, ASettingValueResource oldValue,
                                  ASettingValueResource newValue) {
            log.push_back(std::string(h->GetSourceCodeName().GetCString()) + ">" +
                          h->GetTargetCodeName().GetCString() + ":" + Code(oldValue) + ">" +
                          Code(newValue));
            if (onRun) onRun(h, newValue);
        };
    }
    void Link(char const* source, char const* target) {
        job.AddSetValueHeuristic(AQWString("ATestSVHeuristic"), AQWString(source),
                                 AQWString(target));
    }
    // Both flags are true, so a Set made inside a hook can start further heuristics; the nesting
    // tests depend on that.
    void Set(char const* name, std::string const& value) {
        job.SettingFromCodeName(AQWString(name))->SetValue(Value(value.c_str()), true, true);
    }
    // Each heuristic sets its target to the source's new value with a mark appended.
    void Propagate() {
        // The marks count the hops from the first change: setting A to "1" gives B the value "1'"
        // and whatever B feeds the value "1''".
        onRun = [this](IJSSVHeuristic* h, ASettingValueResource const& value) {
            Set(h->GetTargetCodeName().GetCString(), Code(value) + "'");
        };
    }

    AJobSettings job{false};
    std::vector<std::string> log;
    std::function<void(IJSSVHeuristic*, ASettingValueResource const&)> onRun;
};

}  // namespace

TEST_F(SetValueRunTest, RunsInListOrderAndNestsDepthFirst) {
    Link("A", "B");
    Link("A", "C");
    Link("B", "D");
    Link("E", "A");
    // Gives each setting the old value "x" that the expected log shows. A setting's first value,
    // set when it had none, runs no heuristic, as the tests that do not clear the log rely on.
    for (char const* name : {"A", "B", "C", "D"}) Set(name, "x");
    log.clear();
    Propagate();
    Set("A", "1");
    // B>D appears between the two runs of A, because setting B inside the first run finishes B's
    // own heuristics before the list for A continues. E>A is absent: A is merely its target.
    EXPECT_EQ(log, (std::vector<std::string>{"A>B:x>1", "B>D:x>1'", "A>C:x>1"}));
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("D"))), "1''");
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("C"))), "1'");
    // A source that no heuristic names runs nothing.
    log.clear();
    job.ExecuteSetValueHeuristics(AQWString("Z"), Value("p"), Value("q"));
    EXPECT_TRUE(log.empty());
}

TEST_F(SetValueRunTest, AHeuristicAppendedDuringARunRunsInIt) {
    Link("A", "B");
    Set("A", "x");
    bool appended = false;
    onRun = [this, &appended](IJSSVHeuristic*, ASettingValueResource const&) {
        // The hook also runs for the appended A>C. Without this flag each run would append another
        // heuristic, and the run would keep extending itself.
        if (appended) return;
        appended = true;
        Link("A", "C");
    };
    Set("A", "1");
    // The run must read the list afresh as it advances; a length or iterator taken at the start
    // would miss A>C or be invalidated by the append.
    EXPECT_EQ(log, (std::vector<std::string>{"A>B:x>1", "A>C:x>1"}));
}

TEST_F(SetValueRunTest, AnExceptionEndsTheRunAndKeepsEarlierChanges) {
    Link("A", "B");
    Link("A", "C");
    Link("A", "D");
    for (char const* name : {"A", "B", "C", "D"}) Set(name, "x");
    log.clear();
    onRun = [this](IJSSVHeuristic* h, ASettingValueResource const& value) {
        if (h->GetTargetCodeName() == AQWString("C")) throw AQWNotReadyException();
        Set(h->GetTargetCodeName().GetCString(), Code(value));
    };
    EXPECT_THROW(Set("A", "1"), AQWNotReadyException);
    // A's value is stored before its heuristics run and nothing is rolled back. A and B keep "1",
    // D is not reached and keeps "x", and the log holds A>B and the failing A>C.
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("A"))), "1");
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("B"))), "1");
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("D"))), "x");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SetValueRunTest, ACycleComesToRestAndLongChainsAreBounded) {
    // A and B keep changing each other: the heuristic already running is not run again.
    Link("A", "B");
    Link("B", "A");
    Set("A", "x");
    Set("B", "x");
    log.clear();
    Propagate();
    Set("A", "1");
    // Setting A to "1" makes B "1'", which makes A "1''". That second change of A would start A>B
    // again, but A>B is still running and is skipped, so the values settle there.
    EXPECT_EQ(log, (std::vector<std::string>{"A>B:x>1", "B>A:x>1'"}));
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("A"))), "1''");
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("B"))), "1'");
    // A chain without a cycle longer than the bound still ends at the bound.
    const unsigned int length = AJobSettings::kMaxSetValueHeuristicDepth + 2;
    for (unsigned int i = 0; i <= length; ++i) {
        const std::string name = "S" + std::to_string(i);
        AddSetting(job, name.c_str(), {});
        Set(name.c_str(), "x");
        // Linked once both settings exist and hold "x", so building the chain runs nothing. The
        // temporary strings live until the end of the full expression, which keeps the c_str()
        // pointers valid during the call.
        if (i != 0) Link(("S" + std::to_string(i - 1)).c_str(), name.c_str());
    }
    log.clear();
    EXPECT_THROW(Set("S0", "1"), AQWInternalException);
    // As many runs as the bound are logged, and the next one raises before its hook is called. The
    // changes made on the way down remain.
    EXPECT_EQ(log.size(), AJobSettings::kMaxSetValueHeuristicDepth);
    EXPECT_EQ(Code(job.GetSettingValue(AQWString("S1"))), "1'");
    // The depth count and the running heuristics unwound: a later, finite run works.
    onRun = nullptr;
    log.clear();
    Set("S0", "2");
    EXPECT_EQ(log.size(), 1u);
    Set("A", "3");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SetValueRunTest, ExecuteAllRunsEveryHeuristicWithItsSourcesValue) {
    Link("A", "B");
    Link("C", "D");
    Link("Z", "E");
    Set("A", "a");
    Set("C", "c");
    // The runs go in list order with the source's current value as both old and new, hence "a>a".
    // "Z" names no setting, so reaching it raises an exception after the first two have run.
    EXPECT_THROW(job.ExecuteAllSetValueHeuristics(), AQWNotFoundException);
    EXPECT_EQ(log, (std::vector<std::string>{"A>B:a>a", "C>D:c>c"}));
}

TEST(JobSettingsTest, NewDependenciesAndSyntheticSettingsDiscardTheValidationMap) {
    AJobSettings job(false);
    ASetting* a = AddSetting(job, "QWPaperType", {"plain"});
    ASetting* b = AddSetting(job, "QWPrintQuality", {"normal"});
    // Plants a vertex by hand so that the map is recognisably not empty. It has to be called again
    // before each step, because the step before has discarded the map.
    auto fakeMap = [&job] {
        AJobSettings::ValidationMap& map = job.GetValidationMap();
        map.fOrder.push_back(map.fComponentGraph.AddVertex());
    };
    fakeMap();
    job.AddDependencyImp(a, b);
    EXPECT_TRUE(job.GetValidationMap().fOrder.empty());
    // The order holds vertices of the component graph, so both parts must be emptied together;
    // otherwise the order would refer to vertices that are gone.
    EXPECT_EQ(job.GetValidationMap().fComponentGraph.NumVertices(), 0u);
    fakeMap();
    job.AddSyntheticSetting(new ASetting(AQWString("QWCropLines"), AQWString("Crop"), false));
    EXPECT_TRUE(job.GetValidationMap().fOrder.empty());
    // A copy has no map.
    fakeMap();
    AJobSettings copy(job);
    EXPECT_TRUE(copy.GetValidationMap().fOrder.empty());
}
