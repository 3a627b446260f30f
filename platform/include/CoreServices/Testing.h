// Test hooks of the CoreServices stand-in. Never included by library code.
#ifndef QW_PLATFORM_CORESERVICES_TESTING_H
#define QW_PLATFORM_CORESERVICES_TESTING_H

#include <MacTypes.h>

#pragma GCC visibility push(default)
namespace qwplatform::testing {

void SetSystemVersion(SInt32 version);
void SetGestaltFailure(OSErr status);
void ClearGestaltFailure();
long GestaltCallCount();
void ResetGestaltCallCount();
// Version 0x1058, no failure, count 0.
void ResetCoreServices();

}  // namespace qwplatform::testing
#pragma GCC visibility pop

#endif
