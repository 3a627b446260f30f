// AJobSettingsParser: the parser's shared state, its records and the dependencies that rules
// and matrix axes give a setting.
#include "description/AJobSettingsParser.h"

#include <algorithm>
#include <set>

#include "attributes/AAttribute.h"
#include "description/IPrinterInformation.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

// Keeps the job, the records and the look-up caches that the build steps and the rule language
// work on, and turns a setting's rules or matrix axes into dependency entries of a job. Printer
// information must be set before a root element can be looked up, and a job before a setting can
// be found by name; otherwise those calls throw. The caches point into one printer tree and are
// dropped together when its root changes. Records are keyed by setting pointer, so they are of use
// only with the job whose settings they were made for.
AJobSettingsParser::AJobSettingsParser() : printerInfo(nullptr), jobSettingsTag(nullptr) {}

AJobSettingsParser::~AJobSettingsParser() {}

void AJobSettingsParser::ChargeRuleText(uint64_t bytes) const {
    // Compares by subtraction so that a huge count cannot wrap the sum. With 4,194,000 of the
    // 4,194,304 bytes used, a text of 304 bytes passes and one of 305 throws, leaving the total
    // unchanged.
    if (bytes > kMaxRuleText - ruleTextParsed) throw AQWBadParameterException();
    ruleTextParsed += bytes;
}

void AJobSettingsParser::SetJob(std::unique_ptr<AJobSettings> newJob) {
    job = std::move(newJob);
}

std::unique_ptr<AJobSettings> AJobSettingsParser::ReleaseJob() {
    return std::move(job);
}

void AJobSettingsParser::ResetSettingDataMap() {
    settingDataMap = std::make_shared<SettingDataMap>();
}

ASetting* AJobSettingsParser::SettingFromCodeName(AQWString const& codeName) const {
    if (!job) throw AQWNotFoundException();
    return job->SettingFromCodeName(codeName);
}

AAttribute* AJobSettingsParser::GetPrinterRootTag() const {
    if (printerInfo == nullptr) throw AQWNotReadyException();
    return printerInfo->GetPrinterRootTag();
}

AAttribute* AJobSettingsParser::GetJobSettingsRootTag() const {
    AAttribute* const printerRoot = GetPrinterRootTag();
    // ClearLookUpCaches also nulls cachedRoot, so the new root has to be stored after the call,
    // not before it.
    if (printerRoot != cachedRoot) {
        ClearLookUpCaches();
        cachedRoot = printerRoot;
    }
    if (jobSettingsTag == nullptr) {
        jobSettingsTag = printerRoot->GetNamedChild(AQWString("job-settings"), true);
    }
    return jobSettingsTag;
}

void AJobSettingsParser::SetPrinterInformation(IPrinterInformation* info) {
    if (info != printerInfo) ClearLookUpCaches();
    printerInfo = info;
}

void AJobSettingsParser::ClearLookUpCaches() const {
    jobSettingsTag = nullptr;
    possibleValuesCache.clear();
    pathCache.clear();
    cachedRoot = nullptr;
}

AJobSettingsParser::SettingData& AJobSettingsParser::GetSettingData(ASetting* setting) const {
    if (!settingDataMap) throw AQWNotFoundException();
    // Uses find because operator[] would quietly create an empty record for an unknown setting.
    auto found = settingDataMap->find(setting);
    if (found == settingDataMap->end()) throw AQWNotFoundException();
    return found->second;
}

void AJobSettingsParser::AddDependencies(AJobSettings* target, ASetting* setting) {
    if (target == nullptr) throw AQWBadParameterException();
    // Unlike GetSettingData, a missing map or record is no error here: the setting then has no
    // known rules or axes to enter.
    if (!settingDataMap) return;
    auto record = settingDataMap->find(setting);
    if (record == settingDataMap->end()) return;
    SettingData const& data = record->second;

    // A set, so that a setting named by several rules or axes is entered once.
    std::set<ASetting*> dependencies;
    if (data.isMatrix) {
        if (data.element == nullptr) throw AQWNotFoundException();
        AAttribute* matrix = data.element->GetNamedChild(AQWString("matrix-values"), true);
        std::vector<AQWString> const axes = matrix->GetMatrixAxes();
        if (axes.empty()) throw AQWBadParameterException();
        for (AQWString const& axis : axes) dependencies.insert(target->SettingFromCodeName(axis));
    } else {
        std::set<AQWString> names;
        for (auto const& value : data.values) value.second.validRule.ExtractDependencies(names);
        for (auto const& value : data.values) value.second.defaultRule.ExtractDependencies(names);
        for (AQWString const& name : names) dependencies.insert(target->SettingFromCodeName(name));
    }
    // Added in code-name order: the order is kept with the job and written with a stored job,
    // so it must not follow where the settings lie in memory.
    std::vector<ASetting*> ordered(dependencies.begin(), dependencies.end());
    std::sort(ordered.begin(), ordered.end(), [](ASetting const* a, ASetting const* b) {
        // Null sorts before everything else and two nulls compare equal, which keeps the ordering
        // strict and GetCodeName away from null pointers.
        if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
        return a->GetCodeName() < b->GetCodeName();
    });
    for (ASetting* dependency : ordered) target->AddDependency(dependency, setting);
}

}  // namespace com_qw_dropwell_util_2_3_3
