// CoreFoundation stand-in: property lists in the XML and binary formats.
#ifndef QW_PLATFORM_CF_PROPERTYLIST_H
#define QW_PLATFORM_CF_PROPERTYLIST_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFStream.h>
#include <CoreFoundation/CFString.h>

typedef CFIndex CFPropertyListFormat;
enum {
    kCFPropertyListOpenStepFormat = 1, /* never supported */
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* New XML data; null when the tree holds an object a property list cannot. */
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef alloc,
                                      CFPropertyListRef propertyList) QWCF_NOTHROW;
/* XML or binary bytes. errorString (may be null) gets a new string on failure, null on
   success. */
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef alloc, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString) QWCF_NOTHROW;
/* Reads streamLength bytes (0: to the end) of an open stream. */
CFPropertyListRef CFPropertyListCreateFromStream(CFAllocatorRef alloc, CFReadStreamRef stream,
                                                 CFIndex streamLength,
                                                 CFOptionFlags mutabilityOption,
                                                 CFPropertyListFormat* format,
                                                 CFStringRef* errorString) QWCF_NOTHROW;
/* Bytes written; 0 on failure. */
CFIndex CFPropertyListWriteToStream(CFPropertyListRef propertyList, CFWriteStreamRef stream,
                                    CFPropertyListFormat format,
                                    CFStringRef* errorString) QWCF_NOTHROW;
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef alloc,
                                               CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
