// AJobSettings: all settings of one print job, found by code name, with the dependency
// graph between them, the job's set-value heuristics and the solver's validation map. An
// immutable job refuses changes to its definition except for synthetic settings.
#ifndef QW_ENGINE_AJOBSETTINGS_H
#define QW_ENGINE_AJOBSETTINGS_H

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
#include "runtime/AGraph.h"
#include "runtime/AGraphVertex.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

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
    // into a graph of components, in topological order. An empty order means no map.
    struct ValidationMap {
        ValidationMap();
        ValidationMap(ValidationMap const& other);
        ValidationMap& operator=(ValidationMap const& other);
        ~ValidationMap();

        AAdjacencyListGraph fComponentGraph;
        std::vector<AGraphVertex*> fOrder;
        std::vector<std::vector<AGraphVertex*> > fComponents;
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

private:
    void DeleteSettings();
    void RebuildIndex();
    AGraphVertex* IndexedVertex(ASetting const* setting) const;

    std::unique_ptr<AAdjacencyListGraph> fGraph;
    CodeNameIndex fIndex;
    bool fImmutable;
    std::unique_ptr<ValidationMap> fValidationMap;
    SetValueHeuristics fSetValueHeuristics;
    // The nesting of set-value runs under way.
    mutable unsigned int fSetValueDepth;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
