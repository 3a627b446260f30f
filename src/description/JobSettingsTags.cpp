// The element names and fixed texts of a printer's job-settings description.
#include "description/JobSettingsTags.h"

namespace com_qw_dropwell_util_2_3_3 {

// Defines the fixed texts as constant data, in two forms: Core Foundation strings first, then
// plain C strings for the enabled states. The header's extern declarations must be seen before
// these definitions, since a namespace-scope const would otherwise be private to its source file.
// The CFSTR strings are constants that users borrow and must not release. Compare them by content,
// as with CFEqual, because an equal string built at run time has another address.
const CFStringRef kJobSettingsRootTag = CFSTR("job-settings");
const CFStringRef kSettingUserNameTag = CFSTR("user-name");
const CFStringRef kEnabledStateSettingTag = CFSTR("is-enabled-state-setting-of");
const CFStringRef kInitializationFunctionTag = CFSTR("initialization-function");
const CFStringRef kValueTypeTag = CFSTR("value-type");
const CFStringRef kValuesTag = CFSTR("possible-values");
const CFStringRef kMatrixValuesTag = CFSTR("matrix-values");
const CFStringRef kInitialValueTag = CFSTR("initial-value");
const CFStringRef kHeuristicsTag = CFSTR("heuristics");
const CFStringRef kValidValuesTag = CFSTR("valid-values");
const CFStringRef kSingleValidValueTag = CFSTR("single-valid-value");
const CFStringRef kDefaultValueTag = CFSTR("default-value");
const CFStringRef kUsedByApplicationTag = CFSTR("used-by-application");
const CFStringRef kSettingTypeTag = CFSTR("setting-type");
const CFStringRef kPublicTypeName = CFSTR("public");
const CFStringRef kPrivateTypeName = CFSTR("private");
// The capitals count, since CFEqual and plain CFStringCompare tell "UI-type" from "ui-type".
const CFStringRef kSettingUITypeTag = CFSTR("UI-type");
const CFStringRef kSettingBooleanUITypeName = CFSTR("boolean");
const CFStringRef kSettingListUITypeName = CFSTR("list");
const CFStringRef kSettingRangeUITypeName = CFSTR("range");
const CFStringRef kTicketAccessTag = CFSTR("ticket-access");
const CFStringRef kTicketReadWriteName = CFSTR("read-write");
const CFStringRef kTicketReadOnlyName = CFSTR("read-only");
const CFStringRef kTicketWriteOnlyName = CFSTR("write-only");
const CFStringRef kTicketNoAccessName = CFSTR("no-access");
const CFStringRef kTicketWeightTag = CFSTR("ticket-weight");
const CFStringRef kInstallableOptionTag = CFSTR("installable-option");
// Capitalized, and a different text from "default-value" above.
const CFStringRef kDefaultTag = CFSTR("Default");
const CFStringRef kMinimumTag = CFSTR("minimum");
const CFStringRef kMaximumTag = CFSTR("maximum");
// The four heuristic names are written in mixed case without hyphens, unlike the element names
// above.
const CFStringRef kGetValueHeuristic = CFSTR("GetValue");
const CFStringRef kGetValidValuesHeuristic = CFSTR("GetValidValues");
const CFStringRef kGetAllValidValuesHeuristic = CFSTR("GetAllValidValues");
const CFStringRef kReadFromJobTicketHeuristic = CFSTR("ReadFromJobTicket");

// The names pair mutable, locked or notapplicable with enabled, disabled or hidden. There is no
// "notapplicable-enabled", which leaves 3 + 3 + 2 = 8. Being char pointers, they need strcmp or a
// std::string comparison; == between two pointers compares addresses.
const char* const kMutableEnabledStateName = "mutable-enabled";
const char* const kMutableDisabledStateName = "mutable-disabled";
const char* const kMutableHiddenStateName = "mutable-hidden";
const char* const kLockedEnabledStateName = "locked-enabled";
const char* const kLockedDisabledStateName = "locked-disabled";
const char* const kLockedHiddenStateName = "locked-hidden";
const char* const kNotApplicableDisabledStateName = "notapplicable-disabled";
const char* const kNotApplicableHiddenStateName = "notapplicable-hidden";

}  // namespace com_qw_dropwell_util_2_3_3
