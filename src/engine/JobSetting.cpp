// The well-known setting code names and their reverse lookup.
#include "engine/JobSetting.h"

#include <map>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

// Translates between setting numbers and code names in both directions. Number to name is a plain
// index into this array; name to number goes through a map that is built from the same array on
// the first lookup. The order here must therefore follow the JobSetting enum entry for entry:
// kQWPaperType is 2, so the third string has to be "QWPaperType", and looking that name up gives 2
// again. The compiler checks only that there are not too many strings; one too few leaves a null
// at the end, and two swapped lines compile silently.
const CFStringRef kSettingCodeNames[kJobSettingCount] = {
    CFSTR("QWApplicationSettingsLocked"),
    CFSTR("QWPaperInfo"),
    CFSTR("QWPaperType"),
    CFSTR("QWLayout"),
    CFSTR("QWPhysicalPaperSize"),
    CFSTR("QWPaperSource"),
    CFSTR("QWOutputBin"),
    CFSTR("QWPrintQuality"),
    CFSTR("QWDuplex"),
    CFSTR("QWDuplexFeed"),
    CFSTR("QWBindingMode"),
    CFSTR("QWTumbleMode"),
    CFSTR("QWDryTime"),
    CFSTR("QWColorMode"),
    CFSTR("QWPenConfig"),
    CFSTR("QWPenConfigOptions"),
    CFSTR("QWGrayscaleMode"),
    CFSTR("QWSaturation"),
    CFSTR("QWBrightness"),
    CFSTR("QWColorTone"),
    CFSTR("QWImagingModeAutomatic"),
    CFSTR("QWImagingModeManual"),
    CFSTR("QWLumalift"),
    CFSTR("QWContrastEnhance"),
    CFSTR("QWClarimend"),
    CFSTR("QWRedEye"),
    CFSTR("QWSmoothing"),
    CFSTR("QWSharpness"),
    CFSTR("QWInkDensity"),
    CFSTR("QWPageOrientation"),
    CFSTR("QWPrintOrientation"),
    CFSTR("QWEdgeControl"),
    CFSTR("QWResolutionEnhancement"),
    CFSTR("QWEconoMode"),
    CFSTR("QWLosslessCompression"),
    CFSTR("QWDisableAutoCutter"),
    CFSTR("QWInkedArea"),
    CFSTR("QWCyanAdjustment"),
    CFSTR("QWMagentaAdjustment"),
    CFSTR("QWYellowAdjustment"),
    CFSTR("QWBlackAdjustment"),
    CFSTR("QWRedAdjustment"),
    CFSTR("QWGreenAdjustment"),
    CFSTR("QWBlueAdjustment"),
    CFSTR("QWOptimization"),
    CFSTR("QWAutoWidthSensor"),
    CFSTR("QWColorSyncProfile"),
    CFSTR("QWCompression"),
    CFSTR("QWTotalSidesImaged"),
    CFSTR("QWInputKResolution"),
    CFSTR("QWInputColorResolution"),
    CFSTR("QWOutputResolution"),
    CFSTR("QWDocumentName"),
    CFSTR("QWAppVersionNumber"),
    CFSTR("QWPrintToDisk"),
    CFSTR("QWPaperPathType"),
    CFSTR("QWTwoSidedMargins"),
    CFSTR("QWColorSlidersNumTickMarks"),
    CFSTR("QWLumaliftImage"),
    CFSTR("QWContrastImage"),
    CFSTR("QWSmoothingImage"),
    CFSTR("QWSharpnessImage"),
    CFSTR("QWAdjustedRegion"),
    CFSTR("QWInvalidPaperSize"),
    CFSTR("QWPaperCategoriesOrder"),
    CFSTR("QWMaximumDetail"),
    CFSTR("QWPenConfigSupportsInColorsync"),
    CFSTR("QWTabController"),
    CFSTR("QWWestgaleIsActive"),
    CFSTR("QWAdjustedPrintQuality"),
    CFSTR("QWQuietMode"),
    CFSTR("QWMirrorFlip"),
    CFSTR("QWPhysicalPaperSizeIsManualBorderless"),
    CFSTR("QWManualBorderlessStatus"),
    CFSTR("QWManualBorderless"),
    CFSTR("QWOversprayScaling"),
    CFSTR("QWSelectedPhysicalPaperSize"),
    CFSTR("QWPhysicalPaperSizeHasBorderlessAnalog"),
    CFSTR("QWSizeInfoReadingLocked"),
    CFSTR("QWSimpleImageEnhancement"),
    CFSTR("QWImageLayout"),
    CFSTR("QWMinimizeBottomMargin"),
    CFSTR("QWPrintQualityPreset"),
    CFSTR("QWMorePasses"),
    CFSTR("QWStatusAlerts"),
    CFSTR("QWConstraintsSupported"),
    CFSTR("QWKRVInfoSupported"),
    CFSTR("QW_AP_ColorMatching"),
    CFSTR("QWSystemColorMatching"),
    CFSTR("QWColorMatchingIsACM"),
    CFSTR("QWAccounting"),
    CFSTR("QWScaleToFit"),
    CFSTR("QWScaleDownOnly"),
    CFSTR("QWGlossEnhancer"),
    CFSTR("QWPDEPaperInfo"),
    CFSTR("QWPDEPhysicalPaperSize"),
    CFSTR("QWDumpRawImage"),
    CFSTR("QWDontSendPCL"),
    CFSTR("QWColorOptions"),
    CFSTR("QWPaperTypeIsGlossy"),
    CFSTR("WendrelMediaGradePDE"),
    CFSTR("BackSidePde"),
    CFSTR("MediaGradePde"),
    CFSTR("EdgeFillPde"),
    CFSTR("SnapImagePDE"),
    CFSTR("ToolboxPDE"),
    CFSTR("QWGrayHighlightLevel"),
    CFSTR("QWGrayHighlightX"),
    CFSTR("QWGrayHighlightY"),
    CFSTR("QWGrayMidtoneLevel"),
    CFSTR("QWGrayMidtoneX"),
    CFSTR("QWGrayMidtoneY"),
    CFSTR("QWGrayShadowLevel"),
    CFSTR("QWGrayShadowX"),
    CFSTR("QWGrayShadowY"),
    CFSTR("QWColorBalanceEnabled"),
    CFSTR("QWGrayBalanceEnabled"),
    CFSTR("QWGrayBalanceApplyMidtoneToAll"),
    CFSTR("QWPPrintoutWillBeClipped"),
    CFSTR("QWLowerTrayInstalled"),
    CFSTR("QWAutoDuplexerInstalled"),
    CFSTR("QWRollFeederInstalled"),
    CFSTR("QWCropLines"),
    CFSTR("QWEmulatedPrinter"),
    CFSTR("QWSupportedCustomMedia")};

