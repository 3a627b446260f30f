// ASetting: which value of a setting is not offered now, and which dependency changes and
// GetValidValues heuristics stand in its way.
#include <algorithm>
#include <limits>

#include "engine/ASetting.h"
#include "foundation/AQWNotFoundException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The single value is also the default, so a caller can tell whether a heuristic touched either
// one by comparing the pick with ref afterwards.
ValuePick<unsigned int> SinglePick(unsigned int ref) {
    ValuePick<unsigned int> pick;
    pick.values().push_back(ref);
    pick.defaultVal() = ref;
    return pick;
}

bool Holds(ValuePick<unsigned int> const& pick, unsigned int ref) {
    return std::find(pick.values().begin(), pick.values().end(), ref) != pick.values().end();
}

}  // namespace

namespace FindSolutionUtils {

// Collects the changes that lead from a to b: {X:1, Y:2} against {X:3} gives {X:3}. A key found in
// only one of the sets is ignored, so an empty difference means that a already agrees with b.
// Existing entries of out are not cleared, so callers pass a fresh set.
void GetValueRefSetsDifference(ValueRefSet const& a, ValueRefSet const& b, ValueRefSet& out) {
    for (auto const& entry : a) {
        const ValueRefSet::const_iterator other = b.find(entry.first);
        if (other != b.end() && other->second != entry.second) out[entry.first] = other->second;
    }
}

}  // namespace FindSolutionUtils

// --- the odometer

ASetting::AValueRefSetSample::AValueRefSetSample(ValueRefSet const& start)
    : fStart(&start), fMaxima(), fSample(start) {
    // The maxima are stored in the iteration order of start, and fSample is a copy with the same
    // keys, so Increment can walk both in step. Only a pointer to start is kept, so start must
    // outlive the sample.
    fMaxima.reserve(start.size());
    for (auto const& entry : start) {
        fMaxima.push_back(entry.first != nullptr ? entry.first->GetMaxValueRef() : 0);
    }
}

uint64_t ASetting::AValueRefSetSample::GetCountPossibleSamples() const {
    uint64_t count = 1;
    for (unsigned int maximum : fMaxima) {
        // One dependency without a possible value rules out every combination. A null key counts
        // the same way, since the constructor gives it maximum 0.
        if (maximum == 0) return 0;
        // Dividing first detects the overflow before the multiplication. The count then saturates
        // at the largest value, which callers cap with std::min.
        if (count > std::numeric_limits<uint64_t>::max() / maximum) {
            return std::numeric_limits<uint64_t>::max();
        }
        count *= maximum;
    }
    return count;
}

// Advances the first digit fastest, but a digit carries when it is back at its start value, not
// when it wraps to 1. With start 2 and maximum 3 it runs 3, 1, 2, and only the step back to 2
// moves the next digit.
void ASetting::AValueRefSetSample::Increment() {
    std::size_t digit = 0;
    for (auto& entry : fSample) {
        const unsigned int maximum = fMaxima[digit];
        entry.second = entry.second >= maximum ? 1 : entry.second + 1;
        const ValueRefSet::const_iterator start = fStart->find(entry.first);
        const unsigned int startRef = start != fStart->end() ? start->second : 0;
        if (entry.second != startRef) return;
        ++digit;
    }
}

// --- the searches

void ASetting::FindSolutionInValidValues(unsigned int ref, ValueRefSet const& current,
                                         ValuePick<unsigned int>& pick, ValueRefSet& out) const {
    // A value that is already offered needs no dependency change, so out is left untouched.
    if (Holds(pick, ref)) return;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    bool found = false;
    for (ValueRefMapPick const& entry : fConditionalPicks) {
        if (found) break;
        // Only entries whose pick offers ref are candidates. Among their combinations the one
        // needing fewest changes is kept, and the earlier one wins a tie.
        if (!Holds(entry.second, ref)) continue;
        for (ValueRefMap::const_iterator c = entry.first.begin(); c != entry.first.end(); ++c) {
            ValueRefSet difference;
            FindSolutionUtils::GetValueRefSetsDifference(current, *c, difference);
            if (difference.size() < best) {
                out.swap(difference);
                best = out.size();
                if (best == 1) {
                    found = true;
                    break;
                }
            }
        }
    }
    // A conditional result stands if it takes a single change or if the default pick lacks ref.
    // With two changes and ref in the default pick, the default pass runs as well and replaces out
    // if it finds a sample.
    if (!out.empty() && !(Holds(fDefaultPick, ref) && !found)) return;

    DefaultPass(current, out);
}

