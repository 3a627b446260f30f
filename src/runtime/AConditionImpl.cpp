// AConditionImpl: plain and timed waits, signal and broadcast over a POSIX condition.
#include "runtime/AConditionImpl.h"

#include "foundation/AQWTimeoutException.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <new>
#include <sys/time.h>

// Wraps a POSIX condition made with default attributes, whose deadlines are absolute times on the
// system clock; TimedWait therefore adds its relative timeout to gettimeofday. The caller holds
// the mutex when it waits. Statuses pass through as pthread gives them, except that a timeout
// becomes AQWTimeoutException's code.
AConditionImpl::AConditionImpl() {
    if (pthread_cond_init(&fCondition, nullptr) != 0)
        throw std::bad_alloc();
}

AConditionImpl::~AConditionImpl() { pthread_cond_destroy(&fCondition); }

int AConditionImpl::Wait(AMutexImpl& mutex) {
    return pthread_cond_wait(&fCondition, mutex.GetPlatformMutex());
}

int AConditionImpl::TimedWait(AMutexImpl& mutex, unsigned long timeout) {
    if (timeout == 0 || timeout == ULONG_MAX)
        return Wait(mutex);
    struct timeval now {};
    if (gettimeofday(&now, nullptr) != 0)
        return EINVAL;
    // The sum can pass one second. At 10.7 s with a timeout of 1500000, micros is 1200000, so the
    // deadline is 10 + 1 + 1 = 12 s and 200000000 ns.
    const unsigned long long micros =
        static_cast<unsigned long long>(now.tv_usec) + (timeout % 1000000);
    struct timespec deadline {};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(timeout / 1000000 + micros / 1000000);
    deadline.tv_nsec = static_cast<long>((micros % 1000000) * 1000);
    const int status = pthread_cond_timedwait(&fCondition, mutex.GetPlatformMutex(), &deadline);
    if (status == ETIMEDOUT)
        return com_qw_dropwell_util_2_3_3::AQWTimeoutException::kCode;
    return status;
}

int AConditionImpl::Signal() { return pthread_cond_signal(&fCondition); }

int AConditionImpl::Broadcast() { return pthread_cond_broadcast(&fCondition); }
