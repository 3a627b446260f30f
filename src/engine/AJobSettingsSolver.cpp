// AJobSettings: the validation map and the solver that makes a job valid by resetting
// settings to their defaults, searching cycles for their cheapest subsets within a budget of
// attempts.
#include <algorithm>
#include <any>
#include <atomic>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>

#include "engine/AComponentModel.h"
#include "engine/AJobSettings.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Read when a cycle gets its entry in a budget table; a later change does not touch entries that
// already exist.
std::atomic<unsigned long> gAttemptBudget{AJobSettings::kComponentAttemptBudget};
std::atomic<unsigned long> gAttemptCount{0};
// Set by a test hook: search cycles without the model, trying every order of every subset.
std::atomic<bool> gPlainSearch{false};
// Set by a test hook: walks read every setting they reach in full and compare values as
// values.
std::atomic<bool> gPlainWalk{false};

// The model's work a search may spend per attempt of its share (at least kMinWorkShare).
constexpr unsigned long kWorkPerAttempt = 256;
// A share of 10 attempts is raised to 256 for this purpose and allows 256 * 256 = 65536 units of
// work; a share of 1000 allows 256000.
constexpr unsigned long kMinWorkShare = 256;

// Raised inside a cycle's search when its attempts are spent; never leaves the search.
struct ABudgetSpent {};

// Adds without wrapping: the comparison subtracts from the maximum, so the test itself cannot
// overflow. A sum that would pass the maximum stays at it, so a very heavy set of changes never
// wraps round to a small weight and wins the search.
unsigned long SaturatingAdd(unsigned long a, unsigned long b) {
    return a > std::numeric_limits<unsigned long>::max() - b
               ? std::numeric_limits<unsigned long>::max()
               : a + b;
}

// The component's data is a pointer to its member list inside the map's fComponents. The local
// std::any copies just that pointer, so the returned reference outlives it, but it is good only as
// long as fComponents is left alone.
std::vector<AGraphVertex*> const& MemberList(AGraphVertex const* componentVertex) {
    const std::any data = componentVertex->GetData();
    std::vector<AGraphVertex*> const* const* list =
        std::any_cast<std::vector<AGraphVertex*> const*>(&data);
    if (list == nullptr || *list == nullptr) throw AQWInternalException();
    return **list;
}

// The next k-subset of positions 0..n-1 in lexicographic order; false after the last.
bool NextCombination(std::vector<std::size_t>& positions, std::size_t n) {
    // Finds the last position that can still move up and packs those after it right behind it.
    // With n = 4 and k = 2, {0,3} has its second position at the limit 3, so the first becomes 1
    // and the second 2, giving {1,2}. An empty list returns false at once, so a do-while around it
    // runs exactly once. k must not exceed n, as the limit is unsigned.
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
    // Positions {0,2} give candidates[2] followed by candidates[0].
    std::vector<AGraphVertex*> subset;
    subset.reserve(positions.size());
    for (std::size_t i = positions.size(); i > 0; --i)
        subset.push_back(candidates[positions[i - 1]]);
    return subset;
}

}  // namespace

// The attempts each cycle (keyed by the lowest vertex id of the cycle) has left in one
// search, and the share of the search of the cycle under way.
struct AJobSettings::SolverBudgets {
    // What one cycle has left over all the searches that share the table; FindComponentSolution
    // takes off what each search used.
    struct Entry {
        unsigned long fPool;
    };
    struct Search {
        unsigned long fLeft = 0;
        // The model's evaluations and the subsets and prefixes it weighs, bounded so that
        // rejecting without attempts never runs unbounded.
        unsigned long fWorkLimit = 0;
    };
    // An entry is made with the full budget when a cycle is first asked for. The reference stays
    // good while other cycles are added, because std::map does not move its elements.
    Entry& For(unsigned long key) {
        auto found = fEntries.find(key);
        if (found == fEntries.end())
            found =
                fEntries.emplace(key, Entry{gAttemptBudget.load(std::memory_order_relaxed)}).first;
        return found->second;
    }
    std::map<unsigned long, Entry> fEntries;
    // The search of a cycle under way.
    Search* fCurrent = nullptr;
};

