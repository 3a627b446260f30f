/*
 * Turns one setting of a job into a keyed dictionary and back, in two forms: property-list objects
 * held in fData, and objects written to or read in place from a binary property list. Store and
 * StoreTo put the same keys in the same order, and the two RestoreFrom methods take the same steps
 * over their own form. Storing and restoring both need a setting that has its job. Dependencies
 * and companions are stored by code name, so the settings they name must be findable before a
 * restore begins, through the tables of SetSettingsByName or SetSettingsByNameObject.
 */
#include "containers/ASettingDictionaryStorage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "engine/AJobSettings.h"
#include "foundation/AArray.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/CFConversions.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/ValuePick.h"
#include "values/SettingValueConversions.h"

using namespace com_qw_dropwell_util_2_3_3;

// Both writers and both readers take their keys from these constants, so a changed spelling cuts
// them off from settings already stored. A restore raises when kAllValuesKey, kDependenciesKey,
// kValidValuesKey, kEnabledStateKey or kMaxValueRefKey is absent; the other keys may be missing.
char const ASettingDictionaryStorage::kUserNameKey[] = "SettingUserName";
char const ASettingDictionaryStorage::kValueKey[] = "SettingCurrentValue";
char const ASettingDictionaryStorage::kAllValuesKey[] = "SettingAllValues";
char const ASettingDictionaryStorage::kDependenciesKey[] = "SettingDependencies";
char const ASettingDictionaryStorage::kValidValuesKey[] = "SettingValidValues";
char const ASettingDictionaryStorage::kDefaultValidValuesKey[] = "SettingDefaultValidValues";
char const ASettingDictionaryStorage::kEnabledStateKey[] = "SettingEnabledStateFlag";
char const ASettingDictionaryStorage::kEnabledSettingKey[] = "SettingEnabledSetting";
char const ASettingDictionaryStorage::kMaxValueRefKey[] = "SettingMaxValueRef";
char const ASettingDictionaryStorage::kUsedByApplicationKey[] = "SettingUsedByApplication";
char const ASettingDictionaryStorage::kSettingTypeKey[] = "SettingType";
char const ASettingDictionaryStorage::kSettingUITypeKey[] = "SettingUIType";
char const ASettingDictionaryStorage::kTicketAccessKey[] = "SettingTicketAccess";
char const ASettingDictionaryStorage::kTicketWeightKey[] = "SettingTicketWeight";
char const ASettingDictionaryStorage::kInstallableOptionKey[] = "SettingInstallableOption";
char const ASettingDictionaryStorage::kGetValueHeuristicListKey[] = "SettingGetValueHeuristics";
char const ASettingDictionaryStorage::kGetValidValuesHeuristicListKey[] =
    "SettingGetValidValuesHeuristics";
char const ASettingDictionaryStorage::kGetAllValidValuesHeuristicListKey[] =
    "SettingGetAllValidValuesHeuristics";
char const ASettingDictionaryStorage::kReadFromJobTicketHeuristicListKey[] =
    "SettingReadFromJobTicketHeuristics";
char const ASettingDictionaryStorage::kUnknownSettingName[] = "unknown setting";

namespace {

// The value index made anew from the value table; left empty when memory runs out.
void RebuildValueIndex(ASetting::ValueTable const& values, ASetting::ValueIndex& index) {
    index.clear();
    try {
        // In reference order the values mostly come in the index's order too: each is tried
        // after the last one first.
        for (auto const& entry : values) index.emplace_hint(index.end(), entry.second, entry.first);
    } catch (std::bad_alloc const&) {
        // A partly filled index would find some values of the table and miss others, so it is
        // emptied before the exception goes on.
        index.clear();
        throw;
    }
}

using Storage = ASettingDictionaryStorage;

// The keys as strings, made once: a restore looks up some twenty keys per setting.
struct AKeys {
    AQWString userName{Storage::kUserNameKey};
    AQWString value{Storage::kValueKey};
    AQWString allValues{Storage::kAllValuesKey};
    AQWString dependencies{Storage::kDependenciesKey};
    AQWString validValues{Storage::kValidValuesKey};
    AQWString defaultValidValues{Storage::kDefaultValidValuesKey};
    AQWString enabledState{Storage::kEnabledStateKey};
    AQWString enabledSetting{Storage::kEnabledSettingKey};
    AQWString maxValueRef{Storage::kMaxValueRefKey};
    AQWString usedByApplication{Storage::kUsedByApplicationKey};
    AQWString settingType{Storage::kSettingTypeKey};
    AQWString settingUIType{Storage::kSettingUITypeKey};
    AQWString ticketAccess{Storage::kTicketAccessKey};
    AQWString ticketWeight{Storage::kTicketWeightKey};
    AQWString installableOption{Storage::kInstallableOptionKey};
    AQWString getValueHeuristics{Storage::kGetValueHeuristicListKey};
    AQWString getValidValuesHeuristics{Storage::kGetValidValuesHeuristicListKey};
    AQWString getAllValidValuesHeuristics{Storage::kGetAllValidValuesHeuristicListKey};
    AQWString readFromJobTicketHeuristics{Storage::kReadFromJobTicketHeuristicListKey};
    AQWString valuePickTag{kValuePickTag};
    AQWString unknownSettingName{Storage::kUnknownSettingName};
};

// Built at the first call and not at program start, and the language lets just one thread
// construct it. Later calls share the same strings.
AKeys const& Keys() {
    static AKeys const sKeys;
    return sKeys;
}

// The object under key, null when absent.
CFTypeRef Lookup(CFDictionaryRef data, AQWString const& key) {
    // The answer is borrowed from the dictionary: it holds while data lives and is not for the
    // caller to release.
    return CFDictionaryGetValue(data, key.GetCFString());
}

// The object under key; absent raises AQWNotFoundException, another kind
// AQWBadParameterException.
CFTypeRef Required(CFDictionaryRef data, AQWString const& key, CFTypeID type) {
    CFTypeRef const value = Lookup(data, key);
    if (value == nullptr) throw AQWNotFoundException();
    // The callers cast the answer to CFArrayRef, CFNumberRef and the like with static_cast, which
    // checks nothing, so the kind has to be settled here.
    if (CFGetTypeID(value) != type) throw AQWBadParameterException();
    return value;
}

// The object under key, or null when it is absent or of another kind.
CFTypeRef Optional(CFDictionaryRef data, AQWString const& key, CFTypeID type) {
    // A value of the wrong kind counts as absent, so the caller goes on with its default where
    // Required would end the restore.
    CFTypeRef const value = Lookup(data, key);
    return value != nullptr && CFGetTypeID(value) == type ? value : nullptr;
}

// A stored 32-bit number: signed or unsigned, the same 32 bits.
std::uint32_t NumberBits(CFTypeRef number) {
    // Read at 64 bits and then cut to 32, so a stored -1 and a stored 4294967295 both give
    // 4294967295. Larger numbers lose their upper bits: 4294967301 gives 5.
    SInt64 wide = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &wide);
    return static_cast<std::uint32_t>(wide);
}

// The counterpart of Required for lists. An index past the end raises the same exception as an
// element of another kind, so a form that is too short fails like a malformed one.
CFTypeRef Element(CFArrayRef array, CFIndex index, CFTypeID type) {
    if (index >= CFArrayGetCount(array)) throw AQWBadParameterException();
    CFTypeRef const value = CFArrayGetValueAtIndex(array, index);
    if (value == nullptr || CFGetTypeID(value) != type) throw AQWBadParameterException();
    return value;
}

