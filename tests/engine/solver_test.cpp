// The solver's walk rules, the two-constraint case against libcups's greedy resolver, the
// budget of attempts per cycle, and the subset enumeration.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "SolverTestSupport.h"
#include "engine/SolverTesting.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

using namespace engine_test;
using com_qw_dropwell_util_2_3_3::AGraphVertex;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;
using com_qw_dropwell_util_2_3_3::EnabledState;
using com_qw_dropwell_util_2_3_3::kLockedEnabledState;
using com_qw_dropwell_util_2_3_3::kMutableEnabledState;
using com_qw_dropwell_util_2_3_3::kNotApplicableHiddenState;

namespace {

typedef std::pair<std::vector<int>, int> Allowed;

// The companion holds not-applicable-hidden, which it was offered once but may no longer take:
// only mutable-enabled is valid for it now.
void MakeNotApplicableThatMayNotStaySo(ASetting* companion) {
    ValuePick<ASettingValueResource> states;
    states.values().push_back(StateValue(kMutableEnabledState));
    states.values().push_back(StateValue(kNotApplicableHiddenState));
    states.defaultVal() = StateValue(kMutableEnabledState);
    companion->SetDefaultValidValues(states);
    companion->SetValue(StateValue(kNotApplicableHiddenState), false, false);
    states.values().pop_back();
    companion->SetDefaultValidValues(states);
}

// P (p0 default, holding p1) and Q conditioned on P: under p1 only q1 (its default), under p0
// both with default q0. Q holds q0, so Q is invalid: either P or Q can change.
struct AChain {
    ASetting* p;
    ASetting* q;
};

AChain BuildChain(AJobSettings& job, unsigned long pWeight, unsigned long qWeight) {
    AChain chain;
    chain.p = AddSetting(job, "P", {"p0", "p1"});
    chain.q = AddSetting(job, "Q", {"q0", "q1"});
    Condition(job, chain.q, {chain.p}, [](std::vector<int> const& key) {
        return key[0] == 1 ? Allowed({1}, 1) : Allowed({0, 1}, 0);
    });
    SetCurrent(chain.p, "p1");
    chain.p->SetWeight(pWeight);
    chain.q->SetWeight(qWeight);
    return chain;
}

// A, B, C, D of two values each; forbidden: A=a1 with B=b0 and C=c0, A=a1 with B=b0 and
// D=d0. B is conditioned on A, C and D; C and D on A and B. A holds a1 at a ticket weight.
void BuildTwoConstraints(AJobSettings& job, bool cdFirst) {
    std::map<std::string, ASetting*> s;
    const std::vector<std::string> order = cdFirst ? std::vector<std::string>{"C", "D", "A", "B"}
                                                   : std::vector<std::string>{"A", "B", "C", "D"};
    for (std::string const& name : order) {
        const std::string lower(1, static_cast<char>(name[0] - 'A' + 'a'));
        const std::string v0 = lower + "0";
        const std::string v1 = lower + "1";
        s[name] = AddSetting(job, name.c_str(), {v0.c_str(), v1.c_str()});
    }
    Condition(job, s["B"], {s["A"], s["C"], s["D"]}, [](std::vector<int> const& k) {
        return k[0] == 1 && (k[1] == 0 || k[2] == 0) ? Allowed({1}, 1) : Allowed({0, 1}, 0);
    });
    for (char const* name : {"C", "D"}) {
        Condition(job, s[name], {s["A"], s["B"]}, [](std::vector<int> const& k) {
            return k[0] == 1 && k[1] == 0 ? Allowed({1}, 1) : Allowed({0, 1}, 0);
        });
    }
    SetCurrent(s["A"], "a1");
    s["A"]->SetWeight(20);
}

// What libcups's resolver changes when A is set to a1 over B=b0, C=c0, D=d0.
std::set<std::string> CupsChanges(char const* fixture) {
    const std::string path = std::string(QW_FIXTURES_DIR) + "/ppd/" + fixture;
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    EXPECT_NE(nullptr, ppd) << path;
    std::set<std::string> changed;
    if (ppd == nullptr) return changed;
    ppdMarkDefaults(ppd);
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("B", "b0", count, &options);
    count = cupsAddOption("C", "c0", count, &options);
    count = cupsAddOption("D", "d0", count, &options);
    EXPECT_EQ(1, cupsResolveConflicts(ppd, "A", "a1", &count, &options));
    const std::map<std::string, std::string> before = {
        {"A", "a1"}, {"B", "b0"}, {"C", "c0"}, {"D", "d0"}};
    for (auto const& entry : before) {
        char const* value = cupsGetOption(entry.first.c_str(), count, options);
        if (value == nullptr || entry.second != value) changed.insert(entry.first);
    }
    cupsFreeOptions(count, options);
    ppdClose(ppd);
    return changed;
}

// A cycle X0..X(n-1) of two values each, every member depending on all the others, whose
// valid values member i's rule gives (the others' positions in member order as key).
std::vector<ASetting*> BuildCycle(AJobSettings& job, int n,
                                  std::function<ConditionRule(int)> const& ruleFor) {
    std::vector<ASetting*> members;
    for (int i = 0; i < n; ++i) {
        const std::string name = "X" + std::to_string(i);
        const std::string v0 = "x" + std::to_string(i) + "v0";
        const std::string v1 = "x" + std::to_string(i) + "v1";
        members.push_back(AddSetting(job, name.c_str(), {v0.c_str(), v1.c_str()}));
    }
    for (int i = 0; i < n; ++i) {
        std::vector<ASetting*> others;
        for (int j = 0; j < n; ++j) {
            if (j != i) others.push_back(members[j]);
        }
        Condition(job, members[i], others, ruleFor(i));
    }
    return members;
}

// Every member's only valid value is v1 and its default v0: no subset repairs the cycle.
std::vector<ASetting*> BuildHopelessCycle(AJobSettings& job, int n) {
    return BuildCycle(job, n,
                      [](int) { return [](std::vector<int> const&) { return Allowed({1}, 0); }; });
}

// X0 alone repairs the cycle: X0 is always valid and defaults to v1; the others are valid in
// every value while X0 (their first dependency) holds v1, else only in v1, with the
// unhelpful default v0.
std::vector<ASetting*> BuildRepairableCycle(AJobSettings& job, int n) {
    return BuildCycle(job, n, [](int i) -> ConditionRule {
        if (i == 0) return [](std::vector<int> const&) { return Allowed({0, 1}, 1); };
        return [](std::vector<int> const& k) {
            return k[0] == 1 ? Allowed({0, 1}, 0) : Allowed({1}, 0);
        };
    });
}

class SolverBudgetTest : public ::testing::Test {
protected:
    void SetUp() override { qwengine::testing::ResetComponentAttemptCount(); }
    void TearDown() override {
        qwengine::testing::ResetComponentAttemptBudget();
        qwengine::testing::SetPlainComponentSearch(false);
    }
};

}  // namespace

