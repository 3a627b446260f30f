// AJobSettings: the settings of one job by code name, the dependency graph, copying and
// swapping, immutability, enabled states and the set-value heuristics.
#include "engine/AJobSettings.h"

#include <algorithm>
#include <any>
#include <utility>

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "runtime/ACRJSHeuristic.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Counts one nesting level of set-value runs for as long as it lives.
class ANestingLevel {
public:
    // The limit is tested before the count is raised. When the constructor throws, the destructor
    // does not run, so the count stays balanced.
    explicit ANestingLevel(unsigned int& depth) : fDepth(depth) {
        if (fDepth >= AJobSettings::kMaxSetValueHeuristicDepth) throw AQWInternalException();
        ++fDepth;
    }
    ~ANestingLevel() { --fDepth; }
    // A copy would lower the count a second time on its destruction.
    ANestingLevel(ANestingLevel const&) = delete;
    ANestingLevel& operator=(ANestingLevel const&) = delete;

private:
    unsigned int& fDepth;
};

// Marks a set-value heuristic as running for as long as it lives; runs nest, so the last
// one marked is the first one unmarked, on every way out.
class ARunningHeuristic {
public:
    // The list is kept by reference and has to outlive this object. If push_back throws, nothing
    // was added and no destructor runs to remove an entry.
    ARunningHeuristic(std::vector<IJSSVHeuristic const*>& running, IJSSVHeuristic const* heuristic)
        : fRunning(running) {
        fRunning.push_back(heuristic);
    }
    ~ARunningHeuristic() { fRunning.pop_back(); }
    ARunningHeuristic(ARunningHeuristic const&) = delete;
    ARunningHeuristic& operator=(ARunningHeuristic const&) = delete;

    // Compares heuristics by address, so two separate heuristics with the same name and source do
    // not block each other.
    static bool IsRunning(std::vector<IJSSVHeuristic const*> const& running,
                          IJSSVHeuristic const* heuristic) {
        return std::find(running.begin(), running.end(), heuristic) != running.end();
    }

private:
    std::vector<IJSSVHeuristic const*>& fRunning;
};

}  // namespace

// --- iterators

template <class JobType, class IndexIterator>
ASetting* AJobSettings::IteratorBase<JobType, IndexIterator>::operator*() const {
    // A null job is tested first, as the end position can only be asked of a real one. The
    // position must come from the current index: rebuilding the index, as swap does, invalidates
    // iterators taken earlier.
    if (fJob == nullptr || fPosition == fJob->fIndex.end()) throw AQWNotReadyException();
    return SettingFromVertex(fPosition->second);
}

// The body of operator* is defined in this source file, so the mutable and the const iterator are
// instantiated here for other sources to link against.
template class AJobSettings::IteratorBase<AJobSettings, AJobSettings::CodeNameIndex::iterator>;
template class AJobSettings::IteratorBase<AJobSettings const,
                                          AJobSettings::CodeNameIndex::const_iterator>;

// --- the filter by enabled state

AJobSettings::enabled_state_filter::enabled_state_filter(AJobSettings* job, bool mutableEnabled,
                                                         bool mutableDisabled, bool mutableHidden,
                                                         bool lockedEnabled, bool lockedDisabled,
                                                         bool lockedHidden,
                                                         bool notApplicableDisabled,
                                                         bool notApplicableHidden)
    : fJob(job),
      fMutableEnabled(mutableEnabled),
      fMutableDisabled(mutableDisabled),
      fMutableHidden(mutableHidden),
      fLockedEnabled(lockedEnabled),
      fLockedDisabled(lockedDisabled),
      fLockedHidden(lockedHidden),
      fNotApplicableDisabled(notApplicableDisabled),
      fNotApplicableHidden(notApplicableHidden) {}

