/*
 * Turns a whole job into one binary property list in a data container and builds a job from such
 * bytes again. Store first writes the bytes straight from the job and goes through a tree of CF
 * objects when that way refuses it; Restore reads binary bytes in place for an empty job and goes
 * through a tree otherwise. Both restores keep a fixed order: create all settings from the names
 * list, fill each from its own dictionary, check and link them, then add the heuristics. The cache
 * utility runs Restore on a file from a bundle's resources.
 */
#include "containers/AJobSettingsDictionaryStorage.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "attributes/AttributeMgrHelper.h"
#include "containers/ABinaryPropertyListWriter.h"
#include "containers/ADataContainer.h"
#include "containers/ASettingDictionaryStorage.h"
#include "containers/RestoredSettingChecks.h"
#include "engine/ASetting.h"
#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/AutoResource.h"
#include "foundation/CFConversions.h"
#include "foundation/CF_auto_ptr.h"
#include "runtime/ABasicClassFactory.h"
#include "runtime/BundleLocator.h"
#include "runtime/ClassFactoryProtocol.h"

namespace com_qw_dropwell_util_2_3_3 {

// These three texts are part of the stored form. Restore looks them up exactly, so a setting or
// list stored under another text raises AQWNotFoundException.
const char kSettingListKey[] = "OstrelSettingNames";
const char kTemplateDataKey[] = ".OstrelSettingData";
const char kHeuristicListKey[] = "OstrelHeuristics";
const CFStringRef kJobSettingsCacheKey = CFSTR("QWSettingsCache");
const CFStringRef kJobSettingsCachePath = CFSTR("Settings/%@.jtz");

namespace {

constexpr int kCacheFileMode = 0644;

// The object under key in a stored job; absent raises AQWNotFoundException, another kind
// AQWBadParameterException.
CFTypeRef Required(CFDictionaryRef data, AQWString const& key, CFTypeID type) {
    CFTypeRef const value = CFDictionaryGetValue(data, key.GetCFString());
    if (value == nullptr) throw AQWNotFoundException();
    if (CFGetTypeID(value) != type) throw AQWBadParameterException();
    return value;
}

// The stored job read from property-list bytes of any format. It is only read, so it is read
// immutable: no copies of keys and leaves are made for it. Bytes that are no property list, or
// whose top level is no dictionary, raise AQWBadParameterException.
CF_auto_ptr<CFDictionaryRef> ReadStoredJob(CFDataRef bytes) {
    if (bytes == nullptr) throw AQWBadParameterException();
    CFStringRef error = nullptr;
    CF_auto_ptr<CFPropertyListRef> read(CFPropertyListCreateFromXMLData(
        kCFAllocatorDefault, bytes, kCFPropertyListImmutable, &error));
    // On failure the call hands over a description string that the caller owns; it is not used,
    // only released.
    if (error != nullptr) CFRelease(error);
    if (!read || CFGetTypeID(read.get()) != CFDictionaryGetTypeID()) {
        throw AQWBadParameterException();
    }
    return CF_auto_ptr<CFDictionaryRef>(static_cast<CFDictionaryRef>(read.release()));
}

CFTypeRef Element(CFArrayRef array, CFIndex index, CFTypeID type) {
    if (index >= CFArrayGetCount(array)) throw AQWBadParameterException();
    CFTypeRef const value = CFArrayGetValueAtIndex(array, index);
    if (value == nullptr || CFGetTypeID(value) != type) throw AQWBadParameterException();
    return value;
}

AQWString StringElement(CFArrayRef array, CFIndex index) {
    AQWString text;
    FromCFType(Element(array, index, CFStringGetTypeID()), &text);
    return text;
}

// The job's keys as strings, made once.
struct AKeys {
    AQWString settingList{kSettingListKey};
    AQWString templateData{kTemplateDataKey};
    AQWString heuristicList{kHeuristicListKey};
};

AKeys const& Keys() {
    static AKeys const sKeys;
    return sKeys;
}

AQWString SettingKey(AQWString const& codeName) {
    // For a code name Copies the key is Copies.OstrelSettingData.
    return codeName + Keys().templateData;
}

}  // namespace

IJobSettingsStorage* AJobSettingsDictionaryStorage::CreateInstance(IDataContainer* container) {
    if (container == nullptr) throw AQWBadParameterException();
    AJobSettingsDictionaryStorageConstructParam param{container};
    return ABasicClassFactory<AJobSettingsDictionaryStorage, ClassFactoryProtocol>::CreateObject(
        &param);
}

AJobSettingsDictionaryStorage::~AJobSettingsDictionaryStorage() {
    if (fContainer != nullptr) fContainer->Release();
}

void AJobSettingsDictionaryStorage::FinalConstruct(
    AJobSettingsDictionaryStorageConstructParam* param) {
    IDataContainer* const container = param != nullptr ? param->fContainer : nullptr;
    // Retaining before the release matters when the same container is set again: the other order
    // could destroy it between the two calls.
    if (container != nullptr) container->Retain();
    if (fContainer != nullptr) fContainer->Release();
    fContainer = container;
}

void AJobSettingsDictionaryStorage::Store(AJobSettings const& job) {
    try {
        StoreImp(job);
    } catch (AQWException const& e) {
        // The new object copies only the AQWException part of e, so callers cannot catch the
        // derived class, such as AQWNotReadyException, from here.
        throw AQWException(e);
    }
}

void AJobSettingsDictionaryStorage::Restore(AJobSettings& job) {
    try {
        RestoreImp(job);
    } catch (AQWException const& e) {
        throw AQWException(e);
    }
}

void AJobSettingsDictionaryStorage::StoreImp(AJobSettings const& job) {
    if (fContainer == nullptr) throw AQWNotReadyException();
    CF_auto_ptr<CFDataRef> bytes;
    try {
        bytes = StoreDirectly(job);
    } catch (AQWBadParameterException const&) {
        // Written as a tree, which writes or refuses it as the property-list writer does.
        bytes = StoreAsTree(job);
    }
    // Push comes after the bytes are complete, so a job that neither way can write leaves the
    // container as it was.
    fContainer->Push(bytes.get());
}

// Walks the index three times in the same order: for the keys, for the setting dictionaries and
// for the names list. The first two must agree, since a key is tied to its value only by position
// in children.
CF_auto_ptr<CFDataRef> AJobSettingsDictionaryStorage::StoreDirectly(AJobSettings const& job) const {
    typedef ABinaryPropertyListWriter Writer;
    Writer writer;
    AJobSettings::CodeNameIndex const& index = GetIndexMap(job);
    // The stored job's keys: one per setting, then the names list and the heuristics.
    Writer::Ref const stored = writer.OpenDictionary();
    std::vector<Writer::Ref> children;
    // Keys fill the first half and values the second, in matching order. With 3 settings there are
    // 3 + 2 = 5 keys and 5 values, so 2 * 3 + 4 = 10 references.
    children.reserve(2 * index.size() + 4);
    for (auto const& entry : index) {
        children.push_back(
            writer.String(SettingKey(SettingFromVertex(entry.second)->GetCodeName())));
    }
    children.push_back(writer.String(kSettingListKey));
    children.push_back(writer.String(kHeuristicListKey));

    ASettingDictionaryStorage storage;
    for (auto const& entry : index) {
        children.push_back(storage.StoreTo(writer, *SettingFromVertex(entry.second)));
    }

    Writer::Ref const names = writer.OpenArray();
    std::vector<Writer::Ref> entries;
    entries.reserve(2 * index.size());
    for (auto const& entry : index) {
        ASetting const* const setting = SettingFromVertex(entry.second);
        entries.push_back(writer.String(setting->GetCodeName()));
        AQWString typeTag = setting->GetTypeTag();
        // A setting without a type tag is listed under the type of its default value, which the
        // restored setting then gets as its tag.
        if (typeTag.IsEmpty()) typeTag = setting->GetDefaultValue().type();
        entries.push_back(writer.String(typeTag));
    }
    writer.Close(names, entries);
    children.push_back(names);

    AJobSettings::SetValueHeuristics const& heuristics = GetSetValueHeuristicList(job);
    Writer::Ref const list = writer.OpenArray();
    // The buffer is used again; references left from the names list would otherwise end up in the
    // heuristics list.
    entries.clear();
    for (std::size_t i = 0; i < heuristics.size(); ++i) {
        Writer::Ref const pair = writer.OpenArray();
        Writer::Ref const parts[2] = {
            writer.String(heuristics[i].get()->GetTargetCodeName()),
            writer.Object(heuristics[i].get()->GetDictionary().GetCFDictionary(), 2)};
        writer.Close(pair, parts, 2);
        entries.push_back(pair);
    }
    writer.Close(list, entries);
    children.push_back(list);
    // The outer dictionary was opened first but is closed last, because closing it takes the
    // references of every key and value.
    writer.Close(stored, children);

    std::string const bytes = writer.Finish(stored);
    CF_auto_ptr<CFDataRef> data(CFDataCreate(kCFAllocatorDefault,
                                             reinterpret_cast<UInt8 const*>(bytes.data()),
                                             static_cast<CFIndex>(bytes.size())));
    if (!data) throw std::bad_alloc();
    return data;
}

// Builds the same dictionary as StoreDirectly from CF objects: per setting one stored dictionary
// and two entries in the names list, then the heuristics as pairs of target code name and
// dictionary.
CF_auto_ptr<CFDataRef> AJobSettingsDictionaryStorage::StoreAsTree(AJobSettings const& job) const {
    ADictionary stored;
    stored.Create();
    AArray names;
    for (auto const& entry : GetIndexMap(job)) {
        ASetting const* const setting = SettingFromVertex(entry.second);
        ASettingDictionaryStorage storage;
        storage.Store(*setting);
        stored.SetData(SettingKey(setting->GetCodeName()), storage.GetData());
        names.Append(ToCFType(setting->GetCodeName()).get());
        AQWString typeTag = setting->GetTypeTag();
        if (typeTag.IsEmpty()) typeTag = setting->GetDefaultValue().type();
        names.Append(ToCFType(typeTag).get());
    }
    stored.SetData(Keys().settingList, names);

    std::vector<std::pair<AQWString, ADictionary> > pairs;
    AJobSettings::SetValueHeuristics const& heuristics = GetSetValueHeuristicList(job);
    pairs.reserve(heuristics.size());
    for (std::size_t i = 0; i < heuristics.size(); ++i) {
        pairs.emplace_back(heuristics[i].get()->GetTargetCodeName(),
                           heuristics[i].get()->GetDictionary());
    }
    AArray list;
    for (auto const& pair : pairs) {
        AArray entry(2);
        entry.Append(ToCFType(pair.first).get());
        entry.Append(ToCFType(pair.second).get());
        list.Append(entry.Get());
    }
    stored.SetData(Keys().heuristicList, list);

    AutoResource<CFDataRef> bytes = stored.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    if (!bytes.get()) throw AQWBadParameterException();
    return CF_auto_ptr<CFDataRef>(bytes.release());
}

// What a stored job may name but a job cannot use fails the restore here, not later. A
// companion's stored form names no setting: its link back to the setting it belongs to
// comes from that setting, which names its companion.
void AJobSettingsDictionaryStorage::FinishRestoredSettings(AJobSettings& job) {
    // Every setting is checked before the first link is made, so a bad one fails the restore with
    // no companion linked.
    for (auto const& entry : GetIndexMap(job)) {
        ASetting* const setting = SettingFromVertex(entry.second);
        CheckRestoredPicks(*setting);
        CheckRestoredCompanion(*setting);
    }
    for (auto const& entry : GetIndexMap(job)) {
        ASetting* const setting = SettingFromVertex(entry.second);
        if (setting->IsEnabledState()) continue;
        ASetting* const companion = setting->GetEnabledStateSetting(false);
        // Only a companion that has no base setting yet is linked, so one that is already linked
        // keeps the setting it has.
        if (companion != nullptr && companion->IsEnabledState() &&
            companion->GetBaseSetting() == nullptr) {
            companion->SetEnabledStateSetting(setting);
        }
    }
}

void AJobSettingsDictionaryStorage::RestoreImp(AJobSettings& job) {
    if (fContainer == nullptr) throw AQWNotReadyException();
    CF_auto_ptr<CFDataRef> bytes(fContainer->Pop());
    // A binary stored job of the plain kinds is read where it lies; every other one, and any
    // restore into a job that already holds settings, as a tree.
    if (bytes && GetIndexMap(job).empty()) {
        ABinaryPropertyListView view(CFDataGetBytePtr(bytes.get()),
                                     static_cast<std::size_t>(CFDataGetLength(bytes.get())));
        if (view.Open()) {
            RestoreFromView(view, job);
            return;
        }
    }
    // Also reached when the view does not open; nothing has been added to the job by then. Null
    // bytes end here as AQWBadParameterException.
    RestoreFromTree(bytes.get(), job);
}

// Reads the stored job through object indexes instead of a tree of CF objects. The names are kept
// as pointers into the stored bytes with their lengths, so they are valid only while RestoreImp
// holds those bytes.
void AJobSettingsDictionaryStorage::RestoreFromView(ABinaryPropertyListView& view,
                                                    AJobSettings& job) {
    using View = ABinaryPropertyListView;
    View::Object const stored = view.Get(view.Top());
    if (stored.kind != View::kDictionary) throw AQWBadParameterException();

    std::uint64_t namesIndex = 0;
    // sizeof counts the closing NUL, so the key is searched with 19 - 1 = 18 characters.
    if (!view.Find(stored, kSettingListKey, sizeof kSettingListKey - 1, namesIndex)) {
        throw AQWNotFoundException();
    }
    View::Object const names = view.Get(namesIndex);
    if (names.kind != View::kArray) throw AQWBadParameterException();
    std::vector<ASettingDictionaryStorage::ANamedSetting> named;
    // Room for every pair up front: 6 items give 3 entries, and an odd last name fails before
    // push_back. So push_back never has to allocate after the job has taken the setting, while the
    // unique_ptr still points to it.
    named.reserve(names.length / 2);
    for (std::size_t i = 0; i < names.length; i += 2) {
        std::uint64_t const nameIndex = view.Child(names, i);
        View::Object const name = view.Get(nameIndex);
        if (name.kind != View::kString) throw AQWBadParameterException();
        std::unique_ptr<ASetting> setting(new ASetting(false));
        setting->SetCodeName(view.String(nameIndex));
        if (i + 1 >= names.length) throw AQWBadParameterException();
        std::uint64_t const tagIndex = view.Child(names, i + 1);
        if (view.Get(tagIndex).kind != View::kString) throw AQWBadParameterException();
        setting->SetTypeTag(view.String(tagIndex));
        AddSettingImp(job, setting.get());
        named.push_back({nameIndex, view.Text(name), name.length, setting.get()});
        // The job owns the setting once AddSettingImp has returned; the unique_ptr gives it up so
        // that it is not deleted twice.
        setting.release();
    }

    // The settings' dictionaries by the code names their keys start with, in code-name order;
    // of equal keys the last one counts.
    struct AKeyed {
        char const* text;
        std::size_t length;
        std::uint64_t value;
    };
    std::size_t const suffixLength = sizeof kTemplateDataKey - 1;
    std::vector<AKeyed> keyed;
    keyed.reserve(stored.length);
    for (std::size_t i = 0; i < stored.length; ++i) {
        View::Object const key = view.Get(view.Child(stored, i));
        // Splits the code name off a key. Copies.OstrelSettingData has 24 characters, and 24 - 18
        // leaves the 6 of Copies. The heuristics key with 16 is too short, and the names key with
        // 18 fails the suffix comparison.
        if (key.length < suffixLength) continue;
        char const* const text = view.Text(key);
        std::size_t const length = key.length - suffixLength;
        if (std::memcmp(text + length, kTemplateDataKey, suffixLength) != 0) continue;
        // A dictionary's children are all its keys and then all its values: with 5 entries, key 1
        // has its value at child 6.
        keyed.push_back({text, length, view.Child(stored, stored.length + i)});
    }
    // Byte order, with the shorter text first when one starts the other: Tray comes before Tray2.
    // Both sorts and the search below must share it, or the search misses keys.
    auto const before = [](char const* a, std::size_t aLength, char const* b, std::size_t bLength) {
        int const order = std::memcmp(a, b, std::min(aLength, bLength));
        return order < 0 || (order == 0 && aLength < bLength);
    };
    // A stable sort keeps equal keys in stored order, which lets the search below pick the last of
    // them.
    std::stable_sort(keyed.begin(), keyed.end(), [&before](AKeyed const& a, AKeyed const& b) {
        return before(a.text, a.length, b.text, b.length);
    });

    ASettingDictionaryStorage reader;
    reader.SetSettingsByNameObject(named);
    // The names in code-name order: the order of the job's index, as every name is 7-bit text.
    std::sort(named.begin(), named.end(),
              [&before](ASettingDictionaryStorage::ANamedSetting const& a,
                        ASettingDictionaryStorage::ANamedSetting const& b) {
                  return before(a.text, a.length, b.text, b.length);
              });
    std::size_t position = 0;
    for (auto const& entry : GetIndexMap(job)) {
        ASetting* const setting = SettingFromVertex(entry.second);
        // The sorted names and the index must run in step, which needs a job that started empty.
        // Any mismatch stops the restore before a setting gets another one's data.
        if (position >= named.size() || named[position].setting != setting) {
            throw AQWInternalException();
        }
        ASettingDictionaryStorage::ANamedSetting const& name = named[position++];
        // upper_bound gives the first key after the name, so the key before it is the last equal
        // one if there is any. For keys A, B, B, D the name B finds D and takes the second B; C
        // also finds D, but the B before it differs, so C counts as missing.
        auto found = std::upper_bound(keyed.begin(), keyed.end(), name,
                                      [&before](auto const& n, AKeyed const& k) {
                                          return before(n.text, n.length, k.text, k.length);
                                      });
        if (found == keyed.begin() || (found - 1)->length != name.length ||
            std::memcmp((found - 1)->text, name.text, name.length) != 0) {
            throw AQWNotFoundException();
        }
        std::uint64_t const data = (found - 1)->value;
        if (view.Get(data).kind != View::kDictionary) throw AQWBadParameterException();
        reader.RestoreFrom(view, data, *setting);
        setting->SetImmutable();
    }
    FinishRestoredSettings(job);

    std::uint64_t listIndex = 0;
    if (!view.Find(stored, kHeuristicListKey, sizeof kHeuristicListKey - 1, listIndex)) {
        throw AQWNotFoundException();
    }
    View::Object const list = view.Get(listIndex);
    if (list.kind != View::kArray) throw AQWBadParameterException();
    // All pairs are read and checked before the first is added, so a malformed one fails the
    // restore with none of them added.
    std::vector<std::pair<AQWString, ADictionary> > pairs;
    pairs.reserve(list.length);
    for (std::size_t i = 0; i < list.length; ++i) {
        View::Object const pair = view.Get(view.Child(list, i));
        if (pair.kind != View::kArray) throw AQWBadParameterException();
        if (pair.length < 2) throw AQWBadParameterException();
        std::uint64_t const target = view.Child(pair, 0);
        if (view.Get(target).kind != View::kString) throw AQWBadParameterException();
        std::uint64_t const dictionaryIndex = view.Child(pair, 1);
        if (view.Get(dictionaryIndex).kind != View::kDictionary) throw AQWBadParameterException();
        CF_auto_ptr<CFTypeRef> const dictionary(view.Copy(dictionaryIndex));
        if (!dictionary) throw std::bad_alloc();
        pairs.emplace_back(view.String(target),
                           ADictionary(static_cast<CFDictionaryRef>(dictionary.get())));
    }
    for (auto const& pair : pairs) AddSetValueHeuristicImp(job, pair.second, pair.first);
}

// Takes the same steps on CF objects, and also serves a job that already holds settings. The
// filling loop runs over the whole index, so those settings need a dictionary in the stored job
// too, or the restore raises AQWNotFoundException.
void AJobSettingsDictionaryStorage::RestoreFromTree(CFDataRef bytes, AJobSettings& job) {
    CF_auto_ptr<CFDictionaryRef> const storedJob = ReadStoredJob(bytes);
    CFDictionaryRef const stored = storedJob.get();

    AKeys const& keys = Keys();
    CFArrayRef const names =
        static_cast<CFArrayRef>(Required(stored, keys.settingList, CFArrayGetTypeID()));
    CFIndex const count = CFArrayGetCount(names);
    for (CFIndex i = 0; i < count; i += 2) {
        std::unique_ptr<ASetting> setting(new ASetting(false));
        setting->SetCodeName(StringElement(names, i));
        if (i + 1 >= count) throw AQWBadParameterException();
        setting->SetTypeTag(StringElement(names, i + 1));
        AddSettingImp(job, setting.get());
        setting.release();
    }

    // Each setting's dictionary is read where it lies in the stored job.
    ASettingDictionaryStorage reader;
    // The names are held without a retain, so the index that supplies them must not change until
    // the last RestoreFrom.
    std::vector<std::pair<CFStringRef, ASetting*> > settingsByName;
    settingsByName.reserve(GetIndexMap(job).size());
    for (auto const& entry : GetIndexMap(job)) {
        settingsByName.emplace_back(entry.first.GetCFString(), SettingFromVertex(entry.second));
    }
    reader.SetSettingsByName(std::move(settingsByName));
    for (auto const& entry : GetIndexMap(job)) {
        ASetting* const setting = SettingFromVertex(entry.second);
        CFDictionaryRef const data = static_cast<CFDictionaryRef>(
            Required(stored, SettingKey(setting->GetCodeName()), CFDictionaryGetTypeID()));
        reader.RestoreFrom(data, *setting);
        setting->SetImmutable();
    }
    FinishRestoredSettings(job);

    CFArrayRef const list =
        static_cast<CFArrayRef>(Required(stored, keys.heuristicList, CFArrayGetTypeID()));
    std::vector<std::pair<AQWString, ADictionary> > pairs;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        CFArrayRef const pair = static_cast<CFArrayRef>(Element(list, i, CFArrayGetTypeID()));
        if (CFArrayGetCount(pair) < 2) throw AQWBadParameterException();
        AQWString const target = StringElement(pair, 0);
        CFDictionaryRef const dictionary =
            static_cast<CFDictionaryRef>(Element(pair, 1, CFDictionaryGetTypeID()));
        pairs.emplace_back(target, ADictionary(dictionary));
    }
    for (auto const& pair : pairs) AddSetValueHeuristicImp(job, pair.second, pair.first);
}

