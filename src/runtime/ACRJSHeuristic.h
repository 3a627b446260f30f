// ACRJSHeuristic<I>: the family root of the heuristics of interface I. The five kinds keep
// their classes in one shared database; each kind creates only classes of its own kind.
#ifndef QW_RUNTIME_ACRJSHEURISTIC_H
#define QW_RUNTIME_ACRJSHEURISTIC_H

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/ADictionary.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/AQWString.h"
#include "runtime/ACRJSHeuristicBase.h"
#include "runtime/ACRJSHeuristicEnvir.h"
#include "runtime/ACreatable.h"
#include "runtime/AKeyClassRegistry.h"
#include "runtime/ALightLockThreadsModel.h"

// "HeuristicName": the entry of a heuristic's dictionary that names its registered class.
extern const CFStringRef kHeuristicNameKey;

template <class I>
class ACRJSHeuristic
    : public ACreatable<I, ACRJSHeuristicEnvir::AConstructParam*, ALightLockThreadsModel>,
      public AKeyClassRegistry<ACRJSHeuristic<I>, char const* const, ALightLockThreadsModel> {
public:
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& CRGetClassFactoryDB1() {
        return ACRJSHeuristicBase<ALightLockThreadsModel>::__CRGetClassFactoryDB1();
    }
    static ALightMutex& CRGetCFDBMutex1() {
        return ACRJSHeuristicBase<ALightLockThreadsModel>::__CRGetCFDBMutex1();
    }

    // A new heuristic of kind I registered under name, for the setting settingCodeName of
    // jobSettings, with one reference for the caller. A null jobSettings or an empty name
    // raises AQWBadParameterException; a name without a class of this kind,
    // AQWNotFoundException.
    static I* Create(com_qw_dropwell_util_2_3_3::AQWString const& name,
                     com_qw_dropwell_util_2_3_3::AQWString const& settingCodeName,
                     com_qw_dropwell_util_2_3_3::AJobSettings* jobSettings) {
        if (jobSettings == nullptr) {
            throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
        }
        ACRJSHeuristicEnvir::AConstructParam param = {&name, &settingCodeName, jobSettings,
                                                      nullptr};
        com_qw_dropwell_util_2_3_3::CreatableProtocol* object =
            ACRJSHeuristic::CRCreateInstance(name.GetCString(), &param);
        // Creation for this kind makes only classes derived from this root.
        return static_cast<I*>(object);
    }

    // The same with the class named by the dictionary's "HeuristicName"; the new heuristic
    // then reads its own entries (ReadDictionary). A missing entry raises
    // AQWNotFoundException, one that is not a string AQWBadParameterException; when
    // ReadDictionary fails the new heuristic is released and the failure passes on.
    static I* Create(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary,
                     com_qw_dropwell_util_2_3_3::AQWString const& settingCodeName,
                     com_qw_dropwell_util_2_3_3::AJobSettings* jobSettings) {
        if (jobSettings == nullptr) {
            throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
        }
        com_qw_dropwell_util_2_3_3::AQWString name;
        try {
            dictionary.GetData(com_qw_dropwell_util_2_3_3::AQWString(kHeuristicNameKey), &name);
        } catch (com_qw_dropwell_util_2_3_3::AQWNotReadyException const&) {
            throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
        }
        I* heuristic = Create(name, settingCodeName, jobSettings);
        try {
            heuristic->ReadDictionary(dictionary);
        } catch (...) {
            heuristic->Release();
            throw;
        }
        return heuristic;
    }

    // A new heuristic of the class registered under source's current name, carrying the
    // source's names and job; the class copies its own settings from the prototype in
    // FinalConstruct. A null source or an empty name raises AQWBadParameterException, a
    // name without a class of this kind AQWNotFoundException. (A template so that the
    // interface need only be complete where a clone is made.)
    template <class H>
    static I* Clone(H const* source) {
        if (source == nullptr) {
            throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
        }
        const com_qw_dropwell_util_2_3_3::AQWString name(source->GetName());
        const com_qw_dropwell_util_2_3_3::AQWString settingCodeName(source->GetSettingCodeName());
        ACRJSHeuristicEnvir::AConstructParam param = {&name, &settingCodeName,
                                                      source->GetJobSettings(), source};
        com_qw_dropwell_util_2_3_3::CreatableProtocol* object =
            ACRJSHeuristic::CRCreateInstance(name.GetCString(), &param);
        return static_cast<I*>(object);
    }

protected:
    ACRJSHeuristic() = default;
};

#endif