namespace {

// Installs a budget table for one search unless one is in place, and removes it again.
template <class Table>
class ABudgetScope {
public:
    // The outermost scope finds the slot empty and installs its own table; a nested one finds it
    // filled and leaves it. This is how every walk of FindValidChanges draws on the same pools,
    // while a direct call to FindComponentSolution gets a table for itself.
    explicit ABudgetScope(Table*& slot) : fSlot(slot), fOwn(slot == nullptr) {
        if (fOwn) fSlot = &fTable;
    }
    // Just the scope that installed the table clears the slot; a nested scope doing so would take
    // the pools away from the walks still to come.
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

// The components in an order where each comes after the components it depends on, ties
// (components free at the same time) going to the smallest code name among the members, so
// that the order does not depend on the order in which the settings entered the job. A cycle
// among components (a companion depending on its base's component) is broken at its
// smallest name.
std::vector<AGraphVertex*> CodeNameTopologicalOrder(AAdjacencyListGraph& graph,
                                                    std::vector<std::size_t> const& nameRank) {
    // Repeatedly takes the ready component with the smallest name rank and releases its targets.
    // With edges X to Y and a free component Z, whose smallest names are c, a and b, the ranks are
    // X 2, Y 0 and Z 1: Y must wait, so the order is Z, X, Y.
    const std::vector<AGraphVertex*> components = graph.GetVertices();
    const std::size_t count = components.size();
    // Component vertices are numbered 1 .. count in the order they were added.
    auto positionOf = [count](AGraphVertex const* vertex) {
        const unsigned long id = vertex->GetID();
        // The arrays below are indexed by id - 1, so an id outside 1 .. count must stop the
        // computation here.
        if (id == 0 || id > count) throw AQWInternalException();
        return static_cast<std::size_t>(id - 1);
    };
    // Each component's smallest name, as its place in code-name order.
    std::vector<std::size_t> keys(count, std::numeric_limits<std::size_t>::max());
    for (std::size_t c = 0; c < count; ++c) {
        if (positionOf(components[c]) != c) throw AQWInternalException();
        for (AGraphVertex* member : MemberList(components[c])) {
            const unsigned long id = member->GetID();
            if (id >= nameRank.size()) throw AQWInternalException();
            // nameRank is indexed by the id of a setting's vertex, not of a component's vertex. A
            // component of settings ranked 7, 2 and 5 gets key 2.
            keys[c] = std::min(keys[c], nameRank[id]);
        }
    }
    // Ranks by name, so that the queue compares numbers.
    std::vector<std::size_t> byName(count);
    for (std::size_t c = 0; c < count; ++c) byName[c] = c;
    std::stable_sort(byName.begin(), byName.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::size_t> rank(count);
    for (std::size_t r = 0; r < count; ++r) rank[byName[r]] = r;
    // Counts the edges from other components that are still to be served. An edge from a component
    // to itself is left out, or the component would wait for itself for ever.
    std::vector<std::size_t> waiting(count, 0);
    for (AGraphVertex* component : components) {
        for (AGraphEdge* edge : component->GetOutEdges()) {
            if (edge->GetTarget() != component) ++waiting[positionOf(edge->GetTarget())];
        }
    }
    std::set<std::size_t> ready;  // ranks
    std::vector<char> done(count, 0);
    for (std::size_t c = 0; c < count; ++c) {
        if (waiting[c] == 0) ready.insert(rank[c]);
    }
    std::vector<AGraphVertex*> order;
    order.reserve(count);
    std::size_t nextLeft = 0;  // the smallest rank that may still be left
    while (order.size() < count) {
        // Nothing is ready but components remain, so they wait on each other in a cycle. The
        // smallest rank not yet placed is forced in. nextLeft never has to go back, since a placed
        // component stays placed.
        if (ready.empty()) {
            while (done[byName[nextLeft]] != 0) ++nextLeft;
            ready.insert(nextLeft);
        }
        const std::size_t c = byName[*ready.begin()];
        ready.erase(ready.begin());
        // A component is placed once, even if its rank should come up again.
        if (done[c] != 0) continue;
        done[c] = 1;
        order.push_back(components[c]);
        for (AGraphEdge* edge : components[c]->GetOutEdges()) {
            const std::size_t target = positionOf(edge->GetTarget());
            if (target == c || done[target] != 0) continue;
            // Takes off one for each edge, matching the count made above, and releases the target
            // when its last source has been placed. Targets that were forced in early have already
            // been dropped by the check on done.
            if (waiting[target] > 0 && --waiting[target] == 0) ready.insert(rank[target]);
        }
    }
    return order;
}

}  // namespace

bool AJobSettings::VertexCodeNameOrder::operator()(AGraphVertex const* a,
                                                   AGraphVertex const* b) const {
    // Ordering by name and not by address or id keeps the choice among equally light subsets
    // independent of how the job was put together.
    return SettingFromVertex(a)->GetCodeName() < SettingFromVertex(b)->GetCodeName();
}

// --- the validation map

void AJobSettings::ComputeValidationMap() {
    // Builds the map in stages that depend on each other: name ranks, components, the edges
    // between them, their order, the lists by position and last the recorded inputs. A failure at
    // any stage discards what was built, so no half-filled map is left for a search. Exceptions
    // not derived from std::exception leave as AQWInternalException.
    try {
        DiscardValidationMap();
        ValidationMap& map = *fValidationMap;
        // The index holds the settings in code-name order.
        unsigned long largestID = 0;
        for (auto const& entry : fIndex) largestID = std::max(largestID, entry.second->GetID());
        // Indexed by vertex id, hence one more than the largest id; ids without a setting keep the
        // maximum, which NameRank rejects. If ids 1, 2 and 3 are named C, A and B, the ranks
        // become 2, 0 and 1.
        map.fNameRank.assign(static_cast<std::size_t>(largestID) + 1,
                             std::numeric_limits<std::size_t>::max());
        std::size_t rank = 0;
        for (auto const& entry : fIndex) map.fNameRank[entry.second->GetID()] = rank++;
        // Settings that depend on each other in a cycle land in one component, and a setting
        // outside any cycle gets a component of its own.
        map.fComponents = fGraph->StronglyConnectedComponents();
        std::unordered_map<AGraphVertex const*, AGraphVertex*> componentOf;
        std::unordered_map<ASetting const*, AGraphVertex*> vertexOf;
        for (std::vector<AGraphVertex*> const& members : map.fComponents) {
            AGraphVertex* component = map.fComponentGraph.AddVertex();
            // Stores the address of the element inside fComponents, so that vector must not grow
            // or be reordered once this loop has begun.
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
                    // Several dependencies between the same two components are reduced to one
                    // edge. An edge inside a cycle has the same component at both ends, which is
                    // why the ordering passes over such edges.
                    if (!map.fComponentGraph.IsAdjacent(component, target)) {
                        map.fComponentGraph.AddEdge(component, target);
                    }
                }
                ASetting* setting = SettingFromVertex(member);
                // The enabled-state companion gets an edge to the component of the setting it
                // governs, although the setting graph need not hold one. This places the companion
                // first, so a walk has settled it before it reads the setting's enabled state. A
                // setting that is itself an enabled state needs no such edge.
                if (setting->IsEnabledState()) continue;
                ASetting* companion = setting->GetEnabledStateSetting(false);
                if (companion == nullptr) continue;
                const auto found = vertexOf.find(companion);
                // A companion that is not among the graph's vertices cannot be placed in the
                // order, so the map is given up.
                if (found == vertexOf.end()) throw AQWInternalException();
                AGraphVertex* source = componentFor(found->second);
                if (!map.fComponentGraph.IsAdjacent(source, component)) {
                    map.fComponentGraph.AddEdge(source, component);
                }
            }
        }
        map.fOrder = CodeNameTopologicalOrder(map.fComponentGraph, map.fNameRank);
        map.fOrderSettings.reserve(map.fOrder.size());
        for (AGraphVertex* component : map.fOrder) {
            std::vector<ASetting*> settings;
            for (AGraphVertex* member : MemberList(component))
                settings.push_back(SettingFromVertex(member));
            map.fOrderSettings.push_back(std::move(settings));
        }
        const std::size_t positions = map.fOrder.size();
        // These lists run parallel to fOrder. A component with several members keeps a null vertex
        // and empty lists, and the null vertex is how WalkComponents and ReadsThroughMap recognise
        // a cycle.
        map.fOrderDependencies.assign(positions, std::vector<ASetting*>());
        map.fOrderReads.assign(positions, std::vector<ASetting*>());
        map.fOrderVertex.assign(positions, nullptr);
        // Reads the link already stored on the setting, where the loop above went through
        // GetEnabledStateSetting.
        auto companionOf = [](ASetting const* setting) {
            return setting->IsEnabledState() ? nullptr : setting->fEnabledStateLink;
        };
        for (std::size_t p = 0; p < positions; ++p) {
            std::vector<AGraphVertex*> const& members = MemberList(map.fOrder[p]);
            if (members.size() != 1) continue;
            AGraphVertex* vertex = members.front();
            map.fOrderVertex[p] = vertex;
            std::vector<ASetting*>& dependencies = map.fOrderDependencies[p];
            for (AGraphEdge* edge : vertex->GetInEdges()) {
                dependencies.push_back(SettingFromVertex(edge->GetSource()));
            }
            // What a change must touch before the setting has to be evaluated again: its
            // dependencies, their companions and its own companion. ReadsChanged goes through this
            // list, so anything missing from it would let a walk take a setting for unchanged.
            std::vector<ASetting*>& reads = map.fOrderReads[p];
            reads = dependencies;
            for (ASetting* dependency : dependencies) {
                if (ASetting* companion = companionOf(dependency)) reads.push_back(companion);
            }
            if (ASetting* companion = companionOf(map.fOrderSettings[p].front())) {
                reads.push_back(companion);
            }
        }
        // Recorded last, when the map is complete, so that EnsureValidationMap can later tell
        // whether the job still looks as it did here.
        ValidationMapInputs(map.fInputs);
    } catch (std::exception const&) {
        DiscardValidationMap();
        throw;
    } catch (...) {
        DiscardValidationMap();
        throw AQWInternalException();
    }
}

