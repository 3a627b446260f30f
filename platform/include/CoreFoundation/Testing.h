// Test hooks of the CoreFoundation stand-in. Never included by library code.
#ifndef QW_PLATFORM_CF_TESTING_H
#define QW_PLATFORM_CF_TESTING_H

#pragma GCC visibility push(default)
namespace qwplatform::testing {

// Live CF objects that are not immortal: compare before and after a call for leaks.
long LiveObjectCount();

}  // namespace qwplatform::testing
#pragma GCC visibility pop

#endif
