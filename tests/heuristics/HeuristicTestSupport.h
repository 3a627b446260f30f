// Test support for the registered heuristics: small jobs built setting by setting (value
// tables, unconditional and conditional picks, enabled-state companions), the paper values
// the heuristics look at, heuristics attached by name or by dictionary, and picks written
// and read by code name.
#ifndef QW_TESTS_HEURISTICS_HEURISTICTESTSUPPORT_H
#define QW_TESTS_HEURISTICS_HEURISTICTESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/EngineTestSupport.h"
#include "engine/IJSGAVVHeuristic.h"
#include "engine/IJSGVHeuristic.h"
#include "engine/IJSGVVHeuristic.h"
#include "engine/IJSRFJTHeuristic.h"
#include "engine/IJSSVHeuristic.h"
#include "engine/JobSetting.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "runtime/ACRJSHeuristic.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/ASettingValueResource.h"
#include "values/SettingValueConstants.h"

namespace heuristic_test {

using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using engine_test::Code;
using engine_test::Value;

// The code name of a well-known setting ("QWPhysicalPaperSize" for kQWPhysicalPaperSize).
inline char const* SettingName(JobSetting which) {
    static std::map<int, std::string> sNames;
    std::string& name = sNames[which];
    if (name.empty()) {
        name = AQWString(com_qw_dropwell_util_2_3_3::kSettingCodeNames[which]).GetCString();
    }
    return name.c_str();
}

inline std::string Text(CFStringRef text) {
    return AQWString(text).GetCString();
}

// An enabled-state value as a companion holds it: the integer state under its code name.
inline ASettingValueResource State(CFStringRef codeName) {
    static const std::map<std::string, int> sStates = {
        {"mutable-enabled", com_qw_dropwell_util_2_3_3::kMutableEnabledState},
        {"mutable-disabled", com_qw_dropwell_util_2_3_3::kMutableDisabledState},
        {"mutable-hidden", com_qw_dropwell_util_2_3_3::kMutableHiddenState},
    };
    const auto found = sStates.find(Text(codeName));
    const int number = found != sStates.end() ? found->second : 0x20001;
    return ASettingValueResource(com_qw_dropwell_util_2_3_3::AIntegerValue::CreateFromParameters(
        AQWString(codeName), AQWString(codeName), number));
}
inline ASettingValueResource State(char const* codeName) {
    return State(AQWString(codeName).GetCFString());
}

// A paper size whose paper rectangle is (top, left, bottom, right) in points.
inline ASettingValueResource PaperSize(char const* codeName, PMRect paperRect) {
    ASettingValueResource size(com_qw_dropwell_util_2_3_3::ACRSettingValue::Create(
        com_qw_dropwell_util_2_3_3::APaperSize::kTypeName));
    auto* paper = value_cast<com_qw_dropwell_util_2_3_3::APaperSize>(size);
    paper->SetCodeName(AQWString(codeName));
    paper->SetUserName(AQWString(codeName));
    paper->SetPaperRect(paperRect);
    paper->SetPageRect(paperRect);
    return size;
}
// The same, width × height points from the origin.
inline ASettingValueResource PaperSize(char const* codeName, double width, double height) {
    return PaperSize(codeName, PMRect{0, 0, height, width});
}

// A paper source whose supported custom range is (min length, min width, max length, max
// width) in points; all zero is a source without custom sizes.
inline ASettingValueResource PaperSource(char const* codeName, PMRect supportedSizes,
                                         bool validationIgnore = false) {
    ASettingValueResource source(com_qw_dropwell_util_2_3_3::ACRSettingValue::Create(
        com_qw_dropwell_util_2_3_3::APaperSource::kTypeName));
    auto* tray = value_cast<com_qw_dropwell_util_2_3_3::APaperSource>(source);
    tray->SetCodeName(AQWString(codeName));
    tray->SetUserName(AQWString(codeName));
    tray->SetSupportedPaperSizes(supportedSizes);
    tray->SetMediaSizesValidationIgnore(validationIgnore);
    return source;
}

// A heuristic dictionary: "HeuristicName" and numbers under their keys.
inline ADictionary HeuristicDictionary(
    char const* className, std::initializer_list<std::pair<char const*, double> > numbers = {}) {
    ADictionary dictionary;
    dictionary.SetData(AQWString(kHeuristicNameKey), AQWString(className));
    for (auto const& entry : numbers) dictionary.SetData(AQWString(entry.first), entry.second);
    return dictionary;
}

// A small mutable job. Settings are added with their value tables (references 1, 2, ... in
// the given order); the unconditional pick lists every value with the first as default and
// the current value, unless a test replaces them.
class TestJob {
public:
    TestJob() : fJob(new AJobSettings(false)) {}

