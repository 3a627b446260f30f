// Gestalt: the configured system version, with test hooks to change or fail it.
#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>

#include <atomic>

namespace {

// Answers system version queries from process-wide atomics that the test hooks set. Gestalt counts
// the call, checks its arguments, then reports the injected failure if there is one, else the
// version. Each atomic is read on its own, so a change of version and failure together is not seen
// as one step.
constexpr SInt32 kDefaultSystemVersion = 0x1058;

std::atomic<SInt32> sSystemVersion{kDefaultSystemVersion};
std::atomic<OSErr> sFailure{noErr};
std::atomic<long> sCallCount{0};

}  // namespace

extern "C" OSErr Gestalt(OSType selector, SInt32* response) noexcept {
    // Counted before the checks, so rejected calls show in GestaltCallCount too.
    sCallCount.fetch_add(1, std::memory_order_relaxed);
    if (response == nullptr) return paramErr;
    if (selector != gestaltSystemVersion) return gestaltUndefSelectorErr;
    const OSErr failure = sFailure.load();
    if (failure != noErr) return failure;
    *response = sSystemVersion.load();
    return noErr;
}

namespace qwplatform::testing {

void SetSystemVersion(SInt32 version) {
    sSystemVersion = version;
}
void SetGestaltFailure(OSErr status) {
    sFailure = status;
}
void ClearGestaltFailure() {
    sFailure = noErr;
}
long GestaltCallCount() {
    return sCallCount.load();
}
void ResetGestaltCallCount() {
    sCallCount = 0;
}
// Drops the folder redirects as well, not only the Gestalt state.
void ResetCoreServices() {
    sSystemVersion = kDefaultSystemVersion;
    sFailure = noErr;
    sCallCount = 0;
    ResetFolders();
}

}  // namespace qwplatform::testing
