// Whether this unit is built with AddressSanitizer (GCC and Clang spell it differently). Code
// that keeps its own free lists or maps its own memory gives every block to the heap under it,
// so that a use after release is still caught and the leak checker sees every reference.
#ifndef QW_PLATFORM_SANITIZERS_H
#define QW_PLATFORM_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__)
#define QW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef QW_ADDRESS_SANITIZER
#define QW_ADDRESS_SANITIZER 0
#endif

#endif
