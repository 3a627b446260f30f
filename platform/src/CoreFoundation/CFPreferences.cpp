// The preference scope constants.
#include <CoreFoundation/CFPreferences.h>

// Defines two string constants, each holding its own name as text.
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
