// CoreFoundation stand-in: UUID objects and their 16 bytes.
#ifndef QW_PLATFORM_CF_UUID_H
#define QW_PLATFORM_CF_UUID_H

#include <CoreFoundation/CFBase.h>

/* The bytes in text order. */
typedef struct {
    // The text form pairs two hex digits with each byte, so "8-4-4-4-12" splits as byte0-3,
    // byte4-5, byte6-7, byte8-9 and byte10-15. The first group "01020304" is byte0 = 0x01 up to
    // byte3 = 0x04, whatever the machine's byte order.
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
} CFUUIDBytes;

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

CFTypeID CFUUIDGetTypeID(void) QWCF_NOTHROW;

/* A new random (version 4) UUID. */
CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc) QWCF_NOTHROW;
// Takes the bytes in the order of CFUUIDBytes. By the Create rule the caller releases the result,
// unlike the immortal object from CFUUIDGetConstantUUIDWithBytes.
CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7,
                                UInt8 byte8, UInt8 byte9, UInt8 byte10, UInt8 byte11,
                                UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                UInt8 byte15) QWCF_NOTHROW;
/* "8-4-4-4-12" hexadecimal digits of either case; null otherwise. */
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef alloc, CFStringRef uuidStr) QWCF_NOTHROW;
// The inverse of CFUUIDGetUUIDBytes; the struct goes by value, so the caller's copy need not
// outlive the call.
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef alloc, CFUUIDBytes bytes) QWCF_NOTHROW;
/* Upper-case "8-4-4-4-12" text. */
CFStringRef CFUUIDCreateString(CFAllocatorRef alloc, CFUUIDRef uuid) QWCF_NOTHROW;
// Answers by value: nothing to release, and no pointer into the object.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) QWCF_NOTHROW;
/* Immortal, one object per byte value. */
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1,
                                         UInt8 byte2, UInt8 byte3, UInt8 byte4, UInt8 byte5,
                                         UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                         UInt8 byte10, UInt8 byte11, UInt8 byte12,
                                         UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
