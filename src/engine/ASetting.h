// ASetting: one print setting of one job: its names and properties, its value table and
// current value, its valid values conditioned on other settings, its enabled-state
// companion and its four heuristic lists.
#ifndef QW_ENGINE_ASETTING_H
#define QW_ENGINE_ASETTING_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/CustomLessThan.h"
#include "engine/EnabledState.h"
#include "engine/IJSGAVVHeuristic.h"
#include "engine/IJSGVHeuristic.h"
#include "engine/IJSGVVHeuristic.h"
#include "engine/IJSRFJTHeuristic.h"
#include "engine/ValueRefMap.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "foundation/ValuePick.h"
#include "values/ASettingValueResource.h"

// The stored form of a setting reaches into its state.
class ASettingStorageBase;

namespace com_qw_dropwell_util_2_3_3 {

class AGraphVertex;
class AJobSettings;
class AOstrelTicket;  // defined with the tickets, which also define IsInJobTicket
class ISettingsContainer;

enum SettingType : int32_t { kPublicSettingType = 0, kPrivateSettingType = 1 };

enum SettingUIType : int32_t {
    kNoSettingUIType = 0,
    kBooleanSettingUIType = 1,
    kListSettingUIType = 2,
    kRangeSettingUIType = 3
};

// Bit 1 lets containers read the setting, bit 2 write it.
enum TicketAccess : int32_t {
    kTicketNoAccess = 0,
    kTicketReadOnly = 1,
    kTicketWriteOnly = 2,
    kTicketReadWrite = 3
};

class ASetting {
public:
    typedef std::map<unsigned int, ASettingValueResource> ValueTable;
    typedef std::map<ASettingValueResource, unsigned int, CustomLessThan::less> ValueIndex;
    typedef std::vector<ValueRefMapPick> ConditionalPicks;
    typedef std::map<ValueRefSet, ValuePick<unsigned int> > ValidRefsCache;
    typedef std::shared_ptr<std::vector<ASetting*> > SettingList;

    // The variant forms: settings by code name, values as values.
    typedef std::map<AQWString, ASettingValueResource> VariantValueSet;
    typedef std::set<VariantValueSet> VariantCondition;
    typedef std::vector<std::pair<VariantCondition, ValuePick<ASettingValueResource> > >
        VariantConditionalPicks;
    typedef ValuePick<std::pair<unsigned int, ASettingValueResource> > KeyVariantPick;

    typedef std::function<bool(ASettingValueResource const&, ASettingValueResource const&)>
        ValuePredicate;

    typedef std::vector<VectorElementResource<IJSGVHeuristic*> > GetValueHeuristics;
    typedef std::vector<VectorElementResource<IJSGVVHeuristic*> > GetValidValuesHeuristics;
    typedef std::vector<VectorElementResource<IJSGAVVHeuristic*> > GetAllValidValuesHeuristics;
    typedef std::vector<VectorElementResource<IJSRFJTHeuristic*> > ReadFromJobTicketHeuristics;

    // --- identity, properties and lifecycle

    ASetting(AQWString const& codeName, AQWString const& userName, bool immutable);
    // Empty names and type tag; the storage reader fills the rest.
    explicit ASetting(bool immutable);
    // A copy of source that belongs to job: the job must already hold settings named like
    // every dependency of source's conditions. The companion link is null and the copy
    // mutable; heuristics are cloned and given job.
    ASetting(ASetting const& source, AJobSettings* job);
    // An enabled-state companion of base, with the given value and valid values.
    ASetting(AQWString const& codeName, AQWString const& userName,
             ASettingValueResource const& value,
             ValuePick<ASettingValueResource> const& validValues, ASetting* base);
    ASetting(ASetting const&) = delete;
    ASetting& operator=(ASetting const&) = delete;
    virtual ~ASetting();

    // Exchanges everything but the saved valid values; empties both valid-refs caches and
    // this setting's dependency caches.
    void swap(ASetting& other);
    // Takes source's definition, values and (cloned) heuristics within this setting's job,
    // keeping its own job, companion link, immutable flag and saved valid values. If the
    // copy fails the setting is unchanged.
    void CopyData(ASetting const& source);

