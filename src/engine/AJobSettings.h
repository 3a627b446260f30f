// AJobSettings: all settings of one print job, found by code name, with the dependency
// graph between them, the job's set-value heuristics and the solver's validation map. An
// immutable job refuses changes to its definition except for synthetic settings.
#ifndef QW_ENGINE_AJOBSETTINGS_H
#define QW_ENGINE_AJOBSETTINGS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/IJSSVHeuristic.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "runtime/AAdjacencyListGraph.h"
#include "runtime/AFilterGraph.h"
#include "runtime/AGraph.h"
#include "runtime/AGraphVertex.h"
#include "values/ASettingValueResource.h"

// The stored form of a job reaches into its index.
class AJobSettingsStorageBase;

namespace com_qw_dropwell_util_2_3_3 {

class AComponentModel;
class ISettingsContainer;

class AJobSettings {
public:
    typedef std::map<AQWString, AGraphVertex*> CodeNameIndex;
    typedef std::vector<VectorElementResource<IJSSVHeuristic*> > SetValueHeuristics;

    // How deeply set-value runs may nest (a heuristic's change starting the run of another
    // setting); deeper raises AQWInternalException. Far above any real chain.
    static constexpr unsigned int kMaxSetValueHeuristicDepth = 128;

    // A position in the code-name index with its job; dereferencing gives the ASetting*.
    template <class JobType, class IndexIterator>
    class IteratorBase {
    public:
        IteratorBase() : fPosition(), fJob(nullptr) {}
        IteratorBase(IndexIterator position, JobType* job) : fPosition(position), fJob(job) {}

        // Without a job or at the end: AQWNotReadyException.
        ASetting* operator*() const;
        ASetting* operator->() const { return **this; }
        IteratorBase& operator++() {
            ++fPosition;
            return *this;
        }
        IteratorBase operator++(int) {
            IteratorBase before(*this);
            ++fPosition;
            return before;
        }
        bool operator==(IteratorBase const& other) const { return fPosition == other.fPosition; }
        bool operator!=(IteratorBase const& other) const { return fPosition != other.fPosition; }

        IndexIterator GetPosition() const { return fPosition; }
        JobType* GetJob() const { return fJob; }

    private:
        IndexIterator fPosition;
        JobType* fJob;
    };

    class iterator : public IteratorBase<AJobSettings, CodeNameIndex::iterator> {
    public:
        using IteratorBase::IteratorBase;
        iterator() = default;
    };

    class const_iterator : public IteratorBase<AJobSettings const, CodeNameIndex::const_iterator> {
    public:
        using IteratorBase::IteratorBase;
        const_iterator() = default;
        const_iterator(iterator const& other) : IteratorBase(other.GetPosition(), other.GetJob()) {}
    };

    // The predicate by which the solver picks settings by enabled state: one flag per state.
    struct enabled_state_filter {
        enabled_state_filter(AJobSettings* job, bool mutableEnabled, bool mutableDisabled,
                             bool mutableHidden, bool lockedEnabled, bool lockedDisabled,
                             bool lockedHidden, bool notApplicableDisabled,
                             bool notApplicableHidden);
        // True for every vertex without a job; else the flag of the vertex setting's state.
        bool operator()(AGraphVertex const* vertex) const;

        AJobSettings* fJob;
        bool fMutableEnabled;
        bool fMutableDisabled;
        bool fMutableHidden;
        bool fLockedEnabled;
        bool fLockedDisabled;
        bool fLockedHidden;
        bool fNotApplicableDisabled;
        bool fNotApplicableHidden;
    };

    // The solver's map: the strongly connected components of the dependency graph, linked
    // into a graph of components, in topological order. An empty order means no map. A copy
    // (constructed or assigned) is absent: its vertices would name the source's lists.
    struct ValidationMap {
        ValidationMap();
        ValidationMap(ValidationMap const& other);
        ValidationMap& operator=(ValidationMap const& other);
        ~ValidationMap();