// With evenWhenEmpty false an empty list leaves its key out altogether. Store asks for that with
// the get-all-valid-values list alone; AddHeuristics treats a missing list and an empty one alike,
// so a restore gives the same setting either way.
template <class List>
void PutHeuristics(ADictionary& data, AQWString const& key, List const& list, bool evenWhenEmpty) {
    if (list.empty() && !evenWhenEmpty) return;
    std::vector<ADictionary> dictionaries;
    dictionaries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        dictionaries.push_back(list[i].get()->GetDictionary());
    }
    data.SetDataAsCFType(key, ToCFType(dictionaries).get());
}

// Adds the dictionaries under key with add; a failure of the library's family ends the list.
template <class Add>
void AddHeuristics(CFDictionaryRef data, AQWString const& key, Add add) {
    CFTypeRef const list = Optional(data, key, CFArrayGetTypeID());
    if (list == nullptr) return;
    CFArrayRef const array = static_cast<CFArrayRef>(list);
    // Heuristics added before the failure stay in the setting. An exception outside the
    // AQWException family, such as std::bad_alloc, is not caught and ends the restore.
    try {
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            CFTypeRef const entry = CFArrayGetValueAtIndex(array, i);
            // An entry that is no dictionary ends the list as well: of dictionary, string,
            // dictionary only the first is added.
            if (entry == nullptr || CFGetTypeID(entry) != CFDictionaryGetTypeID()) return;
            add(ADictionary(static_cast<CFDictionaryRef>(entry)));
        }
    } catch (AQWException const&) {
    }
}

}  // namespace

ASettingDictionaryStorage::ASettingDictionaryStorage() {
    fData.Create();
}

ASettingDictionaryStorage::ASettingDictionaryStorage(ADictionary const& data) : fData(data) {}

// Replaces the content of fData with the setting's stored form. The job is tested before fData is
// touched, so a setting without one leaves the earlier content as it was; an exception further
// down leaves the new dictionary partly filled.
void ASettingDictionaryStorage::Store(ASetting const& setting) {
    if (setting.GetJobSettings() == nullptr) throw AQWNotReadyException();
    AKeys const& keys = Keys();
    // Starting from a new dictionary keeps out keys of a setting stored earlier.
    // kEnabledSettingKey and the get-all-valid-values key are not written for every setting and
    // could otherwise linger.
    fData = ADictionary();
    fData.Create();
    fData.SetData(keys.userName, setting.GetUserName());
    fData.SetDataAsCFType(keys.value, ToCFType(GetValue(setting)).get());

    AArray table;
    // Each entry becomes a pair [reference, value] in a list, because the keys of a property-list
    // dictionary must be strings and the references are numbers.
    for (auto const& entry : GetAllValues(setting)) {
        AArray pair(2);
        pair.Append(ToCFType(entry.first).get());
        pair.Append(ToCFType(entry.second).get());
        table.Append(pair.Get());
    }
    fData.SetData(keys.allValues, table);

    AArray dependencies;
    ASetting::SettingList const list = setting.GetDependencies();
    // The list of dependencies may be null. An empty array is stored then, since a restore raises
    // when the key is absent.
    if (list) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            dependencies.Append(ToCFType((*list)[i]->GetCodeName()).get());
        }
    }
    fData.SetData(keys.dependencies, dependencies);

    AArray conditional;
    for (auto const& entry : GetValidValues(setting)) conditional.Append(ToCFType(entry).get());
    fData.SetData(keys.validValues, conditional);

    fData.SetDataAsCFType(keys.defaultValidValues, ToCFType(setting.GetDefaultValidValues()).get());
    bool const isCompanion = setting.IsEnabledState();
    fData.SetData(keys.enabledState, isCompanion);
    ASetting* const companion = GetEnabledSetting(setting);
    // A setting that is itself an enabled state names no companion. The restore mirrors this: it
    // looks at the link only when the flag is false.
    if (!isCompanion && companion != nullptr) {
        fData.SetData(keys.enabledSetting, companion->GetCodeName());
    }
    // Stored as a signed int, so a reference of 4294967295 goes in as -1; NumberBits brings the
    // same 32 bits back in a restore.
    fData.SetData(keys.maxValueRef, static_cast<int>(GetMaxValueRef(setting)));
    fData.SetData(keys.usedByApplication, setting.GetUsedByApplication());
    fData.SetData(keys.settingType, static_cast<int>(setting.GetSettingType()));
    fData.SetData(keys.settingUIType, static_cast<int>(setting.GetSettingUIType()));
    fData.SetData(keys.ticketAccess, static_cast<int>(setting.GetTicketAccess()));
    fData.SetData(keys.ticketWeight, static_cast<int>(setting.GetTicketWeight()));
    fData.SetData(keys.installableOption, setting.IsInstallableOption());

    PutHeuristics(fData, keys.getValueHeuristics, setting.GetGetValueHeuristics(), true);
    PutHeuristics(fData, keys.getValidValuesHeuristics, setting.GetGetValidValuesHeuristics(),
                  true);
    PutHeuristics(fData, keys.getAllValidValuesHeuristics, setting.GetGetAllValidValuesHeuristics(),
                  false);
    PutHeuristics(fData, keys.readFromJobTicketHeuristics, setting.GetReadFromJobTicketHeuristics(),
                  true);
}

namespace {

typedef ABinaryPropertyListWriter Writer;

// Writes the list even when it is empty; StoreTo decides beforehand whether the
// get-all-valid-values list is written at all. The array is opened before its dictionaries are
// written and closed with their references once all of them are known.
template <class List>
Writer::Ref WriteHeuristics(Writer& writer, List const& list) {
    Writer::Ref const array = writer.OpenArray();
    std::vector<Writer::Ref> children;
    children.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        ADictionary const dictionary = list[i].get()->GetDictionary();
        children.push_back(writer.Object(dictionary.GetCFDictionary(), 3));
    }
    writer.Close(array, children);
    return array;
}

// A reference as its number is stored: the same 32 bits, signed.
std::int64_t StoredReference(unsigned int reference) {
    // For example 7 stays 7 and 4294967295 becomes -1, the number that a cast to int gives in
    // Store.
    return static_cast<std::int32_t>(reference);
}

// Each container checked against the writer's depth limit as the property-list writer checks
// it, at its depth in the stored job.
void CheckDepth(std::size_t depth) {
    // The limit itself is already too deep: the deepest container allowed stands at kMaxDepth - 1.
    if (depth >= Writer::kMaxDepth) throw AQWBadParameterException();
}