// Flattens the index and the graph into one list of numbers, with pointers turned into integers,
// so that two states of the job are compared with a plain vector comparison. The order of the
// entries matters as much as their values. Any new structure the map comes to depend on must be
// added here, or a stale map would be taken for current.
void AJobSettings::ValidationMapInputs(std::vector<std::uintptr_t>& inputs) const {
    inputs.clear();
    auto add = [&inputs](void const* pointer) {
        inputs.push_back(reinterpret_cast<std::uintptr_t>(pointer));
    };
    for (auto const& entry : fIndex) {
        add(entry.second);
        inputs.push_back(entry.second->GetID());
        ASetting* setting = SettingFromVertex(entry.second);
        add(setting);
        if (setting->IsEnabledState()) {
            // The marker tells whether a companion pointer follows, so that entries of different
            // length cannot be mistaken for each other.
            inputs.push_back(1);
        } else {
            inputs.push_back(0);
            add(setting->GetEnabledStateSetting(false));
        }
    }
    for (AGraphVertex const* vertex : static_cast<AGraph const&>(*fGraph).GetVertices()) {
        add(vertex);
        inputs.push_back(vertex->GetID());
        add(SettingFromVertex(vertex));
        // The count goes in front of the edges for the same reason: without it, an edge moved from
        // one list to the next could yield the same numbers.
        inputs.push_back(vertex->GetOutEdges().size());
        for (AGraphEdge const* edge : vertex->GetOutEdges()) {
            add(edge);
            inputs.push_back(edge->GetID());
            add(edge->GetTarget());
        }
        inputs.push_back(vertex->GetInEdges().size());
        for (AGraphEdge const* edge : vertex->GetInEdges()) {
            add(edge);
            inputs.push_back(edge->GetID());
            add(edge->GetSource());
        }
    }
}

// Keeps the map when it is filled and its recorded inputs still match. An immutable job skips even
// the comparison. ResetToDefaults does not come this way and rebuilds the map whenever the job is
// not immutable.
void AJobSettings::EnsureValidationMap() {
    ValidationMap& map = *fValidationMap;
    if (!map.fOrder.empty()) {
        if (fImmutable) return;
        std::vector<std::uintptr_t> inputs;
        inputs.reserve(map.fInputs.size());
        bool same = false;
        try {
            ValidationMapInputs(inputs);
            same = inputs == map.fInputs;
        } catch (...) {
            // If the inputs cannot be collected they count as changed, and ComputeValidationMap
            // then reports whatever is wrong.
            same = false;
        }
        if (same) return;
    }
    ComputeValidationMap();
}

// --- finding a solution

void AJobSettings::ClearAllTempValues() const {
    // Goes through every setting of the index. FindValidChanges uses it after a failure, when it
    // is not known how far a walk had got.
    for (auto const& entry : fIndex) SettingFromVertex(entry.second)->ClearTempValue();
}

std::size_t AJobSettings::NameRank(AGraphVertex const* vertex) const {
    std::vector<std::size_t> const& ranks = fValidationMap->fNameRank;
    const unsigned long id = vertex->GetID();
    // The bounds check catches a vertex newer than the map, the maximum one that had no setting
    // when the ranks were made.
    if (id >= ranks.size() || ranks[id] == std::numeric_limits<std::size_t>::max())
        throw AQWInternalException();
    return ranks[id];
}

// Tells whether the lists held by the map may stand in for reading the setting's edges. Every
// condition must hold; otherwise the callers fall back on the setting's own, fuller evaluation,
// which costs time but not correctness. A cycle has no vertex at its position and answers false.
bool AJobSettings::ReadsThroughMap(std::size_t position) const {
    ValidationMap const& map = *fValidationMap;
    AGraphVertex const* vertex = map.fOrderVertex[position];
    if (vertex == nullptr) return false;
    ASetting const* setting = map.fOrderSettings[position].front();
    // What reading the graph in place would find: the same vertex, so the same in-edges.
    return !setting->fDependenciesCache && setting->fJobSettings == this &&
           setting->fIndexedVertex == vertex &&
           setting->fIndexedName == setting->fCodeName.GetCFString();
}

// Works because a walk uses it just when no setting held a temporary value at the start, so any
// found now was put there by this walk.
bool AJobSettings::ReadsChanged(std::size_t position) const {
    for (ASetting const* read : fValidationMap->fOrderReads[position]) {
        if (!read->fTempValue.empty()) return true;
    }
    return false;
}

// Runs through the components from start to the end, resetting the setting at start even when it
// is valid and later ones where they are invalid. Each new value is set as a temporary value, so
// that the settings after it are judged against it, and is listed in candidate. False means that
// some setting cannot be repaired. The temporary values stay for the caller to clear.
bool AJobSettings::WalkComponents(std::size_t start, Changes& candidate, bool force,
                                  WalkStart const& known) {
    ValidationMap const& map = *fValidationMap;
    std::vector<AGraphVertex*> const& order = map.fOrder;
    for (std::size_t position = start; position < order.size(); ++position) {
        if (map.fOrderVertex[position] != nullptr) {
            ASetting* setting = map.fOrderSettings[position].front();
            const uint32_t state = setting->GetEnabledState();
            // A setting that does not apply is neither checked nor reset, even when the walk
            // starts at it.
            if ((state & kEnabledStateNotApplicableBit) != 0) continue;
            if (known.fKnown) {
                // Nothing it reads (by the map's lists) changed in this walk: valid as before
                // the walks.
                const bool throughMap = ReadsThroughMap(position);
                // All four conditions are needed: the start must be reset whatever its validity, a
                // setting that was invalid before must be looked at, and the two checks on reads
                // ensure that the earlier verdict still holds.
                if (position != start && known.fValid[position] != 0 && throughMap &&
                    !ReadsChanged(position))
                    continue;
                if (!setting->IsUnconstrained() && throughMap) {
                    std::vector<ASetting*> const& dependencies = map.fOrderDependencies[position];
                    const ASetting::AWalkReading reading =
                        setting->WalkReading(dependencies.data(), dependencies.size());
                    // From here on the setting is either invalid or the start of the walk.
                    if (reading.fValid && position != start) continue;
                    // Without force a locked setting keeps its value. That is harmless if it is
                    // valid, but an invalid one cannot be repaired and ends the walk.
                    if ((state & kEnabledStateLockedBit) != 0 && !force) {
                        if (reading.fValid) continue;
                        return false;
                    }
                    // Resetting to the default is the one repair known here, so a setting without
                    // a default ends the walk.
                    if (!reading.fHasDefault) return false;
                    ASettingValueResource value =
                        setting->ResolveValueReference(reading.fDefaultRef);
                    if (value.empty()) return false;
                    // A setting already at its default is not listed. A walk that starts at such a
                    // setting may therefore finish with an empty list, which FindValidChanges does
                    // not count as a solution.
                    if (!setting->IsCurrentValue(value, reading.fDefaultRef, reading)) {
                        setting->SetTempValue(value);
                        candidate.push_back(Change{NameRank(map.fOrderVertex[position]), setting,
                                                   std::move(value)});
                    }
                    continue;
                }
            }
            // The fuller path, for settings whose reads cannot go through the map, for
            // unconstrained ones and for searches without known validity. It takes the same
            // decisions as the branch above.
            ASettingValueResource value;
            const bool valid = setting->ValidityAndDefault(value);
            if (valid && position != start) continue;
            if ((state & kEnabledStateLockedBit) != 0 && !force) {
                if (valid) continue;
                return false;
            }
            if (value.empty()) return false;
            if (value != setting->GetValue()) {
                candidate.push_back(Change{NameRank(map.fOrderVertex[position]), setting, value});
                setting->SetTempValue(value);
            }
            continue;
        }
        // A cycle has no order in which its settings could be reset one by one, so it is checked
        // and solved as a whole. Unlike a single setting, a valid cycle is left alone even at the
        // start.
        std::vector<AGraphVertex*> const& members = MemberList(order[position]);
        AFilterGraph view(fGraph.get(), members);
        if (IsValid(&view)) continue;
        // FindComponentSolution has already set the temporary values, so here they just need
        // listing. If it finds nothing it throws AQWNotFoundException, which ends this walk but
        // not the search.
        for (auto const& entry : FindComponentSolution(&view)) {
            candidate.push_back(
                Change{NameRank(entry.first), SettingFromVertex(entry.first), entry.second});
        }
    }
    return true;
}

