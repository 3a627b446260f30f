/*
 * Links a source setting to a target setting for the heuristics derived from it. The source code
 * name is held here, while the target is the base's setting code name under another name. Only
 * code names are stored: GetSource and GetTarget look the settings up in the job on each call,
 * through JobSetting.
 */
#include "heuristics/AJSSetValueHeuristic.h"

#include "engine/AJobSettings.h"
#include "foundation/AQWNotReadyException.h"

using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;

// A namespace-scope const is private to its file by default; the header's extern declaration is
// what lets other files use this one.
const CFStringRef kSourceNameKey = CFSTR("SourceSettingName");

void AJSSetValueHeuristic::FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param) {
    AJSBaseHeuristic<IJSSVHeuristic>::FinalConstruct(param);
    if (param != nullptr && param->fPrototype != nullptr) {
        // A clone: the prototype is a set-value heuristic of the same class.
        auto const* prototype = dynamic_cast<IJSSVHeuristic const*>(param->fPrototype);
        // The cast gives null for a prototype that is not a set-value heuristic, and the source
        // code name then stays as it was.
        if (prototype != nullptr) SetSourceCodeName(prototype->GetSourceCodeName());
    }
}

ADictionary AJSSetValueHeuristic::GetDictionary() const {
    ADictionary dictionary = AJSBaseHeuristic<IJSSVHeuristic>::GetDictionary();
    dictionary.SetData(AQWString(kSourceNameKey), fSourceCodeName);
    return dictionary;
}

void AJSSetValueHeuristic::ReadDictionary(ADictionary const& dictionary) {
    AJSBaseHeuristic<IJSSVHeuristic>::ReadDictionary(dictionary);
    // Read into a local and swapped in last, so a throw from GetData cannot leave a half-read
    // name.
    AQWString source;
    dictionary.GetData(AQWString(kSourceNameKey), &source);
    fSourceCodeName.Swap(source);
}

void AJSSetValueHeuristic::SetSourceCodeName(AQWString const& codeName) {
    AQWString copy(codeName);
    fSourceCodeName.Swap(copy);
}

AQWString const& AJSSetValueHeuristic::GetSourceCodeName() const {
    return fSourceCodeName;
}

void AJSSetValueHeuristic::SetTargetCodeName(AQWString const& codeName) {
    SetSettingCodeName(codeName);
}

AQWString const& AJSSetValueHeuristic::GetTargetCodeName() const {
    return GetSettingCodeName();
}

ASetting* AJSSetValueHeuristic::JobSetting(AQWString const& codeName) const {
    com_qw_dropwell_util_2_3_3::AJobSettings* job = GetJobSettings();
    if (job == nullptr) throw com_qw_dropwell_util_2_3_3::AQWNotReadyException();
    return job->SettingFromCodeName(codeName);
}

ASetting* AJSSetValueHeuristic::GetSource() const {
    return JobSetting(fSourceCodeName);
}

ASetting* AJSSetValueHeuristic::GetTarget() const {
    return JobSetting(GetTargetCodeName());
}
