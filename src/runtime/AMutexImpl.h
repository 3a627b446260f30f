// AMutexImpl: the POSIX mutex behind AMutex.
#ifndef QW_RUNTIME_AMUTEXIMPL_H
#define QW_RUNTIME_AMUTEXIMPL_H

#include <pthread.h>

class AMutexImpl {
public:
    // A recursive mutex, or one with default attributes; std::bad_alloc when it cannot be made.
    explicit AMutexImpl(bool recursive);
    AMutexImpl(const AMutexImpl&) = delete;
    AMutexImpl& operator=(const AMutexImpl&) = delete;
    virtual ~AMutexImpl();

    // Microseconds: ULONG_MAX blocks, 0 tries once, otherwise tries every 5 ms until the time
    // has passed (at least one try; the answer may come up to 5 ms late).
    bool Lock(unsigned long timeout);
    int Unlock();

    pthread_mutex_t* GetPlatformMutex() { return &fMutex; }

private:
    pthread_mutex_t fMutex;
};

#endif
