// AComponentModel: the domains of a cycle's members and their narrowing.
#include "engine/AComponentModel.h"

#include "engine/EnabledState.h"
#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

uint64_t Bit(unsigned int reference) {
    // The reference is the position of the bit, so reference 3 gives 8. The shift is defined only
    // below 64, which is one reason the constructor turns away references above kMaxReference.
    return uint64_t(1) << reference;
}

bool NotApplicable(ASetting const* setting) {
    return (static_cast<uint32_t>(setting->GetEnabledState()) & kEnabledStateNotApplicableBit) != 0;
}

}  // namespace

// An early return leaves fUsable false and fMembers possibly half filled, so Usable() has to be
// asked before the answers of the other methods mean anything.
AComponentModel::AComponentModel(std::vector<ASetting*> const& members,
                                 bool jobHasValueHeuristics) {
    if (jobHasValueHeuristics) return;
    // Sized once for the whole cycle, so the member references taken below stay valid.
    fMembers.resize(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        fIndex.emplace(members[i], static_cast<int>(i));
        fMembers[i].fSetting = members[i];
    }
    // A companion inside the cycle would change an enabled state the model takes as fixed.
    auto companionInside = [this](ASetting* setting) {
        if (setting->IsEnabledState()) return false;
        ASetting* companion = setting->GetEnabledStateSetting(false);
        return companion != nullptr && fIndex.count(companion) != 0;
    };
    try {
        for (std::size_t i = 0; i < members.size(); ++i) {
            Member& member = fMembers[i];
            ASetting* setting = member.fSetting;
            if (!setting->GetGetValidValuesHeuristics().empty() || companionInside(setting)) return;
            const unsigned int maximum = setting->GetMaxValueRef();
            if (maximum > kMaxReference) return;
            member.fCurrent = setting->GetValueRef();
            if (member.fCurrent > kMaxReference) return;
            // With a maximum of 3 this is 16 - 1 = 15, bits 0 to 3. With 62 the bit moves to
            // position 63, the last a uint64_t has, and the subtraction gives bits 0 to 62.
            member.fAll = (Bit(maximum) << 1) - 1;
            member.fAlwaysValid = !setting->IsEnabledState() && NotApplicable(setting);
            member.fUnconstrained = setting->IsUnconstrained();
            member.fNormal.assign(maximum + 1, 0);
            for (unsigned int r = 1; r <= maximum; ++r) {
                const ASettingValueResource value = setting->ResolveValueReference(r);
                // Evaluate translates a pick's default through this table; 0 marks a reference
                // without a value, for which it keeps the current one.
                member.fNormal[r] = value.empty() ? 0 : setting->MakeValueReferenceNoAdd(value);
            }
            const ASetting::SettingList dependencies = setting->GetDependencies();
            std::vector<std::pair<ASetting*, int> > inside;
            for (ASetting* dependency : *dependencies) {
                // The not-applicable bit decides below whether a dependency enters the key, so a
                // companion the cycle can change would make the key itself vary.
                if (companionInside(dependency)) return;
                if (NotApplicable(dependency)) continue;
                const auto found = fIndex.find(dependency);
                if (found != fIndex.end()) {
                    member.fKey.emplace(dependency, 0);
                    inside.emplace_back(dependency, found->second);
                } else {
                    member.fKey.emplace(dependency, dependency->GetValueRef());
                }
            }
            // The iterators are taken after the last insertion into fKey, so no later insertion
            // can invalidate them.
            for (auto const& entry : inside) {
                member.fInside.push_back(entry.second);
                member.fSlots.push_back(member.fKey.find(entry.first));
            }
        }
    } catch (AQWException const&) {
        // fUsable is still false here: a setting that cannot answer makes the model unusable
        // instead of failing its construction.
        return;
    }
    fUsable = true;
}

int AComponentModel::IndexOf(ASetting const* setting) const {
    const auto found = fIndex.find(setting);
    return found == fIndex.end() ? -1 : found->second;
}