    AJobSettings& Job() { return *fJob; }
    AJobSettings* operator->() { return fJob.get(); }
    ASetting* operator[](char const* codeName) const {
        return fJob->SettingFromCodeName(AQWString(codeName));
    }

    ASetting* Add(char const* codeName, std::vector<ASettingValueResource> const& values) {
        std::unique_ptr<ASetting> setting(
            new ASetting(AQWString(codeName), AQWString(codeName), false));
        if (!values.empty()) {
            setting->SetDefaultValidValues(
                ValuePick<ASettingValueResource>(values, values.front()));
            setting->SetValue(values.front(), false, false);
        }
        fJob->AddSetting(setting.get());
        return setting.release();
    }
    // Plain values by code name ("true", "false", "automatic", ...).
    ASetting* Add(char const* codeName, std::initializer_list<char const*> names) {
        return AddNames(codeName, std::vector<char const*>(names));
    }
    ASetting* AddNames(char const* codeName, std::vector<char const*> const& names) {
        std::vector<ASettingValueResource> values;
        for (char const* name : names) values.push_back(Value(name));
        return Add(codeName, values);
    }

    // The setting's enabled-state companion, its values replaced by these states (the first
    // is its pick's default and its current value).
    ASetting* Companion(ASetting* setting, std::vector<char const*> const& states) {
        ASetting* companion = setting->GetEnabledStateSetting(true);
        std::vector<ASettingValueResource> values;
        for (char const* name : states) values.push_back(State(name));
        if (!values.empty()) {
            companion->SetDefaultValidValues(
                ValuePick<ASettingValueResource>(values, values.front()));
            companion->SetValue(values.front(), false, false);
        }
        return companion;
    }

    // Makes the setting's current value the table's value of that code name.
    static void Select(ASetting* setting, char const* codeName) {
        setting->SetValue(Find(setting, codeName), false, false);
    }
    // Makes value (equal by code name to one of the table) the current value.
    static void Select(ASetting* setting, ASettingValueResource const& value) {
        setting->SetValue(value, false, false);
    }

    // Replaces the unconditional pick: these code names, in order, and the default (null:
    // no default value).
    static void SetPick(ASetting* setting, std::vector<char const*> const& names,
                        char const* defaultName) {
        setting->SetDefaultValidValues(ValuesPick(setting, names, defaultName));
    }
    // Adds a conditional pick that holds while dependency has the value dependencyValue.
    void AddConditionalPick(ASetting* setting, ASetting* dependency, char const* dependencyValue,
                            std::vector<char const*> const& names, char const* defaultName) {
        fJob->AddDependency(dependency, setting);
        const unsigned int reference =
            dependency->MakeValueReferenceNoAdd(Find(dependency, dependencyValue));
        ValueRefSet condition;
        condition[dependency] = reference;
        setting->SetValidValues(condition, ValuesPick(setting, names, defaultName));
    }

    // The table's value of that code name (empty when there is none).
    static ASettingValueResource Find(ASetting const* setting, char const* codeName) {
        for (auto const& entry : setting->GetAllValidValues(false)) {
            if (Code(entry.second) == codeName) return entry.second;
        }
        return setting->FindValueMatchingCodeName(AQWString(codeName));
    }

private:
    static ValuePick<ASettingValueResource> ValuesPick(ASetting const* setting,
                                                       std::vector<char const*> const& names,
                                                       char const* defaultName) {
        ValuePick<ASettingValueResource> pick;
        for (char const* name : names) pick.values().push_back(Find(setting, name));
        if (defaultName != nullptr) pick.defaultVal() = Find(setting, defaultName);
        return pick;
    }

