// The registry key hash.
#include "foundation/StringHash.h"

#include <cerrno>

// Shifts in a name four bits per byte, folding bits 28 to 31 back into bits 4 to 7.
extern "C" uint64_t StringHash(char const* name) {
    if (name == nullptr) {
        errno = EFAULT;
        return 0;
    }
    if (*name == '\0') {
        errno = EINVAL;
        return 0;
    }
    // For "ab", h goes from 0x61 to 0x672.
    uint64_t h = 0;
    for (char const* p = name; *p != '\0'; ++p) {
        const int64_t byte = static_cast<signed char>(*p);
        h = (h << 4) + static_cast<uint64_t>(byte);
        const uint64_t g = h & 0xF0000000ULL;
        h = h ^ g ^ (g >> 24);
    }
    return h;
}
