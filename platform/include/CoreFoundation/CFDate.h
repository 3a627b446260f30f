// CoreFoundation stand-in: absolute times (seconds since 2001-01-01 00:00:00 UTC) and dates.
#ifndef QW_PLATFORM_CF_DATE_H
#define QW_PLATFORM_CF_DATE_H

#include <CoreFoundation/CFBase.h>

// Points in time are plain doubles of seconds, so arithmetic on them needs no objects; a CFDate
// wraps one such value when a counted CF object is required, and the getter unwraps it for
// calculation.
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Seconds from 1970-01-01 to 2001-01-01. */
extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) QWCF_NOTHROW;

CFTypeID CFDateGetTypeID(void) QWCF_NOTHROW;
CFDateRef CFDateCreate(CFAllocatorRef alloc, CFAbsoluteTime at) QWCF_NOTHROW;
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) QWCF_NOTHROW;
// theDate minus otherDate, so it is negative when theDate is the earlier: 10.0 against 25.0 gives
// -15.0.
CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate,
                                              CFDateRef otherDate) QWCF_NOTHROW;
CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate,
                                 void* context) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
