// The enabled-state code names and the companion's name suffixes.
#include "engine/EnabledState.h"

namespace com_qw_dropwell_util_2_3_3 {

// Defines the eight state code names, one for each member of the EnabledState enum, and the two
// suffixes for naming a companion setting.
const CFStringRef kMutableEnabledStateCodeName = CFSTR("mutable-enabled");
const CFStringRef kMutableDisabledStateCodeName = CFSTR("mutable-disabled");
const CFStringRef kMutableHiddenStateCodeName = CFSTR("mutable-hidden");
const CFStringRef kLockedEnabledStateCodeName = CFSTR("locked-enabled");
const CFStringRef kLockedDisabledStateCodeName = CFSTR("locked-disabled");
const CFStringRef kLockedHiddenStateCodeName = CFSTR("locked-hidden");
const CFStringRef kNotApplicableDisabledStateCodeName = CFSTR("notapplicable-disabled");
const CFStringRef kNotApplicableHiddenStateCodeName = CFSTR("notapplicable-hidden");

const CFStringRef kEnabledStateCodeNameSuffix = CFSTR("EnabledState");
// Starts with a space because user names are read as words; the code-name suffix has none, so
// "QWDuplex" becomes "QWDuplexEnabledState".
const CFStringRef kEnabledStateUserNameSuffix = CFSTR(" Enabled State");

}  // namespace com_qw_dropwell_util_2_3_3
