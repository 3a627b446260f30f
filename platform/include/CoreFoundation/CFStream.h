// CoreFoundation stand-in: memory read and write streams.
#ifndef QW_PLATFORM_CF_STREAM_H
#define QW_PLATFORM_CF_STREAM_H

#include <CoreFoundation/CFBase.h>

typedef CFStringRef CFStreamPropertyKey;

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* A write stream's property: new data holding every byte written (also after close). */
extern const CFStreamPropertyKey kCFStreamPropertyDataWritten;

CFTypeID CFReadStreamGetTypeID(void) QWCF_NOTHROW;
CFTypeID CFWriteStreamGetTypeID(void) QWCF_NOTHROW;

/* Reads the caller's bytes in place; they must outlive the stream. */
CFReadStreamRef CFReadStreamCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes,
                                                  CFIndex length,
                                                  CFAllocatorRef bytesDeallocator) QWCF_NOTHROW;
Boolean CFReadStreamOpen(CFReadStreamRef stream) QWCF_NOTHROW;
/* Bytes read; 0 at the end, -1 on error. */
CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength) QWCF_NOTHROW;
void CFReadStreamClose(CFReadStreamRef stream) QWCF_NOTHROW;

CFWriteStreamRef CFWriteStreamCreateWithAllocatedBuffers(CFAllocatorRef alloc,
                                                         CFAllocatorRef bufferAllocator) QWCF_NOTHROW;
Boolean CFWriteStreamOpen(CFWriteStreamRef stream) QWCF_NOTHROW;
/* Bytes written; -1 on error. */
CFIndex CFWriteStreamWrite(CFWriteStreamRef stream, const UInt8* buffer,
                           CFIndex bufferLength) QWCF_NOTHROW;
void CFWriteStreamClose(CFWriteStreamRef stream) QWCF_NOTHROW;
CFTypeRef CFWriteStreamCopyProperty(CFWriteStreamRef stream,
                                    CFStreamPropertyKey propertyName) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
