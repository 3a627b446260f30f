// AKRVAccessorBundle: finds "KRVInfo.bundle" in a host's plug-ins folder, loads it once and
// forwards each operation to the slot the bundle filled.
#include "runtime/AKRVAccessorBundle.h"

#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

// Loads a plug-in bundle from the host bundle's built-in plug-ins folder and passes calls through
// the function table that the bundle's entry point fills. The constructor does all the binding;
// afterwards the forwarders only read the bundle pointer and the table. Each one tests the bundle
// first and then its own slot, so a partly filled table turns off only the operations it lacks.
// Arguments and results pass through unchanged, except in the two data channel calls that turn an
// int into a bool.
const CFStringRef kKRVAccessorBundle = CFSTR("KRVInfo.bundle");

namespace {

// Shared by the forwarders that answer a status; a slot that itself returned 8 would look the same
// to the caller.
constexpr int kMissingStatus = 8;
constexpr int kMissingChannelState = -1;

}  // namespace

// The empty parentheses after KRVAccessorProcs zero the table, so a slot the bundle does not fill
// reads as null instead of garbage. mBundle stays null until the code is loaded, which lets every
// early return leave a usable object whose forwarders answer their defaults.
AKRVAccessorBundle::AKRVAccessorBundle(CFBundleRef hostBundle)
    : mProcs(new KRVAccessorProcs()), mBundle(nullptr) {
    if (hostBundle == nullptr)
        return;
    CF_auto_ptr<CFURLRef> plugIns(CFBundleCopyBuiltInPlugInsURL(hostBundle));
    if (plugIns.get() == nullptr)
        return;
    CF_auto_ptr<CFURLRef> url(CFURLCreateWithString(nullptr, kKRVAccessorBundle, plugIns.get()));
    if (url.get() == nullptr)
        return;
    CFBundleRef bundle = CFBundleCreate(nullptr, url.get());
    if (bundle == nullptr)
        return;
    // The bundle's code may already be loaded in this process, for instance through an earlier
    // accessor, and then no second load is asked for.
    if (!CFBundleIsExecutableLoaded(bundle) && !CFBundleLoadExecutable(bundle)) {
        // CFBundleCreate gave an owned reference that mBundle does not take over on this path, so
        // it is given up here.
        CFRelease(bundle);
        return;
    }
    // Set before the entry point is looked up, so a bundle without that symbol still counts as
    // loaded, with all slots null.
    mBundle = bundle;
    auto const entry = reinterpret_cast<GetKRVAccessorProcsProc>(
        CFBundleGetFunctionPointerForName(bundle, CFSTR("GetKRVAccessorProcs")));
    if (entry != nullptr)
        entry(mProcs.get());
}

// Frees the table only; mBundle is a raw pointer, so its reference outlives this object.
AKRVAccessorBundle::~AKRVAccessorBundle() = default;

// True means the bundle's code is loaded, not that any particular slot is filled.
bool AKRVAccessorBundle::IsBundleLoaded() const { return mBundle != nullptr; }

// Calls the slot when the bundle is bound and the slot filled, else answers the default.
#define QW_KRV_FORWARD(slot, fallback, ...)                                                  \
    do {                                                                                     \
        if (mBundle != nullptr && mProcs->slot != nullptr)                                   \
            return mProcs->slot(__VA_ARGS__);                                                \
        return fallback;                                                                     \
    } while (false)

// With no result to return, a skipped call leaves the caller no sign that nothing happened. The
// do-while wrapper makes the macro a single statement that ends with the caller's semicolon.
#define QW_KRV_FORWARD_VOID(slot, ...)                                                       \
    do {                                                                                     \
        if (mBundle != nullptr && mProcs->slot != nullptr)                                   \
            mProcs->slot(__VA_ARGS__);                                                       \
    } while (false)

const void* AKRVAccessorBundle::KREngineRetain(const void* engine) {
    QW_KRV_FORWARD(engineRetain, nullptr, engine);
}

void AKRVAccessorBundle::KREngineRelease(const void* engine) {
    QW_KRV_FORWARD_VOID(engineRelease, engine);
}

const void* AKRVAccessorBundle::KRGetServiceInfo(const void* engine) {
    QW_KRV_FORWARD(getServiceInfo, nullptr, engine);
}

const void* AKRVAccessorBundle::KRCreateServiceInfo(CFStringRef service) {
    QW_KRV_FORWARD(createServiceInfo, nullptr, service);
}

const void* AKRVAccessorBundle::KRCreateMediaEngine(const void* serviceInfo) {
    QW_KRV_FORWARD(createMediaEngine, nullptr, serviceInfo);
}

// When the fallback 8 is returned nothing has been written to media, so the caller must not read
// it unless it was initialised beforehand. The same holds for the other forwarders with an output
// pointer.
int AKRVAccessorBundle::KRCreateMediaDictionary(const void* engine, CFAllocatorRef allocator,
                                                CFDictionaryRef* media) {
    QW_KRV_FORWARD(createMediaDictionary, kMissingStatus, engine, allocator, media);
}

int AKRVAccessorBundle::KRPutCustomProfilesInfo(const void* engine, CFDictionaryRef profiles) {
    QW_KRV_FORWARD(putCustomProfilesInfo, kMissingStatus, engine, profiles);
}

int AKRVAccessorBundle::KRCreateDeviceMediaVersion(const void* engine, CFAllocatorRef allocator,
                                                   CFStringRef* version) {
    QW_KRV_FORWARD(createDeviceMediaVersion, kMissingStatus, engine, allocator, version);
}

