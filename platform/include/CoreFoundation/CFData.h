// CoreFoundation stand-in: byte buffers, immutable and mutable.
#ifndef QW_PLATFORM_CF_DATA_H
#define QW_PLATFORM_CF_DATA_H

#include <CoreFoundation/CFBase.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

CFTypeID CFDataGetTypeID(void) QWCF_NOTHROW;

/* Bytes are always copied in; NoCopy frees the caller's buffer afterwards unless the
   deallocator is kCFAllocatorNull. */
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length) QWCF_NOTHROW;
CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) QWCF_NOTHROW;
CFDataRef CFDataCreateCopy(CFAllocatorRef alloc, CFDataRef theData) QWCF_NOTHROW;
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef alloc, CFIndex capacity) QWCF_NOTHROW;
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity,
                                         CFDataRef theData) QWCF_NOTHROW;

CFIndex CFDataGetLength(CFDataRef theData) QWCF_NOTHROW;
/* Never null, even for length 0; valid until the data changes. */
const UInt8* CFDataGetBytePtr(CFDataRef theData) QWCF_NOTHROW;
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) QWCF_NOTHROW;
void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) QWCF_NOTHROW;

/* Growth is zero-filled. A length whose memory cannot be had leaves the data unchanged, so
   the caller tells failure by the length. */
void CFDataSetLength(CFMutableDataRef theData, CFIndex length) QWCF_NOTHROW;
void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) QWCF_NOTHROW;
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) QWCF_NOTHROW;
void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                        CFIndex newLength) QWCF_NOTHROW;
void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
