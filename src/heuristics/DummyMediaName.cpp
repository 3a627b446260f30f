/*
 * Tests a media code name for the placeholder prefix; the prefix alone, with nothing after it,
 * also counts.
 */
#include "heuristics/DummyMediaName.h"

#include <CoreFoundation/CoreFoundation.h>

#include "values/SettingValueConstants.h"

bool IsDummyMediaName(com_qw_dropwell_util_2_3_3::AQWString const& codeName) {
    return CFStringHasPrefix(codeName.GetCFString(),
                             com_qw_dropwell_util_2_3_3::kCustomDummmyMediaPrefix);
}
