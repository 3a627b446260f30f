// AJobSettingsServer: the read-only facade through which the driver's modules ask one job's
// settings typed questions (paper and page rectangles, print options, colour levels). It
// refers to a job it does not own, keeps nothing else and reads the job afresh every time.
#ifndef QW_ENGINE_AJOBSETTINGSSERVER_H
#define QW_ENGINE_AJOBSETTINGSSERVER_H

#include <PrintCore/PrintCore.h>

#include "engine/JobSetting.h"
#include "foundation/AQWString.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class AJobSettings;

// A setting the job lacks raises AQWNotFoundException unless the query names a fallback; a
// setting without a value, or with a value that does not know the tag asked, answers the
// preset (false, 0, "", a rectangle of zeros). A JobSetting outside the code-name table raises
// AQWBadParameterException (the queries with a fallback answer it). 16-bit results are the
// low 16 bits of the value's integer.
class AJobSettingsServer {
public:
    // The job must outlive the facade and not change on another thread during a query.
    explicit AJobSettingsServer(AJobSettings const& job);

    // --- generic getters
    // The enabled-state code; 0x10001 for a setting without a companion.
    int GetSettingES(JobSetting setting) const;
    bool GetSettingBoolVal(JobSetting setting) const;
    int GetSettingIntegerVal(JobSetting setting) const;
    AQWString GetSettingStringVal(JobSetting setting) const;
    // The least and greatest "IntValue" of all valid values, 0 always inside; each bound is
    // saturated to the 16-bit range. Both are 0 before anything can fail.
    void GetMinMax(JobSetting setting, short& min, short& max) const;

    // --- support tests: anything but not-applicable-hidden (0x40004) is supported
    // These three answer false on any failure.
    bool IsEmulatedPrinterSupport() const;
    bool IsCropLinesSupport() const;
    bool IsMorePassesSupport() const;
    // These four let failures through.
    bool IsMinimizeBottomMarginSupport() const;
    bool IsMirrorFlipSupport() const;
    bool IsQuietModeSupport() const;
    bool IsMediaWidthSensorSupport() const;

    // --- booleans; the first two false when unsupported
    bool GetCropLines() const;
    bool GetMorePasses() const;
    bool GetDuplex() const;
    bool GetResolutionEnhancement() const;
    bool GetEconoMode() const;
    bool GetLosslessCompression() const;
    bool GetDisableAutoCutter() const;
    bool GetInkedArea() const;
    bool GetMediaWidthSensor() const;
    bool GetPrintToDisk() const;
    bool GetTwoSidedMargins() const;
    bool GetMaximumDetail() const;
    bool IsWestgaleActive() const;
    bool GetQuietMode() const;
    bool GetMirrorFlip() const;
    bool GetManualBorderless() const;
    bool GetMinimizeBottomMargin() const;
    bool GetDumpRawImage() const;
    bool GetDontSendPCLToDevice() const;
    bool IsLowerTrayInstalled() const;
    bool IsAutoDuplexerInstalled() const;
    bool IsRollFeederInstalled() const;

    // --- integers
    int GetPrintQuality() const;
    int GetDuplexFeed() const;
    int GetBindingMode() const;
    int GetTumbleMode() const;
    int GetInkDryTime() const;
    int GetPenConfig() const;
    int GetLumalift() const;
    int GetContrastEnhance() const;
    int GetClarimend() const;
    int GetRedEye() const;
    int GetSmoothing() const;
    int GetSharpness() const;
    int GetInkDensityLevel() const;
    // 0 on any failure.
    int GetPageOrientation() const;
    int GetEdgeControl() const;
    int GetOptimization() const;
    int GetCompressionMode() const;
    int GetTotalSidesImaged() const;
    int GetAdjustedPrintQuality() const;
    short GetOversprayScale() const;
    // 5 on any failure.
    int GetImageLayoutMode() const;
    // 3 on any failure.
    int GetGlossEnhancer() const;

    // --- strings
    AQWString GetDocumentName() const;
    AQWString GetAccountID() const;

    // --- logical paper size ("QWPaperInfo")
    ASettingValueResource GetLogicalMediaSizeSetting() const;
    bool IsLogicalMediaSizeCustom() const;
    PMRect GetLogicalMediaSizePaperRect() const;
    // A setting without a value raises AQWNotReadyException, as for every code name below.
    AQWString GetLogicalMediaSizeCodeName() const;

