// AJobSettings: saving and restoring the values as code strings, resetting to defaults,
// comparing with another job and listing settings by kind.
#include "engine/AJobSettings.h"

namespace com_qw_dropwell_util_2_3_3 {

// Empties the map first, then stores each setting under its code name. It reads fValue directly
// and does not go through GetValue.
void AJobSettings::SaveJobSettingsState(std::map<AQWString, AQWString>& state) const {
    state.clear();
    for (AGraphVertex const* vertex : static_cast<AGraph const&>(*fGraph).GetVertices()) {
        ASetting const* setting = SettingFromVertex(vertex);
        state[setting->GetCodeName()] = setting->fValue.ToCodeString();
    }
}

// Walks the job's settings and not the saved entries, so names in the state that this job lacks
// are ignored, and settings the state lacks keep their current value.
void AJobSettings::RestoreJobSettingState(std::map<AQWString, AQWString> const& state,
                                          bool makeValid) {
    for (AGraphVertex* vertex : fGraph->GetVertices()) {
        ASetting* setting = SettingFromVertex(vertex);
        const auto found = state.find(setting->GetCodeName());
        if (found == state.end()) continue;
        const ASettingValueResource value = setting->FindValueMatchingCodeName(found->second);
        // A code string that matches no value comes back empty and leaves the setting as it is.
        // The false is the argument that ApplyChanges fills with runHeuristics.
        if (!value.empty()) setting->SetValue(value, false, true);
    }
    // Runs after the last value is in, since a half-restored job may be invalid just for the
    // moment. MakeValid throws when it finds no solution, and the restored values then stay set.
    if (makeValid) MakeValid(false, false);
}

void AJobSettings::ResetToDefaults(bool includeApplicationSettings) {
    // An empty map has to be computed first, and while the job is not immutable the map is rebuilt
    // and not reused.
    if (fValidationMap->fOrder.empty() || !fImmutable) ComputeValidationMap();
    // The lists are read from a copy: a change below cannot pull them away mid-walk.
    std::vector<std::vector<AGraphVertex*> > components;
    components.reserve(fValidationMap->fOrder.size());
    for (AGraphVertex* component : fValidationMap->fOrder) {
        const std::any data = component->GetData();
        std::vector<AGraphVertex*> const* const* list =
            std::any_cast<std::vector<AGraphVertex*> const*>(&data);
        if (list != nullptr && *list != nullptr) components.push_back(**list);
    }
    // Components come in dependency order, so outside cycles a setting's dependencies are reset
    // before its own default is asked for.
    for (std::vector<AGraphVertex*> const& members : components) {
        for (AGraphVertex* member : members) {
            ASetting* setting = SettingFromVertex(member);
            if (!includeApplicationSettings && setting->GetUsedByApplication()) continue;
            // A setting without a default keeps its value rather than losing it.
            const ASettingValueResource value = setting->GetDefaultValue();
            if (!value.empty()) setting->SetValue(value, false, true);
            setting->SetWeight(1);
        }
    }
}

void AJobSettings::GetModifiedSettings(bool includeApplicationSettings,
                                       AJobSettings const* baseline,
                                       std::vector<ASetting*>* modified) {
    if (baseline == nullptr || modified == nullptr) return;
    for (auto const& entry : fIndex) {
        ASetting* setting = SettingFromVertex(entry.second);
        if (!includeApplicationSettings && setting->GetUsedByApplication()) continue;
        try {
            // A setting for which the comparison throws is skipped and not reported. Matches are
            // appended, so entries already in the caller's list stay.
            if (setting->GetValue() != baseline->GetSettingValue(setting->GetCodeName())) {
                modified->push_back(setting);
            }
        } catch (...) {
        }
    }
}

void AJobSettings::GetSettingsByType(SettingType type, std::vector<ASetting*>& settings) const {
    settings.clear();
    for (AGraphVertex const* vertex : static_cast<AGraph const&>(*fGraph).GetVertices()) {
        ASetting* setting = SettingFromVertex(vertex);
        if (setting->GetSettingType() == type) settings.push_back(setting);
    }
}

void AJobSettings::GetInstallableOptionSettings(std::vector<ASetting*>& settings) const {
    settings.clear();
    for (AGraphVertex const* vertex : static_cast<AGraph const&>(*fGraph).GetVertices()) {
        ASetting* setting = SettingFromVertex(vertex);
        if (setting->IsInstallableOption() && setting->GetEnabledState() == kMutableEnabledState) {
            settings.push_back(setting);
        }
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
