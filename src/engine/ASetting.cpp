// ASetting: properties and lifecycle, the value table, valid values, enabled states,
// heuristic adders, dependencies and constraint forms.
#include "engine/ASetting.h"

#include <algorithm>
#include <set>

#include "engine/AJobSettings.h"
#include "engine/JobSetting.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "runtime/ACRJSHeuristic.h"
#include "values/AIntegerValue.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Keeps a setting's values in a table under integer references, so that valid-value picks and the
// conditions on other settings compare numbers instead of value objects. Reading validity gathers
// the current references of the dependencies, takes the first conditional pick whose condition
// matches, or else the default pick, and looks for the current value's reference in it. A
// temporary value masks the stored one, and heuristics may change the value or the pick on its way
// out. Answers are remembered in mutable caches, so code that changes the table, the picks or the
// job links has to drop the matching cache.
const unsigned long kDefaultWeight = 1;
const unsigned int kDefaultTicketWeight = 20;

// The reference a dependency's current value stands under when the dependency's table does not
// hold it; no table ever hands it out.
constexpr unsigned int kMissingValueReference = 0xFFFFFFFFu;

// Passes the job pointer to the heuristics of one list. They hold their own pointer, so a setting
// that moves to another job has to do this for its four lists.
template <class List>
void HandJob(List const& list, AJobSettings* job) {
    for (auto const& heuristic : list) heuristic.get()->SetJobSettings(job);
}

}  // namespace

// --- identity, properties and lifecycle

ASetting::ASetting(AQWString const& codeName, AQWString const& userName, bool immutable)
    : fCodeName(codeName),
      fUserName(userName),
      fWeight(kDefaultWeight),
      fValue(),
      fTempValue(),
      fMaxValueRef(0),
      fSavedMaxValueRef(0),
      fJobSettings(nullptr),
      fIsEnabledState(false),
      fEnabledStateLink(nullptr),
      fUsedByApplication(false),
      fImmutable(immutable),
      fSynthetic(false),
      fTypeTag(),
      fSettingType(kPublicSettingType),
      fUIType(kNoSettingUIType),
      fTicketAccess(kTicketReadWrite),
      fTicketWeight(kDefaultTicketWeight),
      fInstallableOption(false) {}

// The names stay empty. CompareSettings and the job's lookups go by code name, so a setting built
// this way needs one before it can be told from others.
ASetting::ASetting(bool immutable) : ASetting(AQWString(), AQWString(), immutable) {}

// Copies the value table with its numbering, so the references in the copied picks still resolve
// to the same values. The copy starts mutable even when the source is not, has no enabled-state
// companion, no saved snapshot and empty lookup caches, and belongs to the job given here.
ASetting::ASetting(ASetting const& source, AJobSettings* job)
    : fCodeName(source.fCodeName),
      fUserName(source.fUserName),
      fWeight(source.fWeight),
      fValue(source.fValue),
      fTempValue(source.fTempValue),
      fMaxValueRef(source.fMaxValueRef),
      fSavedMaxValueRef(0),
      fValueTable(source.fValueTable),
      fValueIndex(source.fValueIndex),
      fDefaultPick(source.fDefaultPick),
      fJobSettings(job),
      fIsEnabledState(source.fIsEnabledState),
      fEnabledStateLink(nullptr),
      fUsedByApplication(source.fUsedByApplication),
      fImmutable(false),
      fSynthetic(source.fSynthetic),
      fTypeTag(source.fTypeTag),
      fSettingType(source.fSettingType),
      fUIType(source.fUIType),
      fTicketAccess(source.fTicketAccess),
      fTicketWeight(source.fTicketWeight),
      fInstallableOption(source.fInstallableOption) {
    // Conditions name the setting they belong to, so each is rebuilt with this setting as its
    // parent instead of being copied as it stands.
    fConditionalPicks.reserve(source.fConditionalPicks.size());
    for (ValueRefMapPick const& entry : source.fConditionalPicks) {
        ValueRefMap condition;
        condition.InitAndCopyData(this, entry.first);
        fConditionalPicks.emplace_back(std::move(condition), entry.second);
    }
    CloneHeuristics(fGetValueHeuristics, source.fGetValueHeuristics, job);
    CloneHeuristics(fGetValidValuesHeuristics, source.fGetValidValuesHeuristics, job);
    CloneHeuristics(fGetAllValidValuesHeuristics, source.fGetAllValidValuesHeuristics, job);
    CloneHeuristics(fReadFromJobTicketHeuristics, source.fReadFromJobTicketHeuristics, job);
}

// Builds the enabled-state companion of a base setting. It is private, out of the ticket and of
// weight 0, which SetWeight leaves alone because fIsEnabledState is set. The link points back at
// the base here, while in an ordinary setting the same field points at the companion.
ASetting::ASetting(AQWString const& codeName, AQWString const& userName,
                   ASettingValueResource const& value,
                   ValuePick<ASettingValueResource> const& validValues, ASetting* base)
    : ASetting(codeName, userName, base != nullptr && base->fImmutable) {
    // The value is stored directly and does not enter the table by itself. It has to equal one of
    // validValues, otherwise looking up its reference fails and IsValid answers false.
    fValue = value;
    fWeight = 0;
    fTypeTag = AQWString(AIntegerValue::kTypeName);
    fSettingType = kPrivateSettingType;
    fTicketAccess = kTicketNoAccess;
    fTicketWeight = 0;
    fIsEnabledState = true;
    fEnabledStateLink = base;
    fSynthetic = base != nullptr && base->fSynthetic;
    fDefaultPick = MakeValueReferencePickAdd(validValues);
}

ASetting::~ASetting() = default;

// Clones the heuristics in order, because they run in list order and each works on the result of
// the one before.
template <class List>
void ASetting::CloneHeuristics(List& target, List const& source, AJobSettings* job) {
    // source.front() stands inside decltype and is not evaluated, so an empty list is fine here;
    // it only yields the interface type that Clone needs.
    typedef typename std::remove_pointer<decltype(source.front().get())>::type I;
    target.reserve(source.size());
    for (auto const& heuristic : source) {
        // The clone goes into its owner at once, so it is released if SetJobSettings or push_back
        // throws.
        typename List::value_type clone(ACRJSHeuristic<I>::Clone(heuristic.get()));
        clone.get()->SetJobSettings(job);
        target.push_back(std::move(clone));
    }
}

