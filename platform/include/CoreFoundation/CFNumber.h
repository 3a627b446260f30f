// CoreFoundation stand-in: numbers that keep their creation type, and the two booleans.
#ifndef QW_PLATFORM_CF_NUMBER_H
#define QW_PLATFORM_CF_NUMBER_H

#include <CoreFoundation/CFBase.h>

typedef CFIndex CFNumberType;
enum {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberMaxType = 14,
};

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

CFTypeID CFBooleanGetTypeID(void) QWCF_NOTHROW;
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean) QWCF_NOTHROW;

CFTypeID CFNumberGetTypeID(void) QWCF_NOTHROW;
/* Immortal Float64 numbers. */
extern const CFNumberRef kCFNumberNaN;
extern const CFNumberRef kCFNumberPositiveInfinity;
extern const CFNumberRef kCFNumberNegativeInfinity;

/* Keeps the exact creation type; null for an unknown type. */
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType theType,
                           const void* valuePtr) QWCF_NOTHROW;
CFNumberType CFNumberGetType(CFNumberRef number) QWCF_NOTHROW;
CFIndex CFNumberGetByteSize(CFNumberRef number) QWCF_NOTHROW;
Boolean CFNumberIsFloatType(CFNumberRef number) QWCF_NOTHROW;
/* Converts (floats truncate toward zero, integers saturate, NaN gives 0) and writes the value;
   answers true only when the conversion was exact. */
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) QWCF_NOTHROW;
CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber,
                                   void* context) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