// A condition's node in its tree form, [[keys...], [child forms...]], a leaf []: what
// ToCFType makes of the map, written without making it.
Writer::Ref WriteNode(Writer& writer, ValueRefMap::Node const& node, std::size_t depth) {
    CheckDepth(depth);
    Writer::Ref const form = writer.OpenArray();
    // A node without a setting has nothing left to test: it ends a path and is written as the
    // empty array.
    if (node.fSetting == nullptr) {
        writer.Close(form, nullptr, 0);
        return form;
    }
    // The list of keys and the list of child forms both stand one level below the form, so one
    // check covers the two.
    CheckDepth(depth + 1);
    // A node with children under the keys 3 and 5, both of them leaves, becomes [[3, 5], [[],
    // []]].
    Writer::Ref parts[2];
    parts[0] = writer.OpenArray();
    std::vector<Writer::Ref> children;
    std::size_t count = 0;
    for (ValueRefMap::Node const* child = node.fFirstChild; child != nullptr;
         child = child->fNextSibling) {
        ++count;
    }
    children.reserve(count);
    // The keys here and the child forms below are gathered by the same walk over the siblings.
    // That keeps key i and form i together, and ReadConditionNode pairs them by position alone.
    for (ValueRefMap::Node const* child = node.fFirstChild; child != nullptr;
         child = child->fNextSibling) {
        children.push_back(writer.Integer(StoredReference(child->fKey)));
    }
    writer.Close(parts[0], children);
    parts[1] = writer.OpenArray();
    children.clear();
    for (ValueRefMap::Node const* child = node.fFirstChild; child != nullptr;
         child = child->fNextSibling) {
        // A child's form lies inside the list of child forms, which is at depth + 1, hence depth +
        // 2.
        children.push_back(WriteNode(writer, *child, depth + 2));
    }
    writer.Close(parts[1], children);
    writer.Close(form, parts, 2);
    return form;
}

// A pick of references, ["ValuePick", default, [references...]], nested too shallow for the
// depth limit.
Writer::Ref WritePick(Writer& writer, ValuePick<unsigned int> const& pick,
                      std::vector<Writer::Ref>& scratch) {
    Writer::Ref const form = writer.OpenArray();
    Writer::Ref parts[3];
    parts[0] = writer.String(kValuePickTag);
    parts[1] = writer.Integer(StoredReference(pick.defaultVal()));
    parts[2] = writer.OpenArray();
    // The caller lends scratch so that one buffer serves many picks; whatever an earlier pick left
    // in it is dropped here.
    scratch.clear();
    for (unsigned int reference : pick.values()) {
        scratch.push_back(writer.Integer(StoredReference(reference)));
    }
    writer.Close(parts[2], scratch);
    writer.Close(form, parts, 3);
    return form;
}

// A conditional pick, [tree form, pick form], as ToCFType makes it: a condition without a
// tree as [].
Writer::Ref WriteConditionalPick(Writer& writer, ValueRefMapPick const& entry, std::size_t depth,
                                 std::vector<Writer::Ref>& scratch) {
    CheckDepth(depth);
    Writer::Ref const form = writer.OpenArray();
    Writer::Ref parts[2];
    // The path of the first combination begins at the root of the tree, so its front is the node
    // from which WriteNode can write the whole tree. An empty path means that there is no tree.
    ValueRefMap::const_iterator const first = entry.first.begin();
    if (first.GetPath().empty()) {
        CheckDepth(depth + 1);
        parts[0] = writer.OpenArray();
        writer.Close(parts[0], nullptr, 0);
    } else {
        parts[0] = WriteNode(writer, *first.GetPath().front(), depth + 1);
    }
    parts[1] = WritePick(writer, entry.second, scratch);
    writer.Close(form, parts, 2);
    return form;
}

}  // namespace

// Writes what Store would put into fData straight to the writer and answers the reference of the
// finished dictionary, for the caller to place in its own container. fData is neither read nor
// changed. Each container is opened before its children are written and closed with their
// references afterwards.
Writer::Ref ASettingDictionaryStorage::StoreTo(Writer& writer, ASetting const& setting) const {
    if (setting.GetJobSettings() == nullptr) throw AQWNotReadyException();
    bool const isCompanion = setting.IsEnabledState();
    ASetting* const companion = GetEnabledSetting(setting);
    // This flag and the next one decide twice each, once for a key and once for its value. They
    // are worked out a single time so that both places agree; otherwise the later values would
    // slide under the wrong keys.
    bool const namesCompanion = !isCompanion && companion != nullptr;
    bool const withAllValidValues = !setting.GetGetAllValidValuesHeuristics().empty();

    // The keys in the order Store puts them, then their values.
    Writer::Ref const dictionary = writer.OpenDictionary();
    // At most nineteen keys are put in, seventeen when both optional ones are left out, so
    // kSlotCountForWriting must not be below nineteen. A key added to the list needs room here and
    // in children.
    char const* keys[kSlotCountForWriting];
    std::size_t count = 0;
    keys[count++] = kUserNameKey;
    keys[count++] = kValueKey;
    keys[count++] = kAllValuesKey;
    keys[count++] = kDependenciesKey;
    keys[count++] = kValidValuesKey;
    keys[count++] = kDefaultValidValuesKey;
    keys[count++] = kEnabledStateKey;
    if (namesCompanion) keys[count++] = kEnabledSettingKey;
    keys[count++] = kMaxValueRefKey;
    keys[count++] = kUsedByApplicationKey;
    keys[count++] = kSettingTypeKey;
    keys[count++] = kSettingUITypeKey;
    keys[count++] = kTicketAccessKey;
    keys[count++] = kTicketWeightKey;
    keys[count++] = kInstallableOptionKey;
    keys[count++] = kGetValueHeuristicListKey;
    keys[count++] = kGetValidValuesHeuristicListKey;
    if (withAllValidValues) keys[count++] = kGetAllValidValuesHeuristicListKey;
    keys[count++] = kReadFromJobTicketHeuristicListKey;
    // Holds the references of all keys and, after them, those of all values, so the value of key i
    // stands at count + i. With seventeen keys the values fill places 17 to 33 and next ends at
    // 34, the length passed to Close.
    Writer::Ref children[2 * kSlotCountForWriting];
    for (std::size_t i = 0; i < count; ++i) children[i] = writer.String(keys[i]);
    std::size_t next = count;

    // From here on the values must follow the order of the keys above exactly. Nothing ties a
    // value to its key but the position, so a line moved or left out stores values under the wrong
    // keys.
    children[next++] = writer.String(setting.GetUserName());
    // The second argument is the depth in the stored job. The setting's dictionary counts as 1, so
    // its own values stand at 2, the entries of its lists at 3, and a value inside a pair of the
    // value table at 4.
    children[next++] = writer.Object(ToCFType(GetValue(setting)).get(), 2);

    Writer::Ref const table = writer.OpenArray();
    std::vector<Writer::Ref> entries;
    entries.reserve(GetAllValues(setting).size());
    for (auto const& entry : GetAllValues(setting)) {
        Writer::Ref const pair = writer.OpenArray();
        // The members of a braced list are evaluated from left to right, so the reference is
        // written before its value, whichever compiler builds the code.
        Writer::Ref const parts[2] = {writer.Integer(StoredReference(entry.first)),
                                      writer.Object(ToCFType(entry.second).get(), 4)};
        writer.Close(pair, parts, 2);
        entries.push_back(pair);
    }
    writer.Close(table, entries);
    children[next++] = table;

    Writer::Ref const dependencies = writer.OpenArray();
    entries.clear();
    ASetting::SettingList const list = setting.GetDependencies();
    // As in Store, a null list still gives an empty array under the required key.
    if (list) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            entries.push_back(writer.String((*list)[i]->GetCodeName()));
        }
    }
    writer.Close(dependencies, entries);
    children[next++] = dependencies;

    Writer::Ref const conditional = writer.OpenArray();
    entries.clear();
    {
        std::vector<Writer::Ref> scratch;
        for (auto const& entry : GetValidValues(setting)) {
            entries.push_back(WriteConditionalPick(writer, entry, 3, scratch));
        }
        writer.Close(conditional, entries);
        children[next++] = conditional;
        children[next++] = WritePick(writer, setting.GetDefaultValidValues(), scratch);
    }

    children[next++] = writer.Boolean(isCompanion);
    if (namesCompanion) children[next++] = writer.String(companion->GetCodeName());
    children[next++] = writer.Integer(static_cast<int>(GetMaxValueRef(setting)));
    children[next++] = writer.Boolean(setting.GetUsedByApplication());
    children[next++] = writer.Integer(static_cast<int>(setting.GetSettingType()));
    children[next++] = writer.Integer(static_cast<int>(setting.GetSettingUIType()));
    children[next++] = writer.Integer(static_cast<int>(setting.GetTicketAccess()));
    children[next++] = writer.Integer(static_cast<int>(setting.GetTicketWeight()));
    children[next++] = writer.Boolean(setting.IsInstallableOption());
    children[next++] = WriteHeuristics(writer, setting.GetGetValueHeuristics());
    children[next++] = WriteHeuristics(writer, setting.GetGetValidValuesHeuristics());
    if (withAllValidValues) {
        children[next++] = WriteHeuristics(writer, setting.GetGetAllValidValuesHeuristics());
    }
    children[next++] = WriteHeuristics(writer, setting.GetReadFromJobTicketHeuristics());
    writer.Close(dictionary, children, next);
    return dictionary;
}

