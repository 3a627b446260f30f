// Test support for the solver and the whole-job operations: settings whose valid values are
// conditioned on others by a rule, enabled states, and a check that no temporary value is
// left behind.
#ifndef QW_TESTS_ENGINE_SOLVERTESTSUPPORT_H
#define QW_TESTS_ENGINE_SOLVERTESTSUPPORT_H

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/EnabledState.h"
#include "values/AIntegerValue.h"

namespace engine_test {

// For a combination of the dependencies' value positions (0-based, in the order the
// dependencies were given): the allowed value positions of the setting and its default.
typedef std::function<std::pair<std::vector<int>, int>(std::vector<int> const&)> ConditionRule;

// The code names of a setting's values, in reference order (reference i + 1 at position i).
inline std::vector<std::string> ValueNames(ASetting const& setting) {
    std::vector<std::string> names;
    for (unsigned int r = 1; r <= setting.GetMaxValueRef(); ++r) {
        names.push_back(Code(setting.ResolveValueReference(r)));
    }
    return names;
}

// Makes setting depend on dependencies and gives it one conditional pick per combination of
// their values, as the rule says.
inline void Condition(AJobSettings& job, ASetting* setting,
                      std::vector<ASetting*> const& dependencies, ConditionRule const& rule) {
    for (ASetting* dependency : dependencies) job.AddDependency(dependency, setting);
    const std::vector<std::string> own = ValueNames(*setting);
    std::vector<int> positions(dependencies.size(), 0);
    while (true) {
        ValueRefSet set;
        for (std::size_t i = 0; i < dependencies.size(); ++i) {
            set.emplace(dependencies[i], static_cast<unsigned int>(positions[i] + 1));
        }
        const std::pair<std::vector<int>, int> allowed = rule(positions);
        ValuePick<ASettingValueResource> pick;
        for (int p : allowed.first) pick.values().push_back(Value(own[p].c_str()));
        pick.defaultVal() = Value(own[allowed.second].c_str());
        setting->SetValidValues(set, pick);
        std::size_t digit = 0;
        while (digit < dependencies.size()) {
            if (++positions[digit] < static_cast<int>(dependencies[digit]->GetMaxValueRef())) break;
            positions[digit] = 0;
            ++digit;
        }
        if (digit == dependencies.size()) break;
    }
}

inline void SetCurrent(ASetting* setting, char const* name) {
    setting->SetValue(Value(name), false, false);
}

inline std::string Current(ASetting const* setting) {
    return Code(setting->GetValue());
}

// An enabled-state value as the companions hold them.
inline ASettingValueResource StateValue(com_qw_dropwell_util_2_3_3::EnabledState state) {
    static const std::map<uint32_t, char const*> names = {
        {0x10001, "mutable-enabled"},        {0x10002, "mutable-disabled"},
        {0x10004, "mutable-hidden"},         {0x20001, "locked-enabled"},
        {0x20002, "locked-disabled"},        {0x20004, "locked-hidden"},
        {0x40002, "notapplicable-disabled"}, {0x40004, "notapplicable-hidden"}};
    return ASettingValueResource(com_qw_dropwell_util_2_3_3::AIntegerValue::CreateFromParameters(
        AQWString(names.at(state)), AQWString(), static_cast<int>(state)));
}

// Gives setting a companion that knows every state (all valid, state itself the default, so
// that a walk starting at the companion leaves it) and puts it in state.
inline ASetting* SetState(ASetting* setting, com_qw_dropwell_util_2_3_3::EnabledState state) {
    ASetting* companion = setting->GetEnabledStateSetting(true);
    ValuePick<ASettingValueResource> all;
    for (uint32_t s :
         {0x10001u, 0x10002u, 0x10004u, 0x20001u, 0x20002u, 0x20004u, 0x40002u, 0x40004u}) {
        all.values().push_back(
            StateValue(static_cast<com_qw_dropwell_util_2_3_3::EnabledState>(s)));
    }
    all.defaultVal() = StateValue(state);
    companion->SetDefaultValidValues(all);
    setting->SetEnabledState(state, false);
    return companion;
}

// True when every setting's value is its stored value: no temporary value shows.
inline bool NoTemporaryValues(AJobSettings const& job) {
    std::map<AQWString, AQWString> stored;
    job.SaveJobSettingsState(stored);
    for (ASetting const* setting : job) {
        if (setting->GetValue().ToCodeString() != stored.at(setting->GetCodeName())) return false;
    }
    return true;
}

inline std::string Describe(AJobSettings::Solution const& solution) {
    std::string text;
    for (auto const& entry : solution) {
        if (!text.empty()) text += ",";
        text += std::string(entry.first.GetCString()) + "=" + Code(entry.second);
    }
    return text;
}

}  // namespace engine_test

#endif
