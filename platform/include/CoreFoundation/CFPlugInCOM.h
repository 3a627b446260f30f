// CoreFoundation stand-in: the COM conventions of plug-in interfaces (results, IUnknown).
#ifndef QW_PLATFORM_CF_PLUGINCOM_H
#define QW_PLATFORM_CF_PLUGINCOM_H

#include <CoreFoundation/CFPlugIn.h>
#include <CoreFoundation/CFUUID.h>

typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
typedef CFUUIDBytes REFIID;

/* Below 0x80000000 is success. */
#define SUCCEEDED(result) ((HRESULT)(result) >= 0)
#define FAILED(result) ((HRESULT)(result) < 0)

#define S_OK ((HRESULT)0x00000000L)
#define E_NOTIMPL ((HRESULT)0x80000001L)
#define E_INVALIDARG ((HRESULT)0x80000003L)
#define E_NOINTERFACE ((HRESULT)0x80000004L)
#define E_FAIL ((HRESULT)0x80000008L)

/* 00000000-0000-0000-C000-000000000046 */
#define IUnknownUUID                                                                           \
    CFUUIDGetConstantUUIDWithBytes(NULL, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, \
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

#ifdef __cplusplus
/* The root interface; implementations count their own references and free themselves in the
   Release that reaches 0 (no virtual destructor here). */
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, LPVOID* ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
#endif

#endif
