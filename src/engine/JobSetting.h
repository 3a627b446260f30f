// The 125 well-known setting code names: the JobSetting numbers, the table of names, the
// reverse lookup and the order of settings by code name.
#ifndef QW_ENGINE_JOBSETTING_H
#define QW_ENGINE_JOBSETTING_H

#include <CoreFoundation/CoreFoundation.h>

// The position of a code name in kSettingCodeNames.
enum JobSetting : int {
    kQWApplicationSettingsLocked = 0,
    kQWPaperInfo,
    kQWPaperType,
    kQWLayout,
    kQWPhysicalPaperSize,
    kQWPaperSource,
    kQWOutputBin,
    kQWPrintQuality,
    kQWDuplex,
    kQWDuplexFeed,
    kQWBindingMode,
    kQWTumbleMode,
    kQWDryTime,
    kQWColorMode,
    kQWPenConfig,
    kQWPenConfigOptions,
    kQWGrayscaleMode,
    kQWSaturation,
    kQWBrightness,
    kQWColorTone,
    kQWImagingModeAutomatic,
    kQWImagingModeManual,
    kQWLumalift,
    kQWContrastEnhance,
    kQWClarimend,
    kQWRedEye,
    kQWSmoothing,
    kQWSharpness,
    kQWInkDensity,
    kQWPageOrientation,
    kQWPrintOrientation,
    kQWEdgeControl,
    kQWResolutionEnhancement,
    kQWEconoMode,
    kQWLosslessCompression,
    kQWDisableAutoCutter,
    kQWInkedArea,
    kQWCyanAdjustment,
    kQWMagentaAdjustment,
    kQWYellowAdjustment,
    kQWBlackAdjustment,
    kQWRedAdjustment,
    kQWGreenAdjustment,
    kQWBlueAdjustment,
    kQWOptimization,
    kQWAutoWidthSensor,
    kQWColorSyncProfile,
    kQWCompression,
    kQWTotalSidesImaged,
    kQWInputKResolution,
    kQWInputColorResolution,
    kQWOutputResolution,
    kQWDocumentName,
    kQWAppVersionNumber,
    kQWPrintToDisk,
    kQWPaperPathType,
    kQWTwoSidedMargins,
    kQWColorSlidersNumTickMarks,
    kQWLumaliftImage,
    kQWContrastImage,
    kQWSmoothingImage,
    kQWSharpnessImage,
    kQWAdjustedRegion,
    kQWInvalidPaperSize,
    kQWPaperCategoriesOrder,
    kQWMaximumDetail,
    kQWPenConfigSupportsInColorsync,
    kQWTabController,
    kQWWestgaleIsActive,
    kQWAdjustedPrintQuality,
    kQWQuietMode,
    kQWMirrorFlip,
    kQWPhysicalPaperSizeIsManualBorderless,
    kQWManualBorderlessStatus,
    kQWManualBorderless,
    kQWOversprayScaling,
    kQWSelectedPhysicalPaperSize,
    kQWPhysicalPaperSizeHasBorderlessAnalog,
    kQWSizeInfoReadingLocked,
    kQWSimpleImageEnhancement,
    kQWImageLayout,
    kQWMinimizeBottomMargin,
    kQWPrintQualityPreset,
    kQWMorePasses,
    kQWStatusAlerts,
    kQWConstraintsSupported,
    kQWKRVInfoSupported,
    kQW_AP_ColorMatching,
    kQWSystemColorMatching,
    kQWColorMatchingIsACM,
    kQWAccounting,
    kQWScaleToFit,
    kQWScaleDownOnly,
    kQWGlossEnhancer,
    kQWPDEPaperInfo,
    kQWPDEPhysicalPaperSize,
    kQWDumpRawImage,
    kQWDontSendPCL,
    kQWColorOptions,
    kQWPaperTypeIsGlossy,
    kWendrelMediaGradePDE,
    kBackSidePde,
    kMediaGradePde,
    kEdgeFillPde,
    kSnapImagePDE,
    kToolboxPDE,
    kQWGrayHighlightLevel,
    kQWGrayHighlightX,
    kQWGrayHighlightY,
    kQWGrayMidtoneLevel,
    kQWGrayMidtoneX,
    kQWGrayMidtoneY,
    kQWGrayShadowLevel,
    kQWGrayShadowX,
    kQWGrayShadowY,
    kQWColorBalanceEnabled,
    kQWGrayBalanceEnabled,
    kQWGrayBalanceApplyMidtoneToAll,
    kQWPPrintoutWillBeClipped,
    kQWLowerTrayInstalled,
    kQWAutoDuplexerInstalled,
    kQWRollFeederInstalled,
    kQWCropLines,
    kQWEmulatedPrinter,
    kQWSupportedCustomMedia,
    kJobSettingCount
};

namespace com_qw_dropwell_util_2_3_3 {

class ASetting;

// Indexed by JobSetting; constant strings that callers neither retain nor release.
extern const CFStringRef kSettingCodeNames[kJobSettingCount];

// The JobSetting of the code name that equals name exactly, and 0 for any other name (a
// null name is the empty string). Safe to call from several threads, the first time too.
int LookupSettingIndex(CFStringRef name);

}  // namespace com_qw_dropwell_util_2_3_3

// True when a's code name sorts strictly before b's (exact, case-sensitive order: capitals
// before "_", "_" before small letters). The order of the levels of a condition and of the
// settings in a value-reference set.
bool CompareSettings(com_qw_dropwell_util_2_3_3::ASetting const* a,
                     com_qw_dropwell_util_2_3_3::ASetting const* b);

#endif