// Marks the invalid components and everything they depend on, directly or not. For the order A, B,
// C, D with A leading to B, B to C, and just C invalid, A, B and C are marked and first is 2. If
// nothing is invalid, first is the size of the order. With known.fKnown set, it also notes the
// validity of each single setting for the walks.
std::vector<char> AJobSettings::RelevantComponents(std::size_t& first, WalkStart& known) const {
    ValidationMap const& map = *fValidationMap;
    std::vector<AGraphVertex*> const& order = map.fOrder;
    // Component vertices are numbered 1 .. size in the order they were added.
    std::vector<std::size_t> position(order.size(), 0);
    for (std::size_t p = 0; p < order.size(); ++p) {
        const unsigned long id = order[p]->GetID();
        if (id == 0 || id > order.size()) throw AQWInternalException();
        // The inverse of fOrder: from a component's id to its place in the order.
        position[id - 1] = p;
    }
    std::vector<char> relevant(order.size(), 0);
    std::vector<std::size_t> pending;
    first = order.size();
    if (known.fKnown) known.fValid.assign(order.size(), 0);
    for (std::size_t p = 0; p < order.size(); ++p) {
        if (known.fKnown && map.fOrderVertex[p] != nullptr) {
            ASetting const* setting = map.fOrderSettings[p].front();
            bool valid = true;
            // Counts as valid because WalkComponents passes over such settings too.
            if ((setting->GetEnabledState() & kEnabledStateNotApplicableBit) != 0) {
                valid = true;
            } else if (!setting->IsUnconstrained() && ReadsThroughMap(p)) {
                std::vector<ASetting*> const& dependencies = map.fOrderDependencies[p];
                valid = setting->WalkReading(dependencies.data(), dependencies.size()).fValid;
            } else {
                valid = setting->IsValid();
            }
            known.fValid[p] = valid ? 1 : 0;
            if (!valid) {
                relevant[p] = 1;
                pending.push_back(p);
                if (first == order.size()) first = p;
            }
            continue;
        }
        // Cycles come here in either mode, and so do single settings when nothing is recorded for
        // the walks. One invalid member is enough to mark the component.
        for (ASetting const* setting : map.fOrderSettings[p]) {
            if (!setting->IsValid()) {
                relevant[p] = 1;
                pending.push_back(p);
                if (first == order.size()) first = p;
                break;
            }
        }
    }
    // Dependencies and companions, followed back from the invalid settings.
    while (!pending.empty()) {
        const std::size_t p = pending.back();
        pending.pop_back();
        for (AGraphEdge* edge : order[p]->GetInEdges()) {
            const unsigned long id = edge->GetSource()->GetID();
            if (id == 0 || id > order.size()) throw AQWInternalException();
            const std::size_t source = position[id - 1];
            // Marking before pushing puts each component on the stack once, so the loop ends even
            // where the components form a cycle.
            if (relevant[source] != 0) continue;
            relevant[source] = 1;
            pending.push_back(source);
        }
    }
    return relevant;
}

// Wraps FindValidChanges for callers that want values by code name. A job that is already valid
// gives true with an empty solution.
bool AJobSettings::FindValidSolution(Solution& solution, bool force) {
    solution.clear();
    Changes changes;
    if (!FindValidChanges(changes, force)) return false;
    try {
        for (Change const& change : changes) {
            // The changes arrive in code-name order, so the end is the right hint for each
            // insertion.
            solution.emplace_hint(solution.end(), change.fSetting->GetCodeName(), change.fValue);
        }
    } catch (...) {
        solution.clear();
        return false;
    }
    return true;
}

