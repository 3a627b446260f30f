// The setting-level search: the odometer over dependency values, the conditional and the
// default pass, and the GetValidValues heuristics that take values away.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "SolverTestSupport.h"
#include "foundation/ADictionary.h"

using namespace engine_test;
using com_qw_dropwell_util_2_3_3::ADictionary;
namespace FindSolutionUtils = com_qw_dropwell_util_2_3_3::FindSolutionUtils;

namespace {

// Joins the entries in the set's own order, so two changes read "D1=a2,D2=b2" and an empty set
// gives "". The tests compare this text, which makes the order part of the expectation.
std::string Changes(ASetting::VariantValueSet const& changes) {
    std::string text;
    for (auto const& entry : changes) {
        text += (text.empty() ? "" : ",") + std::string(entry.first.GetCString()) + "=" +
                Code(entry.second);
    }
    return text;
}

// Numbering starts at 1 so that the number in a name equals the value's reference: Names("a", 3)
// gives a1, a2, a3, and reference 2 of D1 is a2.
std::vector<std::string> Names(char const* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

ASetting* AddNamed(AJobSettings& job, char const* code, std::vector<std::string> const& names) {
    // The pointers point into the strings of names, so they hold only while the caller's vector
    // lives, which covers the AddSetting call.
    std::vector<char const*> pointers;
    for (auto const& name : names) pointers.push_back(name.c_str());
    return AddSetting(job, code, pointers);
}

// T (t0, t1) over D1 (a1..a3) and D2 (b1..b3), all dependencies at their first value.
struct ASearchJob {
    // With nothing else set, D1 and D2 stand at references (1,1). The expected changes in the
    // tests below are counted from that start.
    AJobSettings job{false};
    ASetting* d1;
    ASetting* d2;
    ASetting* t;
    ASearchJob() {
        d1 = AddNamed(job, "D1", Names("a", 3));
        d2 = AddNamed(job, "D2", Names("b", 3));
        t = AddSetting(job, "T", {"t0", "t1"});
        job.AddDependency(d1, t);
        job.AddDependency(d2, t);
    }
    void Allow(std::vector<std::pair<ASetting*, unsigned int> > const& combination,
               std::vector<char const*> const& values) {
        // A combination may name just one of the two dependencies and leave the other open.
        ValueRefSet set(combination.begin(), combination.end());
        t->SetValidValues(set, Pick(values));
    }
};

// The dictionary names the heuristic class to create, so RegisterTestHeuristics must run first.
// The tag tells instances of that one class apart, both in the hook and in the expected lists.
IJSGVVHeuristic* AddTagged(ASetting* setting, char const* tag) {
    ADictionary dictionary;
    dictionary.SetData(AQWString("HeuristicName"), AQWString("ATestGVVHeuristic"));
    dictionary.SetData(AQWString("Tag"), AQWString(tag));
    return setting->AddGetValidValuesHeuristic(dictionary);
}

std::string Tag(IJSHeuristic* heuristic) {
    // The cast has to succeed, so this may be used only on settings whose heuristics were all
    // added through AddTagged.
    return dynamic_cast<ATestGVVHeuristic*>(heuristic)->fTag.GetCString();
}

// "drop<r>" takes reference r away; "sort" sorts the values; "reverse" reverses them.
void InstallTagHooks() {
    // The hook is shared by all test heuristics and outlives the test that sets it, so a test that
    // installs it sets it back to nullptr at its end. A tag with no branch here, such as "none",
    // leaves the pick as it was.
    Hooks().getValidValues = [](IJSHeuristic* heuristic, ValuePick<unsigned int>& pick) {
        const std::string tag = Tag(heuristic);
        std::vector<unsigned int>& values = pick.values();
        if (tag.compare(0, 4, "drop") == 0) {
            // The reference is whatever follows the four letters: "drop2" takes away reference 2,
            // which is t1 in a setting with t0, t1, t2.
            const unsigned int ref = static_cast<unsigned int>(std::stoul(tag.substr(4)));
            values.erase(std::remove(values.begin(), values.end(), ref), values.end());
            std::sort(values.begin(), values.end());
        } else if (tag == "reverse") {
            std::reverse(values.begin(), values.end());
        } else if (tag == "add") {
            // 99 lies beyond the values of the test settings, so this changes the pick without
            // taking any value away.
            values.push_back(99);
        }
    };
}

std::string Tags(ASetting::GetValidValuesHeuristics const& heuristics) {
    std::string text;
    for (auto const& h : heuristics) text += (text.empty() ? "" : ",") + Tag(h.get());
    return text;
}

}  // namespace

TEST(SolutionSearch, OdometerVisitsEveryCombinationAndReturnsToItsStart) {
    AJobSettings job(false);
    ASetting* d1 = AddNamed(job, "D1", Names("a", 2));
    ASetting* d2 = AddNamed(job, "D2", Names("b", 3));
    const ValueRefSet start = {{d1, 2}, {d2, 1}};
    ASetting::AValueRefSetSample sample(start);
    // Two values of D1 times three of D2 give the six samples.
    ASSERT_EQ(6u, sample.GetCountPossibleSamples());
    std::string visited;
    for (int i = 0; i < 6; ++i) {
        visited += std::to_string(sample.Get().at(d1)) + std::to_string(sample.Get().at(d2)) + " ";
        sample.Increment();
    }
    // D1 turns fastest and wraps from 2 to 1. D2 moves on when D1 is back at its own start, 2, and
    // not when D1 passes its last value: 21, 11, then 22.
    EXPECT_EQ("21 11 22 12 23 13 ", visited);
    EXPECT_EQ(start, sample.Get());

    const ValueRefSet empty;
    // With no dependencies the product is empty, which counts as one sample, the empty one.
    EXPECT_EQ(1u, ASetting::AValueRefSetSample(empty).GetCountPossibleSamples());
    // The count is not cut to 32 bits: 2048 * 2048 * 1024 is 2^32, not 0.
    AJobSettings large(false);
    const ValueRefSet wide = {{AddNamed(large, "L1", Names("l", 2048)), 1},
                              {AddNamed(large, "L2", Names("m", 2048)), 1},
                              {AddNamed(large, "L3", Names("n", 1024)), 1}};
    EXPECT_EQ(4294967296u, ASetting::AValueRefSetSample(wide).GetCountPossibleSamples());
}

TEST(SolutionSearch, DifferenceOfValueReferenceSets) {
    AJobSettings job(false);
    ASetting* a = AddNamed(job, "A", Names("a", 3));
    ASetting* b = AddNamed(job, "B", Names("b", 3));
    ASetting* c = AddNamed(job, "C", Names("c", 3));
    // The output starts with an entry of its own, because the function adds to the set without
    // clearing it: two equal sets must leave C=3 in place.
    ValueRefSet out = {{c, 3}};
    FindSolutionUtils::GetValueRefSetsDifference({{a, 1}, {b, 2}}, {{a, 1}, {b, 2}}, out);
    EXPECT_EQ((ValueRefSet{{c, 3}}), out);
    out.clear();
    FindSolutionUtils::GetValueRefSetsDifference({{a, 1}, {b, 2}}, {{a, 0}, {b, 2}, {c, 1}}, out);
    // A differs and is given with the second set's value, 0. B is equal, and C, which only the
    // second set has, is left out.
    EXPECT_EQ((ValueRefSet{{a, 0}}), out);
}

TEST(SolutionSearch, ConditionalPassStopsAtTheFirstCombinationNeedingOneChange) {
    ASearchJob s;
    s.t->SetDefaultValidValues(Pick({"t0"}));
    // Seen from (1,1), this combination needs two changes, while each of the next two needs one.
    // Either of those could end the pass; the expected D2=b2 means (1,2) is met before (2,1),
    // although it is entered last.
    s.Allow({{s.d1, 3}, {s.d2, 3}}, {"t0", "t1"});
    s.Allow({{s.d1, 2}, {s.d2, 1}}, {"t0", "t1"});
    s.Allow({{s.d1, 1}, {s.d2, 2}}, {"t0", "t1"});
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics heuristics;
    s.t->FindSolution(Value("t1"), changes, heuristics);
    EXPECT_EQ("D2=b2", Changes(changes));
    // The already valid value needs nothing, and an unknown value gives nothing.
    s.t->FindSolution(Value("t0"), changes, heuristics);
    // The set still held D2=b2 from the call before, so this also checks that a search drops old
    // results.
    EXPECT_TRUE(changes.empty());
    s.t->FindSolution(Value("t9"), changes, heuristics);
    EXPECT_TRUE(changes.empty());
    // The lowest reference not offered is t1.
    EXPECT_EQ("t1", Code(s.t->FindSolution(changes, heuristics)));
    EXPECT_EQ("D2=b2", Changes(changes));
}

TEST(SolutionSearch, AnyValueInAConditionCountsAsAChangeButIsNotReported) {
    ASearchJob s;
    s.t->SetDefaultValidValues(Pick({"t0"}));
    // D2 is not named here, so the condition holds for any of its values. The expected result
    // moves D1 alone and has no entry for D2.
    s.Allow({{s.d1, 2}}, {"t0", "t1"});
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics heuristics;
    s.t->FindSolution(Value("t1"), changes, heuristics);
    EXPECT_EQ("D1=a2", Changes(changes));
}

TEST(SolutionSearch, DefaultPassFindsTheNearestCombinationLeftToTheDefaultPick) {
    ASearchJob s;
    // t1 is in the default pick but in neither conditional pick, so it can be reached only by
    // leaving the covered combinations.
    s.t->SetDefaultValidValues(Pick({"t0", "t1"}));
    s.Allow({{s.d1, 1}, {s.d2, 1}}, {"t0"});
    s.Allow({{s.d1, 2}, {s.d2, 1}}, {"t0"});
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics heuristics;
    s.t->FindSolution(Value("t1"), changes, heuristics);
    // (2,1) is covered too; (3,1) is the first sample the default pick applies to.
    EXPECT_EQ("D1=a3", Changes(changes));
    // A setting without dependencies has one empty sample and nothing to change.
    AJobSettings alone(false);
    ASetting* u = AddSetting(alone, "U", {"u0", "u1"});
    // The pick does not hold u1, so the empty result below means that there is nothing to change,
    // not that u1 is valid.
    u->SetDefaultValidValues(Pick({"u0"}));
    u->FindSolution(Value("u1"), changes, heuristics);
    EXPECT_TRUE(changes.empty());
}

TEST(SolutionSearch, DefaultPassRunsOverProductsBeyondThirtyTwoBits) {
    AJobSettings job(false);
    ASetting* l1 = AddNamed(job, "L1", Names("l", 2048));
    ASetting* l2 = AddNamed(job, "L2", Names("m", 2048));
    ASetting* l3 = AddNamed(job, "L3", Names("n", 1024));
    ASetting* t = AddSetting(job, "T", {"t0", "t1"});
    for (ASetting* d : {l1, l2, l3}) job.AddDependency(d, t);
    // The sample count is exactly 2^32. Cut to 32 bits it would be 0, no sample would be tried and
    // no change found. The second sample, L1=l2, is already free of the one covered combination.
    t->SetDefaultValidValues(Pick({"t0", "t1"}));
    t->SetValidValues(ValueRefSet{{l1, 1}, {l2, 1}, {l3, 1}}, Pick({"t0"}));
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics heuristics;
    t->FindSolution(Value("t1"), changes, heuristics);
    EXPECT_EQ("L1=l2", Changes(changes));
}

TEST(SolutionSearch, BlockingHeuristicsForOneValue) {
    RegisterTestHeuristics();
    InstallTagHooks();
    ASearchJob s;
    s.t->SetDefaultValidValues(Pick({"t0", "t1"}));
    AddTagged(s.t, "none");
    AddTagged(s.t, "drop2");
    AddTagged(s.t, "reverse");
    AddTagged(s.t, "drop2");
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics heuristics;
    // t1 is reference 2 and the default pick offers it, so no dependency has to change. What
    // blocks it are the two heuristics that drop it, each listed in the order they were added.
    s.t->FindSolution(Value("t1"), changes, heuristics);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ("drop2,drop2", Tags(heuristics));
    s.t->FindSolution(Value("t0"), changes, heuristics);
    // Nothing drops reference 1, and the two entries left from the search for t1 must be gone.
    EXPECT_EQ("", Tags(heuristics));
    Hooks().getValidValues = nullptr;
}

TEST(SolutionSearch, ValueTakenAwayIsTheFirstOfThePickThatTheHeuristicLacks) {
    RegisterTestHeuristics();
    InstallTagHooks();
    struct Row {
        std::vector<char const*> tags;
        char const* value;
        // The heuristics expected in the list. Until a value is named, one that alters the pick in
        // any way is listed, even if it only reorders or adds. Once a value is named, only those
        // that lack it follow: after drop2 names t1, drop3 is left out because it keeps t1.
        char const* heuristics;
    } const rows[] = {
        // The pick is t2, t1, t0 (references 3, 2, 1); dropping t0 and sorting the rest
        // leaves 2, 3, whose ordered-range difference would wrongly name t1.
        {{"drop1"}, "t0", "drop1"},
        // Taking nothing away names nothing; the next heuristic sees the whole pick again.
        {{"reverse"}, "", "reverse"},
        {{"reverse", "drop3"}, "t2", "reverse,drop3"},
        {{"add", "drop2", "drop2"}, "t1", "add,drop2,drop2"},
        {{"none", "drop2", "drop3"}, "t1", "drop2"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.heuristics);
        AJobSettings job(false);
        ASetting* t = AddSetting(job, "T", {"t0", "t1", "t2"});
        // All three values are offered, so none is missing from the pick itself and the answer has
        // to come from the heuristics.
        t->SetDefaultValidValues(Pick({"t2", "t1", "t0"}));
        for (char const* tag : row.tags) AddTagged(t, tag);
        ASetting::VariantValueSet changes;
        ASetting::GetValidValuesHeuristics heuristics;
        EXPECT_EQ(row.value, Code(t->FindSolution(changes, heuristics)));
        EXPECT_TRUE(changes.empty());
        EXPECT_EQ(row.heuristics, Tags(heuristics));
    }
    Hooks().getValidValues = nullptr;
    // Without heuristics and with every value offered: an empty value.
    AJobSettings job(false);
    ASetting* t = AddSetting(job, "T", {"t0", "t1"});
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics heuristics;
    EXPECT_TRUE(t->FindSolution(changes, heuristics).empty());
    EXPECT_TRUE(heuristics.empty());
}

namespace {

// The default pass as the odometer walks it: every sample in turn up to the bound, the
// first sample left to the default pick with the fewest changes kept, stopping at one change
// or none. Coverage is tested on plain vectors so that a million samples stay quick.
std::string OdometerDefaultPass(ASetting const& t) {
    // The sample starts from this set and keeps its keys, so position d means the same dependency
    // in keys, in wanted and in values.
    const ValueRefSet current = t.GetCurrentValueRefSet();
    std::vector<ASetting*> keys;
    for (auto const& entry : current) keys.push_back(entry.first);
    std::vector<std::vector<long> > combinations;
    for (auto const& entry : t.GetConditionalValidValues()) {
        for (auto c = entry.first.begin(); c != entry.first.end(); ++c) {
            const ValueRefSet combination = *c;  // the iterator hands out copies
            std::vector<long> wanted;
            for (ASetting* key : keys) {
                const auto found = combination.find(key);
                // -1 marks a dependency the combination does not name; the match below accepts any
                // value for it.
                wanted.push_back(found == combination.end() ? -1
                                                            : static_cast<long>(found->second));
            }
            combinations.push_back(wanted);
        }
    }
    ASetting::AValueRefSetSample sample(current);
    // The walk uses the same upper bound as the search, since a longer one could find a sample the
    // search never reaches.
    const uint64_t count =
        std::min(sample.GetCountPossibleSamples(), ASetting::kMaxDefaultPassSamples);
    ValueRefSet out;
    // Starting at the maximum lets the first uncovered sample be taken, however many changes it
    // needs.
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (uint64_t i = 0; i < count; ++i) {
        std::vector<unsigned int> values;
        for (auto const& entry : sample.Get()) values.push_back(entry.second);
        bool covered = false;
        for (auto const& wanted : combinations) {
            bool match = true;
            for (std::size_t d = 0; d < keys.size() && match; ++d) {
                match = wanted[d] < 0 || static_cast<unsigned long>(wanted[d]) == values[d];
            }
            // The assignment is intended: covered keeps the result of the last match, and one
            // matching combination is enough.
            if ((covered = match)) break;
        }
        if (!covered) {
            ValueRefSet difference;
            FindSolutionUtils::GetValueRefSetsDifference(current, sample.Get(), difference);
            // Strictly fewer, so among samples with equally many changes the first in odometer
            // order stays. The search has to settle ties the same way.
            if (difference.size() < best) {
                out.swap(difference);
                best = out.size();
                // Only the starting sample has no difference, and it comes first, so nothing later
                // can beat a single change.
                if (best <= 1) break;
            }
        }
        sample.Increment();
    }
    // If every sample is covered, out stays empty and the text is "", the same as when no change
    // is needed.
    return Changes(t.ToVariantType(out));
}

}  // namespace

TEST(SolutionSearch, DefaultPassNearestFirstGivesTheOdometersAnswer) {
    int changed = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto uniform = [&random](int low, int high) {
            // Both ends are included, and low must not exceed high. The standard fixes the output
            // of mt19937 but not that of the library's distributions, so with the plain remainder
            // a seed always draws the same numbers.
            return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
        };
        AJobSettings job(false);
        std::vector<ASetting*> dependencies;
        const int count = uniform(1, 4);
        for (int d = 0; d < count; ++d) {
            const std::string name = "D" + std::to_string(d);
            const std::string prefix = "d" + std::to_string(d) + "v";
            dependencies.push_back(
                AddNamed(job, name.c_str(), Names(prefix.c_str(), uniform(1, 5))));
            const unsigned int r = static_cast<unsigned int>(
                uniform(1, static_cast<int>(dependencies.back()->GetMaxValueRef())));
            // Starting from a random reference makes the odometer wrap past the last value, which
            // a start at 1 would not show in the same way.
            dependencies.back()->SetValue(dependencies.back()->ResolveValueReference(r), false,
                                          false);
        }
        ASetting* t = AddSetting(job, "T", {"t0", "t1"});
        for (ASetting* d : dependencies) job.AddDependency(d, t);
        t->SetDefaultValidValues(Pick({"t0", "t1"}));
        const int entries = uniform(1, 3);
        for (int e = 0; e < entries; ++e) {
            const int combinations = uniform(1, 12);
            for (int c = 0; c < combinations; ++c) {
                ValueRefSet set;
                for (ASetting* d : dependencies) {
                    // Now and then any value of a dependency.
                    set.emplace(d, uniform(0, 5) == 0
                                       ? 0u
                                       : static_cast<unsigned int>(
                                             uniform(1, static_cast<int>(d->GetMaxValueRef()))));
                }
                // Both picks offer t0 alone and differ only in the default passed, so t1 can come
                // only from the default pick, whichever entry covers a combination.
                t->SetValidValues(set, e == 0 ? Pick({"t0"}) : Pick({"t0"}, "t0"));
            }
        }
        ASetting::VariantValueSet changes;
        ASetting::GetValidValuesHeuristics heuristics;
        t->FindSolution(Value("t1"), changes, heuristics);
        EXPECT_EQ(OdometerDefaultPass(*t), Changes(changes));
        if (!changes.empty()) ++changed;
    }
    // Empty answers agree easily, so more than 100 of the 400 jobs must need a real change for the
    // comparison to count.
    EXPECT_GT(changed, 100);
}