// Judges a vertex by the enabled state of its setting. Without a job the filter lets the vertex
// through; the job is only tested for null, as the state comes from the setting itself.
bool AJobSettings::enabled_state_filter::operator()(AGraphVertex const* vertex) const {
    if (fJob == nullptr) return true;
    // The whole state value is compared, not single bits, so a combination not listed here is
    // filtered out.
    switch (static_cast<uint32_t>(SettingFromVertex(vertex)->GetEnabledState())) {
        case kMutableEnabledState:
            return fMutableEnabled;
        case kMutableDisabledState:
            return fMutableDisabled;
        case kMutableHiddenState:
            return fMutableHidden;
        case kLockedEnabledState:
            return fLockedEnabled;
        case kLockedDisabledState:
            return fLockedDisabled;
        case kLockedHiddenState:
            return fLockedHidden;
        case kNotApplicableDisabledState:
            return fNotApplicableDisabled;
        case kNotApplicableHiddenState:
            return fNotApplicableHidden;
        default:
            return false;
    }
}

// --- the validation map

AJobSettings::ValidationMap::ValidationMap()
    : fComponentGraph(0, true, false), fOrder(), fComponents() {}

// A copy would name the source's vertices and member lists: it starts absent and is built
// again before use.
AJobSettings::ValidationMap::ValidationMap(ValidationMap const&)
    : fComponentGraph(0, true, false), fOrder(), fComponents() {}

// Assignment empties the target for the same reason as the copy constructor starts absent; nothing
// is read from the other map. Self-assignment keeps the map, since its vertices are still the
// right ones.
AJobSettings::ValidationMap& AJobSettings::ValidationMap::operator=(ValidationMap const& other) {
    if (this != &other) {
        fComponentGraph.Clear();
        fOrder.clear();
        fComponents.clear();
        fNameRank.clear();
        fInputs.clear();
        fOrderSettings.clear();
        fOrderDependencies.clear();
        fOrderReads.clear();
        fOrderVertex.clear();
    }
    return *this;
}

AJobSettings::ValidationMap::~ValidationMap() = default;

// --- construction, copying and destruction

AJobSettings::AJobSettings(bool immutable)
    : fGraph(new AAdjacencyListGraph(0, true, false)),
      fIndex(),
      fImmutable(immutable),
      fValidationMap(new ValidationMap()),
      fSetValueHeuristics(),
      fSetValueDepth(0) {}

// Builds the copy by code name in passes: settings first, then links and dependencies, then data,
// heuristics and immutability. Links and dependencies may name settings in either direction of the
// name order, so their counterparts must exist before the second pass.
AJobSettings::AJobSettings(AJobSettings const& source) : AJobSettings(false) {
    try {
        for (auto const& entry : source.fIndex) {
            ASetting const* s = SettingFromVertex(entry.second);
            std::unique_ptr<ASetting> t(new ASetting(s->GetCodeName(), s->GetUserName(), false));
            // The unique_ptr keeps ownership until the job has accepted the setting, so a rejected
            // one is freed on the way out.
            AddSetting(t.get());
            t.release();
        }
        for (auto const& entry : source.fIndex) {
            ASetting* s = SettingFromVertex(entry.second);
            ASetting* t = SettingFromCodeName(entry.first);
            // The link points into the source job, so it is translated by name to the setting of
            // this job.
            ASetting* link = s->fEnabledStateLink;
            if (link != nullptr)
                t->SetEnabledStateSetting(SettingFromCodeName(link->GetCodeName()));
            std::vector<ASetting*> dependencies;
            // Dependencies are added in the order the source lists them for this setting.
            source.GetDependencies(s, dependencies);
            for (ASetting* d : dependencies)
                AddDependency(SettingFromCodeName(d->GetCodeName()), t);
        }
        // By now the links and edges are in place, so the data is copied onto a finished graph.
        for (auto const& entry : source.fIndex) {
            SettingFromCodeName(entry.first)->CopyData(*SettingFromVertex(entry.second));
        }
        fSetValueHeuristics.reserve(source.fSetValueHeuristics.size());
        for (auto const& heuristic : source.fSetValueHeuristics) {
            SetValueHeuristics::value_type clone(
                ACRJSHeuristic<IJSSVHeuristic>::Clone(heuristic.get()));
            // The clone must act on this job's settings. It already has an owner here, so an
            // exception does not leak it.
            clone.get()->SetJobSettings(this);
            fSetValueHeuristics.push_back(std::move(clone));
        }
        // Comes last, because AddSetting and AddDependency refuse ordinary settings once the job
        // is immutable.
        if (source.fImmutable) SetImmutable();
    } catch (...) {
        // The delegated constructor has finished, so the destructor runs as well after the
        // rethrow. DeleteSettings empties the index, so that second call finds nothing to delete.
        DeleteSettings();
        throw;
    }
}

