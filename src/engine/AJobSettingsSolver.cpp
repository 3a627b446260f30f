// AJobSettings: the validation map and the solver that makes a job valid by resetting
// settings to their defaults, searching cycles for their cheapest subsets within a budget of
// attempts.
#include <algorithm>
#include <any>
#include <limits>
#include <unordered_map>

#include "engine/AJobSettings.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

unsigned long gAttemptBudget = AJobSettings::kComponentAttemptBudget;
unsigned long gAttemptCount = 0;

// Raised inside a cycle's search when its attempts are spent; never leaves the search.
struct ABudgetSpent {};

unsigned long SaturatingAdd(unsigned long a, unsigned long b) {
    return a > std::numeric_limits<unsigned long>::max() - b
               ? std::numeric_limits<unsigned long>::max()
               : a + b;
}

std::vector<AGraphVertex*> const& MemberList(AGraphVertex const* componentVertex) {
    const std::any data = componentVertex->GetData();
    std::vector<AGraphVertex*> const* const* list =
        std::any_cast<std::vector<AGraphVertex*> const*>(&data);
    if (list == nullptr || *list == nullptr) throw AQWInternalException();
    return **list;
}

// The next k-subset of positions 0..n-1 in lexicographic order; false after the last.
bool NextCombination(std::vector<std::size_t>& positions, std::size_t n) {
    const std::size_t k = positions.size();
    std::size_t i = k;
    while (i > 0) {
        --i;
        if (positions[i] < n - k + i) {
            ++positions[i];
            for (std::size_t j = i + 1; j < k; ++j) positions[j] = positions[j - 1] + 1;
            return true;
        }
    }
    return false;
}

// A subset in the order ComputeAllSubsets gives its members: descending position.
std::vector<AGraphVertex*> SubsetAt(std::vector<AGraphVertex*> const& candidates,
                                    std::vector<std::size_t> const& positions) {
    std::vector<AGraphVertex*> subset;
    subset.reserve(positions.size());
    for (std::size_t i = positions.size(); i > 0; --i)
        subset.push_back(candidates[positions[i - 1]]);
    return subset;
}

}  // namespace

// The attempts left per cycle (keyed by the lowest vertex id of the cycle) in one search.
struct AJobSettings::SolverBudgets {
    struct Entry {
        unsigned long fLeft;
        bool fSpent;
    };
    Entry& For(unsigned long key) {
        auto found = fEntries.find(key);
        if (found == fEntries.end())
            found = fEntries.emplace(key, Entry{gAttemptBudget, false}).first;
        return found->second;
    }
    std::map<unsigned long, Entry> fEntries;
    // The cycle whose subsets are being tried.
    Entry* fCurrent = nullptr;
};

namespace {

// Installs a budget table for one search unless one is in place, and removes it again.
template <class Table>
class ABudgetScope {
public:
    explicit ABudgetScope(Table*& slot) : fSlot(slot), fOwn(slot == nullptr) {
        if (fOwn) fSlot = &fTable;
    }
    ~ABudgetScope() {
        if (fOwn) fSlot = nullptr;
    }
    ABudgetScope(ABudgetScope const&) = delete;
    ABudgetScope& operator=(ABudgetScope const&) = delete;

private:
    Table*& fSlot;
    Table fTable;
    bool fOwn;
};

}  // namespace

bool AJobSettings::VertexCodeNameOrder::operator()(AGraphVertex const* a,
                                                   AGraphVertex const* b) const {
    return SettingFromVertex(a)->GetCodeName() < SettingFromVertex(b)->GetCodeName();
}

// --- the validation map

