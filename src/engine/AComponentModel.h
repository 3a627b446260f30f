// AComponentModel: what resetting members of one cycle to their defaults can give, worked out
// from the members' conditions alone, so that the solver can skip the subsets and the orders
// of defaults that cannot make the cycle valid without applying them.
//
// A member reset in some order takes the default its dependencies' values give at that point:
// a dependency reset before it shows its new value, one reset after it (or not at all) its
// current value. The model keeps, for every member, the set of values it may end with in an
// outcome that leaves the whole cycle valid (its domain), and narrows the domains until they
// hold: a value stays only when some values of the dependencies' domains make it valid and, for
// a member that is reset, when some values the member may read give it as default. An empty
// domain, or a member kept that no values of its dependencies make valid, proves that no such
// outcome exists. Every step only drops what no outcome can hold, so a proof never rejects an
// outcome the search would have found.
//
// The model stands for the settings only where their answers depend on nothing else: no
// GetValue heuristic in the job, no GetValidValues heuristic on a member, no member's
// companion inside the cycle, every current value in its table and at most 62 values each.
// Usable() says whether it does.
#ifndef QW_ENGINE_ACOMPONENTMODEL_H
#define QW_ENGINE_ACOMPONENTMODEL_H

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/ASetting.h"
#include "engine/ValueRefMap.h"

namespace com_qw_dropwell_util_2_3_3 {

class AComponentModel {
public:
    // Whether a member is reset: not at all, surely, or maybe (for bounds over all subsets).
    enum Membership : char { kKept = 0, kReset = 1, kOpen = 2 };

    struct State {
        std::vector<uint64_t> fDomain;
        std::vector<char> fMembership;
        // A reset member whose default has been taken already, and the value it took.
        std::vector<char> fPlaced;
        std::vector<unsigned int> fFinal;
    };

    // members: the cycle's settings; jobHasValueHeuristics: some setting of the job has a
    // GetValue heuristic (the model then stands for nothing).
    AComponentModel(std::vector<ASetting*> const& members, bool jobHasValueHeuristics);
    AComponentModel(AComponentModel const&) = delete;
    AComponentModel& operator=(AComponentModel const&) = delete;

    bool Usable() const { return fUsable; }
    std::size_t Size() const { return fMembers.size(); }
    // The member's index, or -1 for a setting outside the cycle.
    int IndexOf(ASetting const* setting) const;
    // The member's dependencies inside the cycle.
    std::vector<int> const& Inside(int i) const { return fMembers[i].fInside; }

    // Every member kept, no member placed, the domains as wide as the values.
    State Start() const;
    // Narrows the domains; false when no outcome can leave the cycle valid. A member open
    // that cannot stay as it is becomes reset.
    bool Propagate(State& state) const;
    // The value member i takes when reset now: its dependencies placed show their values, all
    // others their current ones.
    unsigned int DefaultNow(int i, State const& state) const;

    // The combinations of values the model went through and the evaluations of a member's
    // pick it could not take from its memo: the work it did.
    unsigned long Work() const { return fWork; }

private:
    struct Answer {
        unsigned int fDefault;
        uint64_t fValid;
    };
    struct Member {
        ASetting* fSetting = nullptr;
        unsigned int fCurrent = 0;
        uint64_t fAll = 0;
        bool fAlwaysValid = false;
        bool fUnconstrained = false;
        // Dependencies inside the cycle, by index, and their entries in fKey.
        std::vector<int> fInside;
        std::vector<ValueRefSet::iterator> fSlots;
        // The dependencies' references as GetValidValueRefs takes them; the entries of the
        // dependencies inside the cycle are rewritten for each evaluation.
        ValueRefSet fKey;
        // The reference GetValueRef gives for each reference's value.
        std::vector<unsigned int> fNormal;
        std::map<std::vector<unsigned int>, Answer> fMemo;
    };

    Answer const& Evaluate(int i, std::vector<unsigned int> const& reads) const;
    // Calls visit(reads) for every combination of one value from each mask; false (and no
    // call) when there are more than kMaxCombinations.
    template <class Visit>
    bool ForEachCombination(std::vector<uint64_t> const& masks, Visit const& visit) const;

    static constexpr unsigned int kMaxReference = 62;
    static constexpr uint64_t kMaxCombinations = 512;

    mutable std::vector<Member> fMembers;
    std::unordered_map<ASetting const*, int> fIndex;
    mutable unsigned long fWork = 0;
    bool fUsable = false;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