// Replaces the name table that FindSetting searches first. The pairs are ordered by the address of
// the string object, not by its text. The table holds bare CFStringRefs and retains nothing, so
// the strings must stay alive as long as it is used; otherwise another string at a reused address
// could be taken for an old name.
void ASettingDictionaryStorage::SetSettingsByName(
    std::vector<std::pair<CFStringRef, ASetting*> > settings) {
    std::sort(settings.begin(), settings.end());
    fSettingsByName.swap(settings);
}

// Looks first for the very string object in the sorted table, which needs no comparison of text. A
// string that is not in the table, even one of equal text, goes to the job's own lookup by code
// name. Null means that neither knew the name, and the callers differ in what they make of it.
ASetting* ASettingDictionaryStorage::FindSetting(AJobSettings const& job, CFStringRef name) const {
    auto const found =
        std::lower_bound(fSettingsByName.begin(), fSettingsByName.end(), name,
                         [](std::pair<CFStringRef, ASetting*> const& entry, CFStringRef key) {
                             return std::less<CFStringRef>()(entry.first, key);
                         });
    if (found != fSettingsByName.end() && found->first == name) return found->second;
    return job.SettingFromCodeNameNoThrow(AQWString(name));
}

// Restores from the dictionary in fData, the one given to the constructor or filled by Store. A
// setting without a job and a storage without a dictionary raise the same AQWNotReadyException.
void ASettingDictionaryStorage::Restore(ASetting& setting) {
    if (setting.GetJobSettings() == nullptr) throw AQWNotReadyException();
    CFDictionaryRef const data = fData.GetCFDictionary();
    if (data == nullptr) throw AQWNotReadyException();
    RestoreFrom(data, setting);
}

