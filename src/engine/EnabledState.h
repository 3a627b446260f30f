// Enabled states: whether a setting may be changed, is fixed or does not apply, and how a
// dialog shows it; the code names of the companion's values and the companion's names.
#ifndef QW_ENGINE_ENABLEDSTATE_H
#define QW_ENGINE_ENABLEDSTATE_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

namespace com_qw_dropwell_util_2_3_3 {

// A kind (bits 16 to 18) with an appearance (bits 0 to 2).
enum EnabledState : uint32_t {
    kMutableEnabledState = 0x10001,
    kMutableDisabledState = 0x10002,
    kMutableHiddenState = 0x10004,
    kLockedEnabledState = 0x20001,
    kLockedDisabledState = 0x20002,
    kLockedHiddenState = 0x20004,
    kNotApplicableDisabledState = 0x40002,
    kNotApplicableHiddenState = 0x40004
};

// The kind bits.
constexpr uint32_t kEnabledStateMutableBit = 0x10000;
constexpr uint32_t kEnabledStateLockedBit = 0x20000;
constexpr uint32_t kEnabledStateNotApplicableBit = 0x40000;

extern const CFStringRef kMutableEnabledStateCodeName;         // "mutable-enabled"
extern const CFStringRef kMutableDisabledStateCodeName;        // "mutable-disabled"
extern const CFStringRef kMutableHiddenStateCodeName;          // "mutable-hidden"
extern const CFStringRef kLockedEnabledStateCodeName;          // "locked-enabled"
extern const CFStringRef kLockedDisabledStateCodeName;         // "locked-disabled"
extern const CFStringRef kLockedHiddenStateCodeName;           // "locked-hidden"
extern const CFStringRef kNotApplicableDisabledStateCodeName;  // "notapplicable-disabled"
extern const CFStringRef kNotApplicableHiddenStateCodeName;    // "notapplicable-hidden"

// Appended to a setting's code name and user name to name its companion.
extern const CFStringRef kEnabledStateCodeNameSuffix;  // "EnabledState"
extern const CFStringRef kEnabledStateUserNameSuffix;  // " Enabled State"

}  // namespace com_qw_dropwell_util_2_3_3

#endif
