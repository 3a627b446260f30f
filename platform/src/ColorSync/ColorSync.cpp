// ColorSync devices and device profiles: a mutex-guarded registry, never locked around the
// caller's device callback.
#include <ColorSync/ColorSync.h>
#include <ColorSync/Testing.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <vector>

namespace qwplatform::detail {
namespace {

// Keeps an in-memory list of color devices and the profiles set for them, and serves it through C
// calls with matching test hooks. Devices enter only through RegisterDevice; a profile can be set
// or read only for a device in that list. The three C calls share one state and run the same
// opening steps: take the lock, count the call, and let a planned failure end it before the
// arguments are looked at. They are noexcept, so std::bad_alloc is caught inside and answered as
// this error code.
constexpr CMError kMemFullErr = -108;

// A retained CF reference (or null) that copies with one more reference.
class ACFHold {
public:
    // Holds null, which the destructor and the copies accept without touching any count.
    ACFHold() = default;
    explicit ACFHold(CFTypeRef ref) : fRef(ref) {
        if (fRef != nullptr) CFRetain(fRef);
    }
    ACFHold(const ACFHold& other) : ACFHold(other.fRef) {}
    // The copy retains the new reference before the old one is released at the end of the scope,
    // so assigning a hold to itself, or one of the same object, cannot drop the last reference in
    // between.
    ACFHold& operator=(const ACFHold& other) {
        ACFHold copy(other);
        std::swap(fRef, copy.fRef);
        return *this;
    }
    ~ACFHold() {
        if (fRef != nullptr) CFRelease(fRef);
    }
    CFTypeRef Get() const { return fRef; }

private:
    CFTypeRef fRef = nullptr;
};

// Identified by class and ID together. RegisterDevice fills it by position, so the order of the
// fields matters.
struct ADevice {
    CMDeviceClass deviceClass;
    CMDeviceID deviceID;
    ACFHold names;
    // Tells a null deviceName pointer (false) from a pointer to a dictionary reference that may
    // itself be null (true with no names).
    bool hasNamePointer;
};

// Owns references to both scope names, so they outlive the caller's CMDeviceProfileScope.
struct AStoredProfile {
    CMProfileLocation location;
    ACFHold userName;
    ACFHold hostName;
};

using ATriple = std::tuple<CMDeviceClass, CMDeviceID, CMDeviceProfileID>;

// The mutex guards every other field. Devices stay in order of registration, which is the order
// the iteration reports.
struct AState {
    std::mutex mutex;
    std::vector<ADevice> devices;
    std::map<ATriple, AStoredProfile> profiles;
    // Moves on when devices are registered or cleared, not when a profile is set; ResetColorSync
    // takes it back to 0.
    UInt32 seed = 0;
    std::map<qwplatform::testing::ColorSyncCall, CMError> failures;
    std::map<qwplatform::testing::ColorSyncCall, long> counts;
};

// The function-local static is built on first use, once even when several threads arrive together.
AState& State() {
    static AState* state = new AState;  // never destroyed: callable from exit handlers
    return *state;
}

// Under the lock: counts the call and answers (and clears) a failure planned for it.
CMError CountAndTakeFailure(AState& state, qwplatform::testing::ColorSyncCall call) {
    // Counted before the failure is looked up, so failed calls and calls with bad arguments are in
    // the count too.
    ++state.counts[call];
    auto planned = state.failures.find(call);
    if (planned == state.failures.end()) return noErr;
    const CMError error = planned->second;
    state.failures.erase(planned);
    return error;
}

// The caller must hold the lock, since the device list is walked in place.
bool IsKnownDevice(const AState& state, CMDeviceClass deviceClass, CMDeviceID deviceID) {
    for (const ADevice& device : state.devices) {
        if (device.deviceClass == deviceClass && device.deviceID == deviceID) return true;
    }
    return false;
}

}  // namespace
}  // namespace qwplatform::detail

using qwplatform::detail::ADevice;
using qwplatform::detail::ATriple;
using qwplatform::detail::State;
using qwplatform::testing::ColorSyncCall;

// Copies the devices under the lock and calls proc after it is released, so proc may call back
// into these functions without a deadlock. Changes made meanwhile do not show in the running
// iteration.
extern "C" CMError CMIterateColorDevices(CMIterateDeviceInfoProcPtr proc, UInt32* seed,
                                         UInt32* count, void* refCon) noexcept {
    auto& state = State();
    std::vector<ADevice> snapshot;
    try {
        std::lock_guard<std::mutex> lock(state.mutex);
        const CMError failure = CountAndTakeFailure(state, ColorSyncCall::IterateColorDevices);
        if (failure != noErr) return failure;
        // Each copied device retains its names, which keeps them alive for proc even if the device
        // is cleared during the walk. Seed and count are read under the same lock and so describe
        // this very snapshot.
        snapshot = state.devices;
        if (seed != nullptr) *seed = state.seed;
        if (count != nullptr) *count = static_cast<UInt32>(state.devices.size());
    } catch (const std::bad_alloc&) {
        return qwplatform::detail::kMemFullErr;
    }
    // Without a proc the call still serves to read the seed and the count.
    if (proc == nullptr) return noErr;
    for (const ADevice& device : snapshot) {
        // The callback gets the address of this local, so info.deviceName is valid only until proc
        // returns.
        CFDictionaryRef names = static_cast<CFDictionaryRef>(device.names.Get());
        CMDeviceInfo info{};
        info.dataVersion = 1;
        info.deviceClass = device.deviceClass;
        info.deviceID = device.deviceID;
        info.deviceName = device.hasNamePointer ? &names : nullptr;
        // A result other than noErr ends the walk early but is not passed on: the caller still
        // gets noErr, and count still gives the full number of devices.
        if (proc(&info, refCon) != noErr) break;
    }
    return noErr;
}

