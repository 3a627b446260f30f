// CoreServices stand-in: Gestalt, folder lookup and monotonic time.
#ifndef QW_PLATFORM_CORESERVICES_H
#define QW_PLATFORM_CORESERVICES_H

#include <CoreFoundation/CFURL.h>
#include <MacTypes.h>

#ifdef __cplusplus
#define QW_CORESERVICES_NOEXCEPT noexcept
#else
#define QW_CORESERVICES_NOEXCEPT
#endif

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* ---- Gestalt ---- */

enum {
    gestaltSystemVersion = 0x73797376, /* 'sysv' */
    gestaltUndefSelectorErr = -5551,
};

/* Answers the system version for gestaltSystemVersion (0x1058 unless a test set another). */
OSErr Gestalt(OSType selector, SInt32* response) QW_CORESERVICES_NOEXCEPT;

/* ---- Folders ---- */

typedef SInt16 FSVolumeRefNum;

/* Opaque; names a folder found by FSFindFolder. */
typedef struct FSRef {
    UInt8 hidden[80];
} FSRef;
typedef FSRef* FSRefPtr;

enum {
    kLocalDomain = -32765,
    kUserDomain = -32763,
    kCachedDataFolderType = 0x63616368, /* 'cach' */
    kCreateFolder = 1,
    kDontCreateFolder = 0,
};

/* The folder of that type in that domain: noErr and *foundRef, or fnfErr (paramErr for a null
   out pointer). With createFolder a missing folder is made, with its parents. */
OSErr FSFindFolder(FSVolumeRefNum domain, OSType folderType, Boolean createFolder,
                   FSRef* foundRef) QW_CORESERVICES_NOEXCEPT;

/* New folder URL of the ref; null for an invalid ref. */
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* ref) QW_CORESERVICES_NOEXCEPT;

/* ---- Time (nanoseconds of the monotonic clock) ---- */

typedef UInt64 AbsoluteTime;
typedef UInt64 Nanoseconds;
/* Positive: milliseconds; negative: microseconds. */
typedef SInt32 Duration;

enum {
    kDurationImmediate = 0,
    kDurationMillisecond = 1,
    kDurationMicrosecond = -1,
    kDurationSecond = 1000,
};

AbsoluteTime UpTime(void) QW_CORESERVICES_NOEXCEPT;
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time) QW_CORESERVICES_NOEXCEPT;
/* Saturates at the ends of the clock's range. */
AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime time) QW_CORESERVICES_NOEXCEPT;
/* Sleeps until the clock reaches *expirationTime (a cancellation point); noErr, or paramErr
   for a null pointer. */
OSStatus MPDelayUntil(AbsoluteTime* expirationTime);

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