// Exchanges the contents member by member, then repairs what depends on the object's own address
// or on its former contents. A new member that belongs to the setting's state has to be added here
// too, since CopyData relies on this exchange.
void ASetting::swap(ASetting& other) {
    using std::swap;
    fCodeName.Swap(other.fCodeName);
    fUserName.Swap(other.fUserName);
    swap(fWeight, other.fWeight);
    fValue.swap(other.fValue);
    fTempValue.swap(other.fTempValue);
    swap(fMaxValueRef, other.fMaxValueRef);
    fValueTable.swap(other.fValueTable);
    fValueIndex.swap(other.fValueIndex);
    fDefaultPick.swap(other.fDefaultPick);
    fConditionalPicks.swap(other.fConditionalPicks);
    swap(fJobSettings, other.fJobSettings);
    swap(fIsEnabledState, other.fIsEnabledState);
    swap(fEnabledStateLink, other.fEnabledStateLink);
    fGetValueHeuristics.swap(other.fGetValueHeuristics);
    fGetValidValuesHeuristics.swap(other.fGetValidValuesHeuristics);
    fGetAllValidValuesHeuristics.swap(other.fGetAllValidValuesHeuristics);
    fReadFromJobTicketHeuristics.swap(other.fReadFromJobTicketHeuristics);
    swap(fUsedByApplication, other.fUsedByApplication);
    swap(fImmutable, other.fImmutable);
    swap(fSynthetic, other.fSynthetic);
    fTypeTag.Swap(other.fTypeTag);
    swap(fSettingType, other.fSettingType);
    swap(fUIType, other.fUIType);
    swap(fTicketAccess, other.fTicketAccess);
    swap(fTicketWeight, other.fTicketWeight);
    swap(fInstallableOption, other.fInstallableOption);
    // The conditions moved with their entries: each names the setting it now belongs to.
    for (ValueRefMapPick& entry : fConditionalPicks) entry.first.fParent = this;
    for (ValueRefMapPick& entry : other.fConditionalPicks) entry.first.fParent = &other;
    // The cached matches came from the picks each side held before, and the remembered references
    // number values of the former tables. Kept, they would answer for the wrong setting.
    ClearValidRefsCache();
    other.ClearValidRefsCache();
    ForgetValueRef();
    other.ForgetValueRef();
    ResetDependencyCaches();
}

// Builds the complete copy first and then swaps it in, so an exception while copying leaves this
// setting as it was. The old contents end up in the local copy and are destroyed with it.
void ASetting::CopyData(ASetting const& source) {
    ASetting copy(source, fJobSettings);
    // This setting keeps its own companion and its immutability. Both have to be put on the copy
    // before the swap, because swap exchanges them as well.
    copy.SetEnabledStateSetting(fEnabledStateLink);
    if (fImmutable) copy.SetImmutable();
    swap(copy);
}

// Has no effect on an enabled-state setting, whose weight stays at the 0 its constructor gave it.
void ASetting::SetWeight(unsigned long weight) {
    if (!fIsEnabledState) fWeight = weight;
}

// Also creates the enabled-state companion if there is none yet, so the setting must already have
// a job and must not itself be an enabled state; otherwise AQWNotReadyException is thrown.
void ASetting::SetUsedByApplication() {
    AssertMutability();
    fUsedByApplication = true;
    GetEnabledStateSetting(true);
}

void ASetting::SetJobSettings(AJobSettings* job) {
    fJobSettings = job;
    HandJob(fGetValueHeuristics, job);
    HandJob(fGetValidValuesHeuristics, job);
    HandJob(fGetAllValidValuesHeuristics, job);
    HandJob(fReadFromJobTicketHeuristics, job);
}

// A synthetic setting passes even when immutable. That is why setters behind this check still have
// to clear caches that are filled only in immutable settings.
void ASetting::AssertMutability() const {
    if (fImmutable && !fSynthetic) throw AQWNotReadyException();
}

// --- value table and current value

unsigned int ASetting::MakeValueReferenceAdd(ASettingValueResource value) {
    // Empty values never enter the table, so they have no number of their own and share
    // kEmptyReference.
    if (value.empty()) return kEmptyReference;
    // An empty index beside a filled table means the index was given up, and then the table itself
    // is searched.
    if (!fValueIndex.empty()) {
        const ValueIndex::const_iterator found = fValueIndex.find(value);
        if (found != fValueIndex.end()) return found->second;
    } else {
        for (auto const& entry : fValueTable) {
            if (entry.second == value) return entry.first;
        }
    }
    // Taken before the insertion, while both sizes can still be compared. Two empty containers are
    // in step too, which is how the index gets started; once cleared beside a filled table it
    // stays empty, as 0 no longer equals the table's size.
    const bool inStep = fValueIndex.size() == fValueTable.size();
    ++fMaxValueRef;
    fValueTable.emplace(fMaxValueRef, value);
    if (inStep) {
        try {
            fValueIndex.emplace(value, fMaxValueRef);
        } catch (...) {
            // Lookups walk the table from now on.
            fValueIndex.clear();
            return fMaxValueRef;
        }
        // After both insertions the sizes must agree again. A difference means the index took the
        // value for one it already holds although the search did not find it.
        if (fValueIndex.size() != fValueTable.size()) throw AQWInternalException();
    } else if (!fValueIndex.empty()) {
        throw AQWInternalException();
    }
    return fMaxValueRef;
}

// The lookup that leaves the table alone. An unknown value raises AQWNotFoundException, which
// callers such as IsValid turn into a plain "not valid", while an empty value answers
// kEmptyReference without a search.
unsigned int ASetting::MakeValueReferenceNoAdd(ASettingValueResource value) const {
    if (value.empty()) return kEmptyReference;
    if (!fValueIndex.empty()) {
        const ValueIndex::const_iterator found = fValueIndex.find(value);
        if (found == fValueIndex.end()) throw AQWNotFoundException();
        return found->second;
    }
    for (auto const& entry : fValueTable) {
        if (entry.second == value) return entry.first;
    }
    throw AQWNotFoundException();
}

unsigned int ASetting::MakeValueReference(ASettingValueResource value, bool add) {
    return add ? MakeValueReferenceAdd(value) : MakeValueReferenceNoAdd(value);
}

// A reference the table lacks, kMissingValueReference among them, gives an empty value instead of
// an exception, so callers test the result with empty().
ASettingValueResource ASetting::ResolveValueReference(unsigned int reference) const {
    const ValueTable::const_iterator found = fValueTable.find(reference);
    return found != fValueTable.end() ? found->second : ASettingValueResource();
}

// Stores a new current value. With a filled table the value must be in it, and the lookup comes
// before the assignment, so an unknown value throws and leaves the old one in place. With an empty
// table any value is taken.
void ASetting::SetValue(ASettingValueResource const& value, bool runHeuristics, bool skipIfEqual) {
    // The very same object is equal without a comparison, and so are two objects looked up
    // under one reference; under two references they differ when the table's values do.
    if (skipIfEqual && fValue.get() == value.get()) return;
    if (skipIfEqual) {
        unsigned int stored = kEmptyReference;
        unsigned int given = kEmptyReference;
        // Different references prove different values only while the index holds the whole table.
        // Without that, the two objects are compared themselves.
        if (RememberedValueRef(fValue, stored) && RememberedValueRef(value, given) &&
            (stored == given || IndexInStep())) {
            if (stored == given) return;
        } else if (fValue == value) {
            return;
        }
    }
    if (!fValueTable.empty()) {
        // A value object looked up before (a default the solver set) needs no second lookup;
        // the last temporary value's entry stays, for the solver's next try.
        unsigned int reference = kEmptyReference;
        if (!RememberedValueRef(value, reference)) reference = MakeValueReferenceNoAdd(value);
        // Slot 0 belongs to the stored value. Filling it now spares the next GetValueRef or
        // IsValid a search.
        fRefValues[0] = value;
        fRefs[0] = reference;
    }
    // The set-value heuristics live in the job; a setting without one has none to run.
    if (runHeuristics && !fValue.empty() && fJobSettings != nullptr) {
        // The old value is kept in its own object, since fValue is overwritten before the
        // heuristics run and they are given both. They therefore already see the new value in the
        // setting. The first value a setting receives runs no heuristics, because there is no old
        // one.
        ASettingValueResource old(fValue);
        fValue = value;
        fJobSettings->ExecuteSetValueHeuristics(fCodeName, old, value);
        return;
    }
    fValue = value;
}

