// The database and lock of the setting-value classes, keyed by their type names.
#include "runtime/ACRSettingValueBase.h"

ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& ACRSettingValueBase::CRGetClassFactoryDB1() {
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer sFactories0;
    return sFactories0;
}

ALightMutex& ACRSettingValueBase::CRGetCFDBMutex1() {
    static ALightMutex sClassCFDBMutex0 = ALightLockThreadsModel::MutexInit();
    return sClassCFDBMutex0;
}
