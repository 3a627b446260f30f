// CoreFoundation stand-in: plug-ins are bundles whose Info.plist declares factories and types.
#ifndef QW_PLATFORM_CF_PLUGIN_H
#define QW_PLATFORM_CF_PLUGIN_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFURL.h>
#include <CoreFoundation/CFUUID.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Info.plist keys: factory UUID text -> function name; type UUID text -> factory UUID texts. */
extern const CFStringRef kCFPlugInFactoriesKey;
extern const CFStringRef kCFPlugInTypesKey;

/* A factory function: a new instance of the type (an IUnknown with one reference), or null. */
typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

CFTypeID CFPlugInGetTypeID(void) QWCF_NOTHROW;

/* CFBundleCreate (one more reference); the first time, the factories and types enter the
   process-wide table (an id already there stays with its first plug-in). */
CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL) QWCF_NOTHROW;
/* The same object, borrowed. */
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) QWCF_NOTHROW;

/* An instance from the factory, which must list typeUUID; loads the plug-in's executable when
   needed. Null when anything is missing. */
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID,
                             CFUUIDRef typeUUID) QWCF_NOTHROW;

/* Live-instance counters per factory id (nothing is ever unloaded). */
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) QWCF_NOTHROW;
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