// The temporary value wins over the stored one. Heuristics work on a local copy in list order, so
// neither stored object is replaced by what they compute.
ASettingValueResource ASetting::GetValue() const {
    ASettingValueResource value(!fTempValue.empty() ? fTempValue : fValue);
    for (auto const& heuristic : fGetValueHeuristics) heuristic.get()->Execute(value);
    return value;
}

// A value computed by heuristics may be a different object on each call, so it is looked up
// directly and not put into the two-slot cache.
unsigned int ASetting::GetValueRef() const {
    if (!fGetValueHeuristics.empty()) return MakeValueReferenceNoAdd(GetValue());
    return CachedValueRef(!fTempValue.empty() ? fTempValue : fValue);
}

unsigned int ASetting::CachedValueRef(ASettingValueResource const& value) const {
    // The value objects looked up are held, so their addresses cannot come back as another's.
    // Two entries: the stored value and the temporary ones the solver sets over it.
    if (!value.empty()) {
        // Cleared slots hold empty values, and an empty argument could match one of them by
        // pointer. The test above sends it to the lookup instead.
        for (std::size_t i = 0; i < 2; ++i) {
            if (value.get() == fRefValues[i].get()) return fRefs[i];
        }
    }
    const unsigned int reference = MakeValueReferenceNoAdd(value);
    // The slot is chosen by the address of the argument, not by its contents. Callers pass fValue
    // itself by reference; a copy of it would land in slot 1 and push out the temporary value's
    // entry.
    const std::size_t slot = &value == &fValue ? 0 : 1;
    fRefValues[slot] = value;
    fRefs[slot] = reference;
    return reference;
}

// Needed whenever the table is replaced or its numbers may be given out again, since a remembered
// pair would then name another value.
void ASetting::ForgetValueRef() const {
    for (std::size_t i = 0; i < 2; ++i) {
        fRefValues[i] = ASettingValueResource();
        fRefs[i] = kEmptyReference;
    }
}

// Does not touch the table or check the value against it. The value masks fValue in the readers
// until ClearTempValue, and a value the table lacks shows up only when its reference is asked for.
void ASetting::SetTempValue(ASettingValueResource const& value) const {
    fTempValue = value;
}

void ASetting::ClearTempValue() const {
    fTempValue = ASettingValueResource();
}

// A setting without picks accepts any value that is not empty, and its default is then its current
// value.
bool ASetting::IsUnconstrained() const {
    return fDefaultPick.empty() && fConditionalPicks.empty();
}

// Searches the whole table, so it also finds values that no pick lists. FindValueMatchingCodeName
// is the narrower search through the picks alone.
ASettingValueResource ASetting::FindValue(AQWString const& name) const {
    for (auto const& entry : fValueTable) {
        if (!entry.second.empty() && entry.second.ToCodeString() == name) return entry.second;
    }
    return ASettingValueResource();
}

namespace {

// The first value of the picks' lists (default pick first, then the conditional picks in
// order, references of the default pick not tried twice) that passes the test.
template <class Test>
ASettingValueResource FindInPicks(ASetting const& setting,
                                  ValuePick<unsigned int> const& defaultPick, Test const& test) {
    // Holds the default pick's references. With default {1, 2} and a conditional pick {2, 3}, the
    // second loop tests only 3.
    std::set<unsigned int> seen;
    for (unsigned int reference : defaultPick.values()) {
        seen.insert(reference);
        ASettingValueResource candidate = setting.ResolveValueReference(reference);
        if (!candidate.empty() && test(candidate)) return candidate;
    }
    for (ValueRefMapPick const& entry : setting.GetConditionalValidValues()) {
        for (unsigned int reference : entry.second.values()) {
            if (seen.count(reference) != 0) continue;
            ASettingValueResource candidate = setting.ResolveValueReference(reference);
            if (!candidate.empty() && test(candidate)) return candidate;
        }
    }
    return ASettingValueResource();
}

}  // namespace

ASettingValueResource ASetting::FindValueMatchingCodeName(AQWString const& name) const {
    return FindInPicks(*this, fDefaultPick, [&name](ASettingValueResource const& candidate) {
        return candidate.ToCodeString() == name;
    });
}

// The predicate gets the candidate first and the wanted value second; keep that order for
// predicates that are not symmetric.
ASettingValueResource ASetting::FindMatchingValue(ASettingValueResource const& value,
                                                  ValuePredicate const& predicate) const {
    return FindInPicks(*this, fDefaultPick,
                       [&value, &predicate](ASettingValueResource const& candidate) {
                           return predicate(candidate, value);
                       });
}

// --- valid values

namespace {

// The pick's values and default turned into references by `reference`, in pick order.
template <class MakeReference>
ValuePick<unsigned int> ReferencePick(ValuePick<ASettingValueResource> const& pick,
                                      MakeReference reference) {
    ValuePick<unsigned int> references;
    // An empty pick stays empty. Its default is not turned into a reference, so nothing is added
    // or looked up for it.
    if (pick.empty()) return references;
    references.values().reserve(pick.values().size());
    for (ASettingValueResource const& value : pick.values()) {
        references.values().push_back(reference(value));
    }
    // The default is converted after the list. When adding, a default missing from the list still
    // gets a reference of its own, but it does not become one of the listed values.
    references.defaultVal() = reference(pick.defaultVal());
    return references;
}

}  // namespace

ValuePick<unsigned int> ASetting::MakeValueReferencePickAdd(
    ValuePick<ASettingValueResource> const& pick) {
    return ReferencePick(
        pick, [this](ASettingValueResource const& value) { return MakeValueReferenceAdd(value); });
}

ValuePick<unsigned int> ASetting::MakeValueReferencePickNoAdd(
    ValuePick<ASettingValueResource> const& pick) const {
    return ReferencePick(pick, [this](ASettingValueResource const& value) {
        return MakeValueReferenceNoAdd(value);
    });
}

ValuePick<unsigned int> ASetting::MakeValueReferencePick(
    ValuePick<ASettingValueResource> const& pick, bool add) {
    return add ? MakeValueReferencePickAdd(pick) : MakeValueReferencePickNoAdd(pick);
}

