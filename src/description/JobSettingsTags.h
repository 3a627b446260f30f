// The element names and fixed texts of a printer's job-settings description.
#ifndef QW_DESCRIPTION_JOBSETTINGSTAGS_H
#define QW_DESCRIPTION_JOBSETTINGSTAGS_H

#include <CoreFoundation/CoreFoundation.h>

namespace com_qw_dropwell_util_2_3_3 {

extern const CFStringRef kJobSettingsRootTag;          // "job-settings"
// (kUserNameTag, "UserName", is a key of the setting values.)
extern const CFStringRef kSettingUserNameTag;          // "user-name"
extern const CFStringRef kEnabledStateSettingTag;      // "is-enabled-state-setting-of"
extern const CFStringRef kInitializationFunctionTag;   // "initialization-function"
extern const CFStringRef kValueTypeTag;                // "value-type"
extern const CFStringRef kValuesTag;                   // "possible-values"
extern const CFStringRef kMatrixValuesTag;             // "matrix-values"
extern const CFStringRef kInitialValueTag;             // "initial-value"
extern const CFStringRef kHeuristicsTag;               // "heuristics"
extern const CFStringRef kValidValuesTag;              // "valid-values"
extern const CFStringRef kSingleValidValueTag;         // "single-valid-value"
extern const CFStringRef kDefaultValueTag;             // "default-value"
extern const CFStringRef kUsedByApplicationTag;        // "used-by-application"
extern const CFStringRef kSettingTypeTag;              // "setting-type"
extern const CFStringRef kPublicTypeName;              // "public"
extern const CFStringRef kPrivateTypeName;             // "private"
extern const CFStringRef kSettingUITypeTag;            // "UI-type"
extern const CFStringRef kSettingBooleanUITypeName;    // "boolean"
extern const CFStringRef kSettingListUITypeName;       // "list"
extern const CFStringRef kSettingRangeUITypeName;      // "range"
extern const CFStringRef kTicketAccessTag;             // "ticket-access"
extern const CFStringRef kTicketReadWriteName;         // "read-write"
extern const CFStringRef kTicketReadOnlyName;          // "read-only"
extern const CFStringRef kTicketWriteOnlyName;         // "write-only"
extern const CFStringRef kTicketNoAccessName;          // "no-access"
extern const CFStringRef kTicketWeightTag;             // "ticket-weight"
extern const CFStringRef kInstallableOptionTag;        // "installable-option"
extern const CFStringRef kDefaultTag;                  // "Default"
extern const CFStringRef kMinimumTag;                  // "minimum"
extern const CFStringRef kMaximumTag;                  // "maximum"
extern const CFStringRef kGetValueHeuristic;           // "GetValue"
extern const CFStringRef kGetValidValuesHeuristic;     // "GetValidValues"
extern const CFStringRef kGetAllValidValuesHeuristic;  // "GetAllValidValues"
extern const CFStringRef kReadFromJobTicketHeuristic;  // "ReadFromJobTicket"

// The enabled-state value names as byte strings, as the rule blocks name them.
extern const char* const kMutableEnabledStateName;         // "mutable-enabled"
extern const char* const kMutableDisabledStateName;        // "mutable-disabled"
extern const char* const kMutableHiddenStateName;          // "mutable-hidden"
extern const char* const kLockedEnabledStateName;          // "locked-enabled"
extern const char* const kLockedDisabledStateName;         // "locked-disabled"
extern const char* const kLockedHiddenStateName;           // "locked-hidden"
extern const char* const kNotApplicableDisabledStateName;  // "notapplicable-disabled"
extern const char* const kNotApplicableHiddenStateName;    // "notapplicable-hidden"

}  // namespace com_qw_dropwell_util_2_3_3

#endif