TEST(SolutionSearch, DefaultPassOverSixDependenciesOfTenValuesEndsQuickly) {
    // One conditional entry of 55 combinations covers the current combination and all 54
    // one-change ones: the nearest sample left to the default pick changes two, and the
    // odometer's walk would try all million samples looking for a closer one.
    AJobSettings job(false);
    std::vector<ASetting*> dependencies;
    for (int d = 0; d < 6; ++d) {
        const std::string name = "D" + std::to_string(d);
        const std::string prefix = "d" + std::to_string(d) + "v";
        dependencies.push_back(AddNamed(job, name.c_str(), Names(prefix.c_str(), 10)));
        // Each dependency starts at 4, away from both ends of its values.
        dependencies.back()->SetValue(dependencies.back()->ResolveValueReference(4), false, false);
    }
    ASetting* t = AddSetting(job, "T", {"t0", "t1"});
    for (ASetting* d : dependencies) job.AddDependency(d, t);
    t->SetDefaultValidValues(Pick({"t0", "t1"}));
    ValueRefSet base;
    for (ASetting* d : dependencies) base.emplace(d, 4);
    t->SetValidValues(base, Pick({"t0"}));
    for (ASetting* d : dependencies) {
        for (unsigned int r = 1; r <= 10; ++r) {
            // Reference 4 would give the base combination again, which is already entered. The
            // other nine values of six dependencies make the 54.
            if (r == 4) continue;
            ValueRefSet set = base;
            set[d] = r;
            t->SetValidValues(set, Pick({"t0"}));
        }
    }
    // All 55 combinations share one pick and so are kept as one entry.
    ASSERT_EQ(1u, t->GetConditionalValidValues().size());
    ASetting::VariantValueSet changes;
    ASetting::GetValidValuesHeuristics heuristics;
    t->FindSolution(Value("t1"), changes, heuristics);
    // The first free sample comes after 11 increments, when the two fastest dependencies have both
    // moved from 4 to 5. The odometer's walk cannot stop there, as it ends early only at one
    // change or none.
    EXPECT_EQ(OdometerDefaultPass(*t), Changes(changes));
    EXPECT_EQ(2u, changes.size());
}
