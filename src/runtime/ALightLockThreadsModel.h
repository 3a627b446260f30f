// ALightMutex, the one-word light lock, and ALightLockThreadsModel, the threads model of the
// class registries and shared counts built on the critical-region pair.
#ifndef QW_RUNTIME_ALIGHTLOCKTHREADSMODEL_H
#define QW_RUNTIME_ALIGHTLOCKTHREADSMODEL_H

#include "runtime/CriticalRegion.h"

// 0 free, any other value held.
typedef int ALightMutex;

class ALightLockThreadsModel {
public:
    typedef ALightMutex MutexType;

    static ALightMutex MutexInit() { return 0; }

    // Both change the counter atomically inside the light lock and answer its new value.
    static unsigned long increment(unsigned long* counter, ALightMutex* mutex);
    static unsigned long decrement(unsigned long* counter, ALightMutex* mutex);
};

#endif