// Fills the setting step by step and undoes nothing on failure: when kMaxValueRefKey is missing,
// the value table, the dependencies linked in the job and the conditional picks are already in
// place. Required keys raise, while the rest fall back to a default or leave the setting as it
// was. data is read only during the call.
void ASettingDictionaryStorage::RestoreFrom(CFDictionaryRef data, ASetting& setting) const {
    AJobSettings* const job = setting.GetJobSettings();
    if (job == nullptr || data == nullptr) throw AQWNotReadyException();
    AKeys const& keys = Keys();
    // The stored values are read by the type of the setting that receives them, so the setting
    // must already be of the right type when the restore begins.
    AQWString const typeTag = setting.GetTypeTag();

    // The user name: every failure gives the name of an unknown setting.
    {
        CFTypeRef const name = Optional(data, keys.userName, CFStringGetTypeID());
        setting.SetUserName(name != nullptr ? AQWString(static_cast<CFStringRef>(name))
                                            : keys.unknownSettingName);
    }

    // The value table, the index rebuilt from it, the dependencies, the conditional picks.
    {
        CFArrayRef const table =
            static_cast<CFArrayRef>(Required(data, keys.allValues, CFArrayGetTypeID()));
        ASetting::ValueTable& values = GetAllValues(setting);
        for (CFIndex i = 0; i < CFArrayGetCount(table); ++i) {
            CFArrayRef const entry = static_cast<CFArrayRef>(Element(table, i, CFArrayGetTypeID()));
            // Two elements are needed; further ones are ignored.
            if (CFArrayGetCount(entry) < 2) throw AQWBadParameterException();
            unsigned int const reference = NumberBits(Element(entry, 0, CFNumberGetTypeID()));
            // The first value for a reference stays, whether it came from this list or was in the
            // table before the restore. Of [[4, a], [4, b]] the table keeps a, and b is not even
            // read.
            if (values.find(reference) != values.end()) continue;
            values.emplace(reference, FromSimpleCFType(CFArrayGetValueAtIndex(entry, 1), typeTag));
        }
        // The table is not cleared before the loop and may hold earlier values, so the index is
        // made from the whole table and not just from the entries read here.
        RebuildValueIndex(values, GetAllValuesCache(setting));

        CFArrayRef const dependencies =
            static_cast<CFArrayRef>(Required(data, keys.dependencies, CFArrayGetTypeID()));
        for (CFIndex i = 0; i < CFArrayGetCount(dependencies); ++i) {
            ASetting* const dependency = FindSetting(
                *job, static_cast<CFStringRef>(Element(dependencies, i, CFStringGetTypeID())));
            // A name that finds no setting is passed over without an error. All settings of a job
            // should therefore exist before the first of them is restored, or links between them
            // are lost unnoticed.
            if (dependency != nullptr) job->AddDependency(dependency, &setting);
        }

        // The conditions test the setting's dependencies, so the links made above have to come
        // before the picks are read.
        CFTypeRef const conditional = Required(data, keys.validValues, CFArrayGetTypeID());
        // From this method AQWNotReadyException means a missing job or missing data. The same
        // exception from the reader of the picks is about their content, so it is turned into the
        // one for malformed data.
        try {
            setting.ValidValuesMapFromCFType(conditional, &GetValidValues(setting));
        } catch (AQWNotReadyException const&) {
            // An element of another kind.
            throw AQWBadParameterException();
        }
        ClearCaches(setting);
    }

    // The companion flag and link.
    {
        CFTypeRef const flag = Required(data, keys.enabledState, CFBooleanGetTypeID());
        bool const isCompanion = CFBooleanGetValue(static_cast<CFBooleanRef>(flag)) != 0;
        // Set before the ticket access and ticket weight further down, whose defaults depend on
        // IsEnabledState.
        SetEnabledState(setting, isCompanion);
        if (isCompanion) {
            SetWeight(setting, 0);
        } else {
            CFTypeRef const name = Optional(data, keys.enabledSetting, CFStringGetTypeID());
            // An empty name counts as no companion. A name that is there must be found: unlike an
            // unknown dependency, an unknown companion ends the restore.
            if (name != nullptr && CFStringGetLength(static_cast<CFStringRef>(name)) != 0) {
                ASetting* const companion = FindSetting(*job, static_cast<CFStringRef>(name));
                if (companion == nullptr) throw AQWNotFoundException();
                SetEnabledSetting(setting, companion);
            }
        }
    }

    SetMaxValueRef(setting, NumberBits(Required(data, keys.maxValueRef, CFNumberGetTypeID())));

    bool const isCompanion = setting.IsEnabledState();
    CFTypeRef value = Optional(data, keys.usedByApplication, CFBooleanGetTypeID());
    SetUsedByApplication(setting,
                         value != nullptr && CFBooleanGetValue(static_cast<CFBooleanRef>(value)));
    value = Optional(data, keys.settingType, CFNumberGetTypeID());
    std::uint32_t bits = value != nullptr ? NumberBits(value) : 0;
    // An absent type and one above 1 both become 0. A stored 1 stays 1, a 2 gives 0, and a -1 is
    // read as 4294967295 and so gives 0 too.
    SetSettingType(setting, static_cast<SettingType>(bits > 1 ? 0 : bits));
    value = Optional(data, keys.settingUIType, CFNumberGetTypeID());
    bits = value != nullptr ? NumberBits(value) : 0;
    // The same rule with a limit of 3: 3 is kept, 4 becomes 0.
    SetSettingUIType(setting, static_cast<SettingUIType>(bits > 3 ? 0 : bits));
    value = Optional(data, keys.ticketAccess, CFNumberGetTypeID());
    // When no number is stored, an enabled state gets 0 and any other setting 3; the ticket weight
    // below falls back to 0 or 20 in the same way.
    SetTicketAccess(setting, static_cast<TicketAccess>(value != nullptr ? NumberBits(value)
                                                                        : (isCompanion ? 0 : 3)));
    value = Optional(data, keys.ticketWeight, CFNumberGetTypeID());
    SetTicketWeight(setting, value != nullptr ? NumberBits(value) : (isCompanion ? 0 : 20));
    value = Optional(data, keys.installableOption, CFBooleanGetTypeID());
    SetInstallableOption(setting,
                         value != nullptr && CFBooleanGetValue(static_cast<CFBooleanRef>(value)));

    // The four lists are optional and their entries are added in stored order. The lambda names
    // the list of the setting that receives them, so one loop serves all four.
    AddHeuristics(data, keys.getValueHeuristics,
                  [&setting](ADictionary const& d) { setting.AddGetValueHeuristic(d); });
    AddHeuristics(data, keys.getValidValuesHeuristics,
                  [&setting](ADictionary const& d) { setting.AddGetValidValuesHeuristic(d); });
    AddHeuristics(data, keys.getAllValidValuesHeuristics,
                  [&setting](ADictionary const& d) { setting.AddGetAllValidValuesHeuristic(d); });
    AddHeuristics(data, keys.readFromJobTicketHeuristics,
                  [&setting](ADictionary const& d) { setting.AddReadFromJobTicketHeuristic(d); });

    // The default pick: absent or no array leaves it as it was; every failure inside the
    // array is forgiven, leaving the pick as far as it was filled.
    CFTypeRef const pickData = Optional(data, keys.defaultValidValues, CFArrayGetTypeID());
    if (pickData != nullptr) {
        ValuePick<unsigned int>& pick = GetDefaultValidValues(setting);
        pick.values().clear();
        pick.defaultVal() = 0;
        // ["ValuePick", 2, [2, "x", 4]] leaves the default 2 and the single reference 2, while a
        // wrong tag leaves the default 0 and no references. Every exception is caught, so a
        // failure to reserve memory is forgiven here as well.
        try {
            CFArrayRef const form = static_cast<CFArrayRef>(pickData);
            CFTypeRef const tag = Element(form, 0, CFStringGetTypeID());
            if (!CFEqual(tag, keys.valuePickTag.GetCFString())) throw AQWBadParameterException();
            pick.defaultVal() = NumberBits(Element(form, 1, CFNumberGetTypeID()));
            CFArrayRef const refs = static_cast<CFArrayRef>(Element(form, 2, CFArrayGetTypeID()));
            pick.values().reserve(static_cast<std::size_t>(CFArrayGetCount(refs)));
            for (CFIndex i = 0; i < CFArrayGetCount(refs); ++i) {
                pick.values().push_back(NumberBits(Element(refs, i, CFNumberGetTypeID())));
            }
        } catch (...) {
        }
        // Runs after a pick that was read only in part too, since the old pick has been emptied by
        // then.
        ClearCaches(setting);
    }

    // The current value: a value's dictionary, or a number for an empty value; absent, of
    // another kind or unreadable leaves it as it was.
    CFTypeRef const current = Lookup(data, keys.value);
    if (current != nullptr && (CFGetTypeID(current) == CFDictionaryGetTypeID() ||
                               CFGetTypeID(current) == CFNumberGetTypeID())) {
        try {
            // The value is read completely before SetValue is called, so a failure while reading
            // it cannot leave half a value in the setting.
            SetValue(setting, FromSimpleCFType(current, typeTag));
        } catch (AQWException const&) {
        }
    }
}

// ---- the binary stored job read in place

namespace {

using View = ABinaryPropertyListView;

// The keys of a stored setting, by slot.
enum Slot {
    // The order must match the texts in ASlotKeys, which are assigned by position. kSlotCount is
    // the number of slots and also the mark for "no slot" in byLength.
    kUserNameSlot,
    kValueSlot,
    kAllValuesSlot,
    kDependenciesSlot,
    kValidValuesSlot,
    kDefaultValidValuesSlot,
    kEnabledStateSlot,
    kEnabledSettingSlot,
    kMaxValueRefSlot,
    kUsedByApplicationSlot,
    kSettingTypeSlot,
    kSettingUITypeSlot,
    kTicketAccessSlot,
    kTicketWeightSlot,
    kInstallableOptionSlot,
    kGetValueHeuristicsSlot,
    kGetValidValuesHeuristicsSlot,
    kGetAllValidValuesHeuristicsSlot,
    kReadFromJobTicketHeuristicsSlot,
    kSlotCount
};

struct ASlotKeys {
    char const* text[kSlotCount] = {Storage::kUserNameKey,
                                    Storage::kValueKey,
                                    Storage::kAllValuesKey,
                                    Storage::kDependenciesKey,
                                    Storage::kValidValuesKey,
                                    Storage::kDefaultValidValuesKey,
                                    Storage::kEnabledStateKey,
                                    Storage::kEnabledSettingKey,
                                    Storage::kMaxValueRefKey,
                                    Storage::kUsedByApplicationKey,
                                    Storage::kSettingTypeKey,
                                    Storage::kSettingUITypeKey,
                                    Storage::kTicketAccessKey,
                                    Storage::kTicketWeightKey,
                                    Storage::kInstallableOptionKey,
                                    Storage::kGetValueHeuristicListKey,
                                    Storage::kGetValidValuesHeuristicListKey,
                                    Storage::kGetAllValidValuesHeuristicListKey,
                                    Storage::kReadFromJobTicketHeuristicListKey};
    // Kept beside the texts so that a comparison with a key of the list needs no strlen.
    std::size_t length[kSlotCount];
    // The slots by the length of their keys, kSlotCount after the last: a key of the list is
    // compared with those of its length alone.
    static constexpr std::size_t kLongest = 40;
    // One place more than there are slots, so even a row holding every slot would still end with
    // the kSlotCount mark that stops the search.
    static constexpr std::size_t kPerLength = kSlotCount + 1;
    std::uint8_t byLength[kLongest + 1][kPerLength];
    // Marks every place as free and then appends each slot to the row for the length of its key.
    // Row 18, for instance, holds kValidValuesSlot, then kMaxValueRefSlot, then the end mark.
    ASlotKeys() {
        for (auto& slots : byLength) {
            for (std::uint8_t& slot : slots) slot = kSlotCount;
        }
        for (int i = 0; i < kSlotCount; ++i) {
            // The length is used as a row number without a check. The longest keys have 34
            // characters; a new key of more than kLongest characters would need kLongest raised,
            // or the row would lie outside byLength.
            length[i] = std::strlen(text[i]);
            std::uint8_t* slots = byLength[length[i]];
            while (*slots != kSlotCount) ++slots;
            *slots = static_cast<std::uint8_t>(i);
        }
    }
};

ASlotKeys const& SlotKeys() {
    static ASlotKeys const sKeys;
    return sKeys;
}

// The objects of one stored setting's dictionary by slot, the last of equal keys; kAbsent
// where a key is absent.
struct AStoredEntries {
    static constexpr std::uint64_t kAbsent = UINT64_MAX;