        AAdjacencyListGraph fComponentGraph;
        std::vector<AGraphVertex*> fOrder;
        std::vector<std::vector<AGraphVertex*> > fComponents;
        // By the id of a setting's vertex: the setting's place in code-name order, so that
        // the solver orders settings by name comparing numbers.
        std::vector<std::size_t> fNameRank;
        // What the map was built from (see AJobSettings::ValidationMapInputs): equal inputs
        // build an equal map.
        std::vector<std::uintptr_t> fInputs;
        // By position in fOrder: the settings of the component's members, in member order.
        std::vector<std::vector<ASetting*> > fOrderSettings;
        // By position in fOrder, for a component of one setting (empty for the others): the
        // settings of its vertex's in-edges in edge order, and what its validity reads besides
        // its own value (those settings, their companions and its own companion).
        std::vector<std::vector<ASetting*> > fOrderDependencies;
        std::vector<std::vector<ASetting*> > fOrderReads;
        // By position in fOrder: the member vertex of a component of one setting, else null.
        std::vector<AGraphVertex*> fOrderVertex;
    };

    explicit AJobSettings(bool immutable);
    // A deep copy: settings, companion links, dependencies, values and heuristics of its
    // own; no validation map.
    AJobSettings(AJobSettings const& source);
    // Copy and swap: a failure leaves this job unchanged.
    AJobSettings& operator=(AJobSettings const& source);
    virtual ~AJobSettings();
    void swap(AJobSettings& other);

    // --- settings and lookup

    // AssertMutability, then AddSettingImp.
    void AddSetting(ASetting* setting);
    // Takes the setting over. A null setting, an empty code name or a code name the job
    // already holds raises AQWBadParameterException; the job is unchanged and the setting
    // stays the caller's.
    void AddSettingImp(ASetting* setting);
    // Marks the setting synthetic and adds it, also to an immutable job.
    void AddSyntheticSetting(ASetting* setting);
    // A code name the job lacks raises AQWNotFoundException (-43); the NoThrow form answers
    // null instead.
    ASetting* SettingFromCodeName(AQWString const& codeName) const;
    ASetting* SettingFromCodeNameNoThrow(AQWString const& codeName) const;
    bool SettingExists(AQWString const& codeName) const;
    // A vertex without a setting raises AQWInternalException.
    static ASetting* SettingFromVertex(AGraphVertex const* vertex);
    static AGraphVertex* VertexFromSetting(ASetting const* setting);

    iterator begin() { return iterator(fIndex.begin(), this); }
    iterator end() { return iterator(fIndex.end(), this); }
    const_iterator begin() const { return const_iterator(fIndex.begin(), this); }
    const_iterator end() const { return const_iterator(fIndex.end(), this); }

    ASettingValueResource GetSettingValue(AQWString const& codeName) const;
    ASettingValueResource GetSettingDefaultValue(AQWString const& codeName) const;

    // --- dependencies and validity

    // dependent depends on dependency. The second add of a pair raises
    // AQWBadParameterException.
    void AddDependency(ASetting const* dependency, ASetting const* dependent);
    void AddDependencyImp(ASetting const* dependency, ASetting const* dependent);
    // The setting's vertex in the dependency graph; a setting the job does not hold raises
    // AQWBadParameterException.
    AGraphVertex const* DependencyVertex(ASetting const* setting) const {
        return IndexedVertex(setting);
    }
    // In the order of the graph's edge ids.
    void GetDependencies(ASetting const* setting, std::vector<ASetting*>& out) const;
    std::vector<ASetting*> GetDependencies(ASetting const* setting) const;
    void GetOutDependencies(ASetting const* setting, std::vector<ASetting*>& out) const;
    std::vector<ASetting*> GetOutDependencies(ASetting const* setting) const;
    bool IsValid() const;
    bool IsValid(AGraph const* graph) const;
    void DiscardValidationMap();

