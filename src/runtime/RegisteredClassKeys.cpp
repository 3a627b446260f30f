// The registered class keys.
#include "runtime/RegisteredClassKeys.h"

// GetValidValues (1-7), ReadFromJobTicket (8-13), SetValue (14-25), GetValue (26-32),
// GetAllValidValues (33-34).
char const* const kHeuristicClassKeys[kHeuristicClassKeyCount] = {
    "AJSGetValidValuesPaperSourceHeuristic",
    "AJSGetValidValuesPaperSourceNoCoverHeuristic",
    "AJSGetValidValuesDuplexESHeuristic",
    "AJSGetValidValuesDuplexHeuristic",
    "AJSGetValidValuesDuplexFeedESHeuristic",
    "AJSGetValidValuesDuplexFeedHeuristic",
    "AJSGVVPaperTypeHeuristic",
    "AJSReadFromJobTicketPaperSizeHeuristic",
    "AJSReadFromJobTicketCustomBorderlessHeuristic",
    "AJSReadFromJobTicketTumbleModeHeuristic",
    "AJSReadFromJobTicketPaperTypeHeuristic",
    "AJSReadFromJobTicketNASkipHeuristic",
    "AJSReadFromJobTicketSizeInfoHeuristic",
    "AJSSetValueSetDefaultHeuristic",
    "AJSSetValueSetDefaultRGBHeuristic",
    "AJSSetValueSetDefaultNotGrayscaleHeuristic",
    "AJSSetValueColorSyncAMCAutomaticHeuristic",
    "AJSSetValueACMHeuristic",
    "AJSSetValueSameAsSourceHeuristic",
    "AJSSetValueSameAsSourceIfApplyToAllHeuristic",
    "AJSSetGlossEnhancerDefaultHeuristic",
    "AJSSetValuePaperSourceAutomaticHeuristic",
    "AJSSetValuePaperTypeHagakiHeuristic",
    "AJSSetValueSetDefaultIfNotCustomHeuristic",
    "AJSSetValueSetDefaultNotCustomPresetHeuristic",
    "AJSGetValuePhysicalPaperSizeHeuristic",
    "AJSGetValueMarginHeuristic",
    "AJSGetManualBorderlessStatusHeuristic",
    "AJSGetValueBorderlessPaperSizeHeuristic",
    "AJSGetValueHasBorderlessAnalogHeuristic",
    "AJSGetMarginsRangeHeuristic",
    "AJSGetValueMacOSVersionHeuristic",
    "AJSGAVVColorModesLeopardHeuristic",
    "AJSGAVVPaperTypeHeuristic",
};

// Each equal to the class's kTypeName.
char const* const kSettingValueClassKeys[kSettingValueClassKeyCount] = {
    "ABooleanValue",
    "AColorSyncProfile",
    "AOrdinalValue",
    "APaperSize",
    "APaperSource",
    "APaperType",
    "AIntegerValue",
    "AResolutionValue",
    "ASettingValue",
    "AStringValue",
};

// Holds the last of the three key tables, with its size fixed by a constant in the header. Adding
// a fifth key means raising kInitFunctionClassKeyCount from 4 to 5 as well, because an extra
// initialiser doesn't compile. A missing one does compile and leaves a null pointer in the last
// slot, which a loop up to the count would reach. Keep the order, since the header promises
// registration order. The header's extern declaration must stay visible here, as a const array at
// namespace scope otherwise has internal linkage and other files couldn't link to it. The entries
// point to string literals, so nobody frees them.
char const* const kInitFunctionClassKeys[kInitFunctionClassKeyCount] = {
    "AJSResolutionInitFunction",
    "AJSResolutionSimplifiedInitFunction",
    "AJSDruselResolutionSimplifiedInitFunction",
    "AJSAppVersionInitFunction",
};
