// ACRJSHeuristic<I>: the family root of the heuristics of interface I. The five kinds keep
// their classes in one shared database; each kind creates only classes of its own kind.
#ifndef QW_RUNTIME_ACRJSHEURISTIC_H
#define QW_RUNTIME_ACRJSHEURISTIC_H

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWString.h"
#include "runtime/ACRJSHeuristicBase.h"
#include "runtime/ACRJSHeuristicEnvir.h"
#include "runtime/ACreatable.h"
#include "runtime/AKeyClassRegistry.h"
#include "runtime/ALightLockThreadsModel.h"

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

protected:
    ACRJSHeuristic() = default;
};

#endif