// --- the walk rules

TEST(SolverWalks, AlreadyValidJobGivesAnEmptySolutionAndBuildsNoMap) {
    AJobSettings job(false);
    BuildChain(job, 1, 1);
    SetCurrent(job.SettingFromCodeName(AQWString("Q")), "q1");
    AJobSettings::Solution solution;
    solution[AQWString("stale")] = Value("x");
    EXPECT_TRUE(job.FindValidSolution(solution, false));
    EXPECT_TRUE(solution.empty());
    EXPECT_TRUE(job.GetValidationMap().fOrder.empty());
    job.MakeValid(false, false);
    EXPECT_EQ("q1", Current(job.SettingFromCodeName(AQWString("Q"))));
}

TEST(SolverWalks, StartIsChosenByWeightAndEqualWeightsGoToTheHigherStart) {
    struct Row {
        unsigned long p, q;
        char const* expected;
    } const rows[] = {
        {1, 2, "P=p0"},
        {2, 1, "Q=q1"},
        {3, 3, "Q=q1"},
        {19, 20, "P=p0"},
        // Weights at the top of their range are summed without wrapping.
        {std::numeric_limits<unsigned long>::max(), 1, "Q=q1"},
        {1, std::numeric_limits<unsigned long>::max(), "P=p0"},
        {4294967296UL, 4294967295UL, "Q=q1"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::to_string(row.p) + " " + std::to_string(row.q));
        AJobSettings job(false);
        BuildChain(job, row.p, row.q);
        AJobSettings::Solution solution;
        ASSERT_TRUE(job.FindValidSolution(solution, false));
        EXPECT_EQ(row.expected, Describe(solution));
        EXPECT_TRUE(NoTemporaryValues(job));
    }
}

TEST(SolverWalks, LockedSettingsChangeOnlyWithForce) {
    {
        AJobSettings job(false);
        AChain chain = BuildChain(job, 5, 1);
        SetState(chain.q, kLockedEnabledState);
        EXPECT_EQ("P=p0", Describe(job.FindValidSolution(false)));
        EXPECT_EQ("Q=q1", Describe(job.FindValidSolution(true)));
    }
    {
        // Alone, a locked invalid setting has no repair without force.
        AJobSettings job(false);
        ASetting* q = AddSetting(job, "Q", {"q0", "q1"});
        q->SetDefaultValidValues(Pick({"q1"}));
        SetState(q, kLockedEnabledState);
        AJobSettings::Solution solution;
        EXPECT_FALSE(job.FindValidSolution(solution, false));
        EXPECT_THROW(job.MakeValid(false, false), AQWNotFoundException);
        EXPECT_EQ("q0", Current(q));
        job.MakeValid(false, true);
        EXPECT_EQ("q1", Current(q));
        EXPECT_TRUE(NoTemporaryValues(job));
    }
}

