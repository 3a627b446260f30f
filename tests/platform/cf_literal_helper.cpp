// Constants and a static initialiser in a second file, for the CFSTR initialisation test.
#include <CoreFoundation/CoreFoundation.h>

extern const CFStringRef kHelperKey;
extern const CFStringRef kHelperTable[3];
extern const CFStringRef kTestFileKey;
extern CFIndex gTestFileKeyLengthSeenByHelper;

const CFStringRef kHelperKey = CFSTR("helper.key");
const CFStringRef kHelperTable[3] = {CFSTR("zero"), CFSTR("one"), CFSTR("\xC3\xA9t\xC3\xA9")};

// Runs during dynamic initialisation of this file, in whatever order relative to the test file.
CFIndex gTestFileKeyLengthSeenByHelper =
    kTestFileKey != nullptr ? CFStringGetLength(kTestFileKey) : -1;
