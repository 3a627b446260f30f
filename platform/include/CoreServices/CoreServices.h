// CoreServices stand-in: Gestalt, folder lookup and monotonic time.
#ifndef QW_PLATFORM_CORESERVICES_H
#define QW_PLATFORM_CORESERVICES_H

#include <MacTypes.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

enum {
    gestaltSystemVersion = 0x73797376, /* 'sysv' */
    gestaltUndefSelectorErr = -5551,
};

/* Answers the system version for gestaltSystemVersion (0x1058 unless a test set another). */
OSErr Gestalt(OSType selector, SInt32* response);

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