void AJobSettings::ComputeValidationMap() {
    try {
        DiscardValidationMap();
        ValidationMap& map = *fValidationMap;
        map.fComponents = fGraph->StronglyConnectedComponents();
        std::unordered_map<AGraphVertex const*, AGraphVertex*> componentOf;
        std::unordered_map<ASetting const*, AGraphVertex*> vertexOf;
        for (std::vector<AGraphVertex*> const& members : map.fComponents) {
            AGraphVertex* component = map.fComponentGraph.AddVertex();
            component->SetData(std::any(static_cast<std::vector<AGraphVertex*> const*>(&members)));
            for (AGraphVertex* member : members) {
                componentOf.emplace(member, component);
                vertexOf.emplace(SettingFromVertex(member), member);
            }
        }
        auto componentFor = [&componentOf](AGraphVertex const* member) {
            const auto found = componentOf.find(member);
            if (found == componentOf.end()) throw AQWInternalException();
            return found->second;
        };
        for (AGraphVertex* component : map.fComponentGraph.GetVertices()) {
            for (AGraphVertex* member : MemberList(component)) {
                for (AGraphEdge* edge : member->GetOutEdges()) {
                    AGraphVertex* target = componentFor(edge->GetTarget());
                    if (!map.fComponentGraph.IsAdjacent(component, target)) {
                        map.fComponentGraph.AddEdge(component, target);
                    }
                }
                ASetting* setting = SettingFromVertex(member);
                if (setting->IsEnabledState()) continue;
                ASetting* companion = setting->GetEnabledStateSetting(false);
                if (companion == nullptr) continue;
                const auto found = vertexOf.find(companion);
                if (found == vertexOf.end()) throw AQWInternalException();
                AGraphVertex* source = componentFor(found->second);
                if (!map.fComponentGraph.IsAdjacent(source, component)) {
                    map.fComponentGraph.AddEdge(source, component);
                }
            }
        }
        map.fOrder = map.fComponentGraph.TopologicalSort();
    } catch (std::exception const&) {
        DiscardValidationMap();
        throw;
    } catch (...) {
        DiscardValidationMap();
        throw AQWInternalException();
    }
}

// --- finding a solution

void AJobSettings::ClearAllTempValues() const {
    for (auto const& entry : fIndex) SettingFromVertex(entry.second)->ClearTempValue();
}

bool AJobSettings::WalkComponents(std::size_t start, Solution& candidate, bool force) {
    std::vector<AGraphVertex*> const& order = fValidationMap->fOrder;
    for (std::size_t position = start; position < order.size(); ++position) {
        std::vector<AGraphVertex*> const& members = MemberList(order[position]);
        if (members.size() == 1) {
            ASetting* setting = SettingFromVertex(members.front());
            const uint32_t state = setting->GetEnabledState();
            if ((state & kEnabledStateNotApplicableBit) != 0) continue;
            const bool valid = setting->IsValid();
            if (valid && position != start) continue;
            if ((state & kEnabledStateLockedBit) != 0 && !force) {
                if (valid) continue;
                return false;
            }
            const ASettingValueResource value = setting->GetDefaultValue();
            if (value.empty()) return false;
            if (value != setting->GetValue()) {
                candidate[setting->GetCodeName()] = value;
                setting->SetTempValue(value);
            }
            continue;
        }
        AFilterGraph view(fGraph.get(), members);
        if (IsValid(&view)) continue;
        for (auto const& entry : FindComponentSolution(&view)) {
            candidate[SettingFromVertex(entry.first)->GetCodeName()] = entry.second;
        }
    }
    return true;
}

bool AJobSettings::FindValidSolution(Solution& solution, bool force) {
    solution.clear();
    std::size_t first = 0;
    try {
        if (IsValid()) return true;
        if (!fImmutable || fValidationMap->fOrder.empty()) ComputeValidationMap();
        std::vector<AGraphVertex*> const& order = fValidationMap->fOrder;
        first = order.size();
        for (std::size_t position = 0; position < order.size() && first == order.size();
             ++position) {
            for (AGraphVertex* member : MemberList(order[position])) {
                if (!SettingFromVertex(member)->IsValid()) {
                    first = position;
                    break;
                }
            }
        }
    } catch (...) {
        solution.clear();
        return false;
    }

    ABudgetScope<SolverBudgets> budgets(fSolverBudgets);
    unsigned long best = 0;
    for (std::size_t start = first + 1; start-- > 0;) {
        Solution candidate;
        bool complete = false;
        try {
            try {
                complete = WalkComponents(start, candidate, force);
            } catch (AQWNotFoundException const&) {
                complete = false;
            }
            const unsigned long weight = complete ? SolutionWeight(candidate) : 0;
            ClearAllTempValues();
            // A complete walk that changes nothing is no solution.
            if (complete && !candidate.empty() && (solution.empty() || weight < best)) {
                solution.swap(candidate);
                best = weight;
            }
        } catch (...) {
            try {
                ClearAllTempValues();
            } catch (...) {
            }
            solution.clear();
            return false;
        }
    }
    return !solution.empty();
}