// Tries one walk from each position, beginning at the first invalid component and going back to
// the start of the order, and keeps the lightest complete one. A start after the first invalid
// component is pointless, because that walk would never reach it. The settings keep their values;
// the winning changes come back in solution, in code-name order. Failures are reported as false
// and not thrown.
bool AJobSettings::FindValidChanges(Changes& solution, bool force) {
    solution.clear();
    std::size_t first = 0;
    std::vector<char> relevant;
    WalkStart known;
    try {
        if (IsValid()) return true;
        EnsureValidationMap();
        known.fKnown = !gPlainWalk.load(std::memory_order_relaxed);
        for (std::vector<ASetting*> const& settings : fValidationMap->fOrderSettings) {
            for (ASetting const* setting : settings) {
                // The recorded validity lets walks skip settings, which requires that values
                // depend on nothing but the lists in the map. One temporary value or one value
                // heuristic anywhere in the job turns the shortcut off for the whole search.
                if (!setting->fTempValue.empty() || !setting->fGetValueHeuristics.empty() ||
                    !setting->fGetValidValuesHeuristics.empty())
                    known.fKnown = false;
            }
        }
        relevant = RelevantComponents(first, known);
    } catch (...) {
        solution.clear();
        return false;
    }

    // Opened before the first walk, so that all walks together stay within one budget for each
    // cycle.
    ABudgetScope<SolverBudgets> budgets(fSolverBudgets);
    unsigned long best = 0;
    // One list for every walk's changes; a winner's list changes places with it.
    Changes candidate;
    try {
        candidate.reserve(fIndex.size());
    } catch (...) {
        solution.clear();
        return false;
    }
    // The decrement sits in the condition, so the unsigned counter stops cleanly at 0: with first
    // = 2 the starts are 2, 1 and 0.
    for (std::size_t start = first + 1; start-- > 0;) {
        candidate.clear();
        bool complete = false;
        try {
            try {
                complete = WalkComponents(start, candidate, force, known);
            } catch (AQWNotFoundException const&) {
                // This walk met a cycle that could not be solved; a walk from an earlier start may
                // still succeed.
                complete = false;
            }
            // A walk changes later settings only where they are invalid when reached; the
            // setting it starts at it resets even when valid, and that change counts only
            // when the setting can bear on an invalid one.
            if (complete && relevant[start] == 0) {
                // The start has no bearing on any invalid setting, so resetting it would change a
                // valid setting for nothing. If it is among the changes the walk is dropped; if it
                // was already at its default, the walk still counts.
                for (ASetting const* setting : fValidationMap->fOrderSettings[start]) {
                    for (Change const& change : candidate) {
                        if (change.fSetting == setting) complete = false;
                    }
                }
            }
            unsigned long weight = 0;
            if (complete) {
                for (Change const& change : candidate)
                    weight = SaturatingAdd(weight, change.fSetting->GetWeight());
            }
            // Every setting of the job is a member of one component.
            for (std::vector<ASetting*> const& settings : fValidationMap->fOrderSettings) {
                for (ASetting* setting : settings) {
                    // The next walk has to begin from the job's real values, whether this one
                    // succeeded or not.
                    if (!setting->fTempValue.empty()) setting->ClearTempValue();
                }
            }
            // A complete walk that changes nothing is no solution.
            if (complete && !candidate.empty() && (solution.empty() || weight < best)) {
                // The comparison is strict, so of equally light walks the one tried first wins,
                // which is the one with the latest start. Swapping hands the old winner's storage
                // to the next walk.
                solution.swap(candidate);
                best = weight;
            }
        } catch (...) {
            // Any other exception ends the search. All temporary values are cleared first, because
            // a value left behind would be read as the setting's own.
            try {
                ClearAllTempValues();
            } catch (...) {
            }
            solution.clear();
            return false;
        }
    }
    // Into code-name order (each setting once, so the ranks differ), sorting the ranks alone.
    try {
        // Pairs each rank with its place in solution, so that small number pairs are sorted and
        // each change is moved once. Ranks 5, 1, 3 give the pairs (1,1), (3,2), (5,0).
        std::vector<std::pair<std::size_t, std::size_t> > ranks;
        ranks.reserve(solution.size());
        for (std::size_t i = 0; i < solution.size(); ++i) ranks.emplace_back(solution[i].fRank, i);
        std::sort(ranks.begin(), ranks.end());
        Changes sorted;
        sorted.reserve(solution.size());
        for (auto const& rank : ranks) sorted.push_back(std::move(solution[rank.second]));
        solution.swap(sorted);
    } catch (...) {
        solution.clear();
        return false;
    }
    return !solution.empty();
}

// The same search for callers that prefer an exception to a false. A valid job returns an empty
// solution and does not throw.
AJobSettings::Solution AJobSettings::FindValidSolution(bool force) {
    Solution solution;
    if (!FindValidSolution(solution, force)) throw AQWNotFoundException();
    return solution;
}

// Applies the changes from the last code name to the first. The enabled state is read just before
// each change, since the changes already made may have altered it. When a locked or inapplicable
// setting stops the run, the changes made before it remain.
void AJobSettings::ApplyChanges(Changes const& changes, bool runHeuristics, bool force) {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        ASetting* setting = change->fSetting;
        const uint32_t state = setting->GetEnabledState();
        if (((state & kEnabledStateLockedBit) != 0 && !force) ||
            (state & kEnabledStateNotApplicableBit) != 0) {
            throw AQWNotReadyException();
        }
        setting->SetValue(change->fValue, runHeuristics, true);
    }
}

// Does the same for a solution keyed by code name, looking each setting up in this job. The map is
// ordered by name, so both methods apply their entries in the same order.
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

// True when each invalid setting already holds its default. Since the solver repairs by resetting
// to defaults, it has nothing left to offer such a job, and MakeValid accepts it after its repair
// rounds.
bool AJobSettings::OnlyUnchangeableInvalidSettings() const {
    for (auto const& entry : fIndex) {
        ASetting const* setting = SettingFromVertex(entry.second);
        if (!setting->IsValid() && setting->GetDefaultValue() != setting->GetValue()) return false;
    }
    return true;
}

// Searches, applies and, if heuristics may run, repairs what they disturbed. A failure of the
// first search throws before anything is changed. Without heuristics nothing can move the values
// after they are applied, so the method ends there.
void AJobSettings::MakeValid(bool runHeuristics, bool force) {
    Changes changes;
    if (!FindValidChanges(changes, force)) throw AQWNotFoundException();
    ApplyChanges(changes, runHeuristics, force);
    if (!runHeuristics) return;
    // The set-value heuristics ran as the solution was applied and may have moved settings
    // the search had settled: search again from where they left the job, a bounded number of
    // rounds, until it is valid or a round changes nothing.
    for (unsigned int round = 0; round < kMaxRepairRounds && !IsValid(); ++round) {
        Changes next;
        // A repair round without a solution ends the loop and does not throw yet; the check after
        // the loop decides whether the state reached is acceptable.
        if (!FindValidChanges(next, force)) break;
        std::map<AQWString, AQWString> before;
        SaveJobSettingsState(before);
        ApplyChanges(next, true, force);
        std::map<AQWString, AQWString> after;
        SaveJobSettingsState(after);
        // The heuristics undid everything this round applied, so another round would start from
        // the same state.
        if (after == before) break;
    }
    if (!IsValid() && !OnlyUnchangeableInvalidSettings()) throw AQWNotFoundException();
}

// --- searching one cycle

namespace {

// Charges one attempt to the search under way (if any) and counts it.
template <class Search>
void ChargeAttempt(Search* search) {
    // With no search under way there is no limit, but the attempt still counts. The test comes
    // before the decrement, so a share of 3 allows three attempts and the fourth call throws.
    if (search != nullptr) {
        if (search->fLeft == 0) throw ABudgetSpent();
        --search->fLeft;
    }
    gAttemptCount.fetch_add(1, std::memory_order_relaxed);
}

// Clears the temporary values of a subset's settings when it goes out of scope.
class ATempValuesGuard {
public:
    // Clears on entry as well, so that values left from earlier work cannot influence the first
    // attempt. It holds just a reference, so the vector must outlive the guard.
    explicit ATempValuesGuard(std::vector<AGraphVertex*> const& vertices) : fVertices(vertices) {
        Clear();
    }
    // May run while another exception is passing through, where a second one would end the
    // program, so failures are swallowed.
    ~ATempValuesGuard() {
        try {
            Clear();
        } catch (...) {
        }
    }
    ATempValuesGuard(ATempValuesGuard const&) = delete;
    ATempValuesGuard& operator=(ATempValuesGuard const&) = delete;
    void Clear() {
        for (AGraphVertex* vertex : fVertices)
            AJobSettings::SettingFromVertex(vertex)->ClearTempValue();
    }

private:
    std::vector<AGraphVertex*> const& fVertices;
};

}  // namespace

