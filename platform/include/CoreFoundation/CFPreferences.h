// CoreFoundation stand-in: the preference scopes (user and host) that ColorSync records.
#ifndef QW_PLATFORM_CF_PREFERENCES_H
#define QW_PLATFORM_CF_PREFERENCES_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Immortal string constants naming a scope; compare them by identity or with CFEqual. */
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
