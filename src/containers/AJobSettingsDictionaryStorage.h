// AJobSettingsDictionaryStorage: a job stored as one dictionary, written to its data container
// as a binary property list: the names list (code name, type tag, per setting in code-name
// order), one stored setting per code name, and the job's set-value heuristics.
#ifndef QW_CONTAINERS_AJOBSETTINGSDICTIONARYSTORAGE_H
#define QW_CONTAINERS_AJOBSETTINGSDICTIONARYSTORAGE_H

#include <CoreFoundation/CoreFoundation.h>

#include <memory>

#include "containers/ABinaryPropertyListView.h"
#include "containers/AJobSettingsStorageBase.h"
#include "containers/IDataContainer.h"
#include "foundation/AQWString.h"
#include "foundation/CF_auto_ptr.h"
#include "runtime/ACreatable.h"
#include "runtime/ALightLockThreadsModel.h"

namespace com_qw_dropwell_util_2_3_3 {

extern const char kSettingListKey[];    // "OstrelSettingNames"
extern const char kTemplateDataKey[];   // ".OstrelSettingData"
extern const char kHeuristicListKey[];  // "OstrelHeuristics"
// The PPD keyword naming a driver bundle's job-settings cache file.
extern const CFStringRef kJobSettingsCacheKey;   // "QWSettingsCache"
extern const CFStringRef kJobSettingsCachePath;  // "Settings/%@.jtz"

struct AJobSettingsDictionaryStorageConstructParam {
    IDataContainer* fContainer;
};

class AJobSettingsDictionaryStorage
    : public ACreatable<AJobSettingsStorageBase, AJobSettingsDictionaryStorageConstructParam*,
                        ALightLockThreadsModel> {
public:
    // A new storage over the container, which it retains; a null container raises
    // AQWBadParameterException.
    static IJobSettingsStorage* CreateInstance(IDataContainer* container);

    void FinalConstruct(AJobSettingsDictionaryStorageConstructParam* param);
    void Finalize() {}

    // A failure of the library's family leaves as a plain AQWException with its code,
    // message, line and file; others pass unchanged. Typical codes: -43 for a cache file that
    // cannot be read or written or a stored part that is missing, -50 for bytes that are no
    // stored job.
    void Store(AJobSettings const& job) override;
    void Restore(AJobSettings& job) override;

protected:
    AJobSettingsDictionaryStorage() = default;
    ~AJobSettingsDictionaryStorage() override;

private:
    void StoreImp(AJobSettings const& job);
    // The stored job made as a tree of objects and written by the property-list writer.
    CF_auto_ptr<CFDataRef> StoreAsTree(AJobSettings const& job) const;
    // The same bytes written straight from the job; AQWBadParameterException for a job
    // that only the property-list writer writes as it must (or refuses).
    CF_auto_ptr<CFDataRef> StoreDirectly(AJobSettings const& job) const;
    void RestoreImp(AJobSettings& job);
    // The stored job read as a tree of objects, in any property-list format.
    void RestoreFromTree(CFDataRef bytes, AJobSettings& job);
    // A binary stored job read in place.
    void RestoreFromView(ABinaryPropertyListView& view, AJobSettings& job);
    // Checks what the restored settings name and links companions back to their settings.
    static void FinishRestoredSettings(AJobSettings& job);

    IDataContainer* fContainer = nullptr;
};

class JobSettingsCacheUtility {
public:
    // Whether `name` is a plain file name: not empty, no "/" nor NUL, not "." nor "..".
    static bool IsPlainFileName(AQWString const& name);
    // The job stored in the file `name` of the folder kXMLDataDirectoryKey ("XMLData") of the
    // bundle's resources (the printer-module bundle when null), restored and immutable; null on
    // any failure, for a name that is no plain file name, or for a file that is not trusted
    // (ATrustedPath: a link on the way, or a folder or file another user owns or may write).
    // Nothing is raised.
    static std::unique_ptr<AJobSettings> CreateJobSettings(AQWString const& name,
                                                           CFBundleRef bundle);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