    AAdjacencyListGraph& GetDependencyGraph() { return *fGraph; }
    AAdjacencyListGraph const& GetDependencyGraph() const { return *fGraph; }
    ValidationMap& GetValidationMap() { return *fValidationMap; }
    ValidationMap const& GetValidationMap() const { return *fValidationMap; }

    // --- mutability

    bool IsImmutable() const { return fImmutable; }
    // Also every setting of the index, in code-name order.
    void SetImmutable();
    void AssertMutability() const;

    // --- enabled states

    EnabledState GetSettingEnabledState(AQWString const& codeName) const;
    void SetSettingEnabledState(AQWString const& codeName, EnabledState state, bool runHeuristics);

    // --- set-value heuristics

    IJSSVHeuristic* AddSetValueHeuristic(AQWString const& heuristicName,
                                         AQWString const& sourceCodeName,
                                         AQWString const& targetCodeName);
    IJSSVHeuristic* AddSetValueHeuristicImp(AQWString const& heuristicName,
                                            AQWString const& sourceCodeName,
                                            AQWString const& targetCodeName);
    IJSSVHeuristic* AddSetValueHeuristic(ADictionary const& heuristic,
                                         AQWString const& targetCodeName);
    IJSSVHeuristic* AddSetValueHeuristicImp(ADictionary const& heuristic,
                                            AQWString const& targetCodeName);
    SetValueHeuristics const& GetSetValueHeuristics() const { return fSetValueHeuristics; }
    // Runs, in list order, the heuristics whose source is sourceCodeName; the list's length
    // is read at every step. Exceptions end the run; earlier changes stay.
    void ExecuteSetValueHeuristics(AQWString const& sourceCodeName, ASettingValueResource oldValue,
                                   ASettingValueResource newValue) const;
    void ExecuteAllSetValueHeuristics() const;

    // --- reading and writing containers

    // Reads every setting in code-name order. A setting whose read raises
    // AQWNotFoundException, or an AQWException with code -9589, -9583 or -30893, is skipped;
    // any other exception ends the read (a foreign one as AQWInternalException). With
    // raiseWeights a setting whose value the read changed takes its ticket weight when that is
    // greater. Nothing is validated.
    void ReadFromContainer(ISettingsContainer const& container, bool raiseWeights);
    // Writes the settings of the priority list that the container lacks, then every setting
    // by the rules of the running system (a 10.2 system skips settings still at the
    // baseline's value with weight at most 1; later ones skip not-applicable settings unless
    // they differ from the baseline). Settings used by the application only with
    // includeApplicationSettings. baseline and priority may be null.
    void WriteToContainer(bool includeApplicationSettings, ISettingsContainer& container,
                          AJobSettings const* baseline, std::vector<ASetting*>* priority);

    // --- the solver

    typedef std::map<AQWString, ASettingValueResource> Solution;
    // Orders a component's vertices by their settings' code names.
    struct VertexCodeNameOrder {
        bool operator()(AGraphVertex const* a, AGraphVertex const* b) const;
    };
    typedef std::map<AGraphVertex*, ASettingValueResource, VertexCodeNameOrder> ComponentSolution;
    typedef std::function<bool(AGraphVertex const*)> VertexPredicate;

    // The attempts (one order of a subset's defaults, tried and checked) each cycle may spend
    // in one FindValidSolution, all walks together. Each search of the cycle gets half of
    // what is left (rounded up), and gives back what it did not use, so that no walk is
    // starved by an earlier one. When a search's share runs out it answers the lightest
    // subset found so far, else raises AQWNotFoundException; once nothing is left, later
    // searches of that cycle in the same call raise at once.
    static constexpr unsigned long kComponentAttemptBudget = 3500;

