// ACRJSHeuristicBase: the one database, and its light lock, that the heuristics of all
// five kinds share.
#ifndef QW_RUNTIME_ACRJSHEURISTICBASE_H
#define QW_RUNTIME_ACRJSHEURISTICBASE_H

#include "runtime/ACRKeyMapRegistryModel.h"
#include "runtime/ALightLockThreadsModel.h"

template <class ThreadsModel>
class ACRJSHeuristicBase {
public:
    // Each built on its first call; the database lives until the library is unloaded.
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& __CRGetClassFactoryDB1();
    static typename ThreadsModel::MutexType& __CRGetCFDBMutex1();
};

// Defined once, in the library: modules that register heuristics share its database.
extern template class ACRJSHeuristicBase<ALightLockThreadsModel>;

#endif
