// Critical-region variants, the registration count that switches between them, and the
// once-per-process choice between yielding and sleeping while a word is held.
#include "runtime/CriticalRegion.h"

#include <CoreServices/CoreServices.h>
#include <IOKit/ev_lock.h>
#include <pthread_np.h>
#include <unistd.h>

namespace {

void __qw_begin_critical_region_disabled(int volatile* word) {
    __atomic_store_n(word, 1, __ATOMIC_RELAXED);
}

void __qw_end_critical_region_disabled(int volatile* word) {
    __atomic_store_n(word, 0, __ATOMIC_RELEASE);
}

void __qw_begin_critical_region_yield(int volatile* word) {
    for (;;) {
        while (__atomic_load_n(word, __ATOMIC_RELAXED) != 0) pthread_yield_np();
        if (ev_try_lock(word)) return;
    }
}

void __qw_begin_critical_region_sleep(int volatile* word) {
    for (;;) {
        while (__atomic_load_n(word, __ATOMIC_RELAXED) != 0) usleep(30);
        if (ev_try_lock(word)) return;
    }
}

void __qw_end_critical_region(int volatile* word) { ev_unlock(word); }

unsigned int s_threads_count = 0;
int volatile s_locker = 0;

void Install(QWCriticalRegionProc begin, QWCriticalRegionProc end) {
    __atomic_store_n(&__begin_critical_region, begin, __ATOMIC_RELEASE);
    __atomic_store_n(&__end_critical_region, end, __ATOMIC_RELEASE);
}

void __disable_thread_support() {
    Install(__qw_begin_critical_region_disabled, __qw_end_critical_region_disabled);
}

void __qw_initialize_and_begin_critical_region(int volatile* word) {
    // 0 undecided, 1 yield, -1 sleep; decided by the first caller (under no lock yet, so two
    // first callers may both decide, always to the same answer).
    static int use_yeld = 0;
    int decided = __atomic_load_n(&use_yeld, __ATOMIC_ACQUIRE);
    if (decided == 0) {
        SInt32 version = 0;
        (void)Gestalt(gestaltSystemVersion, &version);
        decided = version >= 0x1020 ? 1 : -1;
        __atomic_store_n(&use_yeld, decided, __ATOMIC_RELEASE);
    }
    const QWCriticalRegionProc begin =
        decided == 1 ? __qw_begin_critical_region_yield : __qw_begin_critical_region_sleep;
    begin(word);
    Install(begin, __qw_end_critical_region);
}

}  // namespace

extern "C" {

QWCriticalRegionProc __begin_critical_region = __qw_begin_critical_region_disabled;
QWCriticalRegionProc __end_critical_region = __qw_end_critical_region_disabled;

void __qw_register_thread() {
    __qw_initialize_and_begin_critical_region(&s_locker);
    const unsigned int count = ++s_threads_count;
    // The unregistered loading thread may run beside the one registered thread: the pair
    // must wait from the first registration on.
    if (count == 0) __disable_thread_support();
    __qw_end_critical_region(&s_locker);
}

void __qw_unregister_thread() {
    __qw_initialize_and_begin_critical_region(&s_locker);
    const unsigned int count = --s_threads_count;
    if (count == 0) __disable_thread_support();
    __qw_end_critical_region(&s_locker);
}

}  // extern "C"

namespace com_qw_dropwell_util_2_3_3 {

QWCriticalRegionProc CurrentBeginCriticalRegion() {
    return __atomic_load_n(&__begin_critical_region, __ATOMIC_ACQUIRE);
}

QWCriticalRegionProc CurrentEndCriticalRegion() {
    return __atomic_load_n(&__end_critical_region, __ATOMIC_ACQUIRE);
}

ACriticalRegionMode GetCriticalRegionMode() {
    const QWCriticalRegionProc begin = CurrentBeginCriticalRegion();
    if (begin == __qw_begin_critical_region_yield) return ACriticalRegionMode::kYield;
    if (begin == __qw_begin_critical_region_sleep) return ACriticalRegionMode::kSleep;
    return ACriticalRegionMode::kOff;
}

}  // namespace com_qw_dropwell_util_2_3_3