    AQWString GetCodeName() const { return fCodeName; }
    void SetCodeName(AQWString const& codeName) { fCodeName = codeName; }
    AQWString GetUserName() const { return fUserName; }
    void SetUserName(AQWString const& userName) { fUserName = userName; }
    AQWString GetTypeTag() const { return fTypeTag; }
    void SetTypeTag(AQWString const& typeTag) { fTypeTag = typeTag; }
    unsigned long GetWeight() const { return fWeight; }
    // Does nothing on a companion, whose weight stays 0.
    void SetWeight(unsigned long weight);
    SettingType GetSettingType() const { return fSettingType; }
    void SetSettingType(SettingType type) { fSettingType = type; }
    SettingUIType GetSettingUIType() const { return fUIType; }
    void SetSettingUIType(SettingUIType type) { fUIType = type; }
    TicketAccess GetTicketAccess() const { return fTicketAccess; }
    void SetTicketAccess(TicketAccess access) { fTicketAccess = access; }
    unsigned int GetTicketWeight() const { return fTicketWeight; }
    void SetTicketWeight(unsigned int weight) { fTicketWeight = weight; }
    bool IsInstallableOption() const { return fInstallableOption; }
    void SetInstallableOption(bool option) { fInstallableOption = option; }
    bool GetUsedByApplication() const { return fUsedByApplication; }
    // Asserts mutability, sets the flag and makes sure a companion exists.
    void SetUsedByApplication();
    bool IsImmutable() const { return fImmutable; }
    void SetImmutable() { fImmutable = true; }
    bool IsSynthetic() const { return fSynthetic; }
    void SetSynthetic() { fSynthetic = true; }
    // Whether the ticket holds this setting's item (its key translated as the ticket does);
    // false for a synthetic setting or a companion without asking the ticket. The ticket's
    // failures pass on.
    bool IsInJobTicket(AOstrelTicket* ticket) const;
    AJobSettings* GetJobSettings() const { return fJobSettings; }
    // Stores the job and hands it to every heuristic of the four lists.
    void SetJobSettings(AJobSettings* job);

    GetValueHeuristics const& GetGetValueHeuristics() const { return fGetValueHeuristics; }
    GetValidValuesHeuristics const& GetGetValidValuesHeuristics() const {
        return fGetValidValuesHeuristics;
    }
    GetAllValidValuesHeuristics const& GetGetAllValidValuesHeuristics() const {
        return fGetAllValidValuesHeuristics;
    }
    ReadFromJobTicketHeuristics const& GetReadFromJobTicketHeuristics() const {
        return fReadFromJobTicketHeuristics;
    }

    // AQWNotReadyException when the setting is immutable and not synthetic.
    void AssertMutability() const;

    // --- value table and current value

    bool IsEmptyReference(unsigned int reference) const { return reference == kEmptyReference; }
    unsigned int GetMaxValueRef() const { return fMaxValueRef; }
    // The value's reference, adding it when new; 0 for an empty value.
    unsigned int MakeValueReferenceAdd(ASettingValueResource value);
    // The value's reference; 0 for an empty value; AQWNotFoundException when unknown.
    unsigned int MakeValueReferenceNoAdd(ASettingValueResource value) const;
    unsigned int MakeValueReference(ASettingValueResource value, bool add);
    // The table's value (shared), or an empty value for 0 or an unknown reference.
    ASettingValueResource ResolveValueReference(unsigned int reference) const;
    // Stores value (known to a non-empty table), then with runHeuristics and a non-empty old
    // value runs the job's set-value heuristics of this setting. With skipIfEqual an equal
    // stored value changes nothing.
    void SetValue(ASettingValueResource const& value, bool runHeuristics, bool skipIfEqual);
    // The temporary value, else the stored value, after the GetValue heuristics.
    ASettingValueResource GetValue() const;
    unsigned int GetValueRef() const;
    void SetTempValue(ASettingValueResource const& value) const;
    void ClearTempValue() const;
    bool IsUnconstrained() const;
    // The first table value, in reference order, whose code name is name.
    ASettingValueResource FindValue(AQWString const& name) const;
    // The first value of the picks' lists whose code name is name.
    ASettingValueResource FindValueMatchingCodeName(AQWString const& name) const;
    // The first value of the picks' lists for which predicate(candidate, value) holds.
    ASettingValueResource FindMatchingValue(ASettingValueResource const& value,
                                            ValuePredicate const& predicate) const;

