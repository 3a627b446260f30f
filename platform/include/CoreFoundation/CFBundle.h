// CoreFoundation stand-in: bundles (a folder with Contents/Info.plist, MacOS/, Resources/,
// PlugIns/), their Info.plist, resources, localized strings and executable code.
#ifndef QW_PLATFORM_CF_BUNDLE_H
#define QW_PLATFORM_CF_BUNDLE_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Info.plist keys. */
extern const CFStringRef kCFBundleIdentifierKey; /* "CFBundleIdentifier" */
extern const CFStringRef kCFBundleVersionKey;    /* "CFBundleVersion" */
extern const CFStringRef kCFBundleExecutableKey; /* "CFBundleExecutable" */
extern const CFStringRef kCFBundleNameKey;       /* "CFBundleName" */
extern const CFStringRef kCFBundleInfoDictionaryVersionKey;

CFTypeID CFBundleGetTypeID(void) QWCF_NOTHROW;

/* One bundle object per folder for the life of the process: a known folder answers its object
   with one more reference. Null unless the URL names an existing folder. Never loads code. */
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL) QWCF_NOTHROW;
/* Borrowed. The main program's bundle: the folder above its Contents/MacOS/, else its folder. */
CFBundleRef CFBundleGetMainBundle(void) QWCF_NOTHROW;
/* Borrowed: the first bundle made so far (the main bundle included) with that identifier. */
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) QWCF_NOTHROW;

/* Borrowed; the dictionary is empty when Info.plist is missing or unreadable. */
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) QWCF_NOTHROW;
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) QWCF_NOTHROW;
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) QWCF_NOTHROW;
/* CFBundleVersion "a[.b[.c]]" with parts up to 255: a<<24 | b<<16 | c<<8; otherwise 0. */
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle) QWCF_NOTHROW;

/* New folder URLs (with a trailing '/'), whether or not the folders exist. */
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) QWCF_NOTHROW;
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) QWCF_NOTHROW;
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle) QWCF_NOTHROW;
/* New file URL of Contents/MacOS/<CFBundleExecutable>, or null without that key. */
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) QWCF_NOTHROW;

/* Loading opens the executable (never unloaded); the main bundle is always loaded. */
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) QWCF_NOTHROW;
Boolean CFBundleLoadExecutable(CFBundleRef bundle) QWCF_NOTHROW;
/* The function of exactly that name defined in the bundle's own executable (never one of a
   library it links or of another image); null unless loaded. */
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) QWCF_NOTHROW;

/* New string: the key's text in Resources/<lang>.lproj/<table>.strings for each preferred
   language, then Resources/<table>.strings (table null: "Localizable"); a missing key answers
   value when it is not empty, else the key. */
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#define CFCopyLocalizedString(key, comment) \
    CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), NULL)
#define CFCopyLocalizedStringFromTableInBundle(key, table, bundle, comment) \
    CFBundleCopyLocalizedString((bundle), (key), (key), (table))

#endif