// Keeps order and length: a reference that does not resolve leaves an empty value in its place, so
// positions still correspond to those of the input.
ValuePick<ASettingValueResource> ASetting::ResolveValueReferencePick(
    ValuePick<unsigned int> const& pick) const {
    ValuePick<ASettingValueResource> values;
    if (pick.empty()) return values;
    values.values().reserve(pick.values().size());
    for (unsigned int reference : pick.values()) {
        values.values().push_back(ResolveValueReference(reference));
    }
    values.defaultVal() = ResolveValueReference(pick.defaultVal());
    return values;
}

// Replaces the unconditional pick. Values of the former pick stay in the table with their
// references, so conditions in other settings that name them still hold.
void ASetting::SetDefaultValidValues(ValuePick<ASettingValueResource> const& pick) {
    AssertMutability();
    fDefaultPick = MakeValueReferencePickAdd(pick);
    // A synthetic setting of an immutable job may change its picks: no cached answer stays.
    ClearValidRefsCache();
}

// Makes the pick valid under one combination of dependency values. If an entry already has an
// equal pick, the combination joins its condition: {1, 2} given for two combinations is one entry
// with two. Otherwise the entry goes to the end, where earlier entries take precedence, because
// MatchedPick stops at the first match.
void ASetting::SetValidValues(ValueRefSet const& set,
                              ValuePick<ASettingValueResource> const& pick) {
    AssertMutability();
    const ValuePick<unsigned int> references = MakeValueReferencePickAdd(pick);
    ClearValidRefsCache();
    for (ValueRefMapPick& entry : fConditionalPicks) {
        if (entry.second == references) {
            entry.first.AddValueRefSet(set);
            return;
        }
    }
    ValueRefMap condition = ValueSetToValueMap(set);
    fConditionalPicks.emplace_back(std::move(condition), references);
}

// Ties the pick to the values the dependencies have at this moment, so they must be set before the
// call.
void ASetting::SetValidValues(ValuePick<ASettingValueResource> const& pick) {
    SetValidValues(GetCurrentValueRefSet(), pick);
}

namespace {

bool NamesAMissingValue(ValueRefSet const& set) {
    for (auto const& entry : set) {
        if (entry.second == kMissingValueReference) return true;
    }
    return false;
}

}  // namespace

// Finds the pick that holds under the given dependency references: the first conditional entry
// that matches, else the default pick. It returns a reference into the cache or the pick lists, so
// the result must not be used after the picks change or the cache is cleared.
ValuePick<unsigned int> const& ASetting::MatchedPick(ValueRefSet const& set) const {
    if (fImmutable) {
        const ValidRefsCache::const_iterator cached = fValidRefsCache.find(set);
        if (cached != fValidRefsCache.end()) return cached->second;
    }
    // A dependency whose current value its table does not hold leaves this setting on its
    // unconditional pick.
    if (NamesAMissingValue(set)) return fDefaultPick;
    for (ValueRefMapPick const& entry : fConditionalPicks) {
        if (!entry.first.Match(set)) continue;
        // Only conditional matches are cached, and only in an immutable setting. Falling back to
        // the default pick walks the conditions again each time.
        if (fImmutable) return fValidRefsCache.emplace(set, entry.second).first->second;
        return entry.second;
    }
    return fDefaultPick;
}

ValuePick<unsigned int> const& ASetting::MatchedPick(ACurrentRefs const& refs) const {
    // The cache of an immutable setting is keyed by the set.
    if (fImmutable) return MatchedPick(refs.ToSet());
    if (refs.NamesAMissingValue()) return fDefaultPick;
    // In a mutable setting the conditions ask for references one by one, so no ValueRefSet has to
    // be built for the match.
    auto lookup = [&refs](ASetting const* setting) { return refs.Find(setting); };
    for (ValueRefMapPick const& entry : fConditionalPicks) {
        if (entry.first.MatchWith(lookup)) return entry.second;
    }
    return fDefaultPick;
}

// Works on a copy of the matched pick, so the heuristics can change the result without altering
// the stored picks or the cache.
ValuePick<unsigned int> ASetting::GetValidValueRefs(ValueRefSet const& set,
                                                    bool runHeuristics) const {
    ValuePick<unsigned int> result = MatchedPick(set);
    if (runHeuristics) {
        for (auto const& heuristic : fGetValidValuesHeuristics) heuristic.get()->Execute(result);
    }
    return result;
}

ValuePick<unsigned int> ASetting::GetValidValueRefs() const {
    return GetValidValueRefs(GetCurrentValueRefSet(), true);
}

// The result holds references in spite of the name; ResolveValueReferencePick turns them into
// values.
ValuePick<unsigned int> ASetting::GetValidValues(ValueRefSet const& set) const {
    return GetValidValueRefs(set, true);
}

ValuePick<unsigned int> ASetting::GetValidValues() const {
    return GetValidValues(GetCurrentValueRefSet());
}

// Translates code names and values first, without adding to any table. An AQWException on the way,
// for instance for a value a dependency does not know, gives an empty pick, which therefore does
// not prove that a match took place.
ValuePick<unsigned int> ASetting::GetValidValues(VariantValueSet const& values) const {
    try {
        ValueRefSet set;
        FromVariantType(values, &set, false);
        return GetValidValues(set);
    } catch (AQWException const&) {
        return ValuePick<unsigned int>();
    }
}

// Gives the default of the pick that matches now. Without any pick it is the current value, with
// temporary value and heuristics applied; an empty pick gives an empty value.
ASettingValueResource ASetting::GetDefaultValue() const {
    if (IsUnconstrained()) return GetValue();
    if (fGetValidValuesHeuristics.empty()) {
        // No heuristic to hand a copy to: the matched pick is read in place.
        ACurrentRefs refs;
        ReadCurrentRefs(refs);
        ValuePick<unsigned int> const& pick = MatchedPick(refs);
        if (pick.empty()) return ASettingValueResource();
        return ResolveValueReference(pick.defaultVal());
    }
    const ValuePick<unsigned int> pick = GetValidValueRefs();
    if (pick.empty()) return ASettingValueResource();
    return ResolveValueReference(pick.defaultVal());
}

// Moves the setting to its default even if the current value is valid, so ask IsValid first to
// keep a valid choice. With no default nothing changes, and with the default already in place the
// set-value heuristics do not run.
void ASetting::MakeValid(bool runHeuristics) {
    const ASettingValueResource value = GetDefaultValue();
    if (value.empty()) return;
    SetValue(value, runHeuristics, true);
}