    // --- physical paper size ("QWPhysicalPaperSize"); rectangles in points unless a
    // resolution is given: then in device units, both axes scaled by the horizontal resolution
    ASettingValueResource GetPhysicalMediaSizeSetting() const;
    bool IsPhysicalMediaSizeBorderless() const;
    bool IsPhysicalMediaSizeBanner() const;
    bool IsPhysicalMediaSizeCustom() const;
    PMRect GetPhysicalMediaSizePageRect() const;
    PMRect GetPhysicalMediaSizePaperRect() const;
    // The imageable size at the resolution, anchored at the origin.
    PMRect GetPhysicalMediaSizePageRect(PMResolution resolution) const;
    // The paper rectangle at the resolution, keeping its origin.
    PMRect GetPhysicalMediaSizePaperRect(PMResolution resolution) const;
    AQWString GetPhysicalMediaSizeCodeName() const;
    // A new paper size: the physical size's height clamped into sizeLimits.top (least) to
    // .bottom (greatest), its width into .left to .right, refitted to the margins (positive
    // widths). The job's value is unchanged. A size that is not a paper size or cannot be
    // copied raises AQWBadParameterException.
    ASettingValueResource GetPhysicalMediaSizeSetting(PMRect sizeLimits, PMRect margins) const;
    PMRect GetPhysicalMediaSizePageRect(PMResolution resolution, PMRect sizeLimits,
                                        PMRect margins) const;

    // --- selected physical paper size ("QWSelectedPhysicalPaperSize")
    ASettingValueResource GetSelectedMediaSizeSetting() const;
    PMRect GetSelectedMediaSizePageRect() const;
    PMRect GetSelectedMediaSizePaperRect() const;
    AQWString GetSelectedMediaSizeCodeName() const;
    // How much the selected size must grow to cover the physical one plus the extras; at
    // least 1.0, and 1.0 on any failure.
    double GetManualBorderlessResolutionAdjustment(double extraWidth, double extraHeight) const;

    // --- media type and paper source
    ASettingValueResource GetMediaTypeSetting() const;
    // False when the job has no media type.
    bool IsMediaTypeCustom() const;
    AQWString GetMediaTypeID() const;
    // A custom media type answers the code name of the factory media it was made from.
    AQWString GetMediaTypeCodeName() const;
    PMRect GetMediaTypeMarginLimitRect() const;
    ASettingValueResource GetPaperSourceSetting() const;
    AQWString GetPaperSourceCodeName() const;

    // --- colour sliders: current and default levels
    short GetBrightnessLevel() const;
    short GetDefaultBrightnessLevel() const;
    short GetSaturationLevel() const;
    short GetDefaultSaturationLevel() const;
    short GetColorToneLevel() const;
    short GetDefaultColorToneLevel() const;
    short GetCyanAdjustmentLevel() const;
    short GetDefaultCyanAdjustmentLevel() const;
    short GetMagentaAdjustmentLevel() const;
    short GetDefaultMagentaAdjustmentLevel() const;
    short GetYellowAdjustmentLevel() const;
    short GetDefaultYellowAdjustmentLevel() const;
    short GetBlackAdjustmentLevel() const;
    short GetDefaultBlackAdjustmentLevel() const;
    short GetRedAdjustmentLevel() const;
    short GetDefaultRedAdjustmentLevel() const;
    short GetGreenAdjustmentLevel() const;
    short GetDefaultGreenAdjustmentLevel() const;
    short GetBlueAdjustmentLevel() const;
    short GetDefaultBlueAdjustmentLevel() const;

    // --- gray balance
    short GetGrayHighlightLevel() const;
    short GetGrayHighlightX() const;
    short GetGrayHighlightY() const;
    short GetGrayMidtoneLevel() const;
    short GetGrayMidtoneX() const;
    short GetGrayMidtoneY() const;
    short GetGrayShadowLevel() const;
    short GetGrayShadowX() const;
    short GetGrayShadowY() const;
    // Whether the job holds the three level settings; false on any failure.
    bool GetGrayBalanceSupport() const;

    // --- colour mode and options
    int GetColorMode() const;
    // Modes 0, 1, 5 and 6.
    bool IsColorModeColor() const;
    // Modes 2, 3 and 4.
    bool IsColorModeGray() const;
    int GetGrayscaleMode() const;
    int GetColorOptions() const;
    // From system version 10.4 on the setting's value; -1 before it and on any failure.
    int GetColorMatchingMode() const;

    // --- colour profile and emulated printer
    ASettingValueResource GetColorSyncProfileSetting() const;
    int GetColorSyncProfileID() const;
    // The current profile's id when its pixel formats share a bit with pixelFormat, else the
    // first valid profile's that does; AQWInternalException when none does. The job's
    // current profile stays selected.
    int GetColorSyncProfileID(int pixelFormat) const;
    // The emulated printer's code name; "" when unsupported or without a value.
    AQWString GetEmulatedPrinter() const;

private:
    ASettingValueResource Value(JobSetting setting) const;
    ASettingValueResource DefaultValue(JobSetting setting) const;
    bool TagBool(JobSetting setting, CFStringRef tag) const;
    int TagInteger(JobSetting setting, CFStringRef tag) const;
    AQWString TagString(JobSetting setting, CFStringRef tag) const;
    PMRect TagRect(JobSetting setting, CFStringRef tag) const;
    bool IsSupported(JobSetting setting) const;
    bool IsSupportedNoThrow(JobSetting setting) const;
    short DefaultLevel(JobSetting setting) const;

    AJobSettings const* fJob;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
