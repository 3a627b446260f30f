// The heuristics' shared database and lock.
#include "runtime/ACRJSHeuristicBase.h"

#include "runtime/ACRJSHeuristic.h"

// Keeps the heuristics' factory database and lock as function-local statics, so a static
// initialiser that registers a class can use them whatever order the source files are initialised
// in.
const CFStringRef kHeuristicNameKey = CFSTR("HeuristicName");

template <class ThreadsModel>
ACRKeyMapRegistryModel<char const* const>::AFactoryContainer&
ACRJSHeuristicBase<ThreadsModel>::__CRGetClassFactoryDB1() {
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer sFactories;
    return sFactories;
}

template <class ThreadsModel>
typename ThreadsModel::MutexType& ACRJSHeuristicBase<ThreadsModel>::__CRGetCFDBMutex1() {
    static typename ThreadsModel::MutexType sClassCFDBMutex = ThreadsModel::MutexInit();
    return sClassCFDBMutex;
}

// The header's extern template declaration relies on this instantiation for the definitions.
template class ACRJSHeuristicBase<ALightLockThreadsModel>;