// The copy is made in full before this job is touched, so a failure leaves it unchanged. After the
// swap the old settings belong to the local copy and die with it, which ends the life of pointers
// to them held elsewhere.
AJobSettings& AJobSettings::operator=(AJobSettings const& source) {
    if (this != &source) {
        AJobSettings copy(source);
        swap(copy);
    }
    return *this;
}

AJobSettings::~AJobSettings() {
    DeleteSettings();
}

// The job owns its settings through raw pointers, and this is where they are freed. The graph's
// vertices still carry the deleted pointers afterwards, so it is called only when the job is going
// away: from the destructor and from a failed copy.
void AJobSettings::DeleteSettings() {
    for (auto const& entry : fIndex) delete SettingFromVertex(entry.second);
    fIndex.clear();
}

// Exchanges the contents and then repairs what names its owner: the heuristics and settings point
// back to their job, and the indexes are rebuilt from the exchanged graphs. The graphs must
// therefore be swapped before RebuildIndex. The nesting depth and the list of running heuristics
// stay with their objects, as they describe calls in progress there.
void AJobSettings::swap(AJobSettings& other) {
    fGraph.swap(other.fGraph);
    std::swap(fImmutable, other.fImmutable);
    fValidationMap.swap(other.fValidationMap);
    fSetValueHeuristics.swap(other.fSetValueHeuristics);
    for (auto const& heuristic : fSetValueHeuristics) heuristic.get()->SetJobSettings(this);
    for (auto const& heuristic : other.fSetValueHeuristics) heuristic.get()->SetJobSettings(&other);
    RebuildIndex();
    other.RebuildIndex();
    for (auto const& entry : fIndex) SettingFromVertex(entry.second)->SetJobSettings(this);
    for (auto const& entry : other.fIndex) SettingFromVertex(entry.second)->SetJobSettings(&other);
}

// Derives the index from the code names the settings have now, so a changed name is picked up.
void AJobSettings::RebuildIndex() {
    fIndex.clear();
    // The marks are cleared in a pass of their own, so a setting that does not get into the index
    // below cannot keep an old vertex.
    for (AGraphVertex* vertex : fGraph->GetVertices())
        SettingFromVertex(vertex)->fIndexedVertex = nullptr;
    for (AGraphVertex* vertex : fGraph->GetVertices()) {
        ASetting* const setting = SettingFromVertex(vertex);
        // With two equal names the first vertex in graph order wins; the later setting stays
        // unmarked, and IndexedVertex rejects it.
        if (fIndex.emplace(setting->GetCodeName(), vertex).second) Indexed(setting, vertex);
    }
}

// Records the vertex together with the name it was indexed under; IndexedVertex needs both to skip
// the search by name.
void AJobSettings::Indexed(ASetting* setting, AGraphVertex* vertex) {
    setting->fIndexedVertex = vertex;
    setting->fIndexedName = setting->fCodeName.GetCFString();
}

// --- settings and lookup

void AJobSettings::AddSetting(ASetting* setting) {
    AssertMutability();
    AddSettingImp(setting);
}

void AJobSettings::AddSettingImp(ASetting* setting) {
    if (setting == nullptr) throw AQWBadParameterException();
    AQWString const& codeName = setting->fCodeName;
    if (codeName.IsEmpty()) throw AQWBadParameterException();
    // One setting per code name: a second one would hide the first from every lookup.
    // Stored jobs list their settings in code-name order: a name after the last one is
    // placed without a search.
    CodeNameIndex::iterator const place = fIndex.empty() || fIndex.rbegin()->first < codeName
                                              ? fIndex.end()
                                              : fIndex.lower_bound(codeName);
    // The place is the end or the first name not less than the new one. With A and C present, B
    // lands on C and is less, so it fits before it; C lands on C and is not less, so it is a
    // duplicate.
    if (place != fIndex.end() && !(codeName < place->first)) throw AQWBadParameterException();
    AGraphVertex* vertex = fGraph->AddVertex();
    try {
        vertex->SetData(std::any(setting));
        // The index has not changed since the search, so the place is still a valid hint.
        fIndex.emplace_hint(place, codeName, vertex);
    } catch (...) {
        // Takes the vertex back out, so that the graph does not hold a vertex the index does not
        // know.
        fGraph->RemoveVertex(vertex);
        throw;
    }
    Indexed(setting, vertex);
    setting->SetJobSettings(this);
}

