// The database and lock of the initialisation functions, keyed by class name.
#include "runtime/ACRJSInitFunctionBase.h"

ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& ACRJSInitFunctionBase::CRGetClassFactoryDB1() {
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer sFactories0;
    return sFactories0;
}

ALightMutex& ACRJSInitFunctionBase::CRGetCFDBMutex1() {
    static ALightMutex sClassCFDBMutex0 = ALightLockThreadsModel::MutexInit();
    return sClassCFDBMutex0;
}