// A setting whose companion says not applicable counts as valid whatever its value. Otherwise an
// empty value is invalid, any other value is valid without picks, and with picks its reference
// must be in the matching one. The order matters: without picks the table is never asked, so an
// unlisted value passes.
bool ASetting::IsValid() const {
    if (!fIsEnabledState && fEnabledStateLink != nullptr &&
        (GetEnabledState() & kEnabledStateNotApplicableBit) != 0) {
        return true;
    }
    if (fGetValueHeuristics.empty() && fGetValidValuesHeuristics.empty()) {
        // The value and the matched pick are read in place, the reference from the cache.
        ASettingValueResource const& value = !fTempValue.empty() ? fTempValue : fValue;
        if (value.empty()) return false;
        if (IsUnconstrained()) return true;
        unsigned int reference = kEmptyReference;
        try {
            reference = CachedValueRef(value);
        } catch (AQWNotFoundException const&) {
            return false;
        }
        ACurrentRefs refs;
        ReadCurrentRefs(refs);
        ValuePick<unsigned int> const& valid = MatchedPick(refs);
        return valid.find(reference) != valid.end();
    }
    const ASettingValueResource value = GetValue();
    if (value.empty()) return false;
    if (IsUnconstrained()) return true;
    unsigned int reference = kEmptyReference;
    try {
        reference = MakeValueReferenceNoAdd(value);
    } catch (AQWNotFoundException const&) {
        return false;
    }
    const ValuePick<unsigned int> valid = GetValidValueRefs();
    return valid.find(reference) != valid.end();
}

// Gives the answers of IsValid and GetDefaultValue in one pass. The short path is open only
// without heuristics, with at least one pick and with the setting applicable; the other cases go
// through the two methods themselves.
bool ASetting::ValidityAndDefault(ASettingValueResource& defaultValue) const {
    const bool plain = fGetValueHeuristics.empty() && fGetValidValuesHeuristics.empty() &&
                       !IsUnconstrained() &&
                       !(!fIsEnabledState && fEnabledStateLink != nullptr &&
                         (GetEnabledState() & kEnabledStateNotApplicableBit) != 0);
    if (!plain) {
        const bool valid = IsValid();
        defaultValue = GetDefaultValue();
        return valid;
    }
    // One reading of the dependencies serves both answers.
    ACurrentRefs refs;
    ReadCurrentRefs(refs);
    ValuePick<unsigned int> const& pick = MatchedPick(refs);
    // Set before the early returns below, so the caller gets a default also when the current value
    // is empty or unknown.
    defaultValue =
        pick.empty() ? ASettingValueResource() : ResolveValueReference(pick.defaultVal());
    ASettingValueResource const& value = !fTempValue.empty() ? fTempValue : fValue;
    if (value.empty()) return false;
    unsigned int reference = kEmptyReference;
    try {
        reference = CachedValueRef(value);
    } catch (AQWNotFoundException const&) {
        return false;
    }
    return pick.find(reference) != pick.end();
}

// The same reading for a caller that already has the dependency list. It does not look at
// heuristics, applicability or missing picks: a setting without picks gets fValid false here,
// though IsValid would answer true. Use it only for settings where none of these applies.
ASetting::AWalkReading ASetting::WalkReading(ASetting* const* dependencies,
                                             std::size_t count) const {
    AWalkReading reading;
    ACurrentRefs refs;
    ReadCurrentRefs(dependencies, count, refs);
    ValuePick<unsigned int> const& pick = MatchedPick(refs);
    reading.fHasDefault = !pick.empty();
    if (reading.fHasDefault) reading.fDefaultRef = pick.defaultVal();
    ASettingValueResource const& value = !fTempValue.empty() ? fTempValue : fValue;
    // The early returns leave the remaining fields at their initial values, and fCurrentKnown
    // tells whether fCurrentRef means anything.
    if (value.empty()) return reading;
    try {
        reading.fCurrentRef = CachedValueRef(value);
    } catch (AQWNotFoundException const&) {
        return reading;
    }
    reading.fCurrentKnown = true;
    reading.fValid = pick.find(reading.fCurrentRef) != pick.end();
    return reading;
}

// Goes from the cheapest test to the dearest: same object, then same reference, then a comparison
// of values. The reference must be the value's own in this table, and the reading must be taken
// since the current value last changed.
bool ASetting::IsCurrentValue(ASettingValueResource const& value, unsigned int reference,
                              AWalkReading const& reading) const {
    ASettingValueResource const& current = !fTempValue.empty() ? fTempValue : fValue;
    if (value.get() == current.get()) return true;
    if (reading.fCurrentKnown) {
        // The current value equals the table's value under its reference; the table's values
        // differ pairwise when the index holds them all.
        if (reading.fCurrentRef == reference) return true;
        if (IndexInStep()) return false;
    }
    return value == current;
}

// Tries the value by setting it as temporary value, so it passes through the same rules as the
// current one. The temporary value is cleared on both ways out, and one set before the call is
// gone afterwards.
bool ASetting::IsValueValid(ASettingValueResource const& value) const {
    SetTempValue(value);
    bool valid = false;
    try {
        valid = IsValid();
    } catch (...) {
        ClearTempValue();
        throw;
    }
    ClearTempValue();
    return valid;
}

// Collects the values that some pick lists but the present dependencies rule out. If the picks are
// {1, 2} and {2, 3} and {1, 2} is valid now, the answer is the value of 3. Each appears once, in
// pick order.
void ASetting::GetInvalidValues(std::vector<ASettingValueResource>& out) {
    const ValuePick<unsigned int> valid = GetValidValues();
    out.clear();
    std::vector<unsigned int> collected;
    std::set<unsigned int> seen;
    auto collect = [&](ValuePick<unsigned int> const& pick) {
        for (unsigned int reference : pick.values()) {
            if (valid.find(reference) != valid.end()) continue;
            if (!seen.insert(reference).second) continue;
            collected.push_back(reference);
        }
    };
    collect(fDefaultPick);
    for (ValueRefMapPick const& entry : fConditionalPicks) collect(entry.second);
    out.reserve(collected.size());
    for (unsigned int reference : collected) out.push_back(ResolveValueReference(reference));
}

// Joins all picks whatever their conditions, so it tells what could be valid under some
// combination, not what is valid now. The map is ordered by reference, which is the order in which
// values entered the table.
std::map<unsigned int, ASettingValueResource> ASetting::GetAllValidValues(
    bool runHeuristics) const {
    std::map<unsigned int, ASettingValueResource> values;
    auto enter = [&](ValuePick<unsigned int> const& pick) {
        for (unsigned int reference : pick.values()) {
            if (values.count(reference) == 0) {
                values.emplace(reference, ResolveValueReference(reference));
            }
        }
    };
    enter(fDefaultPick);
    for (ValueRefMapPick const& entry : fConditionalPicks) enter(entry.second);
    if (runHeuristics) {
        for (auto const& heuristic : fGetAllValidValuesHeuristics) {
            heuristic.get()->Execute(values);
        }
    }
    return values;
}

// Takes a snapshot for RestoreValidValues. Each part is saved only while its slot is empty, so
// several additions in a row keep the state from before the first one.
void ASetting::StoreValidValues(bool withDependents) {
    if (fSavedValueTable.empty()) fSavedValueTable = fValueTable;
    if (fSavedDefaultPick.empty()) fSavedDefaultPick = fDefaultPick;
    if (fSavedConditionalPicks.empty()) fSavedConditionalPicks = fConditionalPicks;
    if (fSavedMaxValueRef == 0) fSavedMaxValueRef = fMaxValueRef;
    if (!withDependents) return;
    std::vector<ASetting*> dependents;
    GetOutDependencies(dependents);
    for (ASetting* dependent : dependents) {
        // Called with false, so the snapshot covers the direct dependents and does not run on
        // through theirs.
        if (dependent != nullptr) dependent->StoreValidValues(false);
    }
}

