// AAttribPlatforms: the matcher of "Platform" lists ("OSX GE 10.4 Kestova, OS9") and the
// names of systems, code bases and version operators.
#ifndef QW_ATTRIBUTES_AATTRIBPLATFORMS_H
#define QW_ATTRIBUTES_AATTRIBPLATFORMS_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

extern const CFStringRef kPlatformOperatorGreaterThan;   // "GT"
extern const CFStringRef kPlatformOperatorEqual;         // "EQ"
extern const CFStringRef kPlatformOperatorLessThan;      // "LT"
extern const CFStringRef kPlatformOperatorGreaterEqual;  // "GE"
extern const CFStringRef kPlatformOperatorLessEqual;     // "LE"
extern const CFStringRef kPlatformOperatorInRange;       // "IN"

class AAttribPlatforms {
public:
    static const CFStringRef kOSXSystemPlatformPrefix;  // "OSX"
    static const CFStringRef kOS9SystemPlatformPrefix;  // "OS9"
    static const CFStringRef kOstrelCodeBase;           // "Ostrel"
    static const CFStringRef kKestovaCodeBase;          // "Kestova"

    // Whether some tag of the comma-separated list admits the system, version and code base.
    // A malformed tag that is reached raises AQWBadParameterException.
    static bool IsPlatformSupported(AQWString const& platforms, AQWString const& system,
                                    unsigned int version, AQWString const& codeBase);

    // "10.4.9" -> 0x1049, "10.4" -> 0x1040, "10.4.11" -> 0x10411.
    static uint32_t EncodeVersion(AQWString const& text);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
