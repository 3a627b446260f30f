// AKRVAccessorBundle: binds the device-information bundle of a driver bundle and forwards to
// its table of operations, answering fixed defaults while the bundle is missing.
#ifndef QW_RUNTIME_AKRVACCESSORBUNDLE_H
#define QW_RUNTIME_AKRVACCESSORBUNDLE_H

#include <CoreFoundation/CoreFoundation.h>

#include <memory>

namespace com_qw_dropwell_util_2_3_3 {

// "KRVInfo.bundle": the bundle's name inside the host's built-in plug-ins folder.
extern const CFStringRef kKRVAccessorBundle;

typedef void (*KRVInfoServerCallback)(int event, CFDictionaryRef info, void* context);

// The table that the bundle's entry point "GetKRVAccessorProcs" fills: 34 pointer-sized slots
// in this order. Slots 0, 1, 2 and 27 are reserved.
struct KRVAccessorProcs {
    void* reserved0;
    void* reserved1;
    void* reserved2;
    const void* (*engineRetain)(const void* engine);                                     // 3
    void (*engineRelease)(const void* engine);                                           // 4
    const void* (*getServiceInfo)(const void* engine);                                   // 5
    const void* (*createServiceInfo)(CFStringRef service);                               // 6
    const void* (*createMediaEngine)(const void* serviceInfo);                           // 7
    int (*createMediaDictionary)(const void*, CFAllocatorRef, CFDictionaryRef*);         // 8
    int (*putCustomProfilesInfo)(const void*, CFDictionaryRef);                          // 9
    int (*createDeviceMediaVersion)(const void*, CFAllocatorRef, CFStringRef*);          // 10
    const void* (*createDataChannelEngine)(const void*, int);                            // 11
    int (*openDataChannel)(const void*);                                                 // 12
    void (*closeDataChannel)(const void*);                                               // 13
    int (*isOpenedDataChannel)(const void*);                                             // 14
    int (*lastErrorDataChannel)(const void*);                                            // 15
    int (*stateDataChannel)(const void*);                                                // 16
    int (*readDataDataChannel)(const void*, CFMutableDataRef, int, double);              // 17
    int (*writeDataDataChannel)(const void*, CFDataRef, int);                            // 18
    const void* (*createPULauncherEngine)(const void*, CFStringRef);                     // 19
    int (*launchPrinterUtility)(const void*, CFStringRef);                               // 20
    int (*printerUtilityInstalled)(const void*, unsigned char*);                         // 21
    const void* (*createStatusEngine)(const void*);                                      // 22
    int (*getDeviceState)(const void*, int*);                                            // 23
    int (*createSuppliesArray)(const void*, CFAllocatorRef, CFArrayRef*);                // 24
    int (*createAlertsArray)(const void*, CFAllocatorRef, CFArrayRef*);                  // 25
    int (*createTraysInfoArray)(const void*, CFAllocatorRef, CFArrayRef*);               // 26
    void* reserved27;
    const void* (*createDeviceIDEngine)(const void*);                                    // 28
    CFStringRef (*createDeviceIDString)(const void*, CFAllocatorRef);                    // 29
    const void* (*createInfoServer)(const void*, KRVInfoServerCallback, void*, CFRunLoopRef,
                                    CFStringRef, CFAllocatorRef);                        // 30
    int (*infoServerPerformRequest)(const void*, int);                                   // 31
    int (*infoServerCancellPendingRequests)(const void*);                                // 32
    int (*infoServerShutdownResponseChannel)(const void*);                               // 33
};
static_assert(sizeof(KRVAccessorProcs) == 34 * sizeof(void*), "34 pointer-sized slots");

// The bundle's entry point: fills the slots it offers, leaves the others null.
typedef void (*GetKRVAccessorProcsProc)(KRVAccessorProcs* procs);

class AKRVAccessorBundle {
public:
    // Never fails: without a host, without "KRVInfo.bundle" in its plug-ins folder or when
    // that bundle's code cannot be loaded, the accessor is simply not loaded.
    explicit AKRVAccessorBundle(CFBundleRef hostBundle);
    virtual ~AKRVAccessorBundle();
    AKRVAccessorBundle(AKRVAccessorBundle const&) = delete;
    AKRVAccessorBundle& operator=(AKRVAccessorBundle const&) = delete;

    bool IsBundleLoaded() const;

    // Each forwarder calls the bundle's operation with the same arguments and answers its
    // result; without the bundle, or with an empty slot, it answers the default in brackets.
    const void* KREngineRetain(const void* engine);                                // [null]
    void KREngineRelease(const void* engine);
    const void* KRGetServiceInfo(const void* engine);                              // [null]
    const void* KRCreateServiceInfo(CFStringRef service);                          // [null]
    const void* KRCreateMediaEngine(const void* serviceInfo);                      // [null]
    int KRCreateMediaDictionary(const void* engine, CFAllocatorRef allocator,
                                CFDictionaryRef* media);                           // [8]
    int KRPutCustomProfilesInfo(const void* engine, CFDictionaryRef profiles);     // [8]
    int KRCreateDeviceMediaVersion(const void* engine, CFAllocatorRef allocator,
                                   CFStringRef* version);                          // [8]
    const void* KRCreateDataChannelEngine(const void* serviceInfo, int kind);      // [null]
    bool KROpenDataChannel(const void* channel);                                   // [false]
    void KRCloseDataChannel(const void* channel);
    bool KRIsOpenedDataChannel(const void* channel);                               // [false]
    int KRLastErrorDataChannel(const void* channel);                               // [0]
    int KRStateDataChannel(const void* channel);                                   // [-1]
    int KRReadDataDataChannel(const void* channel, CFMutableDataRef data, int length,
                              double timeout);                                     // [0]
    int KRWriteDataDataChannel(const void* channel, CFDataRef data, int length);   // [0]
    const void* KRCreatePULauncherEngine(const void* serviceInfo,
                                         CFStringRef utility);                     // [null]
    int KRLaunchPrinterUtility(const void* engine, CFStringRef printer);           // [8]
    int KRPrinterUtilityInstalled(const void* engine, unsigned char* installed);   // [8]
    const void* KRCreateStatusEngine(const void* serviceInfo);                     // [null]
    int KRGetDeviceState(const void* engine, int* state);                          // [8]
    int KRCreateSuppliesArray(const void* engine, CFAllocatorRef allocator,
                              CFArrayRef* supplies);                               // [8]
    int KRCreateAlertsArray(const void* engine, CFAllocatorRef allocator,
                            CFArrayRef* alerts);                                   // [8]
    int KRCreateTraysInfoArray(const void* engine, CFAllocatorRef allocator,
                               CFArrayRef* trays);                                 // [8]
    const void* KRCreateDeviceIDEngine(const void* serviceInfo) const;             // [null]
    CFStringRef KRCreateDeviceIDString(const void* engine,
                                       CFAllocatorRef allocator) const;            // [null]
    const void* KRCreateInfoServer(const void* serviceInfo, KRVInfoServerCallback callback,
                                   void* context, CFRunLoopRef runLoop, CFStringRef mode,
                                   CFAllocatorRef allocator);                      // [null]
    int KRInfoServerPerformRequest(const void* server, int request);               // [8]
    int KRInfoServerCancellPendingRequests(const void* server);                    // [8]
    int KRInfoServerShutdownResponseChannel(const void* server);                   // [8]

private:
    std::unique_ptr<KRVAccessorProcs> mProcs;
    // The reference from CFBundleCreate, deliberately never released: the bundle's code, and
    // the engines and servers it handed out, stay valid for the life of the process.
    CFBundleRef mBundle;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