    // Goes over the dictionary once and notes where each known value lies, so the restore needs no
    // search for each key. Unknown keys are passed over.
    AStoredEntries(View const& view, View::Object const& dictionary) : fView(view) {
        for (std::uint64_t& object : fObjects) object = kAbsent;
        ASlotKeys const& keys = SlotKeys();
        for (std::size_t i = 0; i < dictionary.length; ++i) {
            View::Object const key = view.Get(view.Child(dictionary, i));
            // The test of the length also guards the row lookup below, as byLength has no row
            // beyond kLongest.
            if (key.kind != View::kString || key.length > ASlotKeys::kLongest) continue;
            for (std::uint8_t const* slot = keys.byLength[key.length]; *slot != kSlotCount;
                 ++slot) {
                if (view.TextEquals(key, keys.text[*slot], keys.length[*slot])) {
                    // A dictionary's children are all its keys followed by all its values, the
                    // layout that StoreTo hands to Close: the value of key i is child length + i.
                    fObjects[*slot] = view.Child(dictionary, dictionary.length + i);
                    break;
                }
            }
        }
    }

    bool Present(Slot slot) const { return fObjects[slot] != kAbsent; }
    // Index and Get expect a slot that is present; for an absent one they would pass on kAbsent,
    // which is no object's index. The callers ask Present or Optional first.
    std::uint64_t Index(Slot slot) const { return fObjects[slot]; }
    View::Object Get(Slot slot) const { return fView.Get(fObjects[slot]); }

    // A reference, so the entries must not outlive the view they were made from.
    View const& fView;
    std::uint64_t fObjects[kSlotCount];
};

bool IsNumber(View::Object const& object) {
    return object.kind == View::kInteger || object.kind == View::kReal;
}

// CFNumber covers integers and reals alike. Accepting both for kInteger keeps this restore in line
// with the one over property-list objects, which tests for the CFNumber type.
bool IsKind(View::Object const& object, View::Kind kind) {
    return kind == View::kInteger ? IsNumber(object) : object.kind == kind;
}

// The object in the slot; absent raises AQWNotFoundException, another kind
// AQWBadParameterException. kInteger stands for any number.
View::Object Required(AStoredEntries const& entries, Slot slot, View::Kind kind) {
    if (!entries.Present(slot)) throw AQWNotFoundException();
    View::Object const object = entries.Get(slot);
    if (!IsKind(object, kind)) throw AQWBadParameterException();
    return object;
}

// Whether the slot holds an object of the kind; kInteger stands for any number.
bool Optional(AStoredEntries const& entries, Slot slot, View::Kind kind, View::Object& out) {
    if (!entries.Present(slot)) return false;
    // Filled in before the kind is tested, so after an answer of false out may hold an object of
    // another kind; its content counts only when the answer is true.
    out = entries.Get(slot);
    return IsKind(out, kind);
}

std::uint64_t ElementIndex(View const& view, View::Object const& array, std::size_t i) {
    // Tested before the view is asked for the child, so a list that is too short raises
    // AQWBadParameterException here.
    if (i >= array.length) throw AQWBadParameterException();
    return view.Child(array, i);
}

View::Object Element(View const& view, View::Object const& array, std::size_t i, View::Kind kind) {
    View::Object const object = view.Get(ElementIndex(view, array, i));
    if (!IsKind(object, kind)) throw AQWBadParameterException();
    return object;
}

std::uint32_t NumberBits(View const& view, View::Object const& number) {
    // Keeps the lower 32 bits, as the NumberBits for property-list objects does: -1 gives
    // 4294967295.
    return static_cast<std::uint32_t>(view.Integer(number));
}

// The object at index as the property-list reader makes it, owned.
CF_auto_ptr<CFTypeRef> Made(View& view, std::uint64_t index) {
    CFTypeRef const made = view.Copy(index);
    // Reported as std::bad_alloc, which the handler in AddHeuristics does not catch: a failure to
    // make the object is not mistaken for an unreadable heuristic.
    if (made == nullptr) throw std::bad_alloc();
    return CF_auto_ptr<CFTypeRef>(made);
}

// A value of the type read from the value form at index: a dictionary, else an empty value.
ASettingValueResource ValueAt(View& view, std::uint64_t index, AQWString const& typeTag,
                              AKeyTexts& keys) {
    ASettingValueResource value;
    // A number stored in place of an empty value ends here and gives the empty value.
    if (view.Get(index).kind != View::kDictionary) return value;
    ABinaryValueDecoder const decoder(view, index, keys);
    value.InitializeFromDecoder(typeTag, &decoder);
    return value;
}

// A reference stored as a 32-bit integer; false for a number of another kind or range, left
// to the reader of objects.
bool StoredReferenceAt(View const& view, View::Object const& array, std::size_t i,
                       unsigned int& reference) {
    View::Object const number = view.Get(view.Child(array, i));
    if (number.kind != View::kInteger) return false;
    std::int64_t const value = view.Integer(number);
    // Narrower than NumberBits: -1 is taken and gives 4294967295, but a stored 4294967295 is
    // refused here and its list goes to the reader of objects.
    if (value < INT32_MIN || value > INT32_MAX) return false;
    reference = static_cast<unsigned int>(static_cast<std::int32_t>(value));
    return true;
}

// Reads the combinations below a node of a condition's tree form into `map`, the node at
// `depth` testing dependency `depth`: [[keys...], [child forms...]], each child's form below
// the last dependency []. Only a form whose every path reaches the last dependency is taken
// (the trie then holds just those paths, however the keys are ordered or repeated); false for
// any other, which the reader of objects reads or refuses.
bool ReadConditionNode(View const& view, View::Object const& keys, View::Object const& children,
                       std::size_t depth, ValueRefMap& map, ValueRefSet& combination,
                       std::vector<ValueRefSet::iterator> const& slots) {
    // A node without keys below the root would end its path too early. Surplus child forms are
    // tolerated, but each key needs a form of its own.
    if (keys.length == 0 || children.length < keys.length) return false;
    // The recursion goes one slot deeper each time and stops at the last, so a tree nested further
    // than there are dependencies cannot drive it on.
    bool const last = depth + 1 == slots.size();
    for (std::size_t i = 0; i < keys.length; ++i) {
        // slots holds iterators into combination, so the reference is written straight into the
        // set that AddValueRefSet receives at the last level. With two dependencies, [[1, 2],
        // [[[3], [[]]], [[4], [[]]]]] adds the combinations 1, 3 and 2, 4.
        if (!StoredReferenceAt(view, keys, i, slots[depth]->second)) return false;
        View::Object const form = view.Get(view.Child(children, i));
        if (form.kind != View::kArray) return false;
        if (last) {
            if (form.length != 0) return false;
            map.AddValueRefSet(combination);
            continue;
        }
        if (form.length < 2) return false;
        View::Object const childKeys = view.Get(view.Child(form, 0));
        View::Object const grandchildren = view.Get(view.Child(form, 1));
        if (childKeys.kind != View::kArray || grandchildren.kind != View::kArray) return false;
        if (!ReadConditionNode(view, childKeys, grandchildren, depth + 1, map, combination,
                               slots)) {
            return false;
        }
    }
    return true;
}

// The conditional picks read straight from the list into `picks` when every entry is
// [tree form, ["ValuePick", default, [references...]]] with plain 32-bit references, the
// result the reader of objects gives; false, with `picks` left as it was, for any other list.
bool ReadConditionalPicks(View const& view, View::Object const& list, ASetting& setting,
                          ASetting::ConditionalPicks& picks) {
    // Entries gather here first, so any return of false on the way leaves picks untouched and the
    // caller can read the whole list again by the other route without doubling entries.
    ASetting::ConditionalPicks read;
    read.reserve(list.length);
    // Both are filled at the first entry and used for all later ones. That works because every
    // condition gets the same setting as its parent and so tests the same dependencies.
    ValueRefSet combination;
    std::vector<ValueRefSet::iterator> slots;
    for (std::size_t i = 0; i < list.length; ++i) {
        View::Object const entry = view.Get(view.Child(list, i));
        if (entry.kind != View::kArray || entry.length < 2) return false;
        View::Object const tree = view.Get(view.Child(entry, 0));
        View::Object const pick = view.Get(view.Child(entry, 1));
        // The [] that WriteConditionalPick writes for a condition without a tree has no two parts,
        // so a list containing one is left to the reader of objects.
        if (tree.kind != View::kArray || tree.length != 2 || pick.kind != View::kArray ||
            pick.length < 3) {
            return false;
        }
        View::Object const keys = view.Get(view.Child(tree, 0));
        View::Object const children = view.Get(view.Child(tree, 1));
        if (keys.kind != View::kArray || children.kind != View::kArray) return false;
        View::Object const tag = view.Get(view.Child(pick, 0));
        View::Object const references = view.Get(view.Child(pick, 2));
        if (!view.TextEquals(tag, kValuePickTag, sizeof kValuePickTag - 1) ||
            references.kind != View::kArray) {
            return false;
        }
        if (i == 0) {
            // A condition without dependencies is refused by the reader of objects.
            std::vector<ASetting*> dependencies;
            setting.GetDependencies(dependencies);
            if (dependencies.empty()) return false;
        }
        ValueRefMapPick made;
        // The parent has to be set before GetDependentSettings is asked below, as the dependencies
        // tested are those of the parent.
        made.first.SetParent(&setting);
        if (slots.empty()) {
            for (ASetting* dependency : made.first.GetDependentSettings()) {
                // kEmptyReference only holds the place: ReadConditionNode puts a reference into
                // every slot on the path before it adds a combination.
                slots.push_back(combination.emplace(dependency, kEmptyReference).first);
            }
        }
        // [[], []]: a tree without combinations.
        if (keys.length != 0 || children.length != 0) {
            if (!ReadConditionNode(view, keys, children, 0, made.first, combination, slots)) {
                return false;
            }
        }
        if (!StoredReferenceAt(view, pick, 1, made.second.defaultVal())) return false;
        made.second.values().reserve(references.length);
        for (std::size_t k = 0; k < references.length; ++k) {
            unsigned int reference = 0;
            if (!StoredReferenceAt(view, references, k, reference)) return false;
            made.second.values().push_back(reference);
        }
        read.push_back(std::move(made));
    }
    // Room for all entries is made before the first is moved, so running out of memory shows up
    // while picks still has its old content.
    picks.reserve(picks.size() + read.size());
    for (ValueRefMapPick& entry : read) picks.push_back(std::move(entry));
    return true;
}

template <class Add>
void AddHeuristics(View& view, AStoredEntries const& entries, Slot slot, Add add) {
    View::Object list;
    if (!Optional(entries, slot, View::kArray, list)) return;
    try {
        for (std::size_t i = 0; i < list.length; ++i) {
            std::uint64_t const index = view.Child(list, i);
            if (view.Get(index).kind != View::kDictionary) return;
            // The heuristics are taken as an ADictionary, so each entry is made into a
            // property-list object for the call; the reference held here is given up at the end of
            // each round.
            CF_auto_ptr<CFTypeRef> const dictionary = Made(view, index);
            add(ADictionary(static_cast<CFDictionaryRef>(dictionary.get())));
        }
    } catch (AQWException const&) {
    }
}

// Orders by bytes and, where one text begins the other, puts the shorter first: "ab", "abc", "b".
// The sort and the search must both use this order, or lower_bound would miss names.
bool TextBefore(ASettingDictionaryStorage::ANamedSetting const& a, char const* text,
                std::size_t length) {
    int const order = std::memcmp(a.text, text, std::min(a.length, length));
    return order < 0 || (order == 0 && a.length < length);
}

}  // namespace

