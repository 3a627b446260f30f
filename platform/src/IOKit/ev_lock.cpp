// The spin-lock pair and the yield call.
#include <IOKit/ev_lock.h>
#include <pthread_np.h>

#include <sched.h>

extern "C" int ev_try_lock(int volatile* word) {
    return __atomic_exchange_n(word, 1, __ATOMIC_ACQUIRE) == 0;
}

extern "C" void ev_unlock(int volatile* word) { __atomic_store_n(word, 0, __ATOMIC_RELEASE); }

extern "C" int pthread_yield_np(void) { return sched_yield(); }