TEST(SolverWalks, NotApplicableSettingsAreNeverChangedAndNeverBlock) {
    AJobSettings job(false);
    ASetting* n = AddSetting(job, "N", {"n0", "n1"});
    ASetting* p = AddSetting(job, "P", {"p0", "p1"});
    SetCurrent(n, "n1");
    SetState(n, kNotApplicableHiddenState);
    Condition(job, p, {n}, [](std::vector<int> const&) { return Allowed({0}, 0); });
    SetCurrent(p, "p1");
    EXPECT_EQ("P=p0", Describe(job.FindValidSolution(false)));
    job.MakeValid(false, true);
    EXPECT_EQ("n1", Current(n));
    EXPECT_EQ("p0", Current(p));
}

TEST(SolverWalks, UnchangedDefaultLeavesTheJobInvalid) {
    {
        // The only invalid setting's default is its invalid value: every complete walk is
        // empty, so there is no solution.
        AJobSettings job(false);
        ASetting* q = AddSetting(job, "Q", {"q0", "q1"});
        q->SetDefaultValidValues(Pick({"q1"}, "q0"));
        AJobSettings::Solution solution;
        EXPECT_FALSE(job.FindValidSolution(solution, false));
        EXPECT_THROW(job.MakeValid(false, false), AQWNotFoundException);
    }
    {
        // A walk that changes P leaves R invalid, since R's default is its invalid value: the
        // walk is applied and the job stays invalid.
        AJobSettings job(false);
        ASetting* p = AddSetting(job, "P", {"p0", "p1"});
        ASetting* r = AddSetting(job, "R", {"r0", "r1"});
        p->SetDefaultValidValues(Pick({"p0"}));
        SetCurrent(p, "p1");
        r->SetDefaultValidValues(Pick({"r1"}, "r0"));
        job.MakeValid(false, false);
        EXPECT_EQ("p0", Current(p));
        EXPECT_EQ("r0", Current(r));
        EXPECT_FALSE(r->IsValid());
        EXPECT_FALSE(job.IsValid());
    }
}

TEST(SolverWalks, ValidSettingUnrelatedToTheFaultIsNeverReset) {
    // P valid at the user's p1 (default p0); R invalid and unrepairable (its default is its
    // invalid value) and independent of P. The walk that starts at P would reset it and leave
    // R invalid: it does not count, so there is no solution and P keeps p1, whichever name
    // comes first.
    for (auto const& names : {std::make_pair("P", "R"), std::make_pair("S", "A")}) {
        SCOPED_TRACE(std::string(names.first) + " " + names.second);
        AJobSettings job(false);
        ASetting* p = AddSetting(job, names.first, {"p0", "p1"});
        ASetting* r = AddSetting(job, names.second, {"r0", "r1"});
        SetCurrent(p, "p1");
        r->SetDefaultValidValues(Pick({"r1"}, "r0"));
        AJobSettings::Solution solution;
        EXPECT_FALSE(job.FindValidSolution(solution, false)) << Describe(solution);
        EXPECT_THROW(job.MakeValid(false, false), AQWNotFoundException);
        EXPECT_EQ("p1", Current(p));
        // P a dependency of R: resetting P is a repair again.
        AJobSettings linked(false);
        ASetting* lp = AddSetting(linked, names.first, {"p0", "p1"});
        ASetting* lr = AddSetting(linked, names.second, {"r0", "r1"});
        SetCurrent(lp, "p1");
        Condition(linked, lr, {lp}, [](std::vector<int> const& k) {
            return k[0] == 0 ? Allowed({0, 1}, 0) : Allowed({1}, 0);
        });
        linked.MakeValid(false, false);
        EXPECT_EQ("p0", Current(lp));
        EXPECT_TRUE(linked.IsValid());
    }
}

