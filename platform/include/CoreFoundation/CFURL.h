// CoreFoundation stand-in: file URLs (POSIX paths, escaping, relative URLs and resolution) and
// the resource calls that read, write and destroy the files they name.
#ifndef QW_PLATFORM_CF_URL_H
#define QW_PLATFORM_CF_URL_H

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

typedef CFIndex CFURLPathStyle;
enum {
    kCFURLPOSIXPathStyle = 0, /* the only style; any other makes the calls answer null */
};

CFTypeID CFURLGetTypeID(void) QWCF_NOTHROW;

/* An absolute path gives "file:///path" (bytes outside the URL path set escaped as %XX); a
   relative path gives a relative URL on the current folder's URL. isDirectory alone decides
   the trailing '/'. Null for an empty path. */
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) QWCF_NOTHROW;
/* The text as given, relative to baseURL unless it has a scheme; null for text a URL cannot
   hold (space, control or non-ASCII characters, one of "<>\^`{|}, a bad %-escape). */
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString,
                               CFURLRef baseURL) QWCF_NOTHROW;

/* Borrowed: the URL's own text (relative when relative) and its base. */
CFStringRef CFURLGetString(CFURLRef url) QWCF_NOTHROW;
CFURLRef CFURLGetBaseURL(CFURLRef url) QWCF_NOTHROW;
/* The resolved URL without base ("." and ".." removed); a URL without base answers itself. */
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) QWCF_NOTHROW;

/* The decoded path as the URL stands, without a trailing '/' (except "/"); null for another
   scheme, a host other than "localhost", or bytes that are not UTF-8. */
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) QWCF_NOTHROW;
/* The same path as NUL-terminated UTF-8 (absolute when resolveAgainstBase); false when it does
   not fit in maxBufLen bytes. */
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen) QWCF_NOTHROW;

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) QWCF_NOTHROW;
/* After the last '.' of the last component, unless that '.' starts it; else null. */
CFStringRef CFURLCopyPathExtension(CFURLRef url) QWCF_NOTHROW;
/* The path as written, still escaped. */
CFStringRef CFURLCopyPath(CFURLRef url) QWCF_NOTHROW;
Boolean CFURLHasDirectoryPath(CFURLRef url) QWCF_NOTHROW;

/* Parts of the absolute form; null (or -1) when missing. */
CFStringRef CFURLCopyScheme(CFURLRef url) QWCF_NOTHROW;
CFStringRef CFURLCopyHostName(CFURLRef url) QWCF_NOTHROW;
CFStringRef CFURLCopyUserName(CFURLRef url) QWCF_NOTHROW;
CFStringRef CFURLCopyPassword(CFURLRef url) QWCF_NOTHROW;
CFStringRef CFURLCopyNetLocation(CFURLRef url) QWCF_NOTHROW;
SInt32 CFURLGetPortNumber(CFURLRef url) QWCF_NOTHROW;

/* The component is escaped (an inner '/' stays a separator): pass names unescaped. The copy
   keeps a relative URL's base. */
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url,
                                               CFStringRef pathComponent,
                                               Boolean isDirectory) QWCF_NOTHROW;
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator,
                                                  CFURLRef url) QWCF_NOTHROW;
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url,
                                               CFStringRef extension) QWCF_NOTHROW;
CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef allocator, CFURLRef url) QWCF_NOTHROW;

/* ---- Resources: file URLs in absolute form ----
   errorCode (may be null): 0 on success, the failing call's errno value, or
   kCFURLUnknownError for a URL that names no local file or a request that cannot be met. */
enum {
    kCFURLUnknownError = -1,
};

/* Property keys. */
extern const CFStringRef kCFURLFileExists;            /* CFBoolean: the file exists (stat) */
extern const CFStringRef kCFURLFileDirectoryContents; /* CFArray of absolute URLs, by name */
extern const CFStringRef kCFURLFileLength;            /* CFNumber (SInt64) of a regular file */
extern const CFStringRef kCFURLFilePOSIXMode;         /* CFNumber (SInt32): mode & 07777 */

/* One new property value, or null. */
CFTypeRef CFURLCreatePropertyFromResource(CFAllocatorRef alloc, CFURLRef url, CFStringRef property,
                                          SInt32* errorCode) QWCF_NOTHROW;
/* The whole regular file as new data and/or the desired properties (null: all that can be
   read) as a new dictionary; out pointers may be null. */
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url,
                                                 CFDataRef* resourceData,
                                                 CFDictionaryRef* properties,
                                                 CFArrayRef desiredProperties,
                                                 SInt32* errorCode) QWCF_NOTHROW;
/* A folder URL makes the folder (an existing one is success); a file URL writes the data in
   place (never through a link, regular files only); null data sets only the mode. The mode
   property is applied by chmod, whatever the umask. */
Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                              CFDictionaryRef propertiesToWrite,
                                              SInt32* errorCode) QWCF_NOTHROW;
/* An empty folder by rmdir, anything else (a link, never its target) by unlink. */
Boolean CFURLDestroyResource(CFURLRef url, SInt32* errorCode) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
