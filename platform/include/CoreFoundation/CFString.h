// CoreFoundation stand-in: UTF-16 strings, immutable and mutable.
#ifndef QW_PLATFORM_CF_STRING_H
#define QW_PLATFORM_CF_STRING_H

#include <CoreFoundation/CFBase.h>
#include <stdarg.h>

// Text is held as UTF-16 units, and an encoding matters only where bytes enter or leave: the
// creating calls decode, the getting calls encode into a caller's buffer or new data. Calls with
// Create in their name hand the caller a reference to release, and the editing calls need a string
// made by one of the mutable creators. A CFSTR constant is really a marked char literal cast to
// CFStringRef, so it must go through CF calls and never be dereferenced as an object.
typedef UInt32 CFStringEncoding;
// The encoding decides the bytes for the same unit: 0x00E9 is C3 A9 in UTF-8, E9 in ISOLatin1, 00
// E9 in UTF16BE and E9 00 in UTF16LE; ASCII has no byte for it.
enum {
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingISOLatin1 = 0x0A01,
    kCFStringEncodingUTF16 = 0x0A10, /* host byte order */
    kCFStringEncodingUTF16BE = 0x0A11,
    kCFStringEncodingUTF16LE = 0x0A12,
    kCFStringEncodingInvalidId = 0xFFFFFFFFU,
};

typedef CFOptionFlags CFStringCompareFlags;
// Separate bits, to be combined with |: a case-insensitive anchored search passes 1 | 8 = 9, and 0
// asks for a plain forward, case-sensitive one.
enum {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
};

// Declared without a body, so callers can pass the pointer along but not look inside it.
struct QWCFLocale;
typedef const struct QWCFLocale* CFLocaleRef;

/* A compile-time string constant. The literal carries an 8-byte marker, so a namespace-scope
   "const CFStringRef k = CFSTR(...)" is initialised statically; every CF call maps the marked
   literal to one immortal string per text (UTF-8). */
#define CFSTR(text) ((CFStringRef)("QWCFSTR\xFF" text))

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

CFTypeID CFStringGetTypeID(void) QWCF_NOTHROW;

/* Creation: new immutable strings; null when the bytes are invalid in the encoding. */
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars) QWCF_NOTHROW;
// Reading stops at the first zero byte, so text with embedded zeros, and UTF-16 bytes in general,
// must use the call that takes a byte count.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding) QWCF_NOTHROW;
// The first byte of pStr is the length and the text follows without a terminator, which limits it
// to 255 bytes: 03 61 62 63 is "abc".
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr,
                                           CFStringEncoding encoding) QWCF_NOTHROW;
// numBytes counts bytes, not units: two UTF-16 units take 4. isExternalRepresentation says that
// the bytes may begin with a byte order mark.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) QWCF_NOTHROW;
// The range counts units, so one that ends between the halves of a surrogate pair leaves a lone
// surrogate in the result.
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str,
                                        CFRange range) QWCF_NOTHROW;
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str) QWCF_NOTHROW;

/* The text is copied; a deallocator other than kCFAllocatorNull frees the buffer afterwards. */
CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef alloc, const UniChar* chars,
                                               CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator) QWCF_NOTHROW;
CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr,
                                            CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator) QWCF_NOTHROW;
CFStringRef CFStringCreateWithPascalStringNoCopy(CFAllocatorRef alloc, ConstStr255Param pStr,
                                                 CFStringEncoding encoding,
                                                 CFAllocatorRef contentsDeallocator) QWCF_NOTHROW;

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength) QWCF_NOTHROW;
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef str) QWCF_NOTHROW;

// The variable arguments must match the format's specifiers in number and type, since the compiler
// cannot check them against a CFStringRef format; %@ takes a CF object.
CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...) QWCF_NOTHROW;
// For callers that are variadic themselves. The arguments are consumed, so a caller that needs
// them twice must va_copy first.
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc,
                                                 CFDictionaryRef formatOptions,
                                                 CFStringRef format,
                                                 va_list arguments) QWCF_NOTHROW;

