// CoreFoundation stand-in: dictionaries that keep their insertion order.
#ifndef QW_PLATFORM_CF_DICTIONARY_H
#define QW_PLATFORM_CF_DICTIONARY_H

#include <CoreFoundation/CFBase.h>

// Maps keys to values, with ownership and comparison left to two sets of callbacks chosen at
// creation. Retain and release run as entries come and go, while equal and hash decide which keys
// count as the same. Retain returns a pointer rather than void, so a set may store a different
// object from the one passed in, as the string-copying key set does. The copying calls take no
// callbacks, since the source dictionary is their only input.
typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

/* A null callbacks pointer (or null members) stores raw pointers compared by address. */
typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    // Must agree with equal: two keys that compare equal have to give the same hash, or a lookup
    // can miss a stored key.
    CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

// Unlike the key set there is no hash member, so a value can be matched only through equal.
typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

typedef void (*CFDictionaryApplierFunction)(const void* key, const void* value, void* context);

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

// Pass the address of these sets, and only with CF objects as keys and values: their callbacks
// treat the stored pointers as CF types.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
/* Like the type callbacks, but a key is stored as CFStringCreateCopy of it. */
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeID CFDictionaryGetTypeID(void) QWCF_NOTHROW;

// The arrays run in parallel: keys[i] belongs to values[i], and both need numValues entries. The
// caller owns the result and releases it.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef alloc, const void** keys, const void** values,
                                   CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) QWCF_NOTHROW;
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef alloc, CFDictionaryRef theDict) QWCF_NOTHROW;
CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef alloc, CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
    const CFDictionaryValueCallBacks* valueCallBacks) QWCF_NOTHROW;
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity,
                                                     CFDictionaryRef theDict) QWCF_NOTHROW;

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) QWCF_NOTHROW;
// At most 1, because adding an existing key does nothing and setting it replaces the value. The
// count by value can be higher, as several keys may share one value.
CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key) QWCF_NOTHROW;
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value) QWCF_NOTHROW;
Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) QWCF_NOTHROW;
Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) QWCF_NOTHROW;
/* Borrowed; null when absent. */
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) QWCF_NOTHROW;
// Tells an absent key from one stored with a null value, which the plain getter answers alike.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) QWCF_NOTHROW;
/* In insertion order: a replaced value keeps its place, a re-added key goes last. */
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys,
                                  const void** values) QWCF_NOTHROW;
// The context pointer is handed through to the applier. The applier must not add or remove entries
// while the walk is under way.
void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void* context) QWCF_NOTHROW;

/* Add: only when absent. Replace: only when present. Set: either. */
void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key,
                          const void* value) QWCF_NOTHROW;
void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key,
                          const void* value) QWCF_NOTHROW;
void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key,
                              const void* value) QWCF_NOTHROW;
// With keys A, B, C, removing A and setting it again gives the order B, C, A; setting A without
// the removal keeps A first.
void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) QWCF_NOTHROW;
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