// Keeps the same settings in two orders, one by text and one by object number, as FindSetting
// searches both. The text pointers are not copied into strings, so their bytes must stay alive.
// Object numbers have meaning only within one list, so the tables have to be set anew before
// another list is read.
void ASettingDictionaryStorage::SetSettingsByNameObject(std::vector<ANamedSetting> settings) {
    fSettingsByText = settings;
    std::sort(fSettingsByText.begin(), fSettingsByText.end(),
              [](ANamedSetting const& a, ANamedSetting const& b) {
                  return TextBefore(a, b.text, b.length);
              });
    std::sort(settings.begin(), settings.end(),
              [](ANamedSetting const& a, ANamedSetting const& b) { return a.object < b.object; });
    fSettingsByObject.swap(settings);
}

// Compares object numbers first, which is enough when the name is the very object that was
// registered. Equal text may also lie in another object, so a search by text follows. There is no
// fallback to the job's index here: a name outside the tables gives null. name must refer to a
// string, which the callers check.
ASetting* ASettingDictionaryStorage::FindSetting(View const& view, std::uint64_t name) const {
    auto const byObject = std::lower_bound(
        fSettingsByObject.begin(), fSettingsByObject.end(), name,
        [](ANamedSetting const& entry, std::uint64_t key) { return entry.object < key; });
    if (byObject != fSettingsByObject.end() && byObject->object == name) return byObject->setting;
    View::Object const string = view.Get(name);
    char const* const text = view.Text(string);
    auto const byText =
        std::lower_bound(fSettingsByText.begin(), fSettingsByText.end(), string,
                         [&text](ANamedSetting const& entry, View::Object const& key) {
                             return TextBefore(entry, text, key.length);
                         });
    // lower_bound gives the first entry that is not before the name, which may be a different one,
    // so length and bytes are compared for equality.
    if (byText != fSettingsByText.end() && byText->length == string.length &&
        std::memcmp(byText->text, text, string.length) == 0) {
        return byText->setting;
    }
    return nullptr;
}