AJobSettings::Solution AJobSettings::FindValidSolution(bool force) {
    Solution solution;
    if (!FindValidSolution(solution, force)) throw AQWNotFoundException();
    return solution;
}

void AJobSettings::ApplySolution(Solution const& solution, bool runHeuristics, bool force) {
    for (auto entry = solution.rbegin(); entry != solution.rend(); ++entry) {
        ASetting* setting = SettingFromCodeName(entry->first);
        const uint32_t state = setting->GetEnabledState();
        if (((state & kEnabledStateLockedBit) != 0 && !force) ||
            (state & kEnabledStateNotApplicableBit) != 0) {
            throw AQWNotReadyException();
        }
        setting->SetValue(entry->second, runHeuristics, true);
    }
}

void AJobSettings::MakeValid(bool runHeuristics, bool force) {
    const Solution solution = FindValidSolution(force);
    ApplySolution(solution, runHeuristics, force);
}

// --- searching one cycle

AJobSettings::ComponentSolution AJobSettings::FindComponentSolution(AFilterGraph* view) {
    if (view == nullptr) throw AQWBadParameterException();
    ABudgetScope<SolverBudgets> scope(fSolverBudgets);
    const std::vector<AGraphVertex*> vertices = view->GetVertices();
    if (vertices.empty()) throw AQWNotFoundException();
    SolverBudgets::Entry& budget = fSolverBudgets->For(vertices.front()->GetID());
    if (budget.fSpent) throw AQWNotFoundException();

    ComponentSolution result;
    unsigned long best = std::numeric_limits<unsigned long>::max();
    const enabled_state_filter filter(this, true, true, true, false, false, false, false, false);
    fSolverBudgets->fCurrent = &budget;
    try {
        for (unsigned long k = 1; k <= view->NumVertices() && best > k; ++k) {
            std::vector<AGraphVertex*> candidates;
            for (AGraphVertex* vertex : vertices) {
                if (filter(vertex)) candidates.push_back(vertex);
            }
            if (k > candidates.size()) break;
            std::vector<std::size_t> positions(k);
            for (std::size_t i = 0; i < k; ++i) positions[i] = i;
            do {
                std::vector<AGraphVertex*> subset = SubsetAt(candidates, positions);
                ComponentSolution found;
                if (!FindComponentSubsetSolution(view, subset, found)) continue;
                const unsigned long weight = VertexSetWeight(subset);
                if (weight >= best) continue;
                result.swap(found);
                best = weight;
                if (weight <= k) break;
            } while (NextCombination(positions, candidates.size()));
        }
    } catch (ABudgetSpent const&) {
        budget.fSpent = true;
    } catch (...) {
        fSolverBudgets->fCurrent = nullptr;
        throw;
    }
    fSolverBudgets->fCurrent = nullptr;
    if (result.empty()) throw AQWNotFoundException();
    for (auto const& entry : result) SettingFromVertex(entry.first)->SetTempValue(entry.second);
    return result;
}

bool AJobSettings::FindComponentSubsetSolution(AFilterGraph* view,
                                               std::vector<AGraphVertex*> subset,
                                               ComponentSolution& found) const {
    for (AGraphVertex* vertex : subset) SettingFromVertex(vertex)->ClearTempValue();
    bool solved = false;
    try {
        AFilterGraph restricted(view, subset);
        AAdjacencyListGraph copy(restricted);
        copy.ConvertToUndirected(false);
        solved = FindComponentSubsetPartitionSolution(view, subset, copy.ConnectedComponents(), 0,
                                                      found);
    } catch (...) {
        for (AGraphVertex* vertex : subset) SettingFromVertex(vertex)->ClearTempValue();
        throw;
    }
    for (AGraphVertex* vertex : subset) SettingFromVertex(vertex)->ClearTempValue();
    return solved;
}

