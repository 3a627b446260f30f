// Test support for the set-value heuristics: changes made with heuristics on, paper types
// with a gloss-enhancer number, and a recording test heuristic watching a setting.
#ifndef QW_TESTS_HEURISTICS_SETVALUETESTSUPPORT_H
#define QW_TESTS_HEURISTICS_SETVALUETESTSUPPORT_H

#include <string>
#include <vector>

#include "HeuristicTestSupport.h"
#include "values/APaperType.h"

namespace heuristic_test {

// Changes the setting to its table's value of that code name, heuristics on, equality skip
// on, as a user's change does.
inline void Change(ASetting* setting, char const* codeName) {
    setting->SetValue(TestJob::Find(setting, codeName), true, true);
}

inline std::string Current(ASetting const* setting) {
    return Code(setting->GetValue());
}

// A conditional pick of setting (these code names, that default) while dependency holds
// dependencyValue; the dependency itself is added by the caller, once.
inline void ConditionalPick(ASetting* setting, ASetting* dependency, char const* dependencyValue,
                            std::vector<char const*> const& names, char const* defaultName) {
    ValuePick<ASettingValueResource> pick;
    for (char const* name : names) pick.values().push_back(TestJob::Find(setting, name));
    if (defaultName != nullptr) pick.defaultVal() = TestJob::Find(setting, defaultName);
    ValueRefSet condition;
    condition[dependency] =
        dependency->MakeValueReferenceNoAdd(TestJob::Find(dependency, dependencyValue));
    setting->SetValidValues(condition, pick);
}

// A paper type whose "data GlossEnhancer" number is glossEnhancer.
inline ASettingValueResource PaperType(char const* codeName, int glossEnhancer = 0) {
    ASettingValueResource type(com_qw_dropwell_util_2_3_3::ACRSettingValue::Create(
        com_qw_dropwell_util_2_3_3::APaperType::kTypeName));
    auto* paper = value_cast<com_qw_dropwell_util_2_3_3::APaperType>(type);
    paper->SetCodeName(AQWString(codeName));
    paper->SetUserName(AQWString(codeName));
    paper->SetGlossEnhancerImpl(glossEnhancer);
    return type;
}

// Test set-value heuristics ("ATestSVHeuristic") log "source>target:new" when they run and
// then call onRun, if set.
struct SetValueWatch {
    SetValueWatch() {
        engine_test::RegisterTestHeuristics();
        engine_test::Hooks().setValue = [this](IJSSVHeuristic* h, ASettingValueResource,
                                               ASettingValueResource newValue) {
            log.push_back(std::string(h->GetSourceCodeName().GetCString()) + ">" +
                          h->GetTargetCodeName().GetCString() + ":" + Code(newValue));
            if (onRun) onRun();
        };
    }
    ~SetValueWatch() { engine_test::Hooks().setValue = nullptr; }
    // A test heuristic run by changes of source.
    void Watch(AJobSettings& job, char const* source) {
        job.AddSetValueHeuristicImp(AQWString("ATestSVHeuristic"), AQWString(source),
                                   AQWString("watched"));
    }

    std::vector<std::string> log;
    std::function<void()> onRun;
};

}  // namespace heuristic_test

#endif
