// The exported texts of the setting values: the tags by which values answer questions, the
// stored key of the code name, and the code names of well-known values. Every text is
// compared exactly and case-sensitively; the spellings are those callers outside the
// library compare with.
#ifndef QW_VALUES_SETTINGVALUECONSTANTS_H
#define QW_VALUES_SETTINGVALUECONSTANTS_H

#include <CoreFoundation/CoreFoundation.h>

#include "values/AStoredKey.h"

// Stored-form keys of the code name, the ordinal and the value of the scalar classes.
extern const CFStringRef kSettingValueCodeNameKey;
extern const CFStringRef kSettingValueOrdinalKey;
extern const CFStringRef kSettingValueKey;

namespace com_qw_dropwell_util_2_3_3 {

// The three keys above as the values read them.
extern const AStoredKey kCodeNameStoredKey;
extern const AStoredKey kOrdinalStoredKey;
extern const AStoredKey kValueStoredKey;

// Query tags.
extern const CFStringRef kCodeNameTag;
extern const CFStringRef kUserNameTag;
// The PPD boolean words.
extern const CFStringRef kPPDTrue;
extern const CFStringRef kPPDFalse;
// Separates the parts of a unique name.
extern const CFStringRef kAttributeSeparator;
// Tags answered by the value classes.
extern const CFStringRef kBooleanValueTag;
extern const CFStringRef kIntegerValueTag;
extern const CFStringRef kStringValueTag;
extern const CFStringRef kFloatValueTag;
extern const CFStringRef kResolutionHTag;
extern const CFStringRef kResolutionVTag;
extern const CFStringRef kXMLOrderTag;
extern const CFStringRef kDeviceIDTag;
extern const CFStringRef kPaperSizePPDNameTag;
extern const CFStringRef kPaperSizeIsCustomTag;
extern const CFStringRef kPaperSizeFullBleedTag;
extern const CFStringRef kPaperSizeBannerTag;
extern const CFStringRef kPaperSizeManualduplexTag;
extern const CFStringRef kPaperSizeAutoduplexTag;
extern const CFStringRef kPaperSizePaperRectTag;
extern const CFStringRef kPaperSizePaperRectLeftTag;
extern const CFStringRef kPaperSizePaperRectTopTag;
extern const CFStringRef kPaperSizePaperRectRightTag;
extern const CFStringRef kPaperSizePaperRectBottomTag;
extern const CFStringRef kPaperSizePageRectTag;
extern const CFStringRef kPaperSizePageRectLeftTag;
extern const CFStringRef kPaperSizePageRectTopTag;
extern const CFStringRef kPaperSizePageRectRightTag;
extern const CFStringRef kPaperSizePageRectBottomTag;
extern const CFStringRef kPaperSourceAllowedSizesTag;
extern const CFStringRef kPaperSourceDisallowedSizesTag;
extern const CFStringRef kPaperSourceAllowedTypesTag;
extern const CFStringRef kPaperSourceDisallowedTypesTag;
extern const CFStringRef kPaperSourceSupportCustomSizesTag;
extern const CFStringRef kPaperSourceMarginsTag;
extern const CFStringRef kPaperSourceMarginsLeftTag;
extern const CFStringRef kPaperSourceMarginsTopTag;
extern const CFStringRef kPaperSourceMarginsRightTag;
extern const CFStringRef kPaperSourceMarginsBottomTag;
extern const CFStringRef kPaperSourceSupportedMarginsTag;
extern const CFStringRef kPaperSourceSupportedMarginsLeftTag;
extern const CFStringRef kPaperSourceSupportedMarginsTopTag;
extern const CFStringRef kPaperSourceSupportedMarginsRightTag;
extern const CFStringRef kPaperSourceSupportedMarginsBottomTag;
extern const CFStringRef kPaperSourceSupportedSizesTag;
extern const CFStringRef kPaperSourceSupportedSizesLeftTag;
extern const CFStringRef kPaperSourceSupportedSizesTopTag;
extern const CFStringRef kPaperSourceSupportedSizesRightTag;
extern const CFStringRef kPaperSourceSupportedSizesBottomTag;
extern const CFStringRef kPaperTypeIsCustomTag;
extern const CFStringRef kPaperTypeDummyNameTag;
extern const CFStringRef kPaperTypeOriginalNameTag;
extern const CFStringRef kPaperTypeVendorTag;
extern const CFStringRef kPaperTypeCategoryTag;
extern const CFStringRef kPaperTypeAutoDuplexTag;
extern const CFStringRef kPaperTypeManualDuplexTag;
extern const CFStringRef kMarginLimitationTag;
extern const CFStringRef kProfileIDTag;
extern const CFStringRef kProfileURLTag;
extern const CFStringRef kProfileIsCustomTag;
extern const CFStringRef kProfileAllowedPixelFormatTag;
extern const CFStringRef kCustomProfileURLTag;

// Code names (and one user name) of well-known values.
extern const CFStringRef kTrueCodeName;
extern const CFStringRef kFalseCodeName;
extern const CFStringRef kDuplexFeedAutomaticCodeName;
extern const CFStringRef kDuplexFeedManualCodeName;
// Prefix of the placeholder media of custom media types.
extern const CFStringRef kCustomDummmyMediaPrefix;
extern const CFStringRef kColorSyncCodeName;
extern const CFStringRef kColorAppManagedCodeName;
extern const CFStringRef kColorAdobeRGBCodeName;
extern const CFStringRef kColorGrayscaleCodeName;
extern const CFStringRef kQualityPresetCustomCodeName;
extern const CFStringRef kGlossEnhancerWholePageCodeName;
extern const CFStringRef kGlossEnhancerOffCodeName;
extern const CFStringRef kCustomPaperSizeCodeName;
extern const CFStringRef kCustomPaperSizeUserName;
extern const CFStringRef kCustomBorderlessPaperSizeCodeName;
// The four tumble modes.
extern const CFStringRef kTumbleDuplexCodeName;
extern const CFStringRef kTumbleDuplexTumbleCodeName;
extern const CFStringRef kTumbleSimplexTumbleCodeName;
extern const CFStringRef kTumbleSimplexCodeName;
extern const CFStringRef kPageOrientationPotraitCodeName;
extern const CFStringRef kPageOrientationLandscapeCodeName;
extern const CFStringRef kPageOrientationReversePortraitCodeName;
extern const CFStringRef kPageOrientationReverseLandscapeCodeName;
extern const CFStringRef kBindingTabletCodeName;
extern const CFStringRef kBindingBookletCodeName;
// The colour-matching modes a ticket names.
extern const CFStringRef kColorMatchingUnsupportedCodeName;
extern const CFStringRef kColorSyncColorMatchingCodeName;
extern const CFStringRef kVendorColorMatchingCodeName;
extern const CFStringRef kApplicationColorMatchingCodeName;

}  // namespace com_qw_dropwell_util_2_3_3

#endif