TEST(SolverWalks, CycleWhoseOnlyInvalidMemberIsLockedTriesItsMutableMembers) {
    for (bool helpful : {true, false}) {
        SCOPED_TRACE(helpful ? "helpful" : "unhelpful");
        AJobSettings job(false);
        ASetting* x = AddSetting(job, "X", {"x0", "x1"});
        ASetting* y = AddSetting(job, "Y", {"y0", "y1"});
        Condition(job, x, {y}, [](std::vector<int> const& k) {
            return k[0] == 0 ? Allowed({1}, 1) : Allowed({0, 1}, 0);
        });
        Condition(job, y, {x}, [helpful](std::vector<int> const&) {
            return Allowed({0, 1}, helpful ? 1 : 0);
        });
        SetState(x, kLockedEnabledState);
        AJobSettings::Solution solution;
        // Force does not admit locked members to a cycle's subsets.
        for (bool force : {false, true}) {
            EXPECT_EQ(helpful, job.FindValidSolution(solution, force));
            EXPECT_EQ(helpful ? "Y=y1" : "", Describe(solution));
        }
        EXPECT_TRUE(NoTemporaryValues(job));
    }
}

TEST(SolverWalks, CompanionIsSettledBeforeItsSettingAndAppliedFirst) {
    AJobSettings job(false);
    ASetting* s = AddSetting(job, "S", {"s0", "s1"});
    s->SetDefaultValidValues(Pick({"s0"}));
    SetCurrent(s, "s1");
    ASetting* companion = s->GetEnabledStateSetting(true);
    MakeNotApplicableThatMayNotStaySo(companion);
    ASSERT_TRUE(s->IsValid());  // not applicable
    ASSERT_FALSE(companion->IsValid());

    AJobSettings::Solution solution = job.FindValidSolution(false);
    EXPECT_EQ("S=s0,SEnabledState=mutable-enabled", Describe(solution));
    EXPECT_EQ(1u, job.SolutionWeight(solution));
    // In reverse code-name order the companion comes first, so S is mutable when reached.
    job.ApplySolution(solution, false, false);
    EXPECT_EQ("s0", Current(s));
    EXPECT_TRUE(job.IsValid());
}

TEST(SolverWalks, StopRuleIgnoresALighterLargerSubsetOfWeightZeroMembers) {
    for (unsigned long xWeight : {1UL, 2UL}) {
        SCOPED_TRACE(xWeight);
        AJobSettings job(false);
        ASetting* x = AddSetting(job, "X", {"x0", "x1"});
        ASetting* y = AddSetting(job, "Y", {"y0", "y1"});
        ASetting* z = AddSetting(job, "Z", {"z0", "z1"});
        // X: only x1 while Y and Z hold y0, z0. Y: only y1 while X and Z hold x0, z0.
        // Z: only z1 while X and Y hold x0, y1. {X} repairs at weight xWeight; {Y, Z} at
        // weight 0; {Y} and {Z} alone do not.
        Condition(job, x, {y, z}, [](std::vector<int> const& k) {
            return k[0] == 0 && k[1] == 0 ? Allowed({1}, 1) : Allowed({0, 1}, 0);
        });
        Condition(job, y, {x, z}, [](std::vector<int> const& k) {
            return k[0] == 0 && k[1] == 0 ? Allowed({1}, 1) : Allowed({0, 1}, 1);
        });
        Condition(job, z, {x, y}, [](std::vector<int> const& k) {
            return k[0] == 0 && k[1] == 1 ? Allowed({1}, 1) : Allowed({0, 1}, 0);
        });
        x->SetWeight(xWeight);
        y->SetWeight(0);
        z->SetWeight(0);
        EXPECT_EQ("X=x1", Describe(job.FindValidSolution(false)));
    }
}

TEST(SolverWalks, ApplySolutionRunsInReverseCodeNameOrderAndRefusesLockedOrNotApplicable) {
    AJobSettings job(false);
    ASetting* a = AddSetting(job, "A", {"a0", "a1"});
    ASetting* b = AddSetting(job, "B", {"b0", "b1"});
    AJobSettings::Solution solution;
    solution[AQWString("A")] = Value("a1");
    solution[AQWString("B")] = Value("b1");
    SetState(a, kLockedEnabledState);
    EXPECT_THROW(job.ApplySolution(solution, false, false), AQWNotReadyException);
    EXPECT_EQ("a0", Current(a));
    EXPECT_EQ("b1", Current(b));
    job.ApplySolution(solution, false, true);
    EXPECT_EQ("a1", Current(a));

    SetCurrent(a, "a0");
    SetCurrent(b, "b0");
    a->SetEnabledState(kNotApplicableHiddenState, false);
    EXPECT_THROW(job.ApplySolution(solution, false, true), AQWNotReadyException);
    EXPECT_EQ("a0", Current(a));
    EXPECT_EQ("b1", Current(b));

    solution[AQWString("Missing")] = Value("m");
    EXPECT_THROW(job.ApplySolution(solution, false, true), AQWNotFoundException);
    EXPECT_THROW(job.SolutionWeight(solution), AQWNotFoundException);
}