// Puts back what StoreValidValues saved and empties the slots for a new snapshot. Parts with an
// empty slot stay as they are.
void ASetting::RestoreValidValues(bool withDependents) {
    // Restoring turns the counter back, so numbers are given out again: with 5 saved and a value
    // added as 6, the next new value after restoring is 6 too. A remembered 6 would name the wrong
    // one.
    ForgetValueRef();
    if (!fSavedValueTable.empty()) {
        fValueTable.swap(fSavedValueTable);
        fSavedValueTable.clear();
        // The index describes the table being replaced. Left empty, it makes lookups walk the
        // restored table.
        fValueIndex.clear();
    }
    if (!fSavedDefaultPick.empty()) {
        fDefaultPick.swap(fSavedDefaultPick);
        fSavedDefaultPick = ValuePick<unsigned int>();
    }
    if (!fSavedConditionalPicks.empty()) {
        fConditionalPicks.swap(fSavedConditionalPicks);
        fSavedConditionalPicks.clear();
        ClearValidRefsCache();
    }
    if (fSavedMaxValueRef != 0) {
        fMaxValueRef = fSavedMaxValueRef;
        fSavedMaxValueRef = 0;
    }
    if (!withDependents) return;
    std::vector<ASetting*> dependents;
    GetOutDependencies(dependents);
    for (ASetting* dependent : dependents) {
        if (dependent != nullptr) dependent->RestoreValidValues(false);
    }
}

// --- enabled states

ASetting* ASetting::GetEnabledStateSetting(bool create) {
    if (fIsEnabledState || fJobSettings == nullptr) throw AQWNotReadyException();
    if (fEnabledStateLink != nullptr) return fEnabledStateLink;
    if (!create) return nullptr;
    AssertMutability();
    const AQWString stateName(kMutableEnabledStateCodeName);
    auto makeState = [&stateName] {
        ASettingValueResource state(
            AIntegerValue::CreateFromParameters(stateName, AQWString(), kMutableEnabledState));
        if (state.empty()) throw AQWInternalException();
        return state;
    };
    const ASettingValueResource value = makeState();
    ValuePick<ASettingValueResource> validValues;
    // The new companion knows a single state, the mutable one, as current value, only valid value
    // and default.
    validValues.values().push_back(makeState());
    validValues.defaultVal() = makeState();
    std::unique_ptr<ASetting> companion(new ASetting(fCodeName + kEnabledStateCodeNameSuffix,
                                                     fUserName + kEnabledStateUserNameSuffix, value,
                                                     validValues, this));
    // A refused companion (its code name taken) is deleted and never linked.
    fJobSettings->AddSettingImp(companion.get());
    fEnabledStateLink = companion.release();
    // The solver's map has no place for the new setting, also in an immutable job.
    fJobSettings->DiscardValidationMap();
    return fEnabledStateLink;
}

ASetting* ASetting::GetBaseSetting() const {
    if (!fIsEnabledState) throw AQWNotReadyException();
    return fEnabledStateLink;
}

// A setting without a companion, and a companion itself, count as mutable. Otherwise the
// companion's current value decides, including a temporary value set on it.
EnabledState ASetting::GetEnabledState() const {
    if (fIsEnabledState || fEnabledStateLink == nullptr) return kMutableEnabledState;
    const ASettingValueResource value = fEnabledStateLink->GetValue();
    return static_cast<EnabledState>(value_cast<AIntegerValue>(value)->GetValue());
}

// Looks for the state in the companion's table and stores the object found there, which is sure to
// have a reference. A state the table lacks changes nothing; a companion made by this call holds
// only the mutable state.
void ASetting::SetEnabledState(EnabledState state, bool runHeuristics) {
    if (fIsEnabledState) throw AQWNotReadyException();
    ASetting* companion = GetEnabledStateSetting(true);
    for (auto const& entry : companion->fValueTable) {
        if (static_cast<EnabledState>(value_cast<AIntegerValue>(entry.second)->GetValue()) ==
            state) {
            companion->SetValue(entry.second, runHeuristics, true);
            return;
        }
    }
}

// --- heuristic lists

template <class I, class List>
I* ASetting::AddHeuristic(List& list, I* heuristic) {
    // Released again when the list cannot take it.
    typename List::value_type owner(heuristic);
    list.push_back(std::move(owner));
    return heuristic;
}

// Each use defines four methods for one kind of heuristic, created from a name or from a
// dictionary. The plain form checks mutability, while the Imp form skips the check and so also
// works on an immutable setting. The list keeps ownership; the returned pointer lives as long as
// the entry does.
#define QW_SETTING_HEURISTIC_ADDERS(Kind, Interface, List)                                     \
    Interface* ASetting::Add##Kind##Heuristic(AQWString const& name) {                         \
        AssertMutability();                                                                    \
        return Add##Kind##HeuristicImp(name);                                                  \
    }                                                                                          \
    Interface* ASetting::Add##Kind##HeuristicImp(AQWString const& name) {                      \
        return AddHeuristic(List,                                                              \
                            ACRJSHeuristic<Interface>::Create(name, fCodeName, fJobSettings)); \
    }                                                                                          \
    Interface* ASetting::Add##Kind##Heuristic(ADictionary const& heuristic) {                  \
        AssertMutability();                                                                    \
        return Add##Kind##HeuristicImp(heuristic);                                             \
    }                                                                                          \
    Interface* ASetting::Add##Kind##HeuristicImp(ADictionary const& heuristic) {               \
        return AddHeuristic(                                                                   \
            List, ACRJSHeuristic<Interface>::Create(heuristic, fCodeName, fJobSettings));      \
    }

QW_SETTING_HEURISTIC_ADDERS(GetValue, IJSGVHeuristic, fGetValueHeuristics)
QW_SETTING_HEURISTIC_ADDERS(GetValidValues, IJSGVVHeuristic, fGetValidValuesHeuristics)
QW_SETTING_HEURISTIC_ADDERS(GetAllValidValues, IJSGAVVHeuristic, fGetAllValidValuesHeuristics)
QW_SETTING_HEURISTIC_ADDERS(ReadFromJobTicket, IJSRFJTHeuristic, fReadFromJobTicketHeuristics)

#undef QW_SETTING_HEURISTIC_ADDERS

// --- dependencies and constraint forms