AComponentModel::State AComponentModel::Start() const {
    State state;
    state.fDomain.resize(fMembers.size());
    state.fMembership.assign(fMembers.size(), kKept);
    state.fPlaced.assign(fMembers.size(), 0);
    state.fFinal.assign(fMembers.size(), 0);
    for (std::size_t i = 0; i < fMembers.size(); ++i) {
        // Nothing compares the current reference with the maximum, so its bit is added separately:
        // a maximum of 2 and a current reference of 4 give 7 | 16 = 23.
        state.fDomain[i] = fMembers[i].fAll | Bit(fMembers[i].fCurrent);
    }
    return state;
}

// reads holds one reference for each entry of fInside, in the same order. The result refers to a
// node of the member's memo, which later insertions do not move.
AComponentModel::Answer const& AComponentModel::Evaluate(
    int i, std::vector<unsigned int> const& reads) const {
    Member& member = fMembers[i];
    const auto known = member.fMemo.find(reads);
    if (known != member.fMemo.end()) return known->second;
    ++fWork;
    // The key is shared by a member's evaluations. Its inside entries are all overwritten here,
    // while the outside ones keep the references read at construction. Evaluations of one member
    // must therefore not overlap.
    for (std::size_t t = 0; t < reads.size(); ++t) member.fSlots[t]->second = reads[t];
    const ValuePick<unsigned int> pick = member.fSetting->GetValidValueRefs(member.fKey, false);
    Answer answer{member.fCurrent, 0};
    if (!member.fUnconstrained && !pick.empty()) {
        const unsigned int r = pick.defaultVal();
        const unsigned int normal = r < member.fNormal.size() ? member.fNormal[r] : 0;
        // A default that names no value leaves the stored value in place.
        if (normal != 0) answer.fDefault = normal;
    }
    if (member.fAlwaysValid) {
        answer.fValid = ~uint64_t(0);
    } else if (member.fUnconstrained) {
        // Bit 0 stays clear, because reference 0 names no value.
        answer.fValid = ~uint64_t(1);
    } else {
        for (unsigned int r : pick.values()) {
            if (r != 0 && r <= kMaxReference) answer.fValid |= Bit(r);
        }
    }
    return member.fMemo.emplace(reads, answer).first->second;
}

template <class Visit>
bool AComponentModel::ForEachCombination(std::vector<uint64_t> const& masks,
                                         Visit const& visit) const {
    uint64_t count = 1;
    std::vector<std::vector<unsigned int> > choices(masks.size());
    for (std::size_t t = 0; t < masks.size(); ++t) {
        for (unsigned int r = 0; r <= kMaxReference; ++r) {
            if ((masks[t] & Bit(r)) != 0) choices[t].push_back(r);
        }
        count *= choices[t].size();
        // An empty mask leaves no combination: visit is not called, the result is still true, and
        // a union the caller gathers stays 0.
        if (count == 0) return true;
        // Checked after each factor: count is at most 512 before it is multiplied by at most 63,
        // so it cannot overflow.
        if (count > kMaxCombinations) return false;
    }
    fWork += count;
    std::vector<std::size_t> digits(masks.size(), 0);
    std::vector<unsigned int> reads(masks.size());
    while (true) {
        for (std::size_t t = 0; t < masks.size(); ++t) reads[t] = choices[t][digits[t]];
        visit(reads);
        // Counts up like an odometer, first position fastest: choices {1,3} and {2,5} are visited
        // as (1,2), (3,2), (1,5), (3,5). With no masks there is one visit with an empty list.
        std::size_t t = 0;
        while (t < digits.size() && ++digits[t] == choices[t].size()) digits[t++] = 0;
        if (t == digits.size()) return true;
    }
}