    void ComputeValidationMap();
    // Builds the validation map unless one is in place and, for a mutable job, built from the
    // same inputs as now (the index, the graph's vertices and edges with their ids, each
    // setting's companion).
    void EnsureValidationMap();
    // The lightest change set among the walks, each starting at one component at or before
    // the first invalid one and resetting settings to their defaults (equal weights: the walk
    // starting last; components ordered by dependency, then by code name). A walk whose start
    // resets a valid setting that is neither invalid nor a dependency or companion (at any
    // depth) of an invalid one does not count. True for a job that is
    // already valid (empty solution) or when a solution was found. Stored values do not
    // change and no temporary value stays set.
    bool FindValidSolution(Solution& solution, bool force);
    // No solution: AQWNotFoundException.
    Solution FindValidSolution(bool force);
    // In reverse code-name order; an entry whose setting is locked (without force) or not
    // applicable when reached raises AQWNotReadyException, the entries before it applied.
    void ApplySolution(Solution const& solution, bool runHeuristics, bool force);
    // FindValidSolution(force), then ApplySolution: no solution raises AQWNotFoundException
    // (-43), a locked or not-applicable setting in the way AQWNotReadyException (-30896). The
    // changed settings take their defaults;
    // the walk applied is the lightest complete one, which may leave a setting invalid whose
    // default equals its invalid value: the job is then not valid afterwards. With
    // runHeuristics the set-value heuristics run as the solution is applied; the search then
    // runs again on what they leave, at most kMaxRepairRounds more times, until the job is
    // valid or a round changes nothing. A job left with an invalid setting whose default
    // differs from its value raises AQWNotFoundException (the changes made stay).
    void MakeValid(bool runHeuristics, bool force);
    static constexpr unsigned int kMaxRepairRounds = 8;
    // The cheapest subset of one invalid cycle whose defaults make it valid; sets the
    // result's temporary values. None: AQWNotFoundException. Subsets come by size, then in
    // lexicographic order of their members' code names; each subset's orders of defaults
    // part by part (the parts by their smallest name), each part's in lexicographic order of
    // names. Where the model of the cycle stands for its settings, subsets and orders it
    // proves useless, and subsets that cannot beat the best found, are not tried: the answer
    // is the same, in far fewer attempts.
    ComponentSolution FindComponentSolution(AFilterGraph* view);
    bool FindComponentSubsetSolution(AFilterGraph* view, std::vector<AGraphVertex*> subset,
                                     ComponentSolution& found) const;
    bool FindComponentSubsetPartitionSolution(AFilterGraph* view, std::vector<AGraphVertex*> subset,
                                              std::vector<std::vector<AGraphVertex*> > parts,
                                              long index, ComponentSolution& found) const;
    // Every k-element subset of the vertices that pass the predicate, in lexicographic order
    // of positions, each subset's members in descending position.
    static std::vector<std::vector<AGraphVertex*> > ComputeAllSubsets(
        std::vector<AGraphVertex*>::const_iterator first,
        std::vector<AGraphVertex*>::const_iterator last, unsigned long k,
        VertexPredicate const& predicate);
    static ComponentSolution MakeVertexSolution(std::vector<AGraphVertex*>& vertices);
    // Sums of weights, saturating at the largest unsigned long.
    static unsigned long VertexSetWeight(std::vector<AGraphVertex*>& vertices);
    unsigned long SolutionWeight(Solution const& solution) const;

    // --- snapshots, comparisons and queries

    // Code name -> code string of the stored value, in vertex order.
    void SaveJobSettingsState(std::map<AQWString, AQWString>& state) const;
    void RestoreJobSettingState(std::map<AQWString, AQWString> const& state, bool makeValid);
    // Defaults in dependency order, weights back to 1 (companions 0); no repair.
    void ResetToDefaults(bool includeApplicationSettings);
    // Appends (in code-name order) the settings whose value differs from baseline's.
    void GetModifiedSettings(bool includeApplicationSettings, AJobSettings const* baseline,
                             std::vector<ASetting*>* modified);
    void GetSettingsByType(SettingType type, std::vector<ASetting*>& settings) const;
    // Installable options whose state is exactly mutable and enabled.
    void GetInstallableOptionSettings(std::vector<ASetting*>& settings) const;

private:
    friend class ::AJobSettingsStorageBase;