// Works on an immutable job too. The setting is marked before it is added, and the solver's map is
// dropped because it was built without the new vertex.
void AJobSettings::AddSyntheticSetting(ASetting* setting) {
    if (setting == nullptr) throw AQWBadParameterException();
    setting->SetSynthetic();
    AddSettingImp(setting);
    DiscardValidationMap();
}

ASetting* AJobSettings::SettingFromCodeName(AQWString const& codeName) const {
    const CodeNameIndex::const_iterator found = fIndex.find(codeName);
    if (found == fIndex.end()) throw AQWNotFoundException();
    return SettingFromVertex(found->second);
}

// A std::exception from the lookup becomes null, so the result has to be tested before use.
ASetting* AJobSettings::SettingFromCodeNameNoThrow(AQWString const& codeName) const {
    try {
        return SettingFromCodeName(codeName);
    } catch (std::exception const&) {
        return nullptr;
    }
}

bool AJobSettings::SettingExists(AQWString const& codeName) const {
    return fIndex.count(codeName) != 0;
}

// Never returns null: a missing vertex, data of another type or a null setting raises
// AQWInternalException.
ASetting* AJobSettings::SettingFromVertex(AGraphVertex const* vertex) {
    if (vertex == nullptr) throw AQWInternalException();
    // The any is held in a local because the any_cast below yields a pointer into it. The cast
    // matches only the exact type ASetting*, which is what AddSettingImp stores.
    const std::any data = vertex->GetData();
    ASetting* const* setting = std::any_cast<ASetting*>(&data);
    if (setting == nullptr || *setting == nullptr) throw AQWInternalException();
    return *setting;
}

// Finds the job through the setting and walks its vertices comparing addresses. It does not depend
// on the index or on the code name, but its cost grows with the graph; IndexedVertex is the quick
// way.
AGraphVertex* AJobSettings::VertexFromSetting(ASetting const* setting) {
    AJobSettings* job = setting != nullptr ? setting->GetJobSettings() : nullptr;
    if (job == nullptr) throw AQWNotFoundException();
    for (AGraphVertex* vertex : job->fGraph->GetVertices()) {
        if (SettingFromVertex(vertex) == setting) return vertex;
    }
    throw AQWNotFoundException();
}

ASettingValueResource AJobSettings::GetSettingValue(AQWString const& codeName) const {
    return SettingFromCodeName(codeName)->GetValue();
}

ASettingValueResource AJobSettings::GetSettingDefaultValue(AQWString const& codeName) const {
    return SettingFromCodeName(codeName)->GetDefaultValue();
}

// --- dependencies and validity

AGraphVertex* AJobSettings::IndexedVertex(ASetting const* setting) const {
    if (setting == nullptr) throw AQWBadParameterException();
    // The index still maps the name to the vertex the setting was indexed with while the name
    // is the very text it was indexed under: the key holds that text.
    AGraphVertex* const known = setting->fIndexedVertex;
    // The remembered vertex counts only if the name is unchanged, the vertex lies in this job's
    // graph and it still carries this setting. If one of these fails, the search by name below
    // decides.
    if (known != nullptr && setting->fIndexedName == setting->fCodeName.GetCFString() &&
        known->GetGraph() == fGraph.get() && SettingFromVertex(known) == setting) {
        return known;
    }
    const CodeNameIndex::const_iterator found = fIndex.find(setting->fCodeName);
    // A setting of another job may share the code name, so the setting found must be the very one
    // asked for.
    if (found == fIndex.end() || SettingFromVertex(found->second) != setting) {
        throw AQWBadParameterException();
    }
    return found->second;
}

