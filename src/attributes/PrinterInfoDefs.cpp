// PrinterInfoDefs: constant strings built into the library, never released.
#include "attributes/PrinterInfoDefs.h"

namespace PrinterInfoDefs {

// Supplies the names by which printer settings are reached, as CFString constants in two forms.
// The first block holds paths of two or more components, outermost first, with one space between
// them; the second block and the closing array hold single names without a space, each good for
// one step from a node already in hand. Nothing runs here and no state changes: CFSTR makes each
// string a constant that lives as long as the library, so callers need neither retain nor release
// it. The text, not the constant's name, is what a lookup compares, so its spelling and case must
// match the XML.
const CFStringRef kJobCancelingTimeout = CFSTR("other-printer-settings job-canceling-timeout");
const CFStringRef kOversprayMultipliersAttr =
    CFSTR("other-printer-settings overspray-scale-mulipliers");
const CFStringRef kPPDAttr = CFSTR("other-printer-settings ppd");
const CFStringRef kDriverSupportsMultInkReport =
    CFSTR("other-printer-settings driver-supports-multi-ink-report");
const CFStringRef kPrinterStatusMaps = CFSTR("other-printer-settings printer-status-maps");
// Three components: other-printer-settings, then status-reporting, then status-interval-value. The
// count path below shares the first two, so a change to that parent has to be made in both
// strings.
const CFStringRef kStatusIntervalValueAttr =
    CFSTR("other-printer-settings status-reporting status-interval-value");
const CFStringRef kStatusIntervalCountAttr =
    CFSTR("other-printer-settings status-reporting status-interval-count");
const CFStringRef kPersistentDryTimeAttr = CFSTR("other-printer-settings persistent-drytime");
const CFStringRef kSupportsDryTimeAttr = CFSTR("other-printer-settings supports-drytime");
const CFStringRef kDryTimeCustomValuesAttr = CFSTR("other-printer-settings drytime-custom-values");
const CFStringRef kDontValidateCustomPaperSizeAttr =
    CFSTR("other-printer-settings dont-validate-custom-paper-size");
const CFStringRef kMaxPrintSwathWidthAttr =
    CFSTR("other-printer-settings maximum-print-swath-width");
// The last component is one whole name, duplexer-custom-paper-info. It is not the node that
// kCustomPaperInfoAttr (custom-paper-info) names, although the one text ends with the other.
const CFStringRef kDuplexerCustomPaperInfoAttr =
    CFSTR("other-printer-settings duplexer-custom-paper-info");
const CFStringRef kNeedsFixImageOverBlack =
    CFSTR("other-printer-settings needs-image-over-black-issue-fix");
const CFStringRef kSupportsBornOnDate = CFSTR("other-printer-settings supports-born-on-date");
const CFStringRef kSkipOmbar = CFSTR("other-printer-settings skip-ombar");
const CFStringRef kSkipGlenfet = CFSTR("other-printer-settings skip-glenfet");
const CFStringRef kSkipImageAccess = CFSTR("other-printer-settings skip-image-access");
const CFStringRef kSupportsPenConfigUI = CFSTR("other-printer-settings supports-pen-config-ui");
// Written penconfig here but pen-config in kSupportsPenConfigUI, so neither string can be derived
// from the other by adding or dropping a suffix.
const CFStringRef kSupportsPenConfigInColosync =
    CFSTR("other-printer-settings supports-penconfig-in-colorsync-ui");
// The hyphen in custom-colorsync-profiles makes it one component, below other-printer-settings.
// kColorSyncProfileListAttr has a space after custom instead, which makes custom a level of its
// own, below printer-ticket.
const CFStringRef kCustomProfilesAttr = CFSTR("other-printer-settings custom-colorsync-profiles");
const CFStringRef kSupportsMaxDetail = CFSTR("other-printer-settings supports-maximum-detail");
const CFStringRef kSupportsOptimization = CFSTR("other-printer-settings supports-optimization");
const CFStringRef kSupportsCMYKAdjustments =
    CFSTR("other-printer-settings supports-cmyk-adjustments");
const CFStringRef kSupportsAutoCutter = CFSTR("other-printer-settings supports-autocutter");
const CFStringRef kSupportsColorTone = CFSTR("other-printer-settings supports-colortone");
const CFStringRef kSupportsSaturation = CFSTR("other-printer-settings supports-saturation");
const CFStringRef kSupportsBrightness = CFSTR("other-printer-settings supports-brightness");
// The text has no supports- prefix although the constant's name suggests one; search the XML for
// auto-two-sided-safe-margins.
const CFStringRef kSupportsAutoTwoSidedSafeMargins =
    CFSTR("other-printer-settings auto-two-sided-safe-margins");
const CFStringRef kRollFeederBottomMarginDelta =
    CFSTR("other-printer-settings roll-feeder-bottom-margin-delta");
// The ships-with and supports names for the roll feeder are separate nodes; reading one gives no
// answer for the other.
const CFStringRef kShipsWithRollFeeder = CFSTR("other-printer-settings ships-with-roll-feeder");
const CFStringRef kSupportsRollFeeder = CFSTR("other-printer-settings supports-roll-feeder");
const CFStringRef kShipsWithAutoDuplexer = CFSTR("other-printer-settings ships-with-auto-duplexer");
const CFStringRef kSupportsAutoWidthSensor =
    CFSTR("other-printer-settings supports-auto-width-sensor");
// Ends in auto-duplex, while the ships-with name above ends in auto-duplexer; the two endings are
// not interchangeable.
const CFStringRef kSupportsAutoDuplex = CFSTR("other-printer-settings supports-auto-duplex");
const CFStringRef kSupportsInkDensity = CFSTR("other-printer-settings supports-ink-density");
const CFStringRef kSupportsManualDuplexPrompt =
    CFSTR("other-printer-settings supports-manual-duplex-prompt");
const CFStringRef kDigitalPhotoAttr = CFSTR("other-printer-settings digital-photo");
const CFStringRef kReversePageOrderDefault =
    CFSTR("other-printer-settings reverse-page-order-default");
const CFStringRef kSupportsResolutionReporting =
    CFSTR("other-printer-settings supports-resolutions-reporting");
const CFStringRef kWBTResourceRepositoryAttr =
    CFSTR("other-printer-settings WBTResourceRepository");
const CFStringRef kPDEsAttr = CFSTR("other-printer-settings PDEs");
// kZNRSettingsAttr is the parent of this path and of the next one. Code that already holds that
// parent node needs just the last component, here ZNRProductVariants.
const CFStringRef kZNRProductVariantAttr =
    CFSTR("other-printer-settings ZNRSettings ZNRProductVariants");
const CFStringRef kZNRProductTypeAttr = CFSTR("other-printer-settings ZNRSettings ZNRProductType");
const CFStringRef kZNRSettingsAttr = CFSTR("other-printer-settings ZNRSettings");
const CFStringRef kNQProductAttr = CFSTR("other-printer-settings NQProduct");
const CFStringRef kProductTypeAttr = CFSTR("other-printer-settings QWProductType");
const CFStringRef kColorSyncProfileListAttr = CFSTR("printer-ticket custom colorsync-profiles");
// The standard branch of printer-ticket: kPrinterTicketStdAttr names the branch itself, and this
// path, the NBP type name and PMSupportsColor each go one step below it.
const CFStringRef kPrinterTicketRendezvousNameAttr =
    CFSTR("printer-ticket standard PMRendezvousName");
const CFStringRef kPrinterTicketStdNBPTypeNameAttr =
    CFSTR("printer-ticket standard PMPrinterNBPTypeName");
const CFStringRef kSupportsColorAttr = CFSTR("printer-ticket standard PMSupportsColor");
// The three resolution paths lie under custom, not under standard like PMSupportsColor, so they
// cannot be reached from the node of kPrinterTicketStdAttr.
const CFStringRef kMaximumResAttr = CFSTR("printer-ticket custom PMPrinterMaxRes");
const CFStringRef kMinimumResAttr = CFSTR("printer-ticket custom PMPrinterMinRes");
const CFStringRef kSuggestedResAttr = CFSTR("printer-ticket custom PMPrinterSuggestedRes");
const CFStringRef kPrinterTicketStdAttr = CFSTR("printer-ticket standard");
const CFStringRef kAdjustedPrintQualitiesAttr =
    CFSTR("job-template custom QWAdjustedPrintQualities");
// kPrintQualityAttr below has exactly this text, so both constants reach the same node and an edit
// to one must be repeated in the other. QWAdjustedPrintQualities is a sibling node, not a child of
// this one.
const CFStringRef kPrintQualitiesAttr = CFSTR("job-template custom QWPrintQualities");
const CFStringRef kPenConfigurationsAttr = CFSTR("job-template custom QWPenConfigurations");
const CFStringRef kPrintQualityAttr = CFSTR("job-template custom QWPrintQualities");
const CFStringRef kColorModeAttr = CFSTR("job-template custom QWColorModes");
const CFStringRef kMediaSrcAttr = CFSTR("job-template custom PMPaperSource");
const CFStringRef kMediaSizeAttr = CFSTR("job-template custom PMPaperInfo");
const CFStringRef kMediaTypeAttr = CFSTR("job-template custom PMPaperType");
// The only job-template path here that takes the standard branch; the others go through custom.
const CFStringRef kJobTemplateStdAttr = CFSTR("job-template standard");
// The text band-height begins this name too, yet the two are sibling nodes. Components have to be
// compared whole: a prefix test for band-height would also accept band-height-multiply.
const CFStringRef kBandHeightMultiplyAttr = CFSTR("renderer-info band-height-multiply");
const CFStringRef kBandHeightAttr = CFSTR("renderer-info band-height");
// The first component equals kOstrelAttr, so this path is that node's child called printers.
const CFStringRef kPrinterInfoAttr = CFSTR("ostrel printers");

// From here on each string is a single component. IAttributeMgr::GetAttribute starts at the
// document node, so one of these passed to it alone would be sought there and not below the node
// it belongs to; join it to a parent's path or look it up as a child.
const CFStringRef kPPDUpdatersAttr = CFSTR("updaters");
// Four constants have the text "value": this one, kPenCfgEnumAttr, kColorOptionsAttr and
// kPrintQualityModeAttr. Which value is meant depends entirely on the parent node, so the text
// cannot serve as a unique key across them.
const CFStringRef kPPDAttributeValueAttr = CFSTR("value");
const CFStringRef kPPDAttributeTranslationAttr = CFSTR("translation");
const CFStringRef kPPDAttributeSpecAttr = CFSTR("spec");
const CFStringRef kPPDAttributeNameAttr = CFSTR("name");
const CFStringRef kPPDAttributesAttr = CFSTR("attributes");
const CFStringRef kOstrelAttr = CFSTR("ostrel");
const CFStringRef kBrenikAttr = CFSTR("brenik");
const CFStringRef kSharpnessAttr = CFSTR("sharpness");
const CFStringRef kSmoothingAttr = CFSTR("smoothing");
const CFStringRef kRedEyeAttr = CFSTR("red-eye");
const CFStringRef kClarimendAttr = CFSTR("clarimend");
const CFStringRef kContrastEnhanceAttr = CFSTR("contrast-enhance");
const CFStringRef kLumaliftAttr = CFSTR("lumalift");
const CFStringRef kCSProfileAllowedFormatsAttr = CFSTR("allowed-formats");
// Same text as kCustomProfileURL; the two constants are equal under CFEqual and differ just in the
// node they are applied to.
const CFStringRef kCSProfileUrlAttr = CFSTR("Profile-URL");
const CFStringRef kCSProfileNameAttr = CFSTR("Profile-Name");
const CFStringRef kCSProfileIDAttr = CFSTR("Profile-ID");
const CFStringRef kColorSyncProfileAttr = CFSTR("colorsync-profile");
const CFStringRef kIPPMessageSuffix = CFSTR("ipp-message-suffix");
const CFStringRef kIPPMessagePrefix = CFSTR("ipp-message-prefix");
const CFStringRef kCartridgeColors = CFSTR("cartridge-colors");
const CFStringRef kMessageTextSuffix = CFSTR("message-text-suffix");
const CFStringRef kMessageTextPrefix = CFSTR("message-text-prefix");
const CFStringRef kMessageMultiple = CFSTR("message-multiple");
const CFStringRef kMessageText = CFSTR("message-text");
const CFStringRef kEventType = CFSTR("event-type");
const CFStringRef kErrorCode = CFSTR("error-code");
const CFStringRef kPenInkSuplyEvents = CFSTR("pen-inksupply-events");
const CFStringRef kQWInternalErrorEvents = CFSTR("qw-internal-error-events");
const CFStringRef kIPPMessage = CFSTR("ipp-message");
const CFStringRef kIPPHelpTag = CFSTR("ipp-help-tag");
const CFStringRef kIPPReasonPrefix = CFSTR("ipp-reason-prefix");
const CFStringRef kPrinterStateEvents = CFSTR("printer-state-events");
const CFStringRef kDependencyListAttr = CFSTR("dependencies");
const CFStringRef kValueMapAttr = CFSTR("value-map");
// Spelled with an underscore, unlike the hyphenated names around it; changing it to a hyphen would
// name a different node.
const CFStringRef kHeuristicListAttr = CFSTR("heuristic_list");
const CFStringRef kNormalAttr = CFSTR("normal");
const CFStringRef kQualityNameAttr = CFSTR("Quality-Name");
const CFStringRef kStatusDefaultsAttr = CFSTR("status-defaults");
const CFStringRef kPenCfgEnumAttr = CFSTR("value");
// Same text as kUserNameAttr, so a change to one of them leaves the other reading the old name.
const CFStringRef kPenCfgNameAttr = CFSTR("user-name");
const CFStringRef kPaperCategoryAttr = CFSTR("Paper-Category");
const CFStringRef kBlackInkAttr = CFSTR("Black-Ink");
const CFStringRef kCustomPaperMaximumAttr = CFSTR("maximum");
const CFStringRef kCustomPaperMinimumAttr = CFSTR("minimum");
const CFStringRef kCustomPaperInfoAttr = CFSTR("custom-paper-info");
const CFStringRef kDigitalPhotoManualAttr = CFSTR("manual");
const CFStringRef kDigitalPhotoAutoAttr = CFSTR("auto");
const CFStringRef kDigitalPhotoSettingsAttr = CFSTR("settings");
const CFStringRef kCustomProfileURL = CFSTR("Profile-URL");
const CFStringRef kCustomProfileFirstID = CFSTR("FirstID");
// By its text this is the largest number of profiles allowed, not a tally of those present,
// whatever the word Count in the constant suggests.
const CFStringRef kCustomProfileCount = CFSTR("MaxProfilesAllowed");
const CFStringRef kPaperSizeDefaultMediaTypeAttr = CFSTR("default-media-type");
const CFStringRef kDisallowedQualitiesAttr = CFSTR("disallowed-qualities");
const CFStringRef kDisallowedMediaTypesAttr = CFSTR("disallowed-media-types");
const CFStringRef kManualDuplexAttr = CFSTR("Manual-Duplex");
const CFStringRef kAutoDuplexAttr = CFSTR("Automatic-Duplex");
const CFStringRef kBrazilPortugusAttr = CFSTR("Brazil-Portugus");
const CFStringRef kEuropeOtherAttr = CFSTR("Europe-other");
const CFStringRef kJapanJapaneseAttr = CFSTR("Japan-Japanese");
const CFStringRef kIntlEnglishAttr = CFSTR("Intl-English");
const CFStringRef kCanadaFrenchAttr = CFSTR("Canada-French");
const CFStringRef kUsEnglishAttr = CFSTR("US-English");
const CFStringRef kDryTimeAttr = CFSTR("QWDryTime");
const CFStringRef kPaperSrcFullBleedAttr = CFSTR("Full-Bleed");
const CFStringRef kPaperSrcBannerAttr = CFSTR("Banner");
const CFStringRef kPaperSrcBannerKeyAttr = CFSTR("paper-source-banner-key");
const CFStringRef kPaperSrcKeyAttr = CFSTR("paper-source-key");
const CFStringRef kUserNameAttr = CFSTR("user-name");
// The four bare side names are distinct from the -Margin names further down: Bottom does not match
// a node called Bottom-Margin.
const CFStringRef kBottomAttr = CFSTR("Bottom");
const CFStringRef kTopAttr = CFSTR("Top");
const CFStringRef kRightAttr = CFSTR("Right");
const CFStringRef kLeftAttr = CFSTR("Left");
const CFStringRef kPCLMediaSizeAttr = CFSTR("PCL-Code");
const CFStringRef kKFortificationAttr = CFSTR("k-Fortification");
const CFStringRef kReduceKChannelAttr = CFSTR("reduce-k-channel");
const CFStringRef kBlackExtractionAccuracyAttr = CFSTR("black-extraction-accuracy");
const CFStringRef kBlackExtractionAttr = CFSTR("black-extraction");
// In this group the suffix (-CMY, -RGB or -K) is part of the name. The PMResolution reader in
// FromAttribute.cpp asks for exactly horizontal-res and vertical-res, so it does not pick up
// horizontal-res-K or its relatives; those have to be read one at a time as plain values.
const CFStringRef kLevelsPerColorCMYAttr = CFSTR("levels-per-color-CMY");
const CFStringRef kLevelsPerColorKAttr = CFSTR("levels-per-color-K");
const CFStringRef kResVerticalCMYAttr = CFSTR("vertical-res-CMY");
const CFStringRef kResHorizontalCMYAttr = CFSTR("horizontal-res-CMY");
const CFStringRef kResVerticalRGBAttr = CFSTR("vertical-res-RGB");
const CFStringRef kResHorizontalRGBAttr = CFSTR("horizontal-res-RGB");
const CFStringRef kResVerticalKAttr = CFSTR("vertical-res-K");
const CFStringRef kResHorizontalKAttr = CFSTR("horizontal-res-K");
const CFStringRef kDataFormatAttr = CFSTR("format");
const CFStringRef kToDeviceAttr = CFSTR("to-device");
const CFStringRef kOutputRenderResolutionsAttr = CFSTR("output-render-resolutions");
const CFStringRef kPrintedResolutionAttr = CFSTR("printed-resolution");
const CFStringRef kToRendererAttr = CFSTR("to-renderer");
const CFStringRef kFromConverterAttr = CFSTR("from-converter");
const CFStringRef kMappedPrintQuality = CFSTR("mapped-print-quality");
// The trailing hyphen marks the beginning of a name, not a whole one: with 3 added it becomes
// media-type-type-number-3. The constant is immutable, so the full name has to be built as a new
// string, which, unlike the constant, its creator must release.
const CFStringRef kMediaTypeTypeNumberAttr = CFSTR("media-type-type-number-");
const CFStringRef kResolutionsCMYAttr = CFSTR("resolutions-cmy");
const CFStringRef kResolutionsKAttr = CFSTR("resolutions-k");
// The suffixes kccmmy and kcmy are different names, not spellings of one; each of the resolutions-
// names is matched in full, as is plain resolutions.
const CFStringRef kResolutionsKCCMMYAttr = CFSTR("resolutions-kccmmy");
const CFStringRef kResolutionsKCMYAttr = CFSTR("resolutions-kcmy");
const CFStringRef kResolutionsAttr = CFSTR("resolutions");
const CFStringRef kPDLCommandsAttr = CFSTR("pdl");
const CFStringRef kRasterFlushBufferSizeAttr = CFSTR("raster-flush-buffer-size");
const CFStringRef kColorOptionsAttr = CFSTR("value");
const CFStringRef kPDLQualityCommandKeyAttr = CFSTR("PDLQualityCommand");
const CFStringRef kNQQualityModeAttr = CFSTR("NQQualityMode");
const CFStringRef kQWQualityModeAttr = CFSTR("QWQualityMode");
const CFStringRef kPrintQualityModeAttr = CFSTR("value");
const CFStringRef kOJUPCLMediaHollwareTypeAttr = CFSTR("OJU-PCL-Type-Driver-Media-ID");
const CFStringRef kPCLMediaTypeAttr = CFSTR("PCL-Media-Type");
const CFStringRef kXNQMediaEnumAttr = CFSTR("XNQMedia");
const CFStringRef kKCMYEnumAttr = CFSTR("KCMY-enum");
// The hyphen and the order of the letters matter: CMY-KCM, K-CMY and KCM are three names. Since K
// also begins K-CMY and KCM, a prefix test cannot tell them apart.
const CFStringRef kInstalledPensCMYKCMAttr = CFSTR("CMY-KCM");
const CFStringRef kInstalledPensKCMYAttr = CFSTR("K-CMY");
const CFStringRef kInstalledPensKCMAttr = CFSTR("KCM");
const CFStringRef kInstalledPensCMYAttr = CFSTR("CMY");
const CFStringRef kInstalledPensKAttr = CFSTR("K");
const CFStringRef kPaperPrintQualityAttr = CFSTR("print-quality");
const CFStringRef kTypeNameAttr = CFSTR("Media-Name");
const CFStringRef kDataAttr = CFSTR("data");
const CFStringRef kBottomMarginAttr = CFSTR("Bottom-Margin");
const CFStringRef kTopMarginAttr = CFSTR("Top-Margin");
const CFStringRef kRightMarginAttr = CFSTR("Right-Margin");
const CFStringRef kLeftMarginAttr = CFSTR("Left-Margin");
const CFStringRef kPaperLengthAttr = CFSTR("Physical-Length");
const CFStringRef kPaperWidthAttr = CFSTR("Physical-Width");
const CFStringRef kSizeInfoAttr = CFSTR("size-information");
const CFStringRef kTopLeftMarginExtraSkipAttr = CFSTR("Top-Left-Extra-Skip");
const CFStringRef kOverspraySizeAttr = CFSTR("Overspray-Size");
const CFStringRef kMarginInfoAttr = CFSTR("margin-information");
const CFStringRef kSizeNameAttr = CFSTR("Size-Name");
const CFStringRef kGrayscaleModeAttr = CFSTR("PMGrayscaleMode");
// This and the next name repeat the child names that FromAttribute.cpp looks up when it fills a
// PMResolution. They are separate constants there, so a renamed XML element has to be changed in
// both files.
const CFStringRef kVerticalResAttr = CFSTR("vertical-res");
const CFStringRef kHorizontalResAttr = CFSTR("horizontal-res");
const CFStringRef kIconFileAttr = CFSTR("icon-file");
const CFStringRef kKindStringAttr = CFSTR("kind");
const CFStringRef kBrenikSettingsAttr = CFSTR("brenik-settings");
const CFStringRef kPCLStringsAttr = CFSTR("pcl-strings");
const CFStringRef kQTMInfoAttr = CFSTR("qtm-info");
// Also the first component of the two band-height paths above, so their last components can be
// looked up below this node.
const CFStringRef kRendererInfoAttr = CFSTR("renderer-info");
const CFStringRef kIOInterfaceFactoryAttr = CFSTR("AIOInterfaceFactory");
const CFStringRef kClassRegistryAttr = CFSTR("class-registry");
const CFStringRef kDefaultTagAttr = CFSTR("Default");

// Position matters: 0 is least, 1 is less and 2 is slightly-less, so reordering changes what a
// stored index means. Valid indices are 0 to 2. A fourth name needs a larger bound here and in any
// declaration of the array, while a bound larger than the list would leave null entries at the
// end.
const CFStringRef kOversprayMultipliersScaleAttr[3] = {CFSTR("least"), CFSTR("less"),
                                                       CFSTR("slightly-less")};

}  // namespace PrinterInfoDefs