    std::unique_ptr<AJobSettings> fJob;
};

// A pick of value references of the setting by code name; an unknown name or a null default
// gives reference 0.
inline ValuePick<unsigned int> Refs(ASetting const* setting, std::vector<char const*> const& names,
                                    char const* defaultName) {
    ValuePick<unsigned int> pick;
    for (char const* name : names) {
        pick.values().push_back(setting->MakeValueReferenceNoAdd(TestJob::Find(setting, name)));
    }
    if (defaultName != nullptr) {
        pick.defaultVal() = setting->MakeValueReferenceNoAdd(TestJob::Find(setting, defaultName));
    }
    return pick;
}

// A pick as "default:a,b" (an empty default is "").
inline std::string Names(ASetting const* setting, ValuePick<unsigned int> const& pick) {
    return engine_test::Names(*setting, pick);
}

// The setting's valid values with heuristics on, as "default:a,b".
inline std::string ValidNames(ASetting const* setting) {
    return Names(setting, setting->GetValidValues());
}

// The code names of a map of values, "a,b".
inline std::string MapNames(std::map<unsigned int, ASettingValueResource> const& values) {
    std::string text;
    for (auto const& entry : values) {
        if (!text.empty()) text += ",";
        text += Code(entry.second);
    }
    return text;
}

// Attaches a heuristic of the kind to the setting, by class name or from a dictionary; the
// setting's list holds it.
inline IJSGVVHeuristic* AttachGetValidValues(ASetting* setting, char const* className) {
    return setting->AddGetValidValuesHeuristic(AQWString(className));
}
inline IJSGVVHeuristic* AttachGetValidValues(ASetting* setting, ADictionary const& dictionary) {
    return setting->AddGetValidValuesHeuristic(dictionary);
}
inline IJSGAVVHeuristic* AttachGetAllValidValues(ASetting* setting, char const* className) {
    return setting->AddGetAllValidValuesHeuristic(AQWString(className));
}
inline IJSGAVVHeuristic* AttachGetAllValidValues(ASetting* setting, ADictionary const& dictionary) {
    return setting->AddGetAllValidValuesHeuristic(dictionary);
}
inline IJSGVHeuristic* AttachGetValue(ASetting* setting, char const* className) {
    return setting->AddGetValueHeuristic(AQWString(className));
}
inline IJSGVHeuristic* AttachGetValue(ASetting* setting, ADictionary const& dictionary) {
    return setting->AddGetValueHeuristic(dictionary);
}
inline IJSRFJTHeuristic* AttachReadFromJobTicket(ASetting* setting, char const* className) {
    return setting->AddReadFromJobTicketHeuristic(AQWString(className));
}
inline IJSRFJTHeuristic* AttachReadFromJobTicket(ASetting* setting, ADictionary const& dictionary) {
    return setting->AddReadFromJobTicketHeuristic(dictionary);
}
inline IJSSVHeuristic* AttachSetValue(AJobSettings& job, char const* className,
                                      char const* sourceCodeName, char const* targetCodeName) {
    return job.AddSetValueHeuristic(AQWString(className), AQWString(sourceCodeName),
                                    AQWString(targetCodeName));
}

// One reference to a heuristic of kind I, released at scope end.
template <class I>
struct HeuristicRelease {
    void operator()(I* heuristic) const { AcquireableTraits<I*>::_Release(heuristic); }
};
template <class I>
using Owned = std::unique_ptr<I, HeuristicRelease<I> >;

// Created by name, from a dictionary or as a clone, owned by the caller.
template <class I>
Owned<I> CreateByName(char const* className, char const* settingCodeName, AJobSettings* job) {
    return Owned<I>(
        ACRJSHeuristic<I>::Create(AQWString(className), AQWString(settingCodeName), job));
}
template <class I>
Owned<I> CreateFrom(ADictionary const& dictionary, char const* settingCodeName, AJobSettings* job) {
    return Owned<I>(ACRJSHeuristic<I>::Create(dictionary, AQWString(settingCodeName), job));
}
template <class I>
Owned<I> CloneOf(I const* source) {
    return Owned<I>(ACRJSHeuristic<I>::Clone(source));
}

// A duplex heuristic's dictionary with its four bounds (1/2400 inch).
inline ADictionary SizeConstraintDictionary(char const* className, double minHeight,
                                            double minWidth, double maxWidth, double maxHeight) {
    return HeuristicDictionary(className, {{"SizeConstraintMinHeight", minHeight},
                                           {"SizeConstraintMinWidth", minWidth},
                                           {"SizeConstraintMaxWidth", maxWidth},
                                           {"SizeConstraintMaxHeight", maxHeight}});
}

// The pick of these code names (default null: no value) after a GetValidValues heuristic
// made from the dictionary for the setting ran on it, as "default:a,b".
inline std::string AfterGetValidValues(ADictionary const& dictionary, ASetting* setting,
                                       std::vector<char const*> const& names,
                                       char const* defaultName) {
    Owned<IJSGVVHeuristic> heuristic = CreateFrom<IJSGVVHeuristic>(
        dictionary, setting->GetCodeName().GetCString(), setting->GetJobSettings());
    ValuePick<unsigned int> pick = Refs(setting, names, defaultName);
    heuristic.get()->Execute(pick);
    return Names(setting, pick);
}

// True when the two dictionaries hold equal entries.
inline bool Equal(ADictionary const& a, ADictionary const& b) {
    return CFEqual(a.GetCFDictionary(), b.GetCFDictionary());
}

}  // namespace heuristic_test

#endif
