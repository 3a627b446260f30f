// AMutexImpl: plain, recursive and timed locking over a POSIX mutex.
#include "runtime/AMutexImpl.h"

#include "runtime/AThread.h"

#include <CoreServices/CoreServices.h>

#include <climits>
#include <new>

namespace {

// Provides blocking, single-try and timed locking over one POSIX mutex; the timed path polls
// against a deadline in uptime microseconds, so setting the wall clock does not move it.
unsigned long long UptimeMicroseconds() { return AbsoluteToNanoseconds(UpTime()) / 1000; }

} // namespace

AMutexImpl::AMutexImpl(bool recursive) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        throw std::bad_alloc();
    int status = 0;
    if (recursive)
        status = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (status == 0)
        status = pthread_mutex_init(&fMutex, recursive ? &attributes : nullptr);
    pthread_mutexattr_destroy(&attributes);
    if (status != 0)
        throw std::bad_alloc();
}

AMutexImpl::~AMutexImpl() { pthread_mutex_destroy(&fMutex); }

bool AMutexImpl::Lock(unsigned long timeout) {
    if (timeout == ULONG_MAX)
        return pthread_mutex_lock(&fMutex) == 0;
    if (timeout == 0)
        return pthread_mutex_trylock(&fMutex) == 0;
    const unsigned long long now = UptimeMicroseconds();
    // An unsigned sum that wraps comes out below now and is replaced by ULLONG_MAX; now 1000 with
    // timeout 20000 gives 21000.
    const unsigned long long deadline = now + timeout < now ? ULLONG_MAX : now + timeout;
    for (;;) {
        if (pthread_mutex_trylock(&fMutex) == 0)
            return true;
        // Sleeping comes before the deadline test, so a timeout of 1 means one try, one pause,
        // then false.
        com_qw_dropwell_util_2_3_3::AThread::Sleep(5000);
        if (UptimeMicroseconds() >= deadline)
            return false;
    }
}

int AMutexImpl::Unlock() { return pthread_mutex_unlock(&fMutex); }