void ASetting::DefaultPass(ValueRefSet const& current, ValueRefSet& out) const {
    AValueRefSetSample sample(current);
    const uint64_t limit = std::min(sample.GetCountPossibleSamples(), kMaxDefaultPassSamples);
    // A null key or a dependency with maximum 0 makes the count 0, and out then keeps what the
    // conditional search left in it.
    if (limit == 0) return;
    // The pass keeps the sample the default pick applies to that changes fewest dependencies,
    // the first in the odometer's order among those. The same sample is found by trying the
    // samples nearest the current combination first (no change, then every one-change
    // sample, then every two-change one, ...), and at each distance the one that comes first
    // in the odometer's order: a sample's place there is its mixed-radix number of steps from
    // the start, the first digit fastest.
    const std::size_t digits = current.size();
    std::vector<ASetting*> keys;
    std::vector<unsigned int> start;
    std::vector<unsigned int> maxima;
    for (auto const& entry : current) {
        keys.push_back(entry.first);
        start.push_back(entry.second);
        maxima.push_back(entry.first != nullptr ? entry.first->GetMaxValueRef() : 0);
    }
    for (std::size_t t = 0; t < digits; ++t) {
        // A digit outside its range never carries: the odometer's walk is not a product.
        if (start[t] == 0 || start[t] > maxima[t]) {
            ExhaustiveDefaultPass(current, out);
            return;
        }
    }
    // Steps from the start that one offset of each digit is worth. Maxima 3, 4, 5 give 1, 3, 12.
    // With a limit of 10 the last becomes 0, because 3 > 10 / 4, and that digit is then left
    // unchanged.
    std::vector<uint64_t> radix(digits, 0);
    uint64_t place = 1;
    for (std::size_t t = 0; t < digits; ++t) {
        radix[t] = place;  // 0 once beyond the limit: no such sample is tried
        if (place != 0) place = place > limit / maxima[t] ? 0 : place * maxima[t];
    }
    // Every combination of every conditional entry, by digit: the reference it asks for, or
    // -1 for a dependency it does not name.
    std::vector<std::vector<long> > combinations;
    for (ValueRefMapPick const& entry : fConditionalPicks) {
        for (ValueRefMap::const_iterator c = entry.first.begin(); c != entry.first.end(); ++c) {
            ValueRefSet const& combination = *c;
            std::vector<long> wanted(digits, -1);
            for (std::size_t t = 0; t < digits; ++t) {
                const ValueRefSet::const_iterator found = combination.find(keys[t]);
                if (found != combination.end()) wanted[t] = static_cast<long>(found->second);
            }
            combinations.push_back(std::move(wanted));
        }
    }
    uint64_t work = 0;
    std::vector<unsigned int> values(start);
    // True if some conditional combination matches the values, so that the default pick does not
    // apply. Each comparison adds to work, and the extra step at the end makes work advance even
    // when there are no combinations.
    auto covered = [&]() {
        for (std::vector<long> const& wanted : combinations) {
            ++work;
            bool match = true;
            for (std::size_t t = 0; t < digits && match; ++t) {
                match = wanted[t] < 0 || static_cast<unsigned long>(wanted[t]) == values[t];
            }
            if (match) return true;
        }
        ++work;
        return false;
    };
    std::vector<unsigned int> best;
    bool found = false;
    // A distance is searched to its end even after a hit, since a later digit set can hold an
    // earlier place. With radices 1, 3, 12, digits {0, 2} at offsets 1 and 2 lie at 25, but digits
    // {1, 2} at offsets 1 and 1 lie at 15. Distance 0 tests the current combination itself.
    for (std::size_t distance = 0; distance <= digits && !found; ++distance) {
        uint64_t bestPlace = std::numeric_limits<uint64_t>::max();
        std::vector<std::size_t> changed(distance);
        for (std::size_t i = 0; i < distance; ++i) changed[i] = i;
        bool moreDigits = true;
        while (moreDigits && work <= kMaxDefaultPassWork) {
            bool reachable = true;
            // Both conditions protect the loop below: a radix of 0 would be a divisor there, and
            // with maximum 1 the offset would start at its end mark and step past it.
            for (std::size_t t : changed) reachable = reachable && radix[t] != 0 && maxima[t] > 1;
            // Each changed digit runs over its offsets 1 .. maximum - 1 from the start.
            std::vector<unsigned int> offsets(distance, 1);
            while (reachable && work <= kMaxDefaultPassWork) {
                uint64_t at = 0;
                bool inside = true;
                for (std::size_t i = 0; i < distance && inside; ++i) {
                    const std::size_t t = changed[i];
                    // Wraps within 1 .. maximum as Increment does: start 2 with maximum 3 gives 3
                    // at offset 1 and 1 at offset 2.
                    values[t] = (start[t] - 1 + offsets[i]) % maxima[t] + 1;
                    const uint64_t step = radix[t] * offsets[i];
                    // The first test keeps step at or below limit - 1, so the subtraction in the
                    // second cannot wrap below zero. The sum at therefore stays under limit.
                    inside = offsets[i] <= (limit - 1) / radix[t] && at <= limit - 1 - step;
                    at += inside ? step : 0;
                }
                // The place is compared first, so work is spent only on samples that could replace
                // the best one.
                if (inside && at < bestPlace && !covered()) {
                    bestPlace = at;
                    best = values;
                    found = true;
                }
                // The next round, or the next digit set, relies on the unchanged digits holding
                // their start values.
                for (std::size_t t : changed) values[t] = start[t];
                std::size_t i = 0;
                while (i < distance && ++offsets[i] == maxima[changed[i]]) offsets[i++] = 1;
                if (i == distance) break;
            }
            // The next set of changed digits.
            moreDigits = false;
            // Moves the rightmost index that still has room and packs the later ones behind it.
            // With 4 digits and distance 2, {0, 3} is followed by {1, 2}.
            for (std::size_t i = distance; i-- > 0;) {
                if (changed[i] < digits - distance + i) {
                    ++changed[i];
                    for (std::size_t j = i + 1; j < distance; ++j) changed[j] = changed[j - 1] + 1;
                    moreDigits = true;
                    break;
                }
            }
        }
        if (work > kMaxDefaultPassWork) break;
    }
    // When the work limit ends the search early, a sample found before that is still used.
    if (!found) return;
    ValueRefSet difference;
    for (std::size_t t = 0; t < digits; ++t) {
        if (best[t] != start[t]) difference.emplace(keys[t], best[t]);
    }
    out.swap(difference);
}