// Handed to the model of a cycle, and computed over the whole job because a heuristic need not sit
// on a member of that cycle.
bool AJobSettings::JobHasValueHeuristics() const {
    for (auto const& entry : fIndex) {
        if (!SettingFromVertex(entry.second)->GetGetValueHeuristics().empty()) return true;
    }
    return false;
}

// Solves one cycle: takes a share of its attempts, looks for the lightest subset of members whose
// reset makes the cycle valid, and returns their values. The values are also left in place as
// temporary values for the rest of the walk. Throws AQWNotFoundException when the view is empty,
// the attempts are used up or nothing was found.
AJobSettings::ComponentSolution AJobSettings::FindComponentSolution(AFilterGraph* view) {
    if (view == nullptr) throw AQWBadParameterException();
    ABudgetScope<SolverBudgets> scope(fSolverBudgets);
    const std::vector<AGraphVertex*> vertices = view->GetVertices();
    if (vertices.empty()) throw AQWNotFoundException();
    SolverBudgets::Entry& budget = fSolverBudgets->For(vertices.front()->GetID());
    if (budget.fPool == 0) throw AQWNotFoundException();
    // This search's share of what the cycle has left: half, rounded up, so that every later
    // walk still finds attempts and all of them together stay within the budget.
    SolverBudgets::Search search;
    // If each search used up its share, a pool of 10 would be dealt out as 5, 3, 1 and 1. Rounding
    // up matters at the end: a pool of 1 gives a share of 1 and not 0.
    search.fLeft = budget.fPool - budget.fPool / 2;
    // The model's work scales with the share, with a floor so that a small share still
    // leaves room to weigh the first subsets.
    const unsigned long workShare = std::max(search.fLeft, kMinWorkShare);
    // Compares by division first, so that the product cannot overflow.
    search.fWorkLimit = workShare > std::numeric_limits<unsigned long>::max() / kWorkPerAttempt
                            ? std::numeric_limits<unsigned long>::max()
                            : workShare * kWorkPerAttempt;
    // Remembered because fLeft goes down during the search; the difference is what the pool is
    // charged.
    const unsigned long share = search.fLeft;

    // The settings that may change, in code-name order: equally light subsets are chosen by
    // their members' names, whatever order the settings entered the job in.
    const enabled_state_filter filter(this, true, true, true, false, false, false, false, false);
    std::vector<AGraphVertex*> candidates;
    for (AGraphVertex* vertex : vertices) {
        if (filter(vertex)) candidates.push_back(vertex);
    }
    std::stable_sort(candidates.begin(), candidates.end(), VertexCodeNameOrder());

    ComponentSolution result;
    // ChargeAttempt finds the search through this pointer. It points to a local variable, so it
    // has to be reset on every way out.
    fSolverBudgets->fCurrent = &search;
    try {
        bool searched = false;
        if (!gPlainSearch.load(std::memory_order_relaxed)) {
            std::vector<ASetting*> members;
            members.reserve(vertices.size());
            for (AGraphVertex* vertex : vertices) members.push_back(SettingFromVertex(vertex));
            AComponentModel model(members, JobHasValueHeuristics());
            // The model may decline a cycle, and then the plain search takes over with the same
            // share.
            if (model.Usable()) {
                SearchComponentWithModel(view, model, candidates, result);
                searched = true;
            }
        }
        if (!searched) SearchComponentPlainly(view, candidates, result);
    } catch (ABudgetSpent const&) {
    } catch (...) {
        // The pool is charged on this path too, so that attempts made before a failure are not
        // handed out again.
        fSolverBudgets->fCurrent = nullptr;
        budget.fPool -= share - search.fLeft;
        throw;
    }
    fSolverBudgets->fCurrent = nullptr;
    // Also reached when the attempts ran out in mid-search. The best solution found until then is
    // in result and is used, though a lighter one may exist.
    budget.fPool -= share - search.fLeft;
    if (result.empty()) throw AQWNotFoundException();
    // Both searches clear their temporary values, so the chosen ones are set again here for the
    // components that come after the cycle.
    for (auto const& entry : result) SettingFromVertex(entry.first)->SetTempValue(entry.second);
    return result;
}

// Tries subsets by growing size and keeps the lightest that works. It takes k as the least a
// subset of k members can weigh: after a solution of weight 3, size 2 is still searched, but size
// 3 cannot be lighter and the loop ends.
void AJobSettings::SearchComponentPlainly(AFilterGraph* view,
                                          std::vector<AGraphVertex*> const& candidates,
                                          ComponentSolution& result) {
    unsigned long best = std::numeric_limits<unsigned long>::max();
    for (unsigned long k = 1; k <= view->NumVertices() && best > k; ++k) {
        if (k > candidates.size()) break;
        std::vector<std::size_t> positions(k);
        for (std::size_t i = 0; i < k; ++i) positions[i] = i;
        do {
            std::vector<AGraphVertex*> subset = SubsetAt(candidates, positions);
            ComponentSolution found;
            // The continue goes to the loop condition, which moves on to the next combination.
            if (!FindComponentSubsetSolution(view, subset, found)) continue;
            const unsigned long weight = VertexSetWeight(subset);
            if (weight >= best) continue;
            result.swap(found);
            best = weight;
            // No later subset can be lighter, as all of them have at least k members.
            if (weight <= k) return;
        } while (NextCombination(positions, candidates.size()));
    }
}

