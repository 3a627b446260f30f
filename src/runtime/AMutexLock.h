// AMutexLock: a lock over one mutex of a threads model; here the light-lock form.
#ifndef QW_RUNTIME_AMUTEXLOCK_H
#define QW_RUNTIME_AMUTEXLOCK_H

#include "runtime/ALightLockThreadsModel.h"

namespace com_qw_dropwell_util_2_3_3 {

template <class M>
class AMutexLock;

// Takes and releases one light-lock word through the critical-region pair, reading the
// pair at each call.
template <>
class AMutexLock<ALightMutex> {
public:
    explicit AMutexLock(ALightMutex* word) : fWord(word) {}

    void Acquire() { CurrentBeginCriticalRegion()(fWord); }
    void Release() { CurrentEndCriticalRegion()(fWord); }

private:
    ALightMutex* fWord;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
