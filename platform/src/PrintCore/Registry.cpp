// The live-object set, injected failures and retain failures of the Printing Manager stand-in.
#include <mutex>
#include <unordered_map>

#include "PrintCore/PrintCore-private.h"

namespace qwplatform::detail {

namespace {

// Holds, under one mutex, the addresses of live Printing Manager objects with their kinds, and the
// failures that tests have queued per call. APMObject's constructor and destructor add and remove
// the address, and LiveAs asks IsLiveObject before it casts. TakeInjectedFailure hands out one
// queued failure at a time. The functions lock the mutex themselves and it is not recursive, so
// they must not call one another under the lock.
struct ARegistry {
    std::mutex mutex;
    std::unordered_map<const void*, APMKind> live;
    std::unordered_map<int, std::pair<OSStatus, int>> injected;  // call -> status, times left
};

// Never destroyed, so an object released by an exit handler or a static destructor can still take
// itself out of the set.
ARegistry& Registry() {
    static ARegistry* sRegistry = new ARegistry;  // lives to the end of the process
    return *sRegistry;
}

}  // namespace

void AddLiveObject(const void* address, APMKind kind) noexcept {
    ARegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    try {
        registry.live[address] = kind;
    } catch (const std::bad_alloc&) {
        Abort("PrintCore", "out of memory");
    }
}

void RemoveLiveObject(const void* address) noexcept {
    ARegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.live.erase(address);
}

// The lock is released on return, so the answer holds only as long as the caller keeps the object
// referenced.
bool IsLiveObject(const void* address, APMKind kind) noexcept {
    if (address == nullptr) return false;
    ARegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.live.find(address);
    return found != registry.live.end() && found->second == kind;
}

long LivePrintCoreObjects() noexcept {
    ARegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return static_cast<long>(registry.live.size());
}

OSStatus TakeInjectedFailure(testing::ACall call) noexcept {
    ARegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.injected.find(static_cast<int>(call));
    if (found == registry.injected.end()) return noErr;
    const OSStatus status = found->second.first;
    // The status was read first because the erase invalidates `found`. With times 2, two calls
    // fail and the third gets noErr.
    if (--found->second.second <= 0) registry.injected.erase(found);
    return status;
}

void InjectFailureFor(testing::ACall call, OSStatus status, int times) noexcept {
    ARegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    try {
        // noErr or a count below 1 cancels what is pending; otherwise the new entry replaces the
        // old one and the counts do not add up.
        if (times <= 0 || status == noErr) {
            registry.injected.erase(static_cast<int>(call));
        } else {
            registry.injected[static_cast<int>(call)] = {status, times};
        }
    } catch (const std::bad_alloc&) {
        Abort("InjectFailure", "out of memory");
    }
}

void ClearInjectedFailures() noexcept {
    ARegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.injected.clear();
}

}  // namespace qwplatform::detail