// An edge runs from the dependency to the dependent. After AddDependency(A, B), GetDependencies(B)
// lists A and GetOutDependencies(A) lists B.
void AJobSettings::AddDependency(ASetting const* dependency, ASetting const* dependent) {
    if (dependency == nullptr || dependent == nullptr) throw AQWBadParameterException();
    // Only the dependent gains an input, so immutability matters for it alone; a synthetic
    // dependent may be extended at any time.
    if (!dependent->IsSynthetic()) AssertMutability();
    // An ordinary setting must not come to depend on a synthetic one.
    if (dependency->IsSynthetic() && !dependent->IsSynthetic()) throw AQWBadParameterException();
    AddDependencyImp(dependency, dependent);
}

void AJobSettings::AddDependencyImp(ASetting const* dependency, ASetting const* dependent) {
    // Both vertices are looked up before the edge is added, so a setting foreign to the job leaves
    // the graph as it was.
    AGraphVertex* from = IndexedVertex(dependency);
    AGraphVertex* to = IndexedVertex(dependent);
    fGraph->AddEdge(from, to);
    // Lists cached while immutable (synthetic settings still gain dependencies) and the
    // solver's map are out of date now.
    dependency->ResetDependencyCaches();
    dependent->ResetDependencyCaches();
    DiscardValidationMap();
}

void AJobSettings::GetDependencies(ASetting const* setting, std::vector<ASetting*>& out) const {
    // Looked up before out is cleared, so a rejected setting leaves the caller's list untouched.
    AGraphVertex* vertex = IndexedVertex(setting);
    out.clear();
    out.reserve(vertex->GetInEdges().size());
    for (AGraphEdge* edge : vertex->GetInEdges())
        out.push_back(SettingFromVertex(edge->GetSource()));
}

std::vector<ASetting*> AJobSettings::GetDependencies(ASetting const* setting) const {
    std::vector<ASetting*> list;
    GetDependencies(setting, list);
    return list;
}

void AJobSettings::GetOutDependencies(ASetting const* setting, std::vector<ASetting*>& out) const {
    AGraphVertex* vertex = IndexedVertex(setting);
    out.clear();
    out.reserve(vertex->GetOutEdges().size());
    for (AGraphEdge* edge : vertex->GetOutEdges()) {
        out.push_back(SettingFromVertex(edge->GetTarget()));
    }
}

std::vector<ASetting*> AJobSettings::GetOutDependencies(ASetting const* setting) const {
    std::vector<ASetting*> list;
    GetOutDependencies(setting, list);
    return list;
}

bool AJobSettings::IsValid() const {
    return IsValid(fGraph.get());
}

// Accepts any graph whose vertices carry settings and stops at the first invalid one. A graph
// without vertices is valid.
bool AJobSettings::IsValid(AGraph const* graph) const {
    if (graph == nullptr) throw AQWBadParameterException();
    for (AGraphVertex const* vertex : graph->GetVertices()) {
        if (!SettingFromVertex(vertex)->IsValid()) return false;
    }
    return true;
}

// Empties the map in place. The assignment operator of ValidationMap clears the same members, so a
// member added to the map has to be cleared in both.
void AJobSettings::DiscardValidationMap() {
    fValidationMap->fOrder.clear();
    fValidationMap->fComponentGraph.Clear();
    fValidationMap->fComponents.clear();
    fValidationMap->fNameRank.clear();
    fValidationMap->fInputs.clear();
    fValidationMap->fOrderSettings.clear();
    fValidationMap->fOrderDependencies.clear();
    fValidationMap->fOrderReads.clear();
    fValidationMap->fOrderVertex.clear();
}

// --- mutability

void AJobSettings::SetImmutable() {
    fImmutable = true;
    // Reaches the settings indexed at this moment; a synthetic setting added later is not visited
    // by this loop.
    for (auto const& entry : fIndex) SettingFromVertex(entry.second)->SetImmutable();
}

void AJobSettings::AssertMutability() const {
    if (fImmutable) throw AQWNotReadyException();
}

// --- enabled states

EnabledState AJobSettings::GetSettingEnabledState(AQWString const& codeName) const {
    return SettingFromCodeName(codeName)->GetEnabledState();
}

void AJobSettings::SetSettingEnabledState(AQWString const& codeName, EnabledState state,
                                          bool runHeuristics) {
    SettingFromCodeName(codeName)->SetEnabledState(state, runHeuristics);
}