TEST(SolverWalks, ImmutableJobBuildsItsMapOnceAndCopiesStartWithoutOne) {
    AJobSettings job(false);
    BuildChain(job, 1, 2);
    job.SetImmutable();
    ASSERT_EQ("P=p0", Describe(job.FindValidSolution(false)));
    const std::vector<AGraphVertex*> order = job.GetValidationMap().fOrder;
    ASSERT_EQ(2u, order.size());
    AGraphVertex* first = job.GetValidationMap().fComponentGraph.VertexFromID(1);
    ASSERT_EQ("P=p0", Describe(job.FindValidSolution(false)));
    EXPECT_EQ(order, job.GetValidationMap().fOrder);
    EXPECT_EQ(first, job.GetValidationMap().fComponentGraph.VertexFromID(1));

    AJobSettings::ValidationMap copy(job.GetValidationMap());
    EXPECT_TRUE(copy.fOrder.empty());
    EXPECT_EQ(0u, copy.fComponentGraph.NumVertices());
    AJobSettings::ValidationMap assigned;
    assigned = job.GetValidationMap();
    EXPECT_TRUE(assigned.fOrder.empty());
    // A copied job (immutable like its source) builds a map of its own before use.
    AJobSettings copied(job);
    EXPECT_TRUE(copied.GetValidationMap().fOrder.empty());
    EXPECT_EQ("P=p0", Describe(copied.FindValidSolution(false)));
}

TEST(SolverWalks, CompanionCreatedAfterTheMapIsWalkedAlsoInAnImmutableJob) {
    for (bool immutable : {false, true}) {
        SCOPED_TRACE(immutable ? "immutable" : "mutable");
        AJobSettings job(false);
        AddSetting(job, "Q", {"q0"});
        if (immutable) job.SetImmutable();
        std::unique_ptr<ASetting> owned(new ASetting(AQWString("S"), AQWString("S"), false));
        owned->SetDefaultValidValues(Pick({"s0", "s1"}));
        job.AddSyntheticSetting(owned.get());
        ASetting* s = owned.release();
        s->SetDefaultValidValues(Pick({"s0"}));
        SetCurrent(s, "s1");
        // The first search builds the map.
        ASSERT_EQ("S=s0", Describe(job.FindValidSolution(false)));
        ASSERT_FALSE(job.GetValidationMap().fOrder.empty());
        // The companion comes later: not applicable, which it may not stay.
        ASetting* companion = s->GetEnabledStateSetting(true);
        EXPECT_TRUE(job.GetValidationMap().fOrder.empty());
        MakeNotApplicableThatMayNotStaySo(companion);
        EXPECT_EQ("S=s0,SEnabledState=mutable-enabled", Describe(job.FindValidSolution(false)));
    }
}

TEST(SolverWalks, CompanionEdgesPutCompanionsBeforeTheirSettings) {
    AJobSettings job(false);
    // The setting enters the job before its companion, and nothing else links them.
    ASetting* s = AddSetting(job, "S", {"s0", "s1"});
    ASetting* companion = SetState(s, kMutableEnabledState);
    job.ComputeValidationMap();
    AJobSettings::ValidationMap const& map = job.GetValidationMap();
    ASSERT_EQ(2u, map.fOrder.size());
    auto settingAt = [&map](std::size_t position) {
        const std::any data = map.fOrder[position]->GetData();
        auto list = std::any_cast<std::vector<AGraphVertex*> const*>(data);
        return AJobSettings::SettingFromVertex(list->front());
    };
    EXPECT_EQ(companion, settingAt(0));
    EXPECT_EQ(s, settingAt(1));
}

TEST(SolverWalks, NoTemporaryValueStaysWhenAHeuristicThrows) {
    RegisterTestHeuristics();
    int calls = 0;
    int throwAt = 0;
    // The search with C's heuristic failing at its call number at.
    auto search = [&](int at, AJobSettings::Solution& solution) {
        AJobSettings job(false);
        BuildTwoConstraints(job, false);
        job.SettingFromCodeName(AQWString("C"))
            ->AddGetValidValuesHeuristic(AQWString("ATestGVVHeuristic"));
        calls = 0;
        throwAt = at;
        const bool found = job.FindValidSolution(solution, false);
        throwAt = 0;
        EXPECT_TRUE(NoTemporaryValues(job));
        return found;
    };
    Hooks().getValidValues = [&](IJSHeuristic*, ValuePick<unsigned int>&) {
        if (++calls == throwAt) throw AQWBadParameterException();
    };
    for (int at = 1; at <= 40; ++at) {
        SCOPED_TRACE(at);
        AJobSettings::Solution solution;
        if (search(at, solution)) {
            EXPECT_EQ("B=b1", Describe(solution));
        } else {
            EXPECT_TRUE(solution.empty());
        }
    }
    // A heuristic's AQWNotFoundException abandons one start; the next start is tried.
    Hooks().getValidValues = [&](IJSHeuristic*, ValuePick<unsigned int>&) {
        if (++calls == throwAt) throw AQWNotFoundException();
    };
    int found = 0;
    for (int at = 1; at <= 40; ++at) {
        SCOPED_TRACE(at);
        AJobSettings::Solution solution;
        found += search(at, solution) ? 1 : 0;
    }
    EXPECT_GT(found, 0);
    Hooks().getValidValues = nullptr;
}

