// Count changes under the light lock; atomic as well, so that they stay exact while the
// pair does not wait.
#include "runtime/ALightLockThreadsModel.h"

unsigned long ALightLockThreadsModel::increment(unsigned long* counter, ALightMutex* mutex) {
    com_qw_dropwell_util_2_3_3::CurrentBeginCriticalRegion()(mutex);
    const unsigned long value = __atomic_add_fetch(counter, 1UL, __ATOMIC_ACQ_REL);
    com_qw_dropwell_util_2_3_3::CurrentEndCriticalRegion()(mutex);
    return value;
}

unsigned long ALightLockThreadsModel::decrement(unsigned long* counter, ALightMutex* mutex) {
    com_qw_dropwell_util_2_3_3::CurrentBeginCriticalRegion()(mutex);
    const unsigned long value = __atomic_sub_fetch(counter, 1UL, __ATOMIC_ACQ_REL);
    com_qw_dropwell_util_2_3_3::CurrentEndCriticalRegion()(mutex);
    return value;
}
