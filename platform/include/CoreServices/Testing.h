// Test hooks of the CoreServices stand-in. Never included by library code.
#ifndef QW_PLATFORM_CORESERVICES_TESTING_H
#define QW_PLATFORM_CORESERVICES_TESTING_H

#include <MacTypes.h>

#include <string>

#pragma GCC visibility push(default)
namespace qwplatform::testing {

void SetSystemVersion(SInt32 version);
void SetGestaltFailure(OSErr status);
void ClearGestaltFailure();
long GestaltCallCount();
void ResetGestaltCallCount();

// FSFindFolder(domain, type, …) answers this folder (a relative path is taken against the
// current folder now); SetFolderMissing makes it answer fnfErr even when asked to create.
void SetFolder(SInt16 domain, OSType type, const std::string& path);
void SetFolderMissing(SInt16 domain, OSType type);
// Only the built-in caches folder is known again.
void ResetFolders();

// Version 0x1058, no failure, count 0, folders reset.
void ResetCoreServices();

}  // namespace qwplatform::testing
#pragma GCC visibility pop

#endif