    // --- valid values

    void SetDefaultValidValues(ValuePick<ASettingValueResource> const& pick);
    void SetValidValues(ValueRefSet const& set, ValuePick<ASettingValueResource> const& pick);
    void SetValidValues(ValuePick<ASettingValueResource> const& pick);
    ValuePick<unsigned int> MakeValueReferencePickAdd(ValuePick<ASettingValueResource> const& pick);
    ValuePick<unsigned int> MakeValueReferencePickNoAdd(
        ValuePick<ASettingValueResource> const& pick) const;
    ValuePick<unsigned int> MakeValueReferencePick(ValuePick<ASettingValueResource> const& pick,
                                                   bool add);
    ValuePick<ASettingValueResource> ResolveValueReferencePick(
        ValuePick<unsigned int> const& pick) const;
    ValuePick<unsigned int> GetDefaultValidValues() const { return fDefaultPick; }
    ConditionalPicks const& GetConditionalValidValues() const { return fConditionalPicks; }
    ValuePick<unsigned int> GetValidValueRefs(ValueRefSet const& set, bool runHeuristics) const;
    ValuePick<unsigned int> GetValidValueRefs() const;
    ValuePick<unsigned int> GetValidValues(ValueRefSet const& set) const;
    ValuePick<unsigned int> GetValidValues() const;
    // Any failure of the library's family gives an empty pick.
    ValuePick<unsigned int> GetValidValues(VariantValueSet const& values) const;
    ASettingValueResource GetDefaultValue() const;
    void MakeValid(bool runHeuristics);
    bool IsValid() const;
    bool IsValueValid(ASettingValueResource const& value) const;
    void GetInvalidValues(std::vector<ASettingValueResource>& out);
    std::map<unsigned int, ASettingValueResource> GetAllValidValues(bool runHeuristics) const;
    void StoreValidValues(bool withDependents);
    void RestoreValidValues(bool withDependents);

    // --- enabled states

    // The companion, made when missing and create is true. On a companion or a setting
    // without a job: AQWNotReadyException.
    ASetting* GetEnabledStateSetting(bool create);
    void SetEnabledStateSetting(ASetting* setting) { fEnabledStateLink = setting; }
    bool IsEnabledState() const { return fIsEnabledState; }
    // For a companion its base setting; otherwise AQWNotReadyException.
    ASetting* GetBaseSetting() const;
    EnabledState GetEnabledState() const;
    void SetEnabledState(EnabledState state, bool runHeuristics);

    // --- heuristic lists (each answers the new heuristic; the list holds its reference)

    IJSGVHeuristic* AddGetValueHeuristic(AQWString const& name);
    IJSGVHeuristic* AddGetValueHeuristicImp(AQWString const& name);
    IJSGVHeuristic* AddGetValueHeuristic(ADictionary const& heuristic);
    IJSGVHeuristic* AddGetValueHeuristicImp(ADictionary const& heuristic);
    IJSGVVHeuristic* AddGetValidValuesHeuristic(AQWString const& name);
    IJSGVVHeuristic* AddGetValidValuesHeuristicImp(AQWString const& name);
    IJSGVVHeuristic* AddGetValidValuesHeuristic(ADictionary const& heuristic);
    IJSGVVHeuristic* AddGetValidValuesHeuristicImp(ADictionary const& heuristic);
    IJSGAVVHeuristic* AddGetAllValidValuesHeuristic(AQWString const& name);
    IJSGAVVHeuristic* AddGetAllValidValuesHeuristicImp(AQWString const& name);
    IJSGAVVHeuristic* AddGetAllValidValuesHeuristic(ADictionary const& heuristic);
    IJSGAVVHeuristic* AddGetAllValidValuesHeuristicImp(ADictionary const& heuristic);
    IJSRFJTHeuristic* AddReadFromJobTicketHeuristic(AQWString const& name);
    IJSRFJTHeuristic* AddReadFromJobTicketHeuristicImp(AQWString const& name);
    IJSRFJTHeuristic* AddReadFromJobTicketHeuristic(ADictionary const& heuristic);
    IJSRFJTHeuristic* AddReadFromJobTicketHeuristicImp(ADictionary const& heuristic);

