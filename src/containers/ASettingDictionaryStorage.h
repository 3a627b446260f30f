// ASettingDictionaryStorage: the stored form of one setting as a dictionary (the keys below).
// Restore expects a fresh setting that already carries its code name and value type and
// belongs to a job holding every setting the dictionary names.
#ifndef QW_CONTAINERS_ASETTINGDICTIONARYSTORAGE_H
#define QW_CONTAINERS_ASETTINGDICTIONARYSTORAGE_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "containers/ABinaryPropertyListView.h"
#include "containers/ABinaryPropertyListWriter.h"
#include "containers/ABinaryValueDecoder.h"
#include "containers/ASettingStorageBase.h"
#include "foundation/ADictionary.h"

class ASettingDictionaryStorage : public ASettingStorageBase {
public:
    static char const kUserNameKey[];
    static char const kValueKey[];
    static char const kAllValuesKey[];
    static char const kDependenciesKey[];
    static char const kValidValuesKey[];
    static char const kDefaultValidValuesKey[];
    static char const kEnabledStateKey[];
    static char const kEnabledSettingKey[];
    static char const kMaxValueRefKey[];
    static char const kUsedByApplicationKey[];
    static char const kSettingTypeKey[];
    static char const kSettingUITypeKey[];
    static char const kTicketAccessKey[];
    static char const kTicketWeightKey[];
    static char const kInstallableOptionKey[];
    static char const kGetValueHeuristicListKey[];
    static char const kGetValidValuesHeuristicListKey[];
    static char const kGetAllValidValuesHeuristicListKey[];
    static char const kReadFromJobTicketHeuristicListKey[];
    // The user name of a stored setting without one.
    static char const kUnknownSettingName[];
    // The most keys a stored setting holds.
    static constexpr std::size_t kSlotCountForWriting = 19;

    ASettingDictionaryStorage();
    // Shares data's dictionary.
    explicit ASettingDictionaryStorage(com_qw_dropwell_util_2_3_3::ADictionary const& data);

    com_qw_dropwell_util_2_3_3::ADictionary const& GetData() const { return fData; }

    void Store(ASetting const& setting) override;
    // Writes the stored form of the setting, the dictionary Store makes, straight into a
    // binary list; answers its object's number. This storage's own dictionary is not used.
    com_qw_dropwell_util_2_3_3::ABinaryPropertyListWriter::Ref StoreTo(
        com_qw_dropwell_util_2_3_3::ABinaryPropertyListWriter& writer,
        ASetting const& setting) const;
    void Restore(ASetting& setting) override;
    // Restore from another stored dictionary, read in place: neither copied nor retained nor
    // held afterwards. This storage's own dictionary is not used.
    void RestoreFrom(CFDictionaryRef data, ASetting& setting) const;
    // While a whole job is restored: the job's settings by the string objects of their code
    // names. Names read from the same stored job mostly are those very objects and find their
    // settings without a search; other names are looked up in the job.
    void SetSettingsByName(std::vector<std::pair<CFStringRef, ASetting*> > settings);

    // A setting of a job restored from a binary stored job, by the object and the text of its
    // code name in the stored job's names list.
    struct ANamedSetting {
        std::uint64_t object;
        char const* text;
        std::size_t length;
        ASetting* setting;
    };
    // While a whole job is restored from a binary stored job: its settings by their names.
    // Names read from the same list mostly are those very objects and find their settings
    // without comparing text.
    void SetSettingsByNameObject(std::vector<ANamedSetting> settings);
    // Restore from the stored dictionary at `data` of a binary stored job read in place, with
    // the steps and the failures of Restore. Containers and strings are read straight from the
    // list; only a value's dictionary, a condition and a heuristic's dictionary are made as
    // objects for the readers that take them.
    void RestoreFrom(com_qw_dropwell_util_2_3_3::ABinaryPropertyListView& view, std::uint64_t data,
                     ASetting& setting) const;

private:
    // The setting whose code name is the string at `name`, null when the job has none.
    ASetting* FindSetting(com_qw_dropwell_util_2_3_3::ABinaryPropertyListView const& view,
                          std::uint64_t name) const;
    // The job's setting of that name, null when it has none.
    ASetting* FindSetting(com_qw_dropwell_util_2_3_3::AJobSettings const& job,
                          CFStringRef name) const;

    com_qw_dropwell_util_2_3_3::ADictionary fData;
    // Sorted by the string objects.
    std::vector<std::pair<CFStringRef, ASetting*> > fSettingsByName;
    // Sorted by object, and by text.
    std::vector<ANamedSetting> fSettingsByObject;
    std::vector<ANamedSetting> fSettingsByText;
    // The texts of the keys the values read with, while a whole job is restored.
    mutable com_qw_dropwell_util_2_3_3::AKeyTexts fKeyTexts;
};

#endif