/* Access. Lengths, indexes and ranges count UTF-16 units; out-of-range indexes abort. */
CFIndex CFStringGetLength(CFStringRef str) QWCF_NOTHROW;
UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx) QWCF_NOTHROW;
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer) QWCF_NOTHROW;
/* Always null: callers fall back to the copying calls. */
const UniChar* CFStringGetCharactersPtr(CFStringRef str) QWCF_NOTHROW;
const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding encoding) QWCF_NOTHROW;
ConstStringPtr CFStringGetPascalStringPtr(CFStringRef str,
                                          CFStringEncoding encoding) QWCF_NOTHROW;

/* Answers the units converted; *usedBufLen gets the bytes written (or needed, buffer null). */
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen) QWCF_NOTHROW;
// bufferSize includes the terminating zero: "abc" in ASCII needs 4. Check the result before using
// the buffer, because text that does not fit or cannot be encoded answers false.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) QWCF_NOTHROW;
// Here the extra byte is the leading length, so "abc" also needs 4 bytes, and encoded text over
// 255 bytes can never fit.
Boolean CFStringGetPascalString(CFStringRef str, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) QWCF_NOTHROW;
CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef str,
                                               CFStringEncoding encoding,
                                               UInt8 lossByte) QWCF_NOTHROW;
// A worst case for sizing buffers before converting, not the exact size. It leaves out the
// terminator, so add 1 for a C string.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) QWCF_NOTHROW;
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) QWCF_NOTHROW;

/* Comparing and searching. */
CFComparisonResult CFStringCompare(CFStringRef str1, CFStringRef str2,
                                   CFStringCompareFlags compareOptions) QWCF_NOTHROW;
// The range picks the part of str1 to compare; str2 is taken whole.
CFComparisonResult CFStringCompareWithOptions(CFStringRef str1, CFStringRef str2,
                                              CFRange rangeToCompare,
                                              CFStringCompareFlags compareOptions) QWCF_NOTHROW;
// When nothing matches the location is kCFNotFound, so test that before using the range as an
// index.
CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                     CFStringCompareFlags compareOptions) QWCF_NOTHROW;
// The answer, not *result, tells whether there was a match. Limiting rangeToSearch lets a caller
// continue after an earlier hit.
Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind,
                                CFRange rangeToSearch, CFStringCompareFlags searchOptions,
                                CFRange* result) QWCF_NOTHROW;
Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) QWCF_NOTHROW;
Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) QWCF_NOTHROW;

/* Splitting and joining. */
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString,
                                                  CFStringRef separatorString) QWCF_NOTHROW;
// The separator goes between elements only: "a", "b", "c" joined with ", " gives "a, b, c". The
// array's elements must be strings.
CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray,
                                             CFStringRef separatorString) QWCF_NOTHROW;

/* Numbers, read in the C locale whatever the process set. */
SInt32 CFStringGetIntValue(CFStringRef str) QWCF_NOTHROW;
double CFStringGetDoubleValue(CFStringRef str) QWCF_NOTHROW;

/* Editing mutable strings in place. */
void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) QWCF_NOTHROW;
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                              CFIndex numChars) QWCF_NOTHROW;
void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                           CFStringEncoding encoding) QWCF_NOTHROW;
void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr,
                                CFStringEncoding encoding) QWCF_NOTHROW;
void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions,
                          CFStringRef format, ...) QWCF_NOTHROW;
void CFStringAppendFormatAndArguments(CFMutableStringRef theString,
                                      CFDictionaryRef formatOptions, CFStringRef format,
                                      va_list arguments) QWCF_NOTHROW;
// idx may equal the length, which appends; existing units from idx onward move up, so indexes
// saved earlier past that point are stale.
void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr) QWCF_NOTHROW;
void CFStringDelete(CFMutableStringRef theString, CFRange range) QWCF_NOTHROW;
// An empty range makes this an insertion and an empty replacement makes it a deletion: replacing
// range (1, 2) of "abcd" with "X" gives "aXd".
void CFStringReplace(CFMutableStringRef theString, CFRange range,
                     CFStringRef replacement) QWCF_NOTHROW;
void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement) QWCF_NOTHROW;
// Answers the number of replacements made. The length may change with each one, so recompute
// ranges kept from before the call.
CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind,
                               CFStringRef replacementString, CFRange rangeToSearch,
                               CFStringCompareFlags compareOptions) QWCF_NOTHROW;
/* The locale is ignored. */
void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef locale) QWCF_NOTHROW;
void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef locale) QWCF_NOTHROW;
void CFStringTrimWhitespace(CFMutableStringRef theString) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