// CreateJobSettings appends the name to a folder, so a slash or a dot name would lead to another
// place than a file directly in that folder. Only the whole names . and .. are refused; ..x and
// .hidden pass.
bool JobSettingsCacheUtility::IsPlainFileName(AQWString const& name) {
    CFStringRef const text = name.GetCFString();
    if (text == nullptr) return false;
    CFIndex const length = CFStringGetLength(text);
    if (length == 0) return false;
    if (CFStringCompare(text, CFSTR("."), 0) == kCFCompareEqualTo ||
        CFStringCompare(text, CFSTR(".."), 0) == kCFCompareEqualTo) {
        return false;
    }
    for (CFIndex i = 0; i < length; ++i) {
        UniChar const c = CFStringGetCharacterAtIndex(text, i);
        if (c == '/' || c == 0) return false;
    }
    return true;
}

// Steps from the name to the bundle, its resources, the cache folder and the file, and returns
// null at the first step that yields nothing. The name is tested before the bundle is looked up,
// so a bad name costs no lookup.
std::unique_ptr<AJobSettings> JobSettingsCacheUtility::CreateJobSettings(AQWString const& name,
                                                                         CFBundleRef bundle) {
    try {
        if (!IsPlainFileName(name)) return nullptr;
        if (bundle == nullptr) bundle = GetPMBundleImpl();
        if (bundle == nullptr) return nullptr;
        CF_auto_ptr<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle));
        if (!resources) return nullptr;
        // The caches lie in the folder named by the text of the attribute database's Info.plist
        // key, used as it is: the bundle's Info.plist is never asked for it.
        CF_auto_ptr<CFURLRef> folder(CFURLCreateCopyAppendingPathComponent(
            nullptr, resources.get(), kXMLDataDirectoryKey, true));
        if (!folder) return nullptr;
        CF_auto_ptr<CFURLRef> file(CFURLCreateCopyAppendingPathComponent(
            nullptr, folder.get(), name.GetCFString(), false));
        if (!file) return nullptr;
        AutoResource<IDataContainer*> container(
            AURLDataContainer::CreateTrustedInstance(file.get(), kCacheFileMode));
        AutoResource<IJobSettingsStorage*> storage(
            AJobSettingsDictionaryStorage::CreateInstance(container.get()));
        // Restore fills a fresh job, so one that fails midway is deleted here with whatever
        // settings it had gained.
        std::unique_ptr<AJobSettings> job(new AJobSettings(false));
        storage.get()->Restore(*job);
        job->SetImmutable();
        return job;
    } catch (abi::__forced_unwind&) {
        // With glibc and libstdc++, thread cancellation unwinds the stack as this exception and
        // ends the process if a handler swallows it. It must be caught before the catch-all and
        // passed on.
        throw;
    } catch (...) {
        // Callers get the same null for a missing file, bad bytes and a lack of memory.
        return nullptr;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
