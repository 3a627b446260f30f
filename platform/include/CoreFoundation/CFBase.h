// CoreFoundation stand-in: scalar types, object references, allocators and the object runtime.
#ifndef QW_PLATFORM_CF_BASE_H
#define QW_PLATFORM_CF_BASE_H

#include <MacTypes.h>
#include <stddef.h>
#include <stdint.h>

/* Every stand-in entry point is noexcept in C++ (definitions must say so too). */
#ifdef __cplusplus
#define QWCF_NOTHROW noexcept
#else
#define QWCF_NOTHROW
#endif

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;

typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
    CFRange range;
    range.location = location;
    range.length = length;
    return range;
}

enum { kCFNotFound = -1 };

typedef CFIndex CFComparisonResult;
enum {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

typedef CFComparisonResult (*CFComparatorFunction)(const void* value1, const void* value2,
                                                   void* context);

/* Object references. Immutable kinds are pointers to const, so C++ overloads can tell a
   CFStringRef from a CFMutableStringRef; a mutable reference converts to its immutable one. */
typedef const void* CFTypeRef;

struct QWCFString;
struct QWCFArray;
struct QWCFDictionary;
struct QWCFData;
struct QWCFNumber;
struct QWCFBoolean;
struct QWCFURL;
struct QWCFUUID;
struct QWCFXMLNode;
struct QWCFDate;
struct QWCFNull;
struct QWCFAllocator;
struct QWCFBundle;
struct QWCFReadStream;
struct QWCFWriteStream;
struct QWCFXMLParser;
struct QWCFRunLoop;

typedef const struct QWCFString* CFStringRef;
typedef struct QWCFString* CFMutableStringRef;
typedef const struct QWCFArray* CFArrayRef;
typedef struct QWCFArray* CFMutableArrayRef;
typedef const struct QWCFDictionary* CFDictionaryRef;
typedef struct QWCFDictionary* CFMutableDictionaryRef;
typedef const struct QWCFData* CFDataRef;
typedef struct QWCFData* CFMutableDataRef;
typedef const struct QWCFNumber* CFNumberRef;
typedef const struct QWCFBoolean* CFBooleanRef;
typedef const struct QWCFURL* CFURLRef;
typedef const struct QWCFUUID* CFUUIDRef;
typedef const struct QWCFXMLNode* CFXMLNodeRef;
typedef const struct QWCFDate* CFDateRef;
typedef const struct QWCFNull* CFNullRef;
typedef const struct QWCFAllocator* CFAllocatorRef;
typedef struct QWCFBundle* CFBundleRef;
typedef struct QWCFBundle* CFPlugInRef;
typedef struct QWCFReadStream* CFReadStreamRef;
typedef struct QWCFWriteStream* CFWriteStreamRef;
typedef struct QWCFXMLParser* CFXMLParserRef;
typedef struct QWCFRunLoop* CFRunLoopRef;

typedef CFTypeRef CFPropertyListRef;

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Allocators are accepted and ignored (all memory comes from malloc). As a NoCopy
   deallocator, kCFAllocatorNull means "never free the caller's buffer". */
extern const CFAllocatorRef kCFAllocatorDefault; /* null */
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;
extern const CFAllocatorRef kCFAllocatorNull;

CFTypeID CFAllocatorGetTypeID(void) QWCF_NOTHROW;
void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint) QWCF_NOTHROW;
void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr) QWCF_NOTHROW;

/* Reference counting: exact counts; immortal objects ignore both and count LONG_MAX. */
CFTypeRef CFRetain(CFTypeRef cf) QWCF_NOTHROW;
void CFRelease(CFTypeRef cf) QWCF_NOTHROW;
CFIndex CFGetRetainCount(CFTypeRef cf) QWCF_NOTHROW;

CFTypeID CFGetTypeID(CFTypeRef cf) QWCF_NOTHROW;
CFStringRef CFCopyTypeIDDescription(CFTypeID type) QWCF_NOTHROW;
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) QWCF_NOTHROW;
CFHashCode CFHash(CFTypeRef cf) QWCF_NOTHROW;
CFStringRef CFCopyDescription(CFTypeRef cf) QWCF_NOTHROW;
CFAllocatorRef CFGetAllocator(CFTypeRef cf) QWCF_NOTHROW;
/* Writes the description to stderr (debugging aid). */
void CFShow(CFTypeRef cf) QWCF_NOTHROW;

/* The null object: immortal, distinct from a null pointer. */
extern const CFNullRef kCFNull;
CFTypeID CFNullGetTypeID(void) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