    // --- dependencies and constraint forms

    // Never raise: a failure (no job, a graph failure) answers an empty list and leaves the
    // cache unfilled.
    void GetDependencies(std::vector<ASetting*>& out) const;
    void GetOutDependencies(std::vector<ASetting*>& out) const;
    SettingList GetDependencies() const;
    SettingList GetOutDependencies() const;
    // Empties both dependency caches (a dependency was added).
    void ResetDependencyCaches() const;
    // The dependencies' current value references, not-applicable dependencies left out.
    ValueRefSet GetCurrentValueRefSet() const;
    VariantValueSet ToVariantType(ValueRefSet const& set) const;
    VariantCondition ToVariantType(ValueRefMap const& condition) const;
    VariantConditionalPicks ToVariantType(ConditionalPicks const& picks) const;
    KeyVariantPick ValueRefPickToKeyVariantPick(ValuePick<unsigned int> const& pick) const;
    // Adds to the caller's object. Without a job: AQWBadParameterException.
    void FromVariantType(VariantValueSet const& values, ValueRefSet* set, bool add) const;
    void FromVariantType(VariantCondition const& condition, ValueRefMap* map, bool add) const;
    void FromVariantType(VariantConditionalPicks const& entries, ConditionalPicks* list,
                         bool addPickValues, bool addConditionValues) const;
    ValueRefMap ValueSetToValueMap(ValueRefSet const& set);
    // Appends the conditional entries of the stored form cf (a CFArray) to list.
    void ValidValuesMapFromCFType(void const* cf, ConditionalPicks* list);
    // Adds newValue wherever likeValue is valid and copies to dependents the constraints of
    // likeValue (dependents named in codeNames) or fallbackValue (the others).
    void AddValueAndCopyConstraints(ASettingValueResource const& newValue,
                                    ASettingValueResource const& likeValue,
                                    ASettingValueResource const& fallbackValue,
                                    std::vector<AQWString>& codeNames);
    void CopyConstraintsToDependent(ASetting* source, unsigned int newRef, unsigned int oldRef);

    // --- reading and writing containers

    // Reads this setting's value when its ticket access allows reading: the container's
    // value passes the ReadFromJobTicket heuristics and is stored without set-value
    // heuristics; an empty value (none read, or emptied by a heuristic) changes nothing.
    void ReadFromContainer(ISettingsContainer const& container);
    // Writes the stored value (no temporary value, no GetValue heuristics) unless the
    // setting is synthetic or its ticket access lacks the write bit.
    void WriteToContainer(ISettingsContainer& container) const;

    // --- setting-level solution search

    // An odometer over combinations of the dependencies' value references: each digit runs
    // 1 to its setting's highest value reference, the first digit fastest, and the walk
    // returns to the start set after GetCountPossibleSamples() increments.
    class AValueRefSetSample {
    public:
        // The start set is kept by pointer and must outlive the sample.
        explicit AValueRefSetSample(ValueRefSet const& start);
        ValueRefSet const& Get() const { return fSample; }
        // The product of the maxima in 64 bits, saturating; 1 for an empty set.
        uint64_t GetCountPossibleSamples() const;
        void Increment();

    private:
        ValueRefSet const* fStart;
        std::vector<unsigned int> fMaxima;
        ValueRefSet fSample;
    };

    // The default pass of FindSolutionInValidValues considers the first this many
    // combinations of the odometer's walk, and stops after this many tests of a combination
    // against a condition's, keeping the best change found by then. It tries the samples
    // nearest the current combination first, so the bound on work falls only on searches
    // whose nearest sample left to the default pick is many changes away.
    static constexpr uint64_t kMaxDefaultPassSamples = 1000000;
    static constexpr uint64_t kMaxDefaultPassWork = 4000000;