namespace {

// Chooses the direction, so the caching below is written once for the settings this one depends on
// and for those that depend on it.
typedef void (AJobSettings::*DependencyLister)(ASetting const*, std::vector<ASetting*>&) const;

// The list form: a failure answers an empty list and leaves the cache unfilled, so that
// the setting asks again once it has a job.
void ListDependencies(ASetting const* setting, ASetting::SettingList& cache,
                      DependencyLister lister, std::vector<ASetting*>& out) {
    out.clear();
    if (cache) {
        out = *cache;
        return;
    }
    try {
        AJobSettings* job = setting->GetJobSettings();
        if (job == nullptr) throw AQWBadParameterException();
        // While the job is mutable its graph can still change, so the answer is built anew each
        // time and not cached.
        if (!job->IsImmutable()) {
            (job->*lister)(setting, out);
            return;
        }
        // Filled before it goes into the cache, so a lister that throws halfway leaves no partial
        // list behind.
        ASetting::SettingList list = std::make_shared<std::vector<ASetting*> >();
        (job->*lister)(setting, *list);
        cache = list;
        out = *list;
    } catch (std::exception const&) {
        out.clear();
    }
}

// Returns the list itself instead of a copy. It is never null, so callers can dereference it even
// for a setting without a job. With an immutable job it is the cached object, shared by all who
// ask, and must not be modified.
ASetting::SettingList SharedDependencies(ASetting const* setting, ASetting::SettingList& cache,
                                         DependencyLister lister) {
    if (cache) return cache;
    try {
        AJobSettings* job = setting->GetJobSettings();
        if (job == nullptr) throw AQWBadParameterException();
        ASetting::SettingList list = std::make_shared<std::vector<ASetting*> >();
        (job->*lister)(setting, *list);
        if (job->IsImmutable()) cache = list;
        return list;
    } catch (std::exception const&) {
        cache.reset();
        return std::make_shared<std::vector<ASetting*> >();
    }
}

}  // namespace

void ASetting::GetDependencies(std::vector<ASetting*>& out) const {
    ListDependencies(this, fDependenciesCache, &AJobSettings::GetDependencies, out);
}

void ASetting::GetOutDependencies(std::vector<ASetting*>& out) const {
    ListDependencies(this, fOutDependenciesCache, &AJobSettings::GetOutDependencies, out);
}

ASetting::SettingList ASetting::GetDependencies() const {
    return SharedDependencies(this, fDependenciesCache, &AJobSettings::GetDependencies);
}

ASetting::SettingList ASetting::GetOutDependencies() const {
    return SharedDependencies(this, fOutDependenciesCache, &AJobSettings::GetOutDependencies);
}

// Both lists hold plain pointers into the job's graph, so they have to go when the setting changes
// its job or its contents.
void ASetting::ResetDependencyCaches() const {
    fDependenciesCache.reset();
    fOutDependenciesCache.reset();
}

// The first kInline entries sit in the object itself and the rest in fMore. Taking the smaller of
// fCount and kInline keeps unfilled slots out of the set.
ValueRefSet ASetting::ACurrentRefs::ToSet() const {
    ValueRefSet set;
    const std::size_t inlined = std::min(fCount, kInline);
    for (std::size_t i = 0; i < inlined; ++i) set.emplace(fInline[i].first, fInline[i].second);
    for (auto const& entry : fMore) set.emplace(entry.first, entry.second);
    return set;
}

// Enters one dependency's current reference. One that is not applicable is left out completely, so
// conditions find no value for it. One whose value its table lacks is entered with the missing
// reference, which later sends MatchedPick to the default pick.
void ASetting::EnterCurrentRef(ASetting* dependency, ACurrentRefs& refs) {
    static_assert(ACurrentRefs::kMissingReference == kMissingValueReference,
                  "one reference stands for a value the table lacks");
    // GetEnabledState and GetValueRef, asked only where they have more to do than look.
    if (!dependency->fIsEnabledState && dependency->fEnabledStateLink != nullptr &&
        (dependency->GetEnabledState() & kEnabledStateNotApplicableBit) != 0)
        return;
    unsigned int reference = kMissingValueReference;
    // Heuristics can change the value from call to call, so the remembered reference may serve
    // only when there are none.
    if (dependency->fGetValueHeuristics.empty() &&
        dependency->RememberedValueRef(
            !dependency->fTempValue.empty() ? dependency->fTempValue : dependency->fValue,
            reference)) {
        refs.Add(dependency, reference);
        return;
    }
    try {
        // When the lookup throws, reference keeps the missing mark it was given above, and the
        // entry is still added.
        reference = dependency->GetValueRef();
    } catch (AQWNotFoundException const&) {
    }
    refs.Add(dependency, reference);
}

// Edges run from a dependency to the setting that depends on it, so the sources of the in-edges
// are the settings to read. If the vertex lookup fails, refs stays empty, as for a setting without
// dependencies.
void ASetting::ReadCurrentRefs(ACurrentRefs& refs) const {
    if (!fDependenciesCache && fJobSettings != nullptr) {
        // Read from the graph in place: no list is built for a mutable job.
        AGraphVertex const* vertex = nullptr;
        try {
            vertex = fJobSettings->DependencyVertex(this);
        } catch (std::exception const&) {
            return;
        }
        for (AGraphEdge* edge : vertex->GetInEdges()) {
            EnterCurrentRef(AJobSettings::SettingFromVertex(edge->GetSource()), refs);
        }
        return;
    }
    const SettingList dependencies = GetDependencies();
    for (ASetting* dependency : *dependencies) EnterCurrentRef(dependency, refs);
}

void ASetting::ReadCurrentRefs(ASetting* const* dependencies, std::size_t count,
                               ACurrentRefs& refs) {
    for (std::size_t i = 0; i < count; ++i) EnterCurrentRef(dependencies[i], refs);
}

ValueRefSet ASetting::GetCurrentValueRefSet() const {
    ACurrentRefs refs;
    ReadCurrentRefs(refs);
    return refs.ToSet();
}

// Replaces setting pointers by code names and references by values, a form that does not depend on
// one job's objects. Entries without a setting, or whose reference does not resolve, are dropped.
ASetting::VariantValueSet ASetting::ToVariantType(ValueRefSet const& set) const {
    VariantValueSet values;
    for (auto const& entry : set) {
        if (entry.first == nullptr) continue;
        ASettingValueResource value = entry.first->ResolveValueReference(entry.second);
        if (!value.empty()) values.emplace(entry.first->fCodeName, value);
    }
    return values;
}

ASetting::VariantCondition ASetting::ToVariantType(ValueRefMap const& condition) const {
    VariantCondition combinations;
    for (ValueRefMap::const_iterator i = condition.begin(); i != condition.end(); ++i) {
        combinations.insert(ToVariantType(*i));
    }
    return combinations;
}

ASetting::VariantConditionalPicks ASetting::ToVariantType(ConditionalPicks const& picks) const {
    VariantConditionalPicks entries;
    entries.reserve(picks.size());
    for (ValueRefMapPick const& entry : picks) {
        entries.emplace_back(ToVariantType(entry.first), ResolveValueReferencePick(entry.second));
    }
    return entries;
}