TEST(SolverWalks, EquallyLightRepairsGoToTheSmallestCodeNameWhateverTheEntryOrder) {
    // A and B, each valid only when its index equals the other's; A holds a1, B b0: either
    // one alone repairs at the same weight, and the smaller name wins in the job and its copy
    // (which enters its settings in code-name order).
    for (bool bFirst : {false, true}) {
        SCOPED_TRACE(bFirst ? "B entered first" : "A entered first");
        AJobSettings job(false);
        ASetting* a = nullptr;
        ASetting* b = nullptr;
        if (bFirst) b = AddSetting(job, "B", {"b0", "b1"});
        a = AddSetting(job, "A", {"a0", "a1"});
        if (!bFirst) b = AddSetting(job, "B", {"b0", "b1"});
        auto same = [](std::vector<int> const& key) { return Allowed({key[0]}, key[0]); };
        Condition(job, a, {b}, same);
        Condition(job, b, {a}, same);
        SetCurrent(a, "a1");
        AJobSettings copy(job);
        EXPECT_EQ("A=a0", Describe(job.FindValidSolution(false)));
        EXPECT_EQ("A=a0", Describe(copy.FindValidSolution(false)));
    }
}

// --- the two-constraint case

TEST(SolverTwoConstraints, ChangesBAloneWhereAGreedyResolverMayChangeMore) {
    for (bool cdFirst : {false, true}) {
        SCOPED_TRACE(cdFirst ? "C and D first" : "A first");
        AJobSettings job(false);
        BuildTwoConstraints(job, cdFirst);
        ASSERT_FALSE(job.IsValid());
        EXPECT_EQ("B=b1", Describe(job.FindValidSolution(false)));
        job.MakeValid(false, false);
        EXPECT_TRUE(job.IsValid());
        EXPECT_EQ("a1", Current(job.SettingFromCodeName(AQWString("A"))));
        EXPECT_EQ("b1", Current(job.SettingFromCodeName(AQWString("B"))));
        EXPECT_EQ("c0", Current(job.SettingFromCodeName(AQWString("C"))));
        EXPECT_EQ("d0", Current(job.SettingFromCodeName(AQWString("D"))));
    }
    // libcups fixes each active constraint by the first member it can change, in listed
    // order: with B listed before C and D that is B alone, with C and D listed first it
    // changes C and D, two settings where one suffices.
    EXPECT_EQ(std::set<std::string>({"B"}), CupsChanges("two-constraints-b-first.ppd"));
    EXPECT_EQ(std::set<std::string>({"C", "D"}), CupsChanges("two-constraints-c-first.ppd"));
}

// --- the budget

TEST_F(SolverBudgetTest, HopelessCycleStopsAtTheBudgetAndLeavesNoTemporaryValue) {
    {
        // The model of the cycle proves at once that no subset can work: no attempt at all.
        AJobSettings job(false);
        BuildHopelessCycle(job, 6);
        EXPECT_THROW(job.MakeValid(false, false), AQWNotFoundException);
        EXPECT_EQ(0u, qwengine::testing::ComponentAttemptCount());
    }
    qwengine::testing::SetPlainComponentSearch(true);
    {
        // Every subset and every order would be the sum over k of C(6, k) k! = 1956
        // attempts; the first search of a cycle has half the budget.
        qwengine::testing::ResetComponentAttemptCount();
        AJobSettings job(false);
        BuildHopelessCycle(job, 6);
        EXPECT_THROW(job.MakeValid(false, false), AQWNotFoundException);
        EXPECT_EQ(qwengine::testing::ComponentAttemptBudget() / 2,
                  qwengine::testing::ComponentAttemptCount());
    }
    for (bool upstream : {false, true}) {
        SCOPED_TRACE(upstream ? "with upstream" : "alone");
        qwengine::testing::ResetComponentAttemptCount();
        qwengine::testing::SetComponentAttemptBudget(50);
        AJobSettings job(false);
        std::vector<ASetting*> members = BuildHopelessCycle(job, 6);
        if (upstream) {
            // A second start that walks into the cycle again: it gets half of what is left.
            ASetting* u = AddSetting(job, "U", {"u0", "u1"});
            SetCurrent(u, "u1");
            for (ASetting* member : members) job.AddDependency(u, member);
        }
        const unsigned long expected = upstream ? 25u + 13u : 25u;
        std::map<AQWString, AQWString> before;
        job.SaveJobSettingsState(before);
        EXPECT_THROW(job.MakeValid(false, false), AQWNotFoundException);
        EXPECT_EQ(expected, qwengine::testing::ComponentAttemptCount());
        EXPECT_TRUE(NoTemporaryValues(job));
        std::map<AQWString, AQWString> after;
        job.SaveJobSettingsState(after);
        EXPECT_EQ(before, after);
        // The budget is per search: the next call has it whole again.
        qwengine::testing::ResetComponentAttemptCount();
        AJobSettings::Solution solution;
        EXPECT_FALSE(job.FindValidSolution(solution, false));
        EXPECT_EQ(expected, qwengine::testing::ComponentAttemptCount());
    }
}

