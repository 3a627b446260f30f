// ACRSettingValueBase: the database, and its light lock, of the setting-value classes, keyed by their type names.
#ifndef QW_RUNTIME_ACRSETTINGVALUEBASE_H
#define QW_RUNTIME_ACRSETTINGVALUEBASE_H

#include "runtime/ACRKeyMapRegistryModel.h"
#include "runtime/ALightLockThreadsModel.h"

// The family root derives from this class, so the accessors are found as its own.
class ACRSettingValueBase {
public:
    // Each built on its first call; the database lives until the library is unloaded.
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& CRGetClassFactoryDB1();
    static ALightMutex& CRGetCFDBMutex1();
};

#endif