// Pairs each reference with its value: a pick {2, 5} gives (2, value of 2) and (5, value of 5).
// The loop relies on ResolveValueReferencePick keeping positions, and an unresolved reference is
// paired with an empty value.
ASetting::KeyVariantPick ASetting::ValueRefPickToKeyVariantPick(
    ValuePick<unsigned int> const& pick) const {
    KeyVariantPick keyed;
    if (pick.empty()) {
        keyed.defaultVal() = std::make_pair(kEmptyReference, ASettingValueResource());
        return keyed;
    }
    const ValuePick<ASettingValueResource> values = ResolveValueReferencePick(pick);
    for (std::size_t i = 0; i < pick.values().size(); ++i) {
        keyed.values().emplace_back(pick.values()[i], values.values()[i]);
    }
    keyed.defaultVal() = std::make_pair(pick.defaultVal(), values.defaultVal());
    return keyed;
}

// Finds the settings by code name in this setting's job. The references belong to the tables of
// those settings, so add extends their tables and not this one's. Without add an unknown value
// throws, and entries made before it stay in the set.
void ASetting::FromVariantType(VariantValueSet const& values, ValueRefSet* set, bool add) const {
    if (fJobSettings == nullptr || set == nullptr) throw AQWBadParameterException();
    for (auto const& entry : values) {
        ASetting* setting = fJobSettings->SettingFromCodeName(entry.first);
        const unsigned int reference = setting->MakeValueReference(entry.second, add);
        set->emplace(setting, reference);
    }
}

void ASetting::FromVariantType(VariantCondition const& condition, ValueRefMap* map,
                               bool add) const {
    if (map == nullptr) throw AQWBadParameterException();
    for (VariantValueSet const& values : condition) {
        ValueRefSet set;
        FromVariantType(values, &set, add);
        map->AddValueRefSet(set);
    }
}

// The two flags concern different tables: addPickValues lets new values into this setting's table,
// addConditionValues into those of the dependencies. Entries are appended in order, which decides
// precedence when matching.
void ASetting::FromVariantType(VariantConditionalPicks const& entries, ConditionalPicks* list,
                               bool addPickValues, bool addConditionValues) const {
    if (list == nullptr) throw AQWBadParameterException();
    ASetting* self = const_cast<ASetting*>(this);
    list->reserve(list->size() + entries.size());
    for (auto const& entry : entries) {
        ValueRefMap condition(self);
        FromVariantType(entry.first, &condition, addConditionValues);
        ValuePick<unsigned int> pick = self->MakeValueReferencePick(entry.second, addPickValues);
        list->emplace_back(std::move(condition), std::move(pick));
    }
}

ValueRefMap ASetting::ValueSetToValueMap(ValueRefSet const& set) {
    ValueRefMap condition(this);
    condition.AddValueRefSet(set);
    return condition;
}

void ASetting::ValidValuesMapFromCFType(void const* cf, ConditionalPicks* list) {
    CFTypeRef object = static_cast<CFTypeRef>(cf);
    // Null is tested before CFGetTypeID, which must not be given a null object.
    if (object == nullptr || list == nullptr || CFGetTypeID(object) != CFArrayGetTypeID()) {
        throw AQWBadParameterException();
    }
    CFArrayRef const entries = static_cast<CFArrayRef>(object);
    CFIndex const count = CFArrayGetCount(entries);
    list->reserve(list->size() + static_cast<std::size_t>(count));
    if (count == 0) return;
    // Every condition tests the same dependencies: listed and sorted once. Without any, each
    // condition's read raises AQWBadParameterException.
    std::vector<ASetting*> const dependencies = ValueRefMap::SortedDependencies(this);
    for (CFIndex i = 0; i < count; ++i) {
        ValueRefMapPick entry;
        // Has to come before the reading, since this gives the condition its parent and the
        // dependencies it tests.
        entry.first.BindForReading(this, dependencies);
        FromCFType(CFArrayGetValueAtIndex(entries, i), &entry);
        list->push_back(std::move(entry));
    }
}

// Adds a value that behaves like an existing one. With new 6, like 2 and fallback 1, a pick {1, 2}
// becomes {1, 2, 6} and {1, 3} stays. Dependents named in codeNames then treat 6 as they treat 2,
// and the others treat it as they treat 1.
void ASetting::AddValueAndCopyConstraints(ASettingValueResource const& newValue,
                                          ASettingValueResource const& likeValue,
                                          ASettingValueResource const& fallbackValue,
                                          std::vector<AQWString>& codeNames) {
    ClearValidRefsCache();
    fValueIndex.clear();
    // The snapshot must come before the value is added, and it includes the dependents because
    // their conditions are extended below. RestoreValidValues(true) takes all of it back.
    StoreValidValues(true);
    const unsigned int newRef = MakeValueReferenceAdd(newValue);
    if (newRef == kEmptyReference) return;
    const unsigned int likeRef = MakeValueReferenceNoAdd(likeValue);
    if (likeRef == kEmptyReference) return;
    const unsigned int fallbackRef = MakeValueReferenceNoAdd(fallbackValue);
    if (fallbackRef == kEmptyReference) return;
    auto extend = [newRef, likeRef](ValuePick<unsigned int>& pick) {
        // The new value goes to the end of the list, and the pick's default stays as it is.
        if (pick.find(likeRef) != pick.end()) pick.values().push_back(newRef);
    };
    extend(fDefaultPick);
    for (ValueRefMapPick& entry : fConditionalPicks) extend(entry.second);
    std::vector<ASetting*> dependents;
    GetOutDependencies(dependents);
    for (ASetting* dependent : dependents) {
        if (dependent == nullptr) continue;
        const bool like =
            std::find(codeNames.begin(), codeNames.end(), dependent->fCodeName) != codeNames.end();
        dependent->CopyConstraintsToDependent(this, newRef, like ? likeRef : fallbackRef);
    }
}

// Makes the conditions hold for the new reference wherever they hold for the old one. From {source
// 2, other 4} comes a further {source 6, other 4} in the same entry, leading to the same pick.
// Without it the new value would match no such condition.
void ASetting::CopyConstraintsToDependent(ASetting* source, unsigned int newRef,
                                          unsigned int oldRef) {
    for (ValueRefMapPick& entry : fConditionalPicks) {
        // Collected during the walk and added after it.
        std::vector<ValueRefSet> added;
        ValueRefMap const& condition = entry.first;
        for (ValueRefMap::const_iterator i = condition.begin(); i != condition.end(); ++i) {
            ValueRefSet combination = *i;
            const ValueRefSet::iterator tested = combination.find(source);
            if (tested == combination.end() || tested->second != oldRef) continue;
            // Changes the copy, so the original combination stays in the condition and the old
            // value goes on matching.
            tested->second = newRef;
            added.push_back(std::move(combination));
        }
        for (ValueRefSet const& combination : added) entry.first.AddValueRefSet(combination);
    }
    // Cached matches for sets with the new reference would miss the combinations just added.
    ClearValidRefsCache();
}

}  // namespace com_qw_dropwell_util_2_3_3

// Orders settings by code name instead of by address, so a sorted list comes out the same on every
// run. Equal names answer false both ways, as sorting requires, and both pointers must be
// non-null.
bool CompareSettings(com_qw_dropwell_util_2_3_3::ASetting const* a,
                     com_qw_dropwell_util_2_3_3::ASetting const* b) {
    return a->GetCodeName() < b->GetCodeName();
}
