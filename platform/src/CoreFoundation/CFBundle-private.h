// Bundle internals shared with the plug-in calls.
#ifndef QW_PLATFORM_CF_BUNDLE_PRIVATE_H
#define QW_PLATFORM_CF_BUNDLE_PRIVATE_H

namespace qwplatform::detail {

// Forgets the plug-in tables (factories, types, registered plug-ins, instance counters);
// called by the bundle registry's reset, outside its lock.
void ResetPlugIns() noexcept;

}  // namespace qwplatform::detail

#endif