namespace {

// Keyed by the string object rather than by CFStringRef, so a name matches by its text even when
// the caller's CFString is a different object from the constant in the array.
typedef std::map<AQWString, int> CodeNameTable;

// Filled on the first lookup; a function-local static, so concurrent first calls wait for
// one fill.
CodeNameTable const& codeNameTable() {
    // The lambda fills a local map that then initialises the const static, so no caller can see a
    // half-filled table. If the fill throws, the static stays uninitialised and the next call
    // tries again.
    static const CodeNameTable sTable = [] {
        CodeNameTable table;
        for (int i = 0; i < kJobSettingCount; ++i) {
            // emplace leaves an existing key alone, so if a name were ever listed twice, the
            // lookup would answer the lower index.
            table.emplace(AQWString(kSettingCodeNames[i]), i);
        }
        return table;
    }();
    // The reference stays valid until static destruction at program exit. The map is never changed
    // after its fill, so readers need no lock.
    return sTable;
}

}  // namespace

// Wraps the name in an AQWString to search the map, which costs a logarithmic number of string
// comparisons instead of a scan of the array.
int LookupSettingIndex(CFStringRef name) {
    CodeNameTable const& table = codeNameTable();
    const CodeNameTable::const_iterator found = table.find(AQWString(name));
    // 0 is also the true index of "QWApplicationSettingsLocked", so a caller that must tell an
    // unknown name from that setting has to compare the name with kSettingCodeNames[0] as well.
    return found != table.end() ? found->second : 0;
}

}  // namespace com_qw_dropwell_util_2_3_3
