// Whether a string, data, array or dictionary is of the mutable form. Library code that hands
// a stored object out through a mutable type asks first, and stores a mutable copy in place
// of an immutable object.
#ifndef QW_PLATFORM_MUTABILITY_H
#define QW_PLATFORM_MUTABILITY_H

#include <CoreFoundation/CFBase.h>

#pragma GCC visibility push(default)
namespace qwplatform {

// True for a mutable string, data, array or dictionary; false for an immutable one, a CFSTR
// literal, an object of another kind, or null.
bool IsMutable(CFTypeRef cf) noexcept;

}  // namespace qwplatform
#pragma GCC visibility pop

#endif