    void DeleteSettings();
    void RebuildIndex();
    // Remembers in the setting where the index holds it.
    static void Indexed(ASetting* setting, AGraphVertex* vertex);
    AGraphVertex* IndexedVertex(ASetting const* setting) const;

    std::unique_ptr<AAdjacencyListGraph> fGraph;
    CodeNameIndex fIndex;
    bool fImmutable;
    std::unique_ptr<ValidationMap> fValidationMap;
    SetValueHeuristics fSetValueHeuristics;
    // The nesting of set-value runs under way.
    mutable unsigned int fSetValueDepth;
    // The set-value heuristics whose Execute is under way, outermost first: a nested change
    // does not run them again, so a cycle of heuristics comes to rest.
    mutable std::vector<IJSSVHeuristic const*> fRunningSetValueHeuristics;
    // The attempts left per cycle during one FindValidSolution; null outside one.
    struct SolverBudgets;
    SolverBudgets* fSolverBudgets = nullptr;

    // One change of a walk: the setting, its place in code-name order and its new value.
    struct Change {
        std::size_t fRank;
        ASetting* fSetting;
        ASettingValueResource fValue;
    };
    // A walk's changes, each setting once; the solver's answer comes in code-name order.
    typedef std::vector<Change> Changes;

    // What the walks of one FindValidChanges know of the job as it stood before them, when
    // no setting holds a temporary value or has a GetValue or GetValidValues heuristic: each
    // component of one setting valid then or not, so that a walk reaching a setting none of
    // whose reads it changed takes that answer, and reads the rest from the map's lists.
    struct WalkStart {
        bool fKnown = false;
        std::vector<char> fValid;
    };

    void ClearAllTempValues() const;
    bool WalkComponents(std::size_t start, Changes& candidate, bool force, WalkStart const& known);
    // Whether the setting at a position of the map's order is read through the map's list of
    // its dependencies: it is indexed under its vertex and name and keeps no dependency list.
    bool ReadsThroughMap(std::size_t position) const;
    // Whether a setting the component of one setting at position reads holds a temporary
    // value (a walk changed it).
    bool ReadsChanged(std::size_t position) const;
    // FindValidSolution with the changes in code-name order.
    bool FindValidChanges(Changes& changes, bool force);
    // ApplySolution of changes in code-name order.
    void ApplyChanges(Changes const& changes, bool runHeuristics, bool force);
    // Everything the validation map is built from, in order.
    void ValidationMapInputs(std::vector<std::uintptr_t>& inputs) const;
    // The place in code-name order of a vertex's setting, from the validation map.
    std::size_t NameRank(AGraphVertex const* vertex) const;
    // Whether every invalid setting's default equals its value (no reset can change it).
    bool OnlyUnchangeableInvalidSettings() const;
    // For each position of the map's order: whether the component holds a setting that is
    // invalid now or a dependency or companion, at any depth, of one; first becomes the
    // position of the first component holding an invalid setting (the size when none).
    std::vector<char> RelevantComponents(std::size_t& first, WalkStart& known) const;
    // Whether some setting of the job has a GetValue heuristic.
    bool JobHasValueHeuristics() const;
    // The cycle searches: every subset in turn and every order of its defaults, or the same
    // subsets and orders with those the model of the cycle rules out left untried.
    void SearchComponentPlainly(AFilterGraph* view, std::vector<AGraphVertex*> const& candidates,
                                ComponentSolution& result);
    void SearchComponentWithModel(AFilterGraph* view, AComponentModel const& model,
                                  std::vector<AGraphVertex*> const& candidates,
                                  ComponentSolution& result);
    bool TrySubsetWithModel(AFilterGraph* view, AComponentModel const& model,
                            std::vector<AGraphVertex*> const& subset,
                            std::vector<int> const& members, ComponentSolution& found,
                            std::function<void(unsigned long)> const& work) const;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
