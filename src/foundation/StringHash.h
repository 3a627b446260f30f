// StringHash: the hash of a NUL-terminated name that keys the class registries.
#ifndef QW_FOUNDATION_STRINGHASH_H
#define QW_FOUNDATION_STRINGHASH_H

#include <cstdint>

extern "C" {

// The ELF symbol hash widened to 64 bits, bytes taken as signed; null answers 0 with errno
// EFAULT, the empty name 0 with errno EINVAL.
uint64_t StringHash(char const* name);

}

#endif