bool AJobSettings::FindComponentSubsetPartitionSolution(
    AFilterGraph* view, std::vector<AGraphVertex*> subset,
    std::vector<std::vector<AGraphVertex*> > parts, long index, ComponentSolution& found) const {
    const long count = static_cast<long>(parts.size());
    if (index < 0 || index >= count) return false;
    std::vector<ASetting*> list;
    list.reserve(parts[index].size());
    for (AGraphVertex* vertex : parts[index]) list.push_back(SettingFromVertex(vertex));
    auto byCodeName = [](ASetting const* a, ASetting const* b) {
        return a->GetCodeName() < b->GetCodeName();
    };
    std::sort(list.begin(), list.end(), byCodeName);
    do {
        // Every order starts from the values the subset held when its try began.
        for (long i = index; i < count; ++i) {
            for (AGraphVertex* vertex : parts[i]) SettingFromVertex(vertex)->ClearTempValue();
        }
        for (ASetting* setting : list) setting->SetTempValue(setting->GetDefaultValue());
        if (index < count - 1) {
            if (FindComponentSubsetPartitionSolution(view, subset, parts, index + 1, found)) {
                return true;
            }
            continue;
        }
        if (fSolverBudgets != nullptr && fSolverBudgets->fCurrent != nullptr) {
            SolverBudgets::Entry& budget = *fSolverBudgets->fCurrent;
            if (budget.fLeft == 0) throw ABudgetSpent();
            --budget.fLeft;
        }
        ++gAttemptCount;
        if (IsValid(view)) {
            found = MakeVertexSolution(subset);
            return true;
        }
    } while (std::next_permutation(list.begin(), list.end(), byCodeName));
    return false;
}

std::vector<std::vector<AGraphVertex*> > AJobSettings::ComputeAllSubsets(
    std::vector<AGraphVertex*>::const_iterator first,
    std::vector<AGraphVertex*>::const_iterator last, unsigned long k,
    VertexPredicate const& predicate) {
    std::vector<std::vector<AGraphVertex*> > subsets;
    std::vector<AGraphVertex*> candidates;
    for (auto i = first; i != last; ++i) {
        if (!predicate || predicate(*i)) candidates.push_back(*i);
    }
    if (k == 0 || k > candidates.size()) return subsets;
    std::vector<std::size_t> positions(k);
    for (std::size_t i = 0; i < k; ++i) positions[i] = i;
    do {
        subsets.push_back(SubsetAt(candidates, positions));
    } while (NextCombination(positions, candidates.size()));
    return subsets;
}

AJobSettings::ComponentSolution AJobSettings::MakeVertexSolution(
    std::vector<AGraphVertex*>& vertices) {
    ComponentSolution solution;
    for (AGraphVertex* vertex : vertices) solution[vertex] = SettingFromVertex(vertex)->GetValue();
    return solution;
}

unsigned long AJobSettings::VertexSetWeight(std::vector<AGraphVertex*>& vertices) {
    unsigned long weight = 0;
    for (AGraphVertex* vertex : vertices) {
        weight = SaturatingAdd(weight, SettingFromVertex(vertex)->GetWeight());
    }
    return weight;
}

unsigned long AJobSettings::SolutionWeight(Solution const& solution) const {
    unsigned long weight = 0;
    for (auto const& entry : solution) {
        weight = SaturatingAdd(weight, SettingFromCodeName(entry.first)->GetWeight());
    }
    return weight;
}

}  // namespace com_qw_dropwell_util_2_3_3

namespace qwengine::testing {

void SetComponentAttemptBudget(unsigned long attempts) {
    com_qw_dropwell_util_2_3_3::gAttemptBudget = attempts;
}

void ResetComponentAttemptBudget() {
    com_qw_dropwell_util_2_3_3::gAttemptBudget =
        com_qw_dropwell_util_2_3_3::AJobSettings::kComponentAttemptBudget;
}

unsigned long ComponentAttemptBudget() {
    return com_qw_dropwell_util_2_3_3::gAttemptBudget;
}

unsigned long ComponentAttemptCount() {
    return com_qw_dropwell_util_2_3_3::gAttemptCount;
}

void ResetComponentAttemptCount() {
    com_qw_dropwell_util_2_3_3::gAttemptCount = 0;
}

}  // namespace qwengine::testing