// Walks the samples one by one in odometer order, for start values outside their range, where the
// place arithmetic of DefaultPass does not hold. The first sample is the current combination
// itself, and an equal number of changes does not displace an earlier sample.
void ASetting::ExhaustiveDefaultPass(ValueRefSet const& current, ValueRefSet& out) const {
    AValueRefSetSample sample(current);
    const uint64_t count = std::min(sample.GetCountPossibleSamples(), kMaxDefaultPassSamples);
    std::size_t best2 = std::numeric_limits<std::size_t>::max();
    for (uint64_t i = 0; i < count; ++i) {
        bool covered = false;
        for (ValueRefMapPick const& entry : fConditionalPicks) {
            for (ValueRefMap::const_iterator c = entry.first.begin();
                 c != entry.first.end() && !covered; ++c) {
                ValueRefSet difference;
                FindSolutionUtils::GetValueRefSetsDifference(sample.Get(), *c, difference);
                // No difference means the combination applies to this sample, so the default pick
                // does not.
                covered = difference.empty();
            }
            if (covered) break;
        }
        if (!covered) {
            ValueRefSet difference;
            FindSolutionUtils::GetValueRefSetsDifference(current, sample.Get(), difference);
            if (difference.size() < best2) {
                out.swap(difference);
                best2 = out.size();
                // No later sample needs fewer changes than one (or none).
                if (best2 <= 1) break;
            }
        }
        sample.Increment();
    }
}

