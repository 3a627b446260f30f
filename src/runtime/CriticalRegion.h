// The process-wide critical-region pair behind every light lock, and thread registration.
// While no thread is registered the pair does not wait; from the first registration on (a
// registered thread may run beside the unregistered thread that loaded the library) it is
// a spin lock that yields or sleeps, as chosen once from the system version.
#ifndef QW_RUNTIME_CRITICALREGION_H
#define QW_RUNTIME_CRITICALREGION_H

extern "C" {

typedef void (*QWCriticalRegionProc)(int volatile* word);

// Read each pointer at the moment of each call: registration may switch them.
extern QWCriticalRegionProc __begin_critical_region;
extern QWCriticalRegionProc __end_critical_region;

void __qw_register_thread();
void __qw_unregister_thread();

}

namespace com_qw_dropwell_util_2_3_3 {

// Which begin function the pair currently holds.
enum class ACriticalRegionMode { kOff, kYield, kSleep };
ACriticalRegionMode GetCriticalRegionMode();

// The pointers' current values, read atomically.
QWCriticalRegionProc CurrentBeginCriticalRegion();
QWCriticalRegionProc CurrentEndCriticalRegion();

}  // namespace com_qw_dropwell_util_2_3_3

#endif