// --- set-value heuristics

IJSSVHeuristic* AJobSettings::AddSetValueHeuristic(AQWString const& heuristicName,
                                                   AQWString const& sourceCodeName,
                                                   AQWString const& targetCodeName) {
    // An unknown target raises AQWNotFoundException here, before anything is created. The source
    // name is not looked up: a wrong one shows only when ExecuteAllSetValueHeuristics asks for its
    // value.
    if (!SettingFromCodeName(targetCodeName)->IsSynthetic()) AssertMutability();
    return AddSetValueHeuristicImp(heuristicName, sourceCodeName, targetCodeName);
}

IJSSVHeuristic* AJobSettings::AddSetValueHeuristicImp(AQWString const& heuristicName,
                                                      AQWString const& sourceCodeName,
                                                      AQWString const& targetCodeName) {
    IJSSVHeuristic* heuristic =
        ACRJSHeuristic<IJSSVHeuristic>::Create(heuristicName, targetCodeName, this);
    // The owner takes the new heuristic at once, so it is freed if a step below throws. The
    // pointer returned does not own it; the list does.
    SetValueHeuristics::value_type owner(heuristic);
    heuristic->SetSourceCodeName(sourceCodeName);
    fSetValueHeuristics.push_back(std::move(owner));
    return heuristic;
}

IJSSVHeuristic* AJobSettings::AddSetValueHeuristic(ADictionary const& heuristic,
                                                   AQWString const& targetCodeName) {
    if (!SettingFromCodeName(targetCodeName)->IsSynthetic()) AssertMutability();
    return AddSetValueHeuristicImp(heuristic, targetCodeName);
}

// No source name is set here, unlike in the overload taking names; it is whatever Create makes of
// the dictionary.
IJSSVHeuristic* AJobSettings::AddSetValueHeuristicImp(ADictionary const& heuristic,
                                                      AQWString const& targetCodeName) {
    IJSSVHeuristic* created =
        ACRJSHeuristic<IJSSVHeuristic>::Create(heuristic, targetCodeName, this);
    SetValueHeuristics::value_type owner(created);
    fSetValueHeuristics.push_back(std::move(owner));
    return created;
}

// Runs the heuristics of one source in the order they were added, with the same pair of values for
// each. If one for A changes B and one for B changes A again, the nested run for A skips the
// first, which is still running, so the chain ends.
void AJobSettings::ExecuteSetValueHeuristics(AQWString const& sourceCodeName,
                                             ASettingValueResource oldValue,
                                             ASettingValueResource newValue) const {
    ANestingLevel level(fSetValueDepth);
    // The length is read at every step: heuristics appended during the run take part.
    for (std::size_t i = 0; i < fSetValueHeuristics.size(); ++i) {
        // The pointer is taken out of the list because an append during Execute may move the
        // list's storage, but not the heuristic itself.
        IJSSVHeuristic* heuristic = fSetValueHeuristics[i].get();
        if (heuristic->GetSourceCodeName() != sourceCodeName) continue;
        // A heuristic already running further up does not run again for a nested change.
        if (ARunningHeuristic::IsRunning(fRunningSetValueHeuristics, heuristic)) continue;
        ARunningHeuristic running(fRunningSetValueHeuristics, heuristic);
        heuristic->Execute(oldValue, newValue);
    }
}

// Runs the heuristics without a change having happened, so the current value stands for both the
// old and the new one.
void AJobSettings::ExecuteAllSetValueHeuristics() const {
    ANestingLevel level(fSetValueDepth);
    for (std::size_t i = 0; i < fSetValueHeuristics.size(); ++i) {
        IJSSVHeuristic* heuristic = fSetValueHeuristics[i].get();
        if (ARunningHeuristic::IsRunning(fRunningSetValueHeuristics, heuristic)) continue;
        // Read just before each run, so a heuristic sees what earlier ones have changed. A source
        // name the job does not have ends the whole run with AQWNotFoundException.
        const ASettingValueResource value = GetSettingValue(heuristic->GetSourceCodeName());
        ARunningHeuristic running(fRunningSetValueHeuristics, heuristic);
        heuristic->Execute(value, value);
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