    // What would have to change for value to be offered: changes names dependencies with
    // their new values, heuristics the GetValidValues heuristics that still take it away.
    // A value the setting does not know gives empty results.
    void FindSolution(ASettingValueResource const& value, VariantValueSet& changes,
                      GetValidValuesHeuristics& heuristics) const;
    // The same for the first value that is not offered now; answers that value (empty when
    // every value is offered and no heuristic takes one away).
    ASettingValueResource FindSolution(VariantValueSet& changes,
                                       GetValidValuesHeuristics& heuristics) const;
    void FindSolutionInValidValues(unsigned int ref, ValueRefSet const& current,
                                   ValuePick<unsigned int>& pick, ValueRefSet& out) const;
    void FindSolutionInGetValidHeuristics(unsigned int const& ref,
                                          GetValidValuesHeuristics& out) const;
    // The default pass: nearest samples first, or every sample in the odometer's order where
    // a start reference lies outside its range.
    void DefaultPass(ValueRefSet const& current, ValueRefSet& out) const;
    void ExhaustiveDefaultPass(ValueRefSet const& current, ValueRefSet& out) const;
    // A value reference of pick that the heuristics take away (the first in pick order that
    // the first heuristic changing the pick removes); 0 when none.
    unsigned int FindSolutionInGetValidHeuristics(ValuePick<unsigned int> const& pick,
                                                  GetValidValuesHeuristics& out) const;

private:
    friend class ::ASettingStorageBase;
    friend class AJobSettings;
    friend struct ::ValueRefSetOrder;

    template <class I, class List>
    I* AddHeuristic(List& list, I* heuristic);
    template <class List>
    void CloneHeuristics(List& target, List const& source, AJobSettings* job);
    void ClearValidRefsCache() const { fValidRefsCache.clear(); }
    // The dependencies' current value references as GetCurrentValueRefSet reads them, the
    // first few held without an allocation. A dependency entered twice keeps its first
    // reference, as in the set.
    class ACurrentRefs {
    public:
        // The reference of a dependency whose current value its table lacks; no table hands
        // it out.
        static constexpr unsigned int kMissingReference = 0xFFFFFFFFu;

        void Add(ASetting* setting, unsigned int reference) {
            if (reference == kMissingReference) fMissing = true;
            if (fCount < kInline) {
                fInline[fCount] = std::make_pair(setting, reference);
            } else {
                fMore.emplace_back(setting, reference);
            }
            ++fCount;
        }
        // kEmptyReference for a setting the references leave out.
        unsigned int Find(ASetting const* setting) const {
            const std::size_t inlined = fCount < kInline ? fCount : kInline;
            for (std::size_t i = 0; i < inlined; ++i) {
                if (fInline[i].first == setting) return fInline[i].second;
            }
            for (auto const& entry : fMore) {
                if (entry.first == setting) return entry.second;
            }
            return kEmptyReference;
        }
        // Whether a dependency's current value is one its table lacks.
        bool NamesAMissingValue() const { return fMissing; }
        ValueRefSet ToSet() const;

    private:
        static constexpr std::size_t kInline = 8;
        std::pair<ASetting*, unsigned int> fInline[kInline];
        std::vector<std::pair<ASetting*, unsigned int> > fMore;
        std::size_t fCount = 0;
        bool fMissing = false;
    };
    // What one reading of a setting gives the solver's walk (see WalkReading).
    struct AWalkReading {
        bool fValid = false;
        // The matched pick is not empty: fDefaultRef is its default.
        bool fHasDefault = false;
        unsigned int fDefaultRef = kEmptyReference;
        // The table holds the current value, under fCurrentRef.
        bool fCurrentKnown = false;
        unsigned int fCurrentRef = kEmptyReference;
    };

