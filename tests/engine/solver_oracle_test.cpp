// The solver against a brute-force oracle: small jobs holding one cycle of 2 to 5 settings,
// each member's valid values conditioned on the other members (and on one upstream setting
// when there is one), one fixed seed per case.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "SolverTestSupport.h"
#include "foundation/AQWNotFoundException.h"

using namespace engine_test;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;

namespace {

// Keyed by the value indices of the other members in member order, then the upstream setting's
// index. The pair holds the allowed indices and the default. For member 1 of three with an
// upstream setting, {0, 2, 1} stands for M0 at 0, M2 at 2 and U at 1.
typedef std::map<std::vector<int>, std::pair<std::vector<int>, int> > Table;

// All values are zero-based indices, turned into names only in Build. Oracle and Build read the
// same case, so the brute force and the solver answer for the same rules, weights and starting
// values.
struct ACase {
    int members = 0;
    bool upstream = false;
    std::vector<int> counts;    // values per member
    std::vector<int> weights;   // per member
    std::vector<int> current;   // per member, then the upstream setting
    std::vector<Table> tables;  // per member: other members' values (+ upstream's) -> pick
    int upstreamCount = 0;
    int upstreamDefault = 0;
    int upstreamWeight = 0;
};

std::string MemberName(int i) {
    return "M" + std::to_string(i);
}
std::string ValueName(int i, int v) {
    return "m" + std::to_string(i) + "v" + std::to_string(v);
}
std::string UpstreamValue(int v) {
    return "u" + std::to_string(v);
}

// This order has to match the radix order in MakeCase and the dependency order in Build; otherwise
// a lookup would hit another row or throw from at(). With an upstream setting, values must hold
// its index at position c.members.
std::vector<int> KeyFor(ACase const& c, int member, std::vector<int> const& values) {
    std::vector<int> key;
    for (int j = 0; j < c.members; ++j) {
        if (j != member) key.push_back(values[j]);
    }
    if (c.upstream) key.push_back(values[c.members]);
    return key;
}

// The upstream setting isn't checked, because Build makes every one of its values valid.
bool AllValid(ACase const& c, std::vector<int> const& values) {
    for (int i = 0; i < c.members; ++i) {
        std::vector<int> const& allowed = c.tables[i].at(KeyFor(c, i, values)).first;
        if (std::find(allowed.begin(), allowed.end(), values[i]) == allowed.end()) return false;
    }
    return true;
}

// The lightest weight of a set of settings that, taking their defaults in some order (the
// upstream setting first), makes every setting valid; the largest number when none does.
unsigned long Oracle(ACase const& c) {
    // The masks below start at 1, so the empty set is answered here. MakeCase draws weights of at
    // least 1, so 0 can't be confused with a real repair.
    if (AllValid(c, c.current)) return 0;
    unsigned long best = std::numeric_limits<unsigned long>::max();
    // The upstream setting takes the bit above the members' bits: with three members and an
    // upstream setting the masks run from 1 to 15, and bit 3 is the upstream one.
    const int items = c.members + (c.upstream ? 1 : 0);
    for (int mask = 1; mask < (1 << items); ++mask) {
        std::vector<int> order;
        unsigned long weight = 0;
        for (int i = 0; i < c.members; ++i) {
            if ((mask & (1 << i)) == 0) continue;
            order.push_back(i);
            weight += c.weights[i];
        }
        const bool withUpstream = c.upstream && (mask & (1 << c.members)) != 0;
        if (withUpstream) weight += c.upstreamWeight;
        // The indices were pushed in ascending order, which next_permutation needs to reach every
        // order. With only the upstream bit set the order is empty, and the body still runs once
        // to try that reset alone.
        do {
            std::vector<int> values = c.current;
            if (withUpstream) values[c.members] = c.upstreamDefault;
            // Each default is looked up under the values already changed in this order, so {0, 1}
            // and {1, 0} can end differently.
            for (int i : order) values[i] = c.tables[i].at(KeyFor(c, i, values)).second;
            if (AllValid(c, values)) {
                // The weight depends on the set and not on the order, so one working order settles
                // this mask.
                best = std::min(best, weight);
                break;
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
    return best;
}

// The draws form one sequence, so adding, dropping or moving a call to uniform changes what is
// drawn after it and with it the cases. The modulo on std::mt19937 gives the same numbers with
// every standard library, which std::uniform_int_distribution doesn't promise.
ACase MakeCase(unsigned seed, int members, bool upstream) {
    std::mt19937 random(seed);
    auto uniform = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    ACase c;
    c.members = members;
    c.upstream = upstream;
    for (int i = 0; i < members; ++i) {
        c.counts.push_back(uniform(2, 3));
        c.weights.push_back(uniform(1, 5));
    }
    for (int i = 0; i < members; ++i) c.current.push_back(uniform(0, c.counts[i] - 1));
    if (upstream) {
        c.upstreamCount = uniform(2, 3);
        c.upstreamDefault = uniform(0, c.upstreamCount - 1);
        c.upstreamWeight = uniform(1, 30);
        c.current.push_back(uniform(0, c.upstreamCount - 1));
    }
    c.tables.resize(members);
    for (int i = 0; i < members; ++i) {
        std::vector<int> radix;
        for (int j = 0; j < members; ++j) {
            if (j != i) radix.push_back(c.counts[j]);
        }
        if (upstream) radix.push_back(c.upstreamCount);
        std::vector<int> key(radix.size(), 0);
        while (true) {
            std::vector<int> allowed;
            // Draws again until at least one value is allowed: an empty list would make the
            // fallback's call to uniform take a remainder by zero.
            while (allowed.empty()) {
                for (int v = 0; v < c.counts[i]; ++v) {
                    if (uniform(0, 1) == 1) allowed.push_back(v);
                }
            }
            const int fallback = allowed[uniform(0, static_cast<int>(allowed.size()) - 1)];
            c.tables[i][key] = std::make_pair(allowed, fallback);
            // Counts key up like an odometer, first digit fastest. With radix {2, 3}, {1, 0}
            // overflows its first digit and becomes {0, 1}; after {1, 2} every digit has wrapped,
            // digit equals the size and the table has its 6 rows.
            std::size_t digit = 0;
            while (digit < key.size() && ++key[digit] == radix[digit]) key[digit++] = 0;
            if (digit == key.size()) break;
        }
    }
    return c;
}

// The case as job settings: the upstream setting first, then the members.
void Build(ACase const& c, AJobSettings& job) {
    ASetting* upstream = nullptr;
    if (c.upstream) {
        std::vector<std::string> names;
        for (int v = 0; v < c.upstreamCount; ++v) names.push_back(UpstreamValue(v));
        std::vector<char const*> pointers;
        // Pointers are taken only once names is complete, because a vector that grows moves its
        // strings and could leave earlier pointers dangling.
        for (auto const& name : names) pointers.push_back(name.c_str());
        upstream = AddSetting(job, "U", pointers);
        upstream->SetDefaultValidValues(Pick(pointers, names[c.upstreamDefault].c_str()));
        SetCurrent(upstream, names[c.current[c.members]].c_str());
        upstream->SetWeight(c.upstreamWeight);
    }
    std::vector<ASetting*> members;
    for (int i = 0; i < c.members; ++i) {
        std::vector<std::string> names;
        for (int v = 0; v < c.counts[i]; ++v) names.push_back(ValueName(i, v));
        std::vector<char const*> pointers;
        for (auto const& name : names) pointers.push_back(name.c_str());
        members.push_back(AddSetting(job, MemberName(i).c_str(), pointers));
    }
    for (int i = 0; i < c.members; ++i) {
        std::vector<ASetting*> dependencies;
        for (int j = 0; j < c.members; ++j) {
            if (j != i) dependencies.push_back(members[j]);
        }
        if (upstream != nullptr) dependencies.push_back(upstream);
        // The rule holds a reference into c, so c has to outlive every call of it.
        Table const& table = c.tables[i];
        Condition(job, members[i], dependencies,
                  [&table](std::vector<int> const& key) { return table.at(key); });
    }
    for (int i = 0; i < c.members; ++i) {
        SetCurrent(members[i], ValueName(i, c.current[i]).c_str());
        members[i]->SetWeight(c.weights[i]);
    }
}

}  // namespace

TEST(SolverOracle, LightestRepairOfOneCycleMatchesBruteForce) {
    int repaired = 0;
    int unrepairable = 0;
    for (int members = 2; members <= 5; ++members) {
        for (int upstream = 0; upstream <= 1; ++upstream) {
            for (unsigned seed = 1; seed <= 60; ++seed) {
                // Keeps the seeds distinct: members * 10 + upstream is at most 51, so it never
                // reaches the thousands. Seed 7 with three members and an upstream setting gives
                // 7031.
                const unsigned caseSeed = seed * 1000 + members * 10 + upstream;
                SCOPED_TRACE("seed " + std::to_string(caseSeed));
                const ACase c = MakeCase(caseSeed, members, upstream == 1);
                AJobSettings job(false);
                Build(c, job);
                std::map<AQWString, AQWString> before;
                job.SaveJobSettingsState(before);
                const unsigned long expected = Oracle(c);

                AJobSettings::Solution solution;
                const bool found = job.FindValidSolution(solution, false);
                ASSERT_TRUE(NoTemporaryValues(job));
                // No set of defaults works in any order, so the search must fail, MakeValid must
                // throw, and the saved state must equal the one from before.
                if (expected == std::numeric_limits<unsigned long>::max()) {
                    ++unrepairable;
                    EXPECT_FALSE(found) << Describe(solution);
                    EXPECT_THROW(job.MakeValid(false, false), AQWNotFoundException);
                    std::map<AQWString, AQWString> after;
                    job.SaveJobSettingsState(after);
                    EXPECT_EQ(before, after);
                } else if (expected == 0) {
                    EXPECT_TRUE(found);
                    EXPECT_TRUE(solution.empty());
                } else {
                    ++repaired;
                    ASSERT_TRUE(found);
                    // Only the weights are compared, as two different sets may be equally light.
                    EXPECT_EQ(expected, job.SolutionWeight(solution)) << Describe(solution);
                    job.MakeValid(false, false);
                    EXPECT_TRUE(job.IsValid()) << Describe(solution);
                }
                EXPECT_TRUE(NoTemporaryValues(job));
            }
        }
    }
    // Both outcomes occur often enough to mean something.
    EXPECT_GT(repaired, 100);
    EXPECT_GT(unrepairable, 10);
}
