// ACRJSInitFunctionBase: the database, and its light lock, of the initialisation functions, keyed by class name.
#ifndef QW_RUNTIME_ACRJSINITFUNCTIONBASE_H
#define QW_RUNTIME_ACRJSINITFUNCTIONBASE_H

#include "runtime/ACRKeyMapRegistryModel.h"
#include "runtime/ALightLockThreadsModel.h"

// The family root derives from this class, so the accessors are found as its own.
class ACRJSInitFunctionBase {
public:
    // Each built on its first call; the database lives until the library is unloaded.
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& CRGetClassFactoryDB1();
    static ALightMutex& CRGetCFDBMutex1();
};

#endif
