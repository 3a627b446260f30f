// AConditionImpl: the POSIX condition variable behind ACondition.
#ifndef QW_RUNTIME_ACONDITIONIMPL_H
#define QW_RUNTIME_ACONDITIONIMPL_H

#include "runtime/AMutexImpl.h"

#include <pthread.h>

class AConditionImpl {
public:
    // std::bad_alloc when the condition cannot be made.
    AConditionImpl();
    AConditionImpl(const AConditionImpl&) = delete;
    AConditionImpl& operator=(const AConditionImpl&) = delete;
    virtual ~AConditionImpl();

    int Wait(AMutexImpl& mutex);
    // Microseconds; 0 and ULONG_MAX wait without limit. A timeout answers -9586.
    int TimedWait(AMutexImpl& mutex, unsigned long timeout);
    int Signal();
    int Broadcast();

private:
    pthread_cond_t fCondition;
};

#endif
