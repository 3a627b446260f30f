// CoreFoundation stand-in: ordered arrays of values, with element callbacks.
#ifndef QW_PLATFORM_CF_ARRAY_H
#define QW_PLATFORM_CF_ARRAY_H

#include <CoreFoundation/CFBase.h>

// The array stores the pointer returned here, which need not be the one passed in.
typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
// The caller owns the returned string and must release it.
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
// Searches by value use this callback, so it decides what counts as a duplicate.
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);

/* A null callbacks pointer (or null members) stores raw pointers compared by address. */
typedef struct {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
} CFArrayCallBacks;

// The context is handed through untouched to each call.
typedef void (*CFArrayApplierFunction)(const void* value, void* context);

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* CFRetain, CFRelease, CFCopyDescription, CFEqual. */
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFTypeID CFArrayGetTypeID(void) QWCF_NOTHROW;

// The pointers are copied out of values, so the C array may go away afterwards; the elements
// themselves are retained, not duplicated.
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) QWCF_NOTHROW;
// A shallow copy: both arrays share the same elements.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef alloc, CFArrayRef theArray) QWCF_NOTHROW;
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) QWCF_NOTHROW;
// The copy takes over the callbacks of the source array, and later changes to it leave the source
// as it was.
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity,
                                           CFArrayRef theArray) QWCF_NOTHROW;

/* Indexes out of range abort. */
CFIndex CFArrayGetCount(CFArrayRef theArray) QWCF_NOTHROW;
// The result is borrowed. Retain it before removing it from the array or releasing the array, if
// it is still needed.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) QWCF_NOTHROW;
// The buffer must have room for range.length pointers, which are borrowed too.
void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values) QWCF_NOTHROW;
CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range,
                               const void* value) QWCF_NOTHROW;
Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) QWCF_NOTHROW;
// The answer counts from the start of the array, not of the range, and is kCFNotFound when nothing
// matches. Looking for a in [a, b, c, a, d] over location 2, length 3 gives 3, not 1.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range,
                                    const void* value) QWCF_NOTHROW;
CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range,
                                   const void* value) QWCF_NOTHROW;
// The applier must not change the array while it is being walked.
void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier,
                          void* context) QWCF_NOTHROW;

// The array takes its own reference through the retain callback, so the caller still has to
// release its own.
void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) QWCF_NOTHROW;
// An index equal to the count is allowed and appends; otherwise the later elements move up by one.
void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx,
                               const void* value) QWCF_NOTHROW;
void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx,
                            const void* value) QWCF_NOTHROW;
// Later elements move down by one, so a loop that removes several should run from the end.
void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) QWCF_NOTHROW;
void CFArrayRemoveAllValues(CFMutableArrayRef theArray) QWCF_NOTHROW;
// The new count may differ from the range length: replacing location 1, length 2 of [a, b, c, d]
// with the single value x leaves [a, x, d]. A zero length only inserts, and a zero count only
// removes.
void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues,
                          CFIndex newCount) QWCF_NOTHROW;
void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1,
                                    CFIndex idx2) QWCF_NOTHROW;
// The range selects from otherArray, not from the array being extended.
void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray,
                        CFRange otherRange) QWCF_NOTHROW;
/* Stable sort of the range. */
void CFArraySortValues(CFMutableArrayRef theArray, CFRange range,
                       CFComparatorFunction comparator, void* context) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