const void* AKRVAccessorBundle::KRCreateDataChannelEngine(const void* serviceInfo, int kind) {
    QW_KRV_FORWARD(createDataChannelEngine, nullptr, serviceInfo, kind);
}

// Written out rather than through the macro to show the conversion: any nonzero int from the slot,
// 1 or -1 alike, becomes true.
bool AKRVAccessorBundle::KROpenDataChannel(const void* channel) {
    if (mBundle != nullptr && mProcs->openDataChannel != nullptr)
        return mProcs->openDataChannel(channel) != 0;
    return false;
}

void AKRVAccessorBundle::KRCloseDataChannel(const void* channel) {
    QW_KRV_FORWARD_VOID(closeDataChannel, channel);
}

bool AKRVAccessorBundle::KRIsOpenedDataChannel(const void* channel) {
    if (mBundle != nullptr && mProcs->isOpenedDataChannel != nullptr)
        return mProcs->isOpenedDataChannel(channel) != 0;
    return false;
}

// The default 0 does not tell a missing slot from a slot that returned 0.
int AKRVAccessorBundle::KRLastErrorDataChannel(const void* channel) {
    QW_KRV_FORWARD(lastErrorDataChannel, 0, channel);
}

int AKRVAccessorBundle::KRStateDataChannel(const void* channel) {
    QW_KRV_FORWARD(stateDataChannel, kMissingChannelState, channel);
}

// Without a slot this returns 0 at once: the timeout is not waited for and data is left as it was.
int AKRVAccessorBundle::KRReadDataDataChannel(const void* channel, CFMutableDataRef data,
                                              int length, double timeout) {
    QW_KRV_FORWARD(readDataDataChannel, 0, channel, data, length, timeout);
}

int AKRVAccessorBundle::KRWriteDataDataChannel(const void* channel, CFDataRef data, int length) {
    QW_KRV_FORWARD(writeDataDataChannel, 0, channel, data, length);
}

const void* AKRVAccessorBundle::KRCreatePULauncherEngine(const void* serviceInfo,
                                                         CFStringRef utility) {
    QW_KRV_FORWARD(createPULauncherEngine, nullptr, serviceInfo, utility);
}

int AKRVAccessorBundle::KRLaunchPrinterUtility(const void* engine, CFStringRef printer) {
    QW_KRV_FORWARD(launchPrinterUtility, kMissingStatus, engine, printer);
}

int AKRVAccessorBundle::KRPrinterUtilityInstalled(const void* engine, unsigned char* installed) {
    QW_KRV_FORWARD(printerUtilityInstalled, kMissingStatus, engine, installed);
}

const void* AKRVAccessorBundle::KRCreateStatusEngine(const void* serviceInfo) {
    QW_KRV_FORWARD(createStatusEngine, nullptr, serviceInfo);
}

int AKRVAccessorBundle::KRGetDeviceState(const void* engine, int* state) {
    QW_KRV_FORWARD(getDeviceState, kMissingStatus, engine, state);
}

int AKRVAccessorBundle::KRCreateSuppliesArray(const void* engine, CFAllocatorRef allocator,
                                              CFArrayRef* supplies) {
    QW_KRV_FORWARD(createSuppliesArray, kMissingStatus, engine, allocator, supplies);
}

int AKRVAccessorBundle::KRCreateAlertsArray(const void* engine, CFAllocatorRef allocator,
                                            CFArrayRef* alerts) {
    QW_KRV_FORWARD(createAlertsArray, kMissingStatus, engine, allocator, alerts);
}

int AKRVAccessorBundle::KRCreateTraysInfoArray(const void* engine, CFAllocatorRef allocator,
                                               CFArrayRef* trays) {
    QW_KRV_FORWARD(createTraysInfoArray, kMissingStatus, engine, allocator, trays);
}

// Can be const because the call goes through the pointed-to table and changes no member.
const void* AKRVAccessorBundle::KRCreateDeviceIDEngine(const void* serviceInfo) const {
    QW_KRV_FORWARD(createDeviceIDEngine, nullptr, serviceInfo);
}

// The string is passed on without a retain or release here, so the slot's ownership terms reach
// the caller unchanged.
CFStringRef AKRVAccessorBundle::KRCreateDeviceIDString(const void* engine,
                                                       CFAllocatorRef allocator) const {
    QW_KRV_FORWARD(createDeviceIDString, nullptr, engine, allocator);
}

// Callback, context and run loop go straight to the slot and no copy is kept here, so this object
// does nothing to keep them alive.
const void* AKRVAccessorBundle::KRCreateInfoServer(const void* serviceInfo,
                                                   KRVInfoServerCallback callback,
                                                   void* context, CFRunLoopRef runLoop,
                                                   CFStringRef mode, CFAllocatorRef allocator) {
    QW_KRV_FORWARD(createInfoServer, nullptr, serviceInfo, callback, context, runLoop, mode,
                   allocator);
}

int AKRVAccessorBundle::KRInfoServerPerformRequest(const void* server, int request) {
    QW_KRV_FORWARD(infoServerPerformRequest, kMissingStatus, server, request);
}

int AKRVAccessorBundle::KRInfoServerCancellPendingRequests(const void* server) {
    QW_KRV_FORWARD(infoServerCancellPendingRequests, kMissingStatus, server);
}

int AKRVAccessorBundle::KRInfoServerShutdownResponseChannel(const void* server) {
    QW_KRV_FORWARD(infoServerShutdownResponseChannel, kMissingStatus, server);
}

#undef QW_KRV_FORWARD
#undef QW_KRV_FORWARD_VOID

}  // namespace com_qw_dropwell_util_2_3_3