    // The dependencies' current references: read from the graph (or the dependency cache),
    // or from dependencies, the settings of this setting's vertex's in-edges in edge order.
    void ReadCurrentRefs(ACurrentRefs& refs) const;
    // A dependency's entry: left out when not applicable, under a reference no table hands
    // out when its table lacks its current value (one a GetValue heuristic made), so that
    // the setting answers its unconditional pick.
    static void EnterCurrentRef(ASetting* dependency, ACurrentRefs& refs);
    static void ReadCurrentRefs(ASetting* const* dependencies, std::size_t count,
                                ACurrentRefs& refs);
    // The pick the set matches (a conditional one, else the default one), before heuristics.
    ValuePick<unsigned int> const& MatchedPick(ValueRefSet const& set) const;
    ValuePick<unsigned int> const& MatchedPick(ACurrentRefs const& refs) const;
    // For a constrained setting without heuristics whose own enabled state is applicable:
    // IsValid() and GetDefaultValue() as references, the dependencies read from the list.
    AWalkReading WalkReading(ASetting* const* dependencies, std::size_t count) const;
    // Whether value, the table's value under reference, equals the current value (reading
    // from WalkReading on the same state): by the references where the table tells, else
    // by comparing the values.
    bool IsCurrentValue(ASettingValueResource const& value, unsigned int reference,
                        AWalkReading const& reading) const;
    // Whether the value index holds every value of the table (they differ pairwise).
    bool IndexInStep() const {
        return !fValueIndex.empty() && fValueIndex.size() == fValueTable.size();
    }
    // The reference remembered for the very value object, without a lookup; false when none.
    bool RememberedValueRef(ASettingValueResource const& value, unsigned int& reference) const {
        if (value.empty()) return false;
        for (std::size_t i = 0; i < 2; ++i) {
            if (value.get() == fRefValues[i].get()) {
                reference = fRefs[i];
                return true;
            }
        }
        return false;
    }
    // The reference of value (the temporary or the stored value), remembered for the value
    // object last looked up; forgotten when the value table may have changed.
    unsigned int CachedValueRef(ASettingValueResource const& value) const;
    void ForgetValueRef() const;
    // IsValid(), with GetDefaultValue() into defaultValue, reading the dependencies once.
    bool ValidityAndDefault(ASettingValueResource& defaultValue) const;

    AQWString fCodeName;
    AQWString fUserName;
    unsigned long fWeight;
    ASettingValueResource fValue;
    mutable ASettingValueResource fTempValue;
    unsigned int fMaxValueRef;
    unsigned int fSavedMaxValueRef;
    ValueTable fValueTable;
    ValueIndex fValueIndex;
    ValueTable fSavedValueTable;
    ValuePick<unsigned int> fDefaultPick;
    ValuePick<unsigned int> fSavedDefaultPick;
    ConditionalPicks fConditionalPicks;
    mutable ValidRefsCache fValidRefsCache;
    ConditionalPicks fSavedConditionalPicks;
    AJobSettings* fJobSettings;
    bool fIsEnabledState;
    ASetting* fEnabledStateLink;
    GetValueHeuristics fGetValueHeuristics;
    GetValidValuesHeuristics fGetValidValuesHeuristics;
    GetAllValidValuesHeuristics fGetAllValidValuesHeuristics;
    ReadFromJobTicketHeuristics fReadFromJobTicketHeuristics;
    bool fUsedByApplication;
    bool fImmutable;
    bool fSynthetic;
    mutable SettingList fDependenciesCache;
    mutable SettingList fOutDependenciesCache;
    AQWString fTypeTag;
    SettingType fSettingType;
    SettingUIType fUIType;
    TicketAccess fTicketAccess;
    unsigned int fTicketWeight;
    bool fInstallableOption;
    // Kept by the job whose index holds this setting: the vertex it was indexed with and the
    // text of the code name it was indexed under, so that finding the vertex needs no search
    // while the name is that text. Neither copied nor swapped.
    AGraphVertex* fIndexedVertex = nullptr;
    CFStringRef fIndexedName = nullptr;
    // Value objects whose references were looked up (the stored value's, the last temporary
    // one's), and those references.
    mutable ASettingValueResource fRefValues[2];
    mutable unsigned int fRefs[2] = {0, 0};
};

namespace FindSolutionUtils {

// For each setting of a whose reference in b differs, b's reference into out (which is not
// emptied first); settings that a lacks are ignored.
void GetValueRefSetsDifference(ValueRefSet const& a, ValueRefSet const& b, ValueRefSet& out);

}  // namespace FindSolutionUtils

}  // namespace com_qw_dropwell_util_2_3_3

#endif