TEST_F(SolverBudgetTest, RepairFoundBeforeTheBudgetRunsOutIsApplied) {
    {
        // X0 is the first subset tried: one attempt.
        qwengine::testing::SetComponentAttemptBudget(6);
        AJobSettings job(false);
        std::vector<ASetting*> members = BuildRepairableCycle(job, 6);
        EXPECT_EQ("X0=x0v1", Describe(job.FindValidSolution(false)));
        job.MakeValid(false, false);
        EXPECT_TRUE(job.IsValid());
    }
    {
        // X0 is heavy: the search goes on after it, runs out, and answers X0 as the lightest
        // found so far.
        qwengine::testing::SetComponentAttemptBudget(8);
        AJobSettings job(false);
        std::vector<ASetting*> members = BuildRepairableCycle(job, 6);
        members[0]->SetWeight(7);
        EXPECT_EQ("X0=x0v1", Describe(job.FindValidSolution(false)));
        EXPECT_TRUE(NoTemporaryValues(job));
        // With one attempt fewer than its try needs, nothing was found.
        qwengine::testing::SetComponentAttemptBudget(0);
        AJobSettings::Solution solution;
        EXPECT_FALSE(job.FindValidSolution(solution, false));
    }
}

// n settings O0..O(n-1) of k values c0..c(k-1), all at c0; Oi = c1 leaves O(i+1) every value
// but c0 (default c1, the first left), and with cycle >= 2 O(cycle-1) = c1 does the same to
// O0, closing a cycle of that many settings at the front. The user then sets O0 to c1 at
// weight 1000.
std::vector<ASetting*> BuildChainedCycle(AJobSettings& job, int n, int k, int cycle) {
    std::vector<ASetting*> settings;
    std::vector<std::string> names;
    for (int v = 0; v < k; ++v) names.push_back("c" + std::to_string(v));
    std::vector<char const*> all;
    for (auto const& name : names) all.push_back(name.c_str());
    std::vector<char const*> left(all.begin() + 1, all.end());
    for (int i = 0; i < n; ++i) {
        settings.push_back(AddSetting(job, ("O" + std::to_string(i)).c_str(), all));
    }
    auto constrain = [&](ASetting* dependency, ASetting* dependent) {
        job.AddDependency(dependency, dependent);
        ValueRefSet set = {{dependency, 2}};
        dependent->SetValidValues(set, Pick(left));
    };
    for (int i = 0; i + 1 < n; ++i) constrain(settings[i], settings[i + 1]);
    if (cycle >= 2) constrain(settings[cycle - 1], settings[0]);
    SetCurrent(settings[0], "c1");
    settings[0]->SetWeight(1000);
    return settings;
}

TEST_F(SolverBudgetTest, ChainedCycleIsRepairedKeepingTheUsersChangeInFewAttempts) {
    for (int cycle : {2, 4, 6, 8, 10, 12, 16}) {
        SCOPED_TRACE(cycle);
        qwengine::testing::ResetComponentAttemptCount();
        AJobSettings job(false);
        std::vector<ASetting*> settings = BuildChainedCycle(job, 125, 3, cycle);
        job.MakeValid(false, false);
        EXPECT_TRUE(job.IsValid());
        EXPECT_EQ("c1", Current(settings[0]));
        // The change runs down the whole chain.
        for (std::size_t i = 1; i < settings.size(); ++i) {
            EXPECT_EQ("c1", Current(settings[i])) << i;
        }
        // A handful of tries: far from the budget, and not growing with the cycle.
        EXPECT_LE(qwengine::testing::ComponentAttemptCount(), 4u);
    }
}

