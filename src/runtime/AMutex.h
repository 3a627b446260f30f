// AMutex: a mutex that can be taken with a time limit, and its scoped lock AMutex::ALock.
#ifndef QW_RUNTIME_AMUTEX_H
#define QW_RUNTIME_AMUTEX_H

#include "runtime/AMutexImpl.h"
#include "runtime/ILockable.h"

#include <memory>

namespace com_qw_dropwell_util_2_3_3 {

class AMutex : public ILockable {
public:
    explicit AMutex(bool recursive);
    AMutex(const AMutex&) = delete;
    AMutex& operator=(const AMutex&) = delete;
    ~AMutex() override;

    // Microseconds: ULONG_MAX blocks, 0 tries once, otherwise gives up after about that long.
    bool Lock(unsigned long timeout) override;
    int Unlock() override;

    AMutexImpl& GetImpl() { return *fImpl; }

    // Holds the mutex for its scope; AQWTimeoutException when it cannot lock in time (nothing
    // is held then).
    class ALock {
    public:
        ALock(AMutex& mutex, unsigned long timeout);
        ALock(const ALock&) = delete;
        ALock& operator=(const ALock&) = delete;
        ~ALock();

    private:
        AMutex& fMutex;
    };

private:
    std::unique_ptr<AMutexImpl> fImpl;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