// Repeats the narrowing until a full round changes nothing. It ends because domains only lose bits
// and membership only moves from open to reset. On false the state is left partly narrowed.
bool AComponentModel::Propagate(State& state) const {
    const std::size_t n = fMembers.size();
    std::vector<uint64_t> reads;
    std::vector<uint64_t> finals;
    auto masksFor = [&](int i) {
        Member const& member = fMembers[i];
        reads.resize(member.fInside.size());
        finals.resize(member.fInside.size());
        for (std::size_t t = 0; t < member.fInside.size(); ++t) {
            const int j = member.fInside[t];
            if (state.fPlaced[j] != 0) {
                reads[t] = finals[t] = Bit(state.fFinal[j]);
            } else if (state.fMembership[j] == kKept) {
                reads[t] = finals[t] = Bit(fMembers[j].fCurrent);
            } else {
                // Reset after this member it still shows its current value.
                reads[t] = state.fDomain[j] | Bit(fMembers[j].fCurrent);
                finals[t] = state.fDomain[j];
            }
        }
    };
    // Unites the valid values of member i over what its dependencies may finally hold, not over
    // what they show along the way, since validity is judged on the outcome.
    auto support = [&](int i) {
        uint64_t valid = 0;
        if (!ForEachCombination(finals, [&](std::vector<unsigned int> const& combination) {
                valid |= Evaluate(i, combination).fValid;
            })) {
            // Too many combinations to try, so nothing is ruled out.
            valid = ~uint64_t(0);
        }
        return valid;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t u = 0; u < n; ++u) {
            const int i = static_cast<int>(u);
            if (state.fPlaced[i] != 0 || state.fMembership[i] == kKept) continue;
            masksFor(i);
            uint64_t defaults = 0;
            if (!ForEachCombination(reads, [&](std::vector<unsigned int> const& combination) {
                    defaults |= Bit(Evaluate(i, combination).fDefault);
                })) {
                defaults = fMembers[i].fAll | Bit(fMembers[i].fCurrent);
            }
            const uint64_t valid = support(i);
            const uint64_t current = Bit(fMembers[i].fCurrent);
            if (state.fMembership[i] == kOpen && (valid & current) == 0) {
                state.fMembership[i] = kReset;
                changed = true;
            }
            // An open member may also stay as it is. With current reference 2, defaults {3} and
            // valid {1,3}, the member has just become reset, so possible is 8, and a domain of 15
            // narrows to 15 & 8 & 10 = 8.
            const uint64_t possible = defaults | (state.fMembership[i] == kOpen ? current : 0);
            const uint64_t domain = state.fDomain[i] & possible & valid;
            if (domain == 0) return false;
            if (domain != state.fDomain[i]) {
                state.fDomain[i] = domain;
                changed = true;
            }
        }
    }
    // Kept and placed members were skipped above because their value is fixed; here that value
    // must still be supported by the narrowed domains.
    for (std::size_t u = 0; u < n; ++u) {
        const int i = static_cast<int>(u);
        if (state.fPlaced[i] == 0 && state.fMembership[i] != kKept) continue;
        masksFor(i);
        const unsigned int value = state.fPlaced[i] != 0 ? state.fFinal[i] : fMembers[i].fCurrent;
        if ((support(i) & Bit(value)) == 0) return false;
    }
    return true;
}

unsigned int AComponentModel::DefaultNow(int i, State const& state) const {
    Member const& member = fMembers[i];
    std::vector<unsigned int> reads(member.fInside.size());
    for (std::size_t t = 0; t < member.fInside.size(); ++t) {
        const int j = member.fInside[t];
        // An unplaced dependency shows its current value even if its domain no longer holds it.
        // With current 2 and final 5, it reads 5 once placed and 2 before. Recording the result in
        // the state is left to the caller.
        reads[t] = state.fPlaced[j] != 0 ? state.fFinal[j] : fMembers[j].fCurrent;
    }
    return Evaluate(i, reads).fDefault;
}

}  // namespace com_qw_dropwell_util_2_3_3
