// AJobSettingsStorageBase: the reach into a job's index and set-value heuristics that its
// stored forms need, handed on to derived storages.
#ifndef QW_CONTAINERS_AJOBSETTINGSSTORAGEBASE_H
#define QW_CONTAINERS_AJOBSETTINGSSTORAGEBASE_H

#include "containers/IJobSettingsStorage.h"
#include "engine/AJobSettings.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"

// Derived storages read and change a job's fIndex and fSetValueHeuristics through these protected
// statics and need not name those members themselves, so a change to either member is met here in
// one place.
class AJobSettingsStorageBase : public IJobSettingsStorage {
public:
    // The class stands outside the namespace of the engine types; these names let it and its
    // derived classes use them unqualified.
    typedef com_qw_dropwell_util_2_3_3::AJobSettings AJobSettings;
    typedef com_qw_dropwell_util_2_3_3::ASetting ASetting;

protected:
    static AJobSettings::CodeNameIndex const& GetIndexMap(AJobSettings const& job) {
        return job.fIndex;
    }
    // Hands out the live index, not a copy: what a derived storage changes through it is changed
    // in the job at once.
    static AJobSettings::CodeNameIndex& GetIndexMap(AJobSettings& job) { return job.fIndex; }
    static ASetting* SettingFromVertex(com_qw_dropwell_util_2_3_3::AGraphVertex const* vertex) {
        return AJobSettings::SettingFromVertex(vertex);
    }
    static AJobSettings::SetValueHeuristics const& GetSetValueHeuristicList(
        AJobSettings const& job) {
        return job.fSetValueHeuristics;
    }
    static void AddSettingImp(AJobSettings& job, ASetting* setting) { job.AddSettingImp(setting); }
    static void AddSetValueHeuristicImp(AJobSettings& job,
                                        com_qw_dropwell_util_2_3_3::ADictionary const& dictionary,
                                        com_qw_dropwell_util_2_3_3::AQWString const& target) {
        job.AddSetValueHeuristicImp(dictionary, target);
    }
};

#endif