// Visits the subsets in the same order as the plain search, but lets the model and the weights
// rule out many of them before an attempt is spent. After each better solution the limits are
// computed again, so the field narrows as best falls. The result is filled as solutions are found,
// so it keeps the best one if the work limit interrupts the search.
void AJobSettings::SearchComponentWithModel(AFilterGraph* view, AComponentModel const& model,
                                            std::vector<AGraphVertex*> const& candidates,
                                            ComponentSolution& result) {
    SolverBudgets::Search& search = *fSolverBudgets->fCurrent;
    unsigned long steps = 0;
    auto work = [&](unsigned long more) {
        steps = SaturatingAdd(steps, more);
        // Adds the steps counted here to the work the model reports and ends the search in the
        // same way as spent attempts do.
        if (SaturatingAdd(steps, model.Work()) > search.fWorkLimit) throw ABudgetSpent();
    };
    const std::size_t count = candidates.size();
    std::vector<int> index(count);
    std::vector<unsigned long> weights(count);
    for (std::size_t c = 0; c < count; ++c) {
        // The model numbers the cycle's members in its own way; index translates from candidate to
        // model number. A candidate unknown to the model would break every step below.
        index[c] = model.IndexOf(SettingFromVertex(candidates[c]));
        if (index[c] < 0) throw AQWInternalException();
        weights[c] = SettingFromVertex(candidates[c])->GetWeight();
    }

    unsigned long best = std::numeric_limits<unsigned long>::max();
    // For the best weight found so far: the candidates every lighter repair must reset (the
    // model proves they cannot stay) and those no lighter repair can hold (too heavy alone).
    std::vector<char> required(count, 0);
    std::vector<char> excluded(count, 0);
    // Returns false when the model proves that nothing lighter than best can work. Before the
    // first solution best is the maximum, so practically every candidate is open.
    auto bound = [&]() {
        AComponentModel::State state = model.Start();
        for (std::size_t c = 0; c < count; ++c) {
            // A candidate as heavy as the best solution can only lead to one at least as heavy. If
            // best is 4, a candidate of weight 4 is held at its value.
            excluded[c] = weights[c] >= best ? 1 : 0;
            state.fMembership[index[c]] =
                excluded[c] != 0 ? AComponentModel::kKept : AComponentModel::kOpen;
        }
        if (!model.Propagate(state)) return false;
        for (std::size_t c = 0; c < count; ++c) {
            required[c] = state.fMembership[index[c]] == AComponentModel::kReset ? 1 : 0;
        }
        return true;
    };
    // The cycle cannot be repaired by resetting candidates, so no attempt is spent on it.
    if (!bound()) return;

    std::vector<char> inSubset(count, 0);
    for (unsigned long k = 1; k <= view->NumVertices() && best > k; ++k) {
        if (k > count) break;
        // Lexicographic order of the subsets that hold every required candidate is that of
        // their other members: enumerate those among the candidates still free.
        std::vector<std::size_t> fixed;
        std::vector<std::size_t> free;
        for (std::size_t c = 0; c < count; ++c) {
            if (required[c] != 0) {
                fixed.push_back(c);
            } else if (excluded[c] == 0) {
                free.push_back(c);
            }
        }
        // This size is too small for the required candidates, or there are too few free ones to
        // fill it. A larger best-so-far does not matter here: the next size may still fit.
        if (fixed.size() > k || k - fixed.size() > free.size()) continue;
        // With candidates 0 to 4, 1 required and 3 excluded, fixed is {1} and free is {0,2,4};
        // size 3 needs two free ones, giving {0,1,2}, {0,1,4} and {1,2,4}. If need is 0, the loop
        // runs once with the fixed ones alone.
        const std::size_t need = k - fixed.size();
        std::vector<std::size_t> positions(need);
        for (std::size_t i = 0; i < need; ++i) positions[i] = i;
        do {
            work(1);
            std::vector<std::size_t> members;
            members.reserve(k);
            std::size_t a = 0;
            std::size_t b = 0;
            // Merges the two ascending lists into one, so that members are in code-name order, as
            // TrySubsetWithModel expects. Fixed {1,4} with free {0,2} gives 0, 1, 2, 4.
            while (a < fixed.size() || b < need) {
                if (b == need || (a < fixed.size() && fixed[a] < free[positions[b]])) {
                    members.push_back(fixed[a++]);
                } else {
                    members.push_back(free[positions[b++]]);
                }
            }
            // The bounds may have tightened since this size began.
            unsigned long weight = 0;
            // The lists fixed and free date from the start of this size, while required and
            // excluded may have changed after a solution, so each subset is checked against the
            // current limits.
            bool admissible = true;
            for (std::size_t c : members) {
                inSubset[c] = 1;
                weight = SaturatingAdd(weight, weights[c]);
                if (excluded[c] != 0) admissible = false;
            }
            for (std::size_t c = 0; c < count && admissible; ++c) {
                if (required[c] != 0 && inSubset[c] == 0) admissible = false;
            }
            // Only the marks that were set are removed, before any continue, so the scratch array
            // is clean for the next subset.
            for (std::size_t c : members) inSubset[c] = 0;
            // Weighed before it is tried: a subset that cannot beat the best is never tried.
            if (!admissible || weight >= best) continue;
            std::vector<AGraphVertex*> subset;
            std::vector<int> modelSubset;
            for (std::size_t c : members) {
                subset.push_back(candidates[c]);
                modelSubset.push_back(index[c]);
            }
            ComponentSolution found;
            if (!TrySubsetWithModel(view, model, subset, modelSubset, found, work)) continue;
            result.swap(found);
            best = weight;
            if (weight <= k) return;
            // The lighter weight excludes more candidates. If the model finds no repair under the
            // new limit, the solution just stored is the final one.
            if (!bound()) return;
        } while (NextCombination(positions, free.size()));
    }
}