TEST_F(SolverBudgetTest, LaterWalkFindsTheCheapRepairAfterAHopelessFirstWalk) {
    // U = u1 (the user's) leaves the cycle hopeless: every member valid only at v1, default
    // v0. Under u0, X0 alone repairs it. The walk starting at the cycle keeps u1 and spends
    // its share on every subset and order; the walk starting at U resets it and needs one
    // attempt. The plain search shows the shares: the model would prove the first walk
    // hopeless without any attempt.
    qwengine::testing::SetPlainComponentSearch(true);
    AJobSettings job(false);
    ASetting* u = AddSetting(job, "U", {"u0", "u1"});
    SetCurrent(u, "u1");
    u->SetWeight(3);
    std::vector<ASetting*> members;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "X" + std::to_string(i);
        const std::string v0 = "x" + std::to_string(i) + "v0";
        const std::string v1 = "x" + std::to_string(i) + "v1";
        members.push_back(AddSetting(job, name.c_str(), {v0.c_str(), v1.c_str()}));
    }
    for (int i = 0; i < 7; ++i) {
        std::vector<ASetting*> dependencies;
        for (int j = 0; j < 7; ++j) {
            if (j != i) dependencies.push_back(members[j]);
        }
        dependencies.push_back(u);
        Condition(job, members[i], dependencies, [i](std::vector<int> const& key) {
            if (key.back() == 1) return Allowed({1}, 0);
            if (i == 0) return Allowed({0, 1}, 1);
            return key[0] == 1 ? Allowed({0, 1}, 0) : Allowed({1}, 0);
        });
    }
    AJobSettings::Solution solution;
    ASSERT_TRUE(job.FindValidSolution(solution, false));
    EXPECT_EQ("U=u0,X0=x0v1", Describe(solution));
    // The first walk had half the budget, the second half of the rest.
    const unsigned long budget = qwengine::testing::ComponentAttemptBudget();
    EXPECT_LE(qwengine::testing::ComponentAttemptCount(), budget);
    EXPECT_GE(qwengine::testing::ComponentAttemptCount(), budget / 2);
    qwengine::testing::SetPlainComponentSearch(false);
    job.MakeValid(false, false);
    EXPECT_TRUE(job.IsValid());
    EXPECT_EQ("u0", Current(u));
}

// --- subsets

TEST(SolverSubsets, AllSubsetsComeInLexicographicOrderOfPositions) {
    AJobSettings job(false);
    std::vector<AGraphVertex*> vertices;
    for (char const* name : {"V1", "V2", "V3", "V4"}) {
        AddSetting(job, name, {"v"});
    }
    vertices = job.GetDependencyGraph().GetVertices();
    auto text = [](std::vector<std::vector<AGraphVertex*> > const& subsets) {
        std::string out;
        for (auto const& subset : subsets) {
            out += "[";
            for (AGraphVertex* v : subset) out += std::to_string(v->GetID());
            out += "]";
        }
        return out;
    };
    auto all = [](AGraphVertex const*) { return true; };
    EXPECT_EQ("[1][2][3][4]",
              text(AJobSettings::ComputeAllSubsets(vertices.begin(), vertices.end(), 1, all)));
    EXPECT_EQ("[21][31][41][32][42][43]",
              text(AJobSettings::ComputeAllSubsets(vertices.begin(), vertices.end(), 2, all)));
    EXPECT_EQ("[321][421][431][432]",
              text(AJobSettings::ComputeAllSubsets(vertices.begin(), vertices.end(), 3, all)));
    auto notTwo = [](AGraphVertex const* v) { return v->GetID() != 2; };
    EXPECT_EQ("[31][41][43]",
              text(AJobSettings::ComputeAllSubsets(vertices.begin(), vertices.end(), 2, notTwo)));
    EXPECT_EQ("", text(AJobSettings::ComputeAllSubsets(vertices.begin(), vertices.end(), 5, all)));

    std::vector<AGraphVertex*> heavy(vertices.begin(), vertices.begin() + 2);
    job.SettingFromCodeName(AQWString("V1"))->SetWeight(std::numeric_limits<unsigned long>::max());
    EXPECT_EQ(std::numeric_limits<unsigned long>::max(), AJobSettings::VertexSetWeight(heavy));
    job.SettingFromCodeName(AQWString("V2"))->SetWeight(std::numeric_limits<unsigned long>::max());
    AJobSettings::Solution solution;
    solution[AQWString("V1")] = Value("v");
    solution[AQWString("V2")] = Value("v");
    EXPECT_EQ(std::numeric_limits<unsigned long>::max(), job.SolutionWeight(solution));
}