// Runs each heuristic on a fresh pick holding just ref and reports those that alter its values or
// default. The reset after a hit keeps one heuristic's effect from being blamed on the next.
void ASetting::FindSolutionInGetValidHeuristics(unsigned int const& ref,
                                                GetValidValuesHeuristics& out) const {
    if (fGetValidValuesHeuristics.empty()) return;
    ValuePick<unsigned int> pick = SinglePick(ref);
    for (auto const& heuristic : fGetValidValuesHeuristics) {
        heuristic.get()->Execute(pick);
        if (pick.defaultVal() == ref && pick.values().size() == 1 && pick.values().front() == ref) {
            continue;
        }
        out.push_back(heuristic);
        pick = SinglePick(ref);
    }
}

// Finds a value that the heuristics take out of the pick, and the heuristics that changed the
// values. If {1, 2, 3} becomes {1, 3}, the result is 2, and the remaining heuristics are tried on
// 2 alone. It stays kEmptyReference if no value is removed.
unsigned int ASetting::FindSolutionInGetValidHeuristics(ValuePick<unsigned int> const& pick,
                                                        GetValidValuesHeuristics& out) const {
    if (fGetValidValuesHeuristics.empty()) return kEmptyReference;
    ValuePick<unsigned int> given = pick;
    ValuePick<unsigned int> work = pick;
    unsigned int r = kEmptyReference;
    for (auto const& heuristic : fGetValidValuesHeuristics) {
        heuristic.get()->Execute(work);
        if (work.values() == given.values()) continue;
        out.push_back(heuristic);
        if (r == kEmptyReference) {
            // The first value of the pick, in pick order, that the heuristic took away.
            for (unsigned int value : pick.values()) {
                if (!Holds(work, value)) {
                    r = value;
                    break;
                }
            }
        }
        if (r == kEmptyReference) {
            // The values changed but none was removed, so the next heuristic starts from the same
            // pick again.
            work = given;
        } else {
            given = work = SinglePick(r);
        }
    }
    return r;
}

void ASetting::FindSolution(ASettingValueResource const& value, VariantValueSet& changes,
                            GetValidValuesHeuristics& heuristics) const {
    changes.clear();
    heuristics.clear();
    if (value.empty()) return;
    unsigned int ref = kEmptyReference;
    try {
        ref = MakeValueReferenceNoAdd(value);
    } catch (AQWNotFoundException const&) {
        // A value without a reference is not added for the sake of the search; both outputs stay
        // empty.
        return;
    }
    const ValueRefSet current = GetCurrentValueRefSet();
    ValuePick<unsigned int> pick = GetValidValueRefs(current, false);
    ValueRefSet out;
    FindSolutionInValidValues(ref, current, pick, out);
    changes = ToVariantType(out);
    // The heuristics are checked separately from the dependency changes, so both outputs can be
    // filled for the same value.
    FindSolutionInGetValidHeuristics(ref, heuristics);
}

ASettingValueResource ASetting::FindSolution(VariantValueSet& changes,
                                             GetValidValuesHeuristics& heuristics) const {
    changes.clear();
    heuristics.clear();
    const ValueRefSet current = GetCurrentValueRefSet();
    ValuePick<unsigned int> pick = GetValidValueRefs(current, false);
    unsigned int ref = kEmptyReference;
    // Takes the lowest reference that is neither offered nor the default. The test against 0 ends
    // the loop if fMaxValueRef is the largest unsigned int and candidate wraps.
    for (unsigned int candidate = 1; candidate <= fMaxValueRef && candidate != 0; ++candidate) {
        if (candidate != pick.defaultVal() && !Holds(pick, candidate)) {
            ref = candidate;
            break;
        }
    }
    // With no such reference, only a heuristic can still be holding a value back, so changes stays
    // empty and the pick itself is tested.
    if (ref == kEmptyReference) {
        ref = FindSolutionInGetValidHeuristics(pick, heuristics);
    } else {
        ValueRefSet out;
        FindSolutionInValidValues(ref, current, pick, out);
        changes = ToVariantType(out);
        FindSolutionInGetValidHeuristics(ref, heuristics);
    }
    return ResolveValueReference(ref);
}

}  // namespace com_qw_dropwell_util_2_3_3