// Looks for an order of resetting the members that makes the cycle valid. The model prunes, but
// the real settings decide: an order counts only once IsValid has confirmed it on them.
bool AJobSettings::TrySubsetWithModel(AFilterGraph* view, AComponentModel const& model,
                                      std::vector<AGraphVertex*> const& subset,
                                      std::vector<int> const& members, ComponentSolution& found,
                                      std::function<void(unsigned long)> const& work) const {
    AComponentModel::State start = model.Start();
    for (int i : members) start.fMembership[i] = AComponentModel::kReset;
    // Rejected before any order: no outcome of this subset leaves the cycle valid.
    if (!model.Propagate(start)) return false;

    // The parts: members linked by a dependency inside the subset, each in code-name order
    // (members come in that order), the parts by their first member's name.
    std::vector<int> root(model.Size(), -1);
    // Members start as their own root; all other model numbers stay at -1, which keeps
    // dependencies outside the subset from joining anything.
    for (int i : members) root[i] = i;
    auto find = [&root](int i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (int i : members) {
        for (int d : model.Inside(i)) {
            // Joins a member with each dependency that is also in the subset. If b depends on a
            // and d on c, the members a, b, c, d fall into the parts {a,b} and {c,d}.
            if (root[d] >= 0) root[find(d)] = find(i);
        }
    }
    std::vector<int> partOf(model.Size(), -1);
    std::vector<std::vector<int> > parts;
    for (int i : members) {
        const int r = find(i);
        // A part is opened when its first member comes up, and members come in code-name order,
        // which gives both the parts and their contents the order described above.
        if (partOf[r] < 0) {
            partOf[r] = static_cast<int>(parts.size());
            parts.emplace_back();
        }
        parts[partOf[r]].push_back(i);
    }

    std::vector<ASetting*> settings(model.Size(), nullptr);
    for (std::size_t t = 0; t < members.size(); ++t) {
        settings[members[t]] = SettingFromVertex(subset[t]);
    }
    // Also clears after a success; by then found holds the values.
    ATempValuesGuard guard(subset);
    std::vector<int> order;
    order.reserve(members.size());
    // Depth first over the orders in the order the plain search tries them (the parts in
    // turn, each part's orders in lexicographic order of names), dropping a prefix as soon as
    // the model proves that no completion leaves the cycle valid. Every complete order is an
    // attempt, applied to the settings and checked.
    std::function<bool(AComponentModel::State const&, std::size_t)> descend =
        [&](AComponentModel::State const& state, std::size_t part) -> bool {
        while (part < parts.size()) {
            bool open = false;
            // Skips parts whose members are all placed, so the orders of one part are completed
            // before the next part begins.
            for (int i : parts[part]) open = open || state.fPlaced[i] == 0;
            if (open) break;
            ++part;
        }
        if (part == parts.size()) {
            ChargeAttempt(fSolverBudgets != nullptr ? fSolverBudgets->fCurrent : nullptr);
            guard.Clear();
            // The members are reset one after the other because a default may depend on the values
            // set before it; this is what makes the order matter.
            for (int i : order) settings[i]->SetTempValue(settings[i]->GetDefaultValue());
            if (IsValid(view)) {
                std::vector<AGraphVertex*> chosen(subset);
                // Must read the values now, while the temporary ones are still set.
                found = MakeVertexSolution(chosen);
                return true;
            }
            return false;
        }
        for (int i : parts[part]) {
            if (state.fPlaced[i] != 0) continue;
            const unsigned int value = model.DefaultNow(i, state);
            // The domain is a set of values held as bits: value 3 is bit 8. If the default the
            // member would take now is not in it, this prefix cannot lead to a valid cycle.
            if ((state.fDomain[i] & (uint64_t(1) << value)) == 0) continue;
            work(1);
            // Works on a copy, so that the next member tried at this depth starts from the
            // unchanged state. Placing the member fixes its value and shrinks its domain to that
            // one bit.
            AComponentModel::State next = state;
            next.fPlaced[i] = 1;
            next.fFinal[i] = value;
            next.fDomain[i] = uint64_t(1) << value;
            if (!model.Propagate(next)) continue;
            order.push_back(i);
            if (descend(next, part)) return true;
            // Undoes the push, so that order again matches the prefix held by state.
            order.pop_back();
        }
        return false;
    };
    return descend(start, 0);
}

// The plain counterpart of TrySubsetWithModel. It splits the subset into parts that do not depend
// on each other and tries the orders within each part. Parts of 3 and 2 members need at most 6 * 2
// = 12 orders, where all five together would have 120. The temporary values are cleared on every
// way out, and the result is carried in found.
bool AJobSettings::FindComponentSubsetSolution(AFilterGraph* view,
                                               std::vector<AGraphVertex*> subset,
                                               ComponentSolution& found) const {
    for (AGraphVertex* vertex : subset) SettingFromVertex(vertex)->ClearTempValue();
    bool solved = false;
    try {
        AFilterGraph restricted(view, subset);
        AAdjacencyListGraph copy(restricted);
        // Direction does not matter for telling which members are linked, so it is dropped, on a
        // copy that leaves the view as it is.
        copy.ConvertToUndirected(false);
        std::vector<std::vector<AGraphVertex*> > parts = copy.ConnectedComponents();
        // The parts by the smallest code name among their members, whatever order the
        // settings entered the job in.
        std::vector<std::pair<AQWString, std::size_t> > keys;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            AQWString smallest;
            for (AGraphVertex* vertex : parts[p]) {
                const AQWString name = SettingFromVertex(vertex)->GetCodeName();
                // An empty string means that no name has been seen yet in this part.
                if (smallest.IsEmpty() || name < smallest) smallest = name;
            }
            keys.emplace_back(smallest, p);
        }
        std::sort(keys.begin(), keys.end(),
                  [](std::pair<AQWString, std::size_t> const& a,
                     std::pair<AQWString, std::size_t> const& b) { return a.first < b.first; });
        std::vector<std::vector<AGraphVertex*> > sorted;
        sorted.reserve(parts.size());
        for (auto const& key : keys) sorted.push_back(std::move(parts[key.second]));
        solved = FindComponentSubsetPartitionSolution(view, subset, sorted, 0, found);
    } catch (...) {
        for (AGraphVertex* vertex : subset) SettingFromVertex(vertex)->ClearTempValue();
        throw;
    }
    for (AGraphVertex* vertex : subset) SettingFromVertex(vertex)->ClearTempValue();
    return solved;
}

// Handles the part at index and calls itself for the next, so each order of one part is combined
// with the orders of the parts after it. The last part makes the attempt and checks the cycle.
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
    // next_permutation reaches every order only when it begins with the sorted one.
    std::sort(list.begin(), list.end(), byCodeName);
    do {
        // Every order starts from the values the subset held when its try began.
        for (long i = index; i < count; ++i) {
            // Clears this part and those after it. The parts before index keep the values that the
            // calling levels have set.
            for (AGraphVertex* vertex : parts[i]) SettingFromVertex(vertex)->ClearTempValue();
        }
        // Each default is taken with the earlier ones of this order already in place.
        for (ASetting* setting : list) setting->SetTempValue(setting->GetDefaultValue());
        if (index < count - 1) {
            if (FindComponentSubsetPartitionSolution(view, subset, parts, index + 1, found)) {
                return true;
            }
            continue;
        }
        // Charged at the last part alone, so one full combination of orders is one attempt,
        // however many parts there are.
        ChargeAttempt(fSolverBudgets != nullptr ? fSolverBudgets->fCurrent : nullptr);
        if (IsValid(view)) {
            found = MakeVertexSolution(subset);
            return true;
        }
    } while (std::next_permutation(list.begin(), list.end(), byCodeName));
    return false;
}

// Returns all k-member subsets of the vertices that pass the predicate, or of all vertices if
// there is none. For a, b, c and k = 2 they are {b,a}, {c,a} and {c,b}. A k of 0, or one larger
// than the number of candidates, gives an empty list.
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

// Takes the values the settings show at the moment, so it has to be called while the temporary
// values of an attempt are in place.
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

// Looks the names up in this job, so the weights are those its settings have now and not those at
// the time of the search.
unsigned long AJobSettings::SolutionWeight(Solution const& solution) const {
    unsigned long weight = 0;
    for (auto const& entry : solution) {
        weight = SaturatingAdd(weight, SettingFromCodeName(entry.first)->GetWeight());
    }
    return weight;
}

}  // namespace com_qw_dropwell_util_2_3_3

namespace qwengine::testing {

// Applies to cycles that get their entry afterwards, so a search under way may mix the old and the
// new budget.
void SetComponentAttemptBudget(unsigned long attempts) {
    com_qw_dropwell_util_2_3_3::gAttemptBudget.store(attempts);
}

void ResetComponentAttemptBudget() {
    com_qw_dropwell_util_2_3_3::gAttemptBudget.store(
        com_qw_dropwell_util_2_3_3::AJobSettings::kComponentAttemptBudget);
}

unsigned long ComponentAttemptBudget() {
    return com_qw_dropwell_util_2_3_3::gAttemptBudget.load();
}

unsigned long ComponentAttemptCount() {
    return com_qw_dropwell_util_2_3_3::gAttemptCount.load();
}

void ResetComponentAttemptCount() {
    com_qw_dropwell_util_2_3_3::gAttemptCount.store(0);
}

// Read at each cycle's search, so it takes effect from the next cycle on.
void SetPlainComponentSearch(bool plain) {
    com_qw_dropwell_util_2_3_3::gPlainSearch.store(plain);
}

// FindValidChanges reads this once before its walks, so a change during a search takes effect with
// the next one.
void SetPlainWalks(bool plain) {
    com_qw_dropwell_util_2_3_3::gPlainWalk.store(plain);
}

}  // namespace qwengine::testing
