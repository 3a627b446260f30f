// AMutexAutoLock: holds an AMutexLock for one scope, released also on an exception.
#ifndef QW_RUNTIME_AMUTEXAUTOLOCK_H
#define QW_RUNTIME_AMUTEXAUTOLOCK_H

#include "runtime/AMutexLock.h"

namespace com_qw_dropwell_util_2_3_3 {

template <class M>
class AMutexAutoLock;

template <>
class AMutexAutoLock<ALightMutex> {
public:
    explicit AMutexAutoLock(ALightMutex* word) : fLock(word) { fLock.Acquire(); }
    ~AMutexAutoLock() { fLock.Release(); }
    AMutexAutoLock(AMutexAutoLock const&) = delete;
    AMutexAutoLock& operator=(AMutexAutoLock const&) = delete;

private:
    AMutexLock<ALightMutex> fLock;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
