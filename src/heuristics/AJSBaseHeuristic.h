// AJSBaseHeuristic<I>: the common base of the heuristics of kind I: the registered class
// name, the code name of the setting served and the job, and the dictionary form that
// carries the class name under "HeuristicName" (kHeuristicNameKey).
#ifndef QW_HEURISTICS_AJSBASEHEURISTIC_H
#define QW_HEURISTICS_AJSBASEHEURISTIC_H

#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "runtime/ACRJSHeuristic.h"
#include "runtime/ACRJSHeuristicEnvir.h"

template <class I>
class AJSBaseHeuristic : public ACRJSHeuristic<I> {
public:
    // Copied first, then swapped in; any text is accepted.
    void SetName(com_qw_dropwell_util_2_3_3::AQWString const& name) override {
        com_qw_dropwell_util_2_3_3::AQWString copy(name);
        fName.Swap(copy);
    }
    com_qw_dropwell_util_2_3_3::AQWString const& GetName() const override { return fName; }
    void SetSettingCodeName(com_qw_dropwell_util_2_3_3::AQWString const& codeName) override {
        com_qw_dropwell_util_2_3_3::AQWString copy(codeName);
        fSettingCodeName.Swap(copy);
    }
    com_qw_dropwell_util_2_3_3::AQWString const& GetSettingCodeName() const override {
        return fSettingCodeName;
    }
    void SetJobSettings(com_qw_dropwell_util_2_3_3::AJobSettings* job) override {
        fJobSettings = job;
    }
    com_qw_dropwell_util_2_3_3::AJobSettings* GetJobSettings() const override {
        return fJobSettings;
    }

    com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const override {
        com_qw_dropwell_util_2_3_3::ADictionary dictionary;
        dictionary.SetData(com_qw_dropwell_util_2_3_3::AQWString(kHeuristicNameKey), fName);
        return dictionary;
    }
    // A missing entry raises AQWNotFoundException and leaves the name as it was.
    void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) override {
        com_qw_dropwell_util_2_3_3::AQWString name;
        dictionary.GetData(com_qw_dropwell_util_2_3_3::AQWString(kHeuristicNameKey), &name);
        fName.Swap(name);
    }

    // The base part of a new heuristic or a clone: the names and the job of the parameter.
    // Classes with settings of their own call it first and then copy those settings from
    // the prototype when there is one.
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param) {
        if (param == nullptr) {
            return;
        }
        if (param->fName != nullptr) {
            SetName(*param->fName);
        }
        if (param->fSettingCodeName != nullptr) {
            SetSettingCodeName(*param->fSettingCodeName);
        }
        fJobSettings = param->fJobSettings;
    }

protected:
    AJSBaseHeuristic() : fName(), fSettingCodeName(), fJobSettings(nullptr) {}
    ~AJSBaseHeuristic() override = default;

private:
    com_qw_dropwell_util_2_3_3::AQWString fName;
    com_qw_dropwell_util_2_3_3::AQWString fSettingCodeName;
    // Not owned, never released.
    com_qw_dropwell_util_2_3_3::AJobSettings* fJobSettings;
};

#endif