extern "C" CMError CMGetDeviceProfile(CMDeviceClass deviceClass, CMDeviceID deviceID,
                                      CMDeviceProfileID profileID,
                                      CMProfileLocation* profileLoc) noexcept {
    auto& state = State();
    try {
        std::lock_guard<std::mutex> lock(state.mutex);
        const CMError failure = CountAndTakeFailure(state, ColorSyncCall::GetDeviceProfile);
        if (failure != noErr) return failure;
        if (profileLoc == nullptr) return paramErr;
        // An unknown device and a known device without this profile both answer fnfErr; the output
        // is left untouched in either case.
        if (!IsKnownDevice(state, deviceClass, deviceID)) return fnfErr;
        auto stored = state.profiles.find(ATriple(deviceClass, deviceID, profileID));
        if (stored == state.profiles.end()) return fnfErr;
        *profileLoc = stored->second.location;
        return noErr;
    } catch (const std::bad_alloc&) {
        return qwplatform::detail::kMemFullErr;
    }
}

extern "C" CMError CMSetDeviceProfile(CMDeviceClass deviceClass, CMDeviceID deviceID,
                                      const CMDeviceProfileScope* profileScope,
                                      CMDeviceProfileID profileID,
                                      const CMProfileLocation* profileLoc) noexcept {
    auto& state = State();
    try {
        std::lock_guard<std::mutex> lock(state.mutex);
        const CMError failure = CountAndTakeFailure(state, ColorSyncCall::SetDeviceProfile);
        if (failure != noErr) return failure;
        // All checks come before the map is changed, so a refused call leaves an earlier profile
        // in place.
        if (profileScope == nullptr || profileLoc == nullptr) return paramErr;
        if (profileLoc->locType != cmPathBasedProfile) return paramErr;
        if (!IsKnownDevice(state, deviceClass, deviceID)) return fnfErr;
        qwplatform::detail::AStoredProfile stored;
        stored.location = *profileLoc;
        // The path is text: whatever the caller left after it, keep it terminated.
        stored.location.u.pathLoc.path[sizeof(stored.location.u.pathLoc.path) - 1] = '\0';
        stored.userName = qwplatform::detail::ACFHold(profileScope->userName);
        stored.hostName = qwplatform::detail::ACFHold(profileScope->hostName);
        // Replaces a profile stored under the same three keys; the assignment releases the names
        // that one held.
        state.profiles[ATriple(deviceClass, deviceID, profileID)] = stored;
        return noErr;
    } catch (const std::bad_alloc&) {
        return qwplatform::detail::kMemFullErr;
    }
}

namespace qwplatform::testing {

// Registering a known device again replaces its names in place: it keeps its position and its
// stored profiles, and the seed still moves on.
void RegisterDevice(CMDeviceClass deviceClass, CMDeviceID deviceID, CFDictionaryRef namesOrNull,
                    bool hasNamePointer) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.seed;
    for (ADevice& device : state.devices) {
        if (device.deviceClass != deviceClass || device.deviceID != deviceID) continue;
        device.names = qwplatform::detail::ACFHold(namesOrNull);
        device.hasNamePointer = hasNamePointer;
        return;
    }
    state.devices.push_back(
        ADevice{deviceClass, deviceID, qwplatform::detail::ACFHold(namesOrNull), hasNamePointer});
}

// Leaves call counts and planned failures alone; ResetColorSync clears those as well.
void ClearDevices() {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.seed;
    state.devices.clear();
    state.profiles.clear();
}

// The names written to scope are borrowed: they stay valid only while the registry keeps this
// profile, so a caller that needs them longer must retain them.
bool StoredProfile(CMDeviceClass deviceClass, CMDeviceID deviceID, CMDeviceProfileID profileID,
                   CMProfileLocation* location, CMDeviceProfileScope* scope) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto stored = state.profiles.find(ATriple(deviceClass, deviceID, profileID));
    if (stored == state.profiles.end()) return false;
    if (location != nullptr) *location = stored->second.location;
    if (scope != nullptr) {
        scope->userName = static_cast<CFStringRef>(stored->second.userName.Get());
        scope->hostName = static_cast<CFStringRef>(stored->second.hostName.Get());
    }
    return true;
}

long SetDeviceProfileCallCount() {
    // Takes no lock here, because ColorSyncCallCount locks the same non-recursive mutex.
    return ColorSyncCallCount(ColorSyncCall::SetDeviceProfile);
}

long ColorSyncCallCount(ColorSyncCall call) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Looked up with find, so asking about a call that was never made adds no entry.
    auto found = state.counts.find(call);
    return found == state.counts.end() ? 0 : found->second;
}

void FailNext(ColorSyncCall call, CMError error) {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // One failure is kept per kind of call: planning a second before the first is used replaces
    // it.
    state.failures[call] = error;
}

void ResetColorSync() {
    auto& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.devices.clear();
    state.profiles.clear();
    state.failures.clear();
    state.counts.clear();
    state.seed = 0;
}

}  // namespace qwplatform::testing