// Takes the steps of the restore from a CFDictionary in the same order, but reads most of them
// from the bytes of the list and makes objects only for heuristics and for picks that the direct
// reader declines. SetSettingsByNameObject has to come first: without its tables every dependency
// is skipped and a named companion raises AQWNotFoundException.
void ASettingDictionaryStorage::RestoreFrom(View& view, std::uint64_t data,
                                            ASetting& setting) const {
    AJobSettings* const job = setting.GetJobSettings();
    View::Object const dictionary = view.Get(data);
    if (job == nullptr || dictionary.kind != View::kDictionary) throw AQWNotReadyException();
    AQWString const typeTag = setting.GetTypeTag();
    AStoredEntries const entries(view, dictionary);
    View::Object object;

    // The user name: every failure gives the name of an unknown setting.
    setting.SetUserName(Optional(entries, kUserNameSlot, View::kString, object)
                            ? view.String(entries.Index(kUserNameSlot))
                            : AQWString(kUnknownSettingName));

    // The value table, the index rebuilt from it, the dependencies, the conditional picks.
    {
        View::Object const table = Required(entries, kAllValuesSlot, View::kArray);
        ASetting::ValueTable& values = GetAllValues(setting);
        for (std::size_t i = 0; i < table.length; ++i) {
            View::Object const entry = Element(view, table, i, View::kArray);
            if (entry.length < 2) throw AQWBadParameterException();
            unsigned int const reference =
                NumberBits(view, Element(view, entry, 0, View::kInteger));
            // Here too the first value for a reference wins, and a repeated one is not decoded.
            if (values.find(reference) != values.end()) continue;
            values.emplace(reference, ValueAt(view, view.Child(entry, 1), typeTag, fKeyTexts));
        }
        RebuildValueIndex(values, GetAllValuesCache(setting));

        View::Object const dependencies = Required(entries, kDependenciesSlot, View::kArray);
        for (std::size_t i = 0; i < dependencies.length; ++i) {
            // Called for its checks alone: it raises unless the element is a string, before
            // FindSetting takes it as text.
            Element(view, dependencies, i, View::kString);
            ASetting* const dependency = FindSetting(view, view.Child(dependencies, i));
            if (dependency != nullptr) job->AddDependency(dependency, &setting);
        }

        View::Object const picks = Required(entries, kValidValuesSlot, View::kArray);
        // The direct reader is tried first. When it declines, it has added nothing, so the whole
        // list can be made into objects and read from the start.
        if (!ReadConditionalPicks(view, picks, setting, GetValidValues(setting))) {
            CF_auto_ptr<CFTypeRef> const conditional = Made(view, entries.Index(kValidValuesSlot));
            try {
                setting.ValidValuesMapFromCFType(conditional.get(), &GetValidValues(setting));
            } catch (AQWNotReadyException const&) {
                // An element of another kind.
                throw AQWBadParameterException();
            }
        }
        ClearCaches(setting);
    }

    // The companion flag and link.
    {
        View::Object const flag = Required(entries, kEnabledStateSlot, View::kBoolean);
        bool const isCompanion = view.BooleanValue(flag);
        SetEnabledState(setting, isCompanion);
        if (isCompanion) {
            // Optional fills object before its length is read, since && evaluates its left side
            // first; an empty name again counts as no companion.
            SetWeight(setting, 0);
        } else if (Optional(entries, kEnabledSettingSlot, View::kString, object) &&
                   object.length != 0) {
            ASetting* const companion = FindSetting(view, entries.Index(kEnabledSettingSlot));
            if (companion == nullptr) throw AQWNotFoundException();
            SetEnabledSetting(setting, companion);
        }
    }

    SetMaxValueRef(setting, NumberBits(view, Required(entries, kMaxValueRefSlot, View::kInteger)));

    // Read back from the setting after SetEnabledState above, and used for the defaults of ticket
    // access and ticket weight.
    bool const isCompanion = setting.IsEnabledState();
    SetUsedByApplication(setting,
                         Optional(entries, kUsedByApplicationSlot, View::kBoolean, object) &&
                             view.BooleanValue(object));
    std::uint32_t bits =
        Optional(entries, kSettingTypeSlot, View::kInteger, object) ? NumberBits(view, object) : 0;
    // Limits as in the other restore: a stored 2 becomes type 0, and below a user interface type
    // of 4 becomes 0.
    SetSettingType(setting, static_cast<SettingType>(bits > 1 ? 0 : bits));
    bits = Optional(entries, kSettingUITypeSlot, View::kInteger, object) ? NumberBits(view, object)
                                                                         : 0;
    SetSettingUIType(setting, static_cast<SettingUIType>(bits > 3 ? 0 : bits));
    SetTicketAccess(setting, static_cast<TicketAccess>(
                                 Optional(entries, kTicketAccessSlot, View::kInteger, object)
                                     ? NumberBits(view, object)
                                     : (isCompanion ? 0 : 3)));
    SetTicketWeight(setting, Optional(entries, kTicketWeightSlot, View::kInteger, object)
                                 ? NumberBits(view, object)
                                 : (isCompanion ? 0 : 20));
    SetInstallableOption(setting,
                         Optional(entries, kInstallableOptionSlot, View::kBoolean, object) &&
                             view.BooleanValue(object));

    // Each list stands for itself: an unreadable entry ends its own list, and the next one is
    // still read.
    AddHeuristics(view, entries, kGetValueHeuristicsSlot,
                  [&setting](ADictionary const& d) { setting.AddGetValueHeuristic(d); });
    AddHeuristics(view, entries, kGetValidValuesHeuristicsSlot,
                  [&setting](ADictionary const& d) { setting.AddGetValidValuesHeuristic(d); });
    AddHeuristics(view, entries, kGetAllValidValuesHeuristicsSlot,
                  [&setting](ADictionary const& d) { setting.AddGetAllValidValuesHeuristic(d); });
    AddHeuristics(view, entries, kReadFromJobTicketHeuristicsSlot,
                  [&setting](ADictionary const& d) { setting.AddReadFromJobTicketHeuristic(d); });

    // The default pick: absent or no array leaves it as it was; every failure inside the
    // array is forgiven, leaving the pick as far as it was filled.
    View::Object form;
    if (Optional(entries, kDefaultValidValuesSlot, View::kArray, form)) {
        ValuePick<unsigned int>& pick = GetDefaultValidValues(setting);
        // Emptied first, so that a failure below leaves only what was read from the list and
        // nothing of the former pick.
        pick.values().clear();
        pick.defaultVal() = 0;
        try {
            // Element raises for a first element that is no string, so only a string is compared
            // with the tag; the - 1 leaves out the tag's terminating zero.
            if (!view.TextEquals(Element(view, form, 0, View::kString), kValuePickTag,
                                 sizeof kValuePickTag - 1)) {
                throw AQWBadParameterException();
            }
            pick.defaultVal() = NumberBits(view, Element(view, form, 1, View::kInteger));
            View::Object const refs = Element(view, form, 2, View::kArray);
            pick.values().reserve(refs.length);
            for (std::size_t i = 0; i < refs.length; ++i) {
                pick.values().push_back(NumberBits(view, Element(view, refs, i, View::kInteger)));
            }
        } catch (...) {
        }
        ClearCaches(setting);
    }

    // The current value: a value's dictionary, or a number for an empty value; absent, of
    // another kind or unreadable leaves it as it was.
    if (entries.Present(kValueSlot)) {
        View::Object const current = entries.Get(kValueSlot);
        // A number is let through on purpose: ValueAt turns it into the empty value, which then
        // replaces the current one. A string or a list is ignored and the current value stays.
        if (current.kind == View::kDictionary || IsNumber(current)) {
            try {
                SetValue(setting, ValueAt(view, entries.Index(kValueSlot), typeTag, fKeyTexts));
            } catch (AQWException const&) {
            }
        }
    }
}
