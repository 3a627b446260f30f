// ACRJSHeuristic<I>: the family root of the heuristics of interface I. The five kinds keep
// their classes in one shared database; each kind creates only classes of its own kind.
#ifndef QW_RUNTIME_ACRJSHEURISTIC_H
#define QW_RUNTIME_ACRJSHEURISTIC_H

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

protected:
    ACRJSHeuristic() = default;
};

#endif
