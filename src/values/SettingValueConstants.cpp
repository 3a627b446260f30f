// The exported texts of the setting values, built into the library and never released.
#include "values/SettingValueConstants.h"

// Defines the fixed texts that setting values are stored, queried and recognised by. The first
// group holds dictionary keys, the long middle group query tags, and the last group the names of
// particular values. Three key objects are built from the first three strings, so those strings
// have to be defined above them. Several constants carry the same text, so a text alone does not
// tell which constant was meant. The definitions are visible to other source files only through
// the extern declarations in the included header, since a namespace-scope const is otherwise local
// to its own file.
const CFStringRef kSettingValueCodeNameKey = CFSTR("code-name");
// Like its two neighbours, this text ends up inside stored dictionaries. Changing it would leave
// entries written under the old spelling unfound.
const CFStringRef kSettingValueOrdinalKey = CFSTR("ordinal");
const CFStringRef kSettingValueKey = CFSTR("value");

namespace com_qw_dropwell_util_2_3_3 {

// Objects in one source file are initialised from top to bottom, so the three strings above are
// ready when these constructors take them. Across source files C++ gives no such order, so a
// global elsewhere should not count on these objects during its own start-up.
const AStoredKey kCodeNameStoredKey(kSettingValueCodeNameKey);
const AStoredKey kOrdinalStoredKey(kSettingValueOrdinalKey);
const AStoredKey kValueStoredKey(kSettingValueKey);

const CFStringRef kCodeNameTag = CFSTR("CodeName");
const CFStringRef kUserNameTag = CFSTR("UserName");
// Capitalised, unlike the code names "true" and "false" further down. Under an exact comparison
// "True" and "true" are different texts, so the two pairs cannot replace each other.
const CFStringRef kPPDTrue = CFSTR("True");
const CFStringRef kPPDFalse = CFSTR("False");
const CFStringRef kAttributeSeparator = CFSTR("+");
const CFStringRef kBooleanValueTag = CFSTR("BoolValue");
const CFStringRef kIntegerValueTag = CFSTR("IntValue");
const CFStringRef kStringValueTag = CFSTR("StrValue");
const CFStringRef kFloatValueTag = CFSTR("FloatValue");
const CFStringRef kResolutionHTag = CFSTR("ResolutionValueH");
const CFStringRef kResolutionVTag = CFSTR("ResolutionValueV");
const CFStringRef kXMLOrderTag = CFSTR("XMLOrder");
const CFStringRef kDeviceIDTag = CFSTR("DeviceID");
const CFStringRef kPaperSizePPDNameTag = CFSTR("PPD-name");
// The same text "IsCustom" also serves the paper type and profile tags below. A query that carries
// it gets its meaning from the kind of value being asked.
const CFStringRef kPaperSizeIsCustomTag = CFSTR("IsCustom");
const CFStringRef kPaperSizeFullBleedTag = CFSTR("FullBleed");
const CFStringRef kPaperSizeBannerTag = CFSTR("Banner");
// Spelled with a small d here and in "Autoduplex", while the paper type tags are "ManualDuplex"
// and "AutoDuplex". A tag of one group does not match its counterpart in the other.
const CFStringRef kPaperSizeManualduplexTag = CFSTR("Manualduplex");
const CFStringRef kPaperSizeAutoduplexTag = CFSTR("Autoduplex");
// The rectangle and margin tags follow one pattern: the name of the whole, then that name with
// Left, Top, Right or Bottom added, as in "PaperRect" and "PaperRectLeft". Each is a separate full
// text, so renaming a whole means changing its four sides too.
const CFStringRef kPaperSizePaperRectTag = CFSTR("PaperRect");
const CFStringRef kPaperSizePaperRectLeftTag = CFSTR("PaperRectLeft");
const CFStringRef kPaperSizePaperRectTopTag = CFSTR("PaperRectTop");
const CFStringRef kPaperSizePaperRectRightTag = CFSTR("PaperRectRight");
const CFStringRef kPaperSizePaperRectBottomTag = CFSTR("PaperRectBottom");
const CFStringRef kPaperSizePageRectTag = CFSTR("PageRect");
const CFStringRef kPaperSizePageRectLeftTag = CFSTR("PageRectLeft");
const CFStringRef kPaperSizePageRectTopTag = CFSTR("PageRectTop");
const CFStringRef kPaperSizePageRectRightTag = CFSTR("PageRectRight");
const CFStringRef kPaperSizePageRectBottomTag = CFSTR("PageRectBottom");
const CFStringRef kPaperSourceAllowedSizesTag = CFSTR("AllowedSizes");
const CFStringRef kPaperSourceDisallowedSizesTag = CFSTR("DisallowedSizes");
const CFStringRef kPaperSourceAllowedTypesTag = CFSTR("AllowedTypes");
const CFStringRef kPaperSourceDisallowedTypesTag = CFSTR("DisallowedTypes");
const CFStringRef kPaperSourceSupportCustomSizesTag = CFSTR("SupportCustomSizes");
const CFStringRef kPaperSourceMarginsTag = CFSTR("PaperMargins");
const CFStringRef kPaperSourceMarginsLeftTag = CFSTR("PaperMarginsLeft");
const CFStringRef kPaperSourceMarginsTopTag = CFSTR("PaperMarginsTop");
const CFStringRef kPaperSourceMarginsRightTag = CFSTR("PaperMarginsRight");
const CFStringRef kPaperSourceMarginsBottomTag = CFSTR("PaperMarginsBottom");
const CFStringRef kPaperSourceSupportedMarginsTag = CFSTR("SupportedMargins");
const CFStringRef kPaperSourceSupportedMarginsLeftTag = CFSTR("SupportedMarginsLeft");
const CFStringRef kPaperSourceSupportedMarginsTopTag = CFSTR("SupportedMarginsTop");
const CFStringRef kPaperSourceSupportedMarginsRightTag = CFSTR("SupportedMarginsRight");
const CFStringRef kPaperSourceSupportedMarginsBottomTag = CFSTR("SupportedMarginsBottom");
const CFStringRef kPaperSourceSupportedSizesTag = CFSTR("SupportedSizes");
const CFStringRef kPaperSourceSupportedSizesLeftTag = CFSTR("SupportedSizesLeft");
const CFStringRef kPaperSourceSupportedSizesTopTag = CFSTR("SupportedSizesTop");
const CFStringRef kPaperSourceSupportedSizesRightTag = CFSTR("SupportedSizesRight");
const CFStringRef kPaperSourceSupportedSizesBottomTag = CFSTR("SupportedSizesBottom");
const CFStringRef kPaperTypeIsCustomTag = CFSTR("IsCustom");
const CFStringRef kPaperTypeDummyNameTag = CFSTR("DummyMediaName");
const CFStringRef kPaperTypeOriginalNameTag = CFSTR("OriginalMediaName");
const CFStringRef kPaperTypeVendorTag = CFSTR("Vendor");
const CFStringRef kPaperTypeCategoryTag = CFSTR("Category");
const CFStringRef kPaperTypeAutoDuplexTag = CFSTR("AutoDuplex");
const CFStringRef kPaperTypeManualDuplexTag = CFSTR("ManualDuplex");
const CFStringRef kMarginLimitationTag = CFSTR("MarginLimitaion");
const CFStringRef kProfileIDTag = CFSTR("ID");
const CFStringRef kProfileURLTag = CFSTR("URL");
const CFStringRef kProfileIsCustomTag = CFSTR("IsCustom");
const CFStringRef kProfileAllowedPixelFormatTag = CFSTR("PixelFormat");
const CFStringRef kCustomProfileURLTag = CFSTR("CustomURL");

const CFStringRef kTrueCodeName = CFSTR("true");
const CFStringRef kFalseCodeName = CFSTR("false");
const CFStringRef kDuplexFeedAutomaticCodeName = CFSTR("automatic");
const CFStringRef kDuplexFeedManualCodeName = CFSTR("manual");
// The hyphen belongs to the prefix, so a name is appended directly: "dummy-" and "x" make
// "dummy-x".
const CFStringRef kCustomDummmyMediaPrefix = CFSTR("dummy-");
const CFStringRef kColorSyncCodeName = CFSTR("colorsync");
const CFStringRef kColorAppManagedCodeName = CFSTR("application-managed");
const CFStringRef kColorAdobeRGBCodeName = CFSTR("AdobeRGB");
const CFStringRef kColorGrayscaleCodeName = CFSTR("grayscale");
// Equal to the code name of the custom paper size below, so "custom" has to be read together with
// the setting it belongs to.
const CFStringRef kQualityPresetCustomCodeName = CFSTR("custom");
const CFStringRef kGlossEnhancerWholePageCodeName = CFSTR("whole-page-ge");
const CFStringRef kGlossEnhancerOffCodeName = CFSTR("off-ge");
const CFStringRef kCustomPaperSizeCodeName = CFSTR("custom");
// Differs from the code name above only in its capital C, which is enough to make an exact
// comparison fail.
const CFStringRef kCustomPaperSizeUserName = CFSTR("Custom");
const CFStringRef kCustomBorderlessPaperSizeCodeName = CFSTR("custom-borderless");
// Of the four modes, the two without tumbling carry the bare words "duplex" and "simplex". A
// prefix test for "duplex" would therefore also accept "duplex-tumble".
const CFStringRef kTumbleDuplexCodeName = CFSTR("duplex");
const CFStringRef kTumbleDuplexTumbleCodeName = CFSTR("duplex-tumble");
const CFStringRef kTumbleSimplexTumbleCodeName = CFSTR("simplex-tumble");
const CFStringRef kTumbleSimplexCodeName = CFSTR("simplex");
const CFStringRef kPageOrientationPotraitCodeName = CFSTR("portrait");
const CFStringRef kPageOrientationLandscapeCodeName = CFSTR("landscape");
const CFStringRef kPageOrientationReversePortraitCodeName = CFSTR("reverse-portrait");
const CFStringRef kPageOrientationReverseLandscapeCodeName = CFSTR("reverse-landscape");
const CFStringRef kBindingTabletCodeName = CFSTR("tablet");
const CFStringRef kBindingBookletCodeName = CFSTR("booklet");
const CFStringRef kColorMatchingUnsupportedCodeName = CFSTR("AP_Unsupported");
// Not interchangeable with "colorsync" above, which is a separate code name.
const CFStringRef kColorSyncColorMatchingCodeName = CFSTR("AP_ColorSyncMatching");
const CFStringRef kVendorColorMatchingCodeName = CFSTR("AP_VendorColorMatching");
const CFStringRef kApplicationColorMatchingCodeName = CFSTR("AP_ApplicationColorMatching");

}  // namespace com_qw_dropwell_util_2_3_3
