#include "containers/AJobSettingsDictionaryStorage.h"

#include <cxxabi.h>

#include <utility>
#include <vector>

#include "containers/ADataContainer.h"
#include "containers/ASettingDictionaryStorage.h"
#include "containers/RestoredSettingChecks.h"
#include "engine/ASetting.h"
#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/AutoResource.h"
#include "foundation/CFConversions.h"
#include "foundation/CF_auto_ptr.h"
#include "runtime/ABasicClassFactory.h"
#include "runtime/BundleLocator.h"
#include "runtime/ClassFactoryProtocol.h"

namespace com_qw_dropwell_util_2_3_3 {

const char kSettingListKey[] = "OstrelSettingNames";
const char kTemplateDataKey[] = ".OstrelSettingData";
const char kHeuristicListKey[] = "OstrelHeuristics";
const CFStringRef kJobSettingsCacheKey = CFSTR("QWSettingsCache");
const CFStringRef kJobSettingsCachePath = CFSTR("Settings/%@.jtz");

namespace {

// The folder of a bundle's resources that holds its job-settings caches; unlike the attribute
// database's folder it is never looked up in the bundle's Info.plist.
const CFStringRef kCacheFolderName = CFSTR("XMLData");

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
    if (container != nullptr) container->Retain();
    if (fContainer != nullptr) fContainer->Release();
    fContainer = container;
}

void AJobSettingsDictionaryStorage::Store(AJobSettings const& job) {
    try {
        StoreImp(job);
    } catch (AQWException const& e) {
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
    fContainer->Push(bytes.get());
}

void AJobSettingsDictionaryStorage::RestoreImp(AJobSettings& job) {
    if (fContainer == nullptr) throw AQWNotReadyException();
    CF_auto_ptr<CFDataRef> bytes(fContainer->Pop());
    CF_auto_ptr<CFDictionaryRef> const storedJob = ReadStoredJob(bytes.get());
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
    // What a stored job may name but a job cannot use fails the restore here, not later.
    for (auto const& entry : GetIndexMap(job)) {
        ASetting* const setting = SettingFromVertex(entry.second);
        CheckRestoredPicks(*setting);
        CheckRestoredCompanion(*setting);
    }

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

std::unique_ptr<AJobSettings> JobSettingsCacheUtility::CreateJobSettings(AQWString const& name,
                                                                         CFBundleRef bundle) {
    try {
        if (!IsPlainFileName(name)) return nullptr;
        if (bundle == nullptr) bundle = GetPMBundleImpl();
        if (bundle == nullptr) return nullptr;
        CF_auto_ptr<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle));
        if (!resources) return nullptr;
        CF_auto_ptr<CFURLRef> folder(CFURLCreateCopyAppendingPathComponent(nullptr, resources.get(),
                                                                           kCacheFolderName, true));
        if (!folder) return nullptr;
        CF_auto_ptr<CFURLRef> file(CFURLCreateCopyAppendingPathComponent(
            nullptr, folder.get(), name.GetCFString(), false));
        if (!file) return nullptr;
        AutoResource<IDataContainer*> container(
            AURLDataContainer::CreateInstance(file.get(), kCacheFileMode));
        AutoResource<IJobSettingsStorage*> storage(
            AJobSettingsDictionaryStorage::CreateInstance(container.get()));
        std::unique_ptr<AJobSettings> job(new AJobSettings(false));
        storage.get()->Restore(*job);
        job->SetImmutable();
        return job;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
