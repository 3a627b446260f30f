// The bundle locator: the driver's main, PDE and PM bundles, found once per process.
#ifndef QW_RUNTIME_BUNDLELOCATOR_H
#define QW_RUNTIME_BUNDLELOCATOR_H

#include <CoreFoundation/CoreFoundation.h>

extern "C" {

// Each answers the bundle, or null when it cannot be found. The caller gets no reference of
// its own: the bundle stays valid for the life of the process. Every answer, a failure
// included, is kept for the process.

// The process's main bundle when its code exports "_QW_AnchorModule_Dropwell_2_3_3", else the
// bundle holding the first loaded image that exports it.
CFBundleRef GetMainBundleImpl(void);
// The bundles at the paths, relative to the main bundle's folder, that the main bundle's
// Info.plist gives under "QWPDEBundle" and "QWPMBundle".
CFBundleRef GetPDEBundleImpl(void);
CFBundleRef GetPMBundleImpl(void);
}

#endif
