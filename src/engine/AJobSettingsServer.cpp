// AJobSettingsServer: every query reaches its setting through the code-name table and asks
// the setting's value by tag.
#include "engine/AJobSettingsServer.h"

#include <CoreServices/CoreServices.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/APaperSize.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr double kPointsPerInch = 72.0;
// Before this system version (10.4) the application's colour matching is not read.
constexpr SInt32 kFirstColorMatchingVersion = 0x1040;
// What the colour matching assumes when Gestalt answers nothing.
constexpr SInt32 kAssumedSystemVersion = 0x1020;

// The enumerator is the index into kSettingCodeNames, so the two must keep the same order. The
// range is tested before the table is read, and kJobSettingCount itself is refused.
AQWString CodeName(JobSetting setting) {
    if (setting < 0 || setting >= kJobSettingCount) throw AQWBadParameterException();
    return AQWString(kSettingCodeNames[setting], kQWStringCategoryImmutable);
}

// The low 16 bits, as the 16-bit getters state.
short Narrow(int value) {
    // Wraps instead of clamping: 70000 becomes 4464 and 40000 becomes -25536.
    return static_cast<short>(static_cast<uint16_t>(value));
}

// Clamps, so 70000 becomes 32767. GetMinMax needs this because a wrapped bound could end up on the
// wrong side of the other.
short Saturate(int value) {
    if (value < std::numeric_limits<short>::min()) return std::numeric_limits<short>::min();
    if (value > std::numeric_limits<short>::max()) return std::numeric_limits<short>::max();
    return static_cast<short>(value);
}

// What the rectangle queries start from, and so their answer when a setting has no value.
PMRect const kEmptyRect = {0.0, 0.0, 0.0, 0.0};

// The rectangle's size at the resolution, anchored at the origin.
PMRect SizeAt(PMRect const& rect, PMResolution const& resolution) {
    // Points become device dots, with hRes scaling both sides. At 300 dpi the scale is 300 / 72,
    // so a rectangle 792 points high and 612 wide gives bottom 3300 and right 2550.
    double const scale = resolution.hRes / kPointsPerInch;
    return PMRect{0.0, 0.0, (rect.bottom - rect.top) * scale, (rect.right - rect.left) * scale};
}

// An empty value answers the preset without being asked. The result of GetIntegerForKey is not
// looked at: whatever stands in answer after the call is returned.
int AskInteger(ASettingValueResource const& value, CFStringRef tag, int preset) {
    int answer = preset;
    if (!value.empty()) value.get()->GetIntegerForKey(AQWString(tag), answer);
    return answer;
}

}  // namespace

// Only the address is kept, so the job must outlive the server. Nothing is cached either: each
// query sees the job as it stands at that moment.
AJobSettingsServer::AJobSettingsServer(AJobSettings const& job) : fJob(&job) {}

// --- frame

ASettingValueResource AJobSettingsServer::Value(JobSetting setting) const {
    // Exceptions from the lookup pass straight through. A getter answers a fallback for them only
    // where it has its own try, or asks a support test that has one.
    return fJob->GetSettingValue(CodeName(setting));
}

ASettingValueResource AJobSettingsServer::DefaultValue(JobSetting setting) const {
    return fJob->GetSettingDefaultValue(CodeName(setting));
}

// The local resource holds the value while the pointer from get() is in use. No value reads as
// false.
bool AJobSettingsServer::TagBool(JobSetting setting, CFStringRef tag) const {
    bool answer = false;
    ASettingValueResource const value = Value(setting);
    if (!value.empty()) value.get()->GetBooleanForKey(AQWString(tag), answer);
    return answer;
}

// With 0 as the preset, a setting without a value cannot be told from one whose integer is 0.
int AJobSettingsServer::TagInteger(JobSetting setting, CFStringRef tag) const {
    return AskInteger(Value(setting), tag, 0);
}

// A setting without a value answers an empty string, the same as a value whose string is empty.
AQWString AJobSettingsServer::TagString(JobSetting setting, CFStringRef tag) const {
    AQWString answer;
    ASettingValueResource const value = Value(setting);
    if (!value.empty()) value.get()->GetStringForKey(AQWString(tag), answer);
    return answer;
}

PMRect AJobSettingsServer::TagRect(JobSetting setting, CFStringRef tag) const {
    PMRect answer = kEmptyRect;
    ASettingValueResource const value = Value(setting);
    if (!value.empty()) value.get()->GetRectForKey(AQWString(tag), answer);
    return answer;
}

// Handed out as a plain int, so callers compare it with an EnabledState cast to int, as
// IsSupported does.
int AJobSettingsServer::GetSettingES(JobSetting setting) const {
    return static_cast<int>(fJob->GetSettingEnabledState(CodeName(setting)));
}

bool AJobSettingsServer::GetSettingBoolVal(JobSetting setting) const {
    return TagBool(setting, kBooleanValueTag);
}

int AJobSettingsServer::GetSettingIntegerVal(JobSetting setting) const {
    return TagInteger(setting, kIntegerValueTag);
}

AQWString AJobSettingsServer::GetSettingStringVal(JobSetting setting) const {
    return TagString(setting, kStringValueTag);
}

void AJobSettingsServer::GetMinMax(JobSetting setting, short& min, short& max) const {
    // Cleared before the lookup, so that a lookup that raises leaves 0 and 0 in the caller's
    // variables and not old numbers.
    min = 0;
    max = 0;
    ASetting const* const found = fJob->SettingFromCodeName(CodeName(setting));
    // The bounds are compared whole and saturated only when stored, so that the range does
    // not depend on the order of the values.
    int least = 0;
    // Both bounds start at 0, so the range includes 0 whatever the values are: 10 to 50 gives 0 to
    // 50, -20 to -5 gives -20 to 0, and no values at all gives 0 to 0.
    int greatest = 0;
    for (auto const& entry : found->GetAllValidValues(true)) {
        if (entry.second.empty()) continue;
        // The preset is the least value so far, which lies at or below both bounds' starting
        // point. An entry that leaves it untouched therefore moves neither bound.
        int const v = AskInteger(entry.second, kIntegerValueTag, least);
        if (v < least) least = v;
        if (v > greatest) greatest = v;
    }
    // Narrowing waits until the loop is done: values of 40000 and 100000 give a greatest of
    // 100000, stored as 32767.
    min = Saturate(least);
    max = Saturate(greatest);
}

// One state alone counts as unsupported, so a setting that is not applicable but merely disabled,
// or one that is locked, still passes. An exception from reading the state reaches the caller.
bool AJobSettingsServer::IsSupported(JobSetting setting) const {
    return GetSettingES(setting) != static_cast<int>(kNotApplicableHiddenState);
}

// Turns every exception into false, so a setting the job does not hold reads as unsupported. The
// getters that combine a support test with a value rely on this.
bool AJobSettingsServer::IsSupportedNoThrow(JobSetting setting) const {
    try {
        return IsSupported(setting);
    } catch (...) {
        return false;
    }
}

// --- support tests

bool AJobSettingsServer::IsEmulatedPrinterSupport() const {
    return IsSupportedNoThrow(kQWEmulatedPrinter);
}
bool AJobSettingsServer::IsCropLinesSupport() const {
    return IsSupportedNoThrow(kQWCropLines);
}
bool AJobSettingsServer::IsMorePassesSupport() const {
    return IsSupportedNoThrow(kQWMorePasses);
}
bool AJobSettingsServer::IsMinimizeBottomMarginSupport() const {
    // From here on the support tests use the raising form: if the state cannot be read, the caller
    // gets the exception and not false.
    return IsSupported(kQWMinimizeBottomMargin);
}
bool AJobSettingsServer::IsMirrorFlipSupport() const {
    return IsSupported(kQWMirrorFlip);
}
bool AJobSettingsServer::IsQuietModeSupport() const {
    return IsSupported(kQWQuietMode);
}
bool AJobSettingsServer::IsMediaWidthSensorSupport() const {
    return IsSupported(kQWAutoWidthSensor);
}

// --- booleans

bool AJobSettingsServer::GetCropLines() const {
    // The order matters: when the support test fails, && stops before the value is read, so a job
    // without the setting answers false without raising. A hidden, not-applicable setting also
    // answers false, even when its stored value is true.
    return IsCropLinesSupport() && GetSettingBoolVal(kQWCropLines);
}
bool AJobSettingsServer::GetMorePasses() const {
    return IsMorePassesSupport() && GetSettingBoolVal(kQWMorePasses);
}
bool AJobSettingsServer::GetDuplex() const {
    // No support test here or in the boolean getters that follow: the stored value is answered
    // whatever the setting's enabled state is, and a failing lookup raises.
    return GetSettingBoolVal(kQWDuplex);
}
bool AJobSettingsServer::GetResolutionEnhancement() const {
    return GetSettingBoolVal(kQWResolutionEnhancement);
}
bool AJobSettingsServer::GetEconoMode() const {
    return GetSettingBoolVal(kQWEconoMode);
}
bool AJobSettingsServer::GetLosslessCompression() const {
    return GetSettingBoolVal(kQWLosslessCompression);
}
bool AJobSettingsServer::GetDisableAutoCutter() const {
    return GetSettingBoolVal(kQWDisableAutoCutter);
}
bool AJobSettingsServer::GetInkedArea() const {
    return GetSettingBoolVal(kQWInkedArea);
}
bool AJobSettingsServer::GetMediaWidthSensor() const {
    // Reads the same setting that IsMediaWidthSensorSupport tests but does not ask it, so a caller
    // that cares about support must call both.
    return GetSettingBoolVal(kQWAutoWidthSensor);
}
bool AJobSettingsServer::GetPrintToDisk() const {
    return GetSettingBoolVal(kQWPrintToDisk);
}
bool AJobSettingsServer::GetTwoSidedMargins() const {
    return GetSettingBoolVal(kQWTwoSidedMargins);
}
bool AJobSettingsServer::GetMaximumDetail() const {
    return GetSettingBoolVal(kQWMaximumDetail);
}
bool AJobSettingsServer::IsWestgaleActive() const {
    return GetSettingBoolVal(kQWWestgaleIsActive);
}
bool AJobSettingsServer::GetQuietMode() const {
    return GetSettingBoolVal(kQWQuietMode);
}
bool AJobSettingsServer::GetMirrorFlip() const {
    return GetSettingBoolVal(kQWMirrorFlip);
}
bool AJobSettingsServer::GetManualBorderless() const {
    return GetSettingBoolVal(kQWManualBorderless);
}
bool AJobSettingsServer::GetMinimizeBottomMargin() const {
    return GetSettingBoolVal(kQWMinimizeBottomMargin);
}
bool AJobSettingsServer::GetDumpRawImage() const {
    return GetSettingBoolVal(kQWDumpRawImage);
}
bool AJobSettingsServer::GetDontSendPCLToDevice() const {
    return GetSettingBoolVal(kQWDontSendPCL);
}
bool AJobSettingsServer::IsLowerTrayInstalled() const {
    return GetSettingBoolVal(kQWLowerTrayInstalled);
}
bool AJobSettingsServer::IsAutoDuplexerInstalled() const {
    return GetSettingBoolVal(kQWAutoDuplexerInstalled);
}
bool AJobSettingsServer::IsRollFeederInstalled() const {
    return GetSettingBoolVal(kQWRollFeederInstalled);
}

// --- integers

int AJobSettingsServer::GetPrintQuality() const {
    // The integer getters hand on the stored number without checking its range.
    return GetSettingIntegerVal(kQWPrintQuality);
}
int AJobSettingsServer::GetDuplexFeed() const {
    return GetSettingIntegerVal(kQWDuplexFeed);
}
int AJobSettingsServer::GetBindingMode() const {
    return GetSettingIntegerVal(kQWBindingMode);
}
int AJobSettingsServer::GetTumbleMode() const {
    return GetSettingIntegerVal(kQWTumbleMode);
}
int AJobSettingsServer::GetInkDryTime() const {
    return GetSettingIntegerVal(kQWDryTime);
}
int AJobSettingsServer::GetPenConfig() const {
    return GetSettingIntegerVal(kQWPenConfig);
}
int AJobSettingsServer::GetLumalift() const {
    return GetSettingIntegerVal(kQWLumalift);
}
int AJobSettingsServer::GetContrastEnhance() const {
    return GetSettingIntegerVal(kQWContrastEnhance);
}
int AJobSettingsServer::GetClarimend() const {
    return GetSettingIntegerVal(kQWClarimend);
}
int AJobSettingsServer::GetRedEye() const {
    return GetSettingIntegerVal(kQWRedEye);
}
int AJobSettingsServer::GetSmoothing() const {
    return GetSettingIntegerVal(kQWSmoothing);
}
int AJobSettingsServer::GetSharpness() const {
    return GetSettingIntegerVal(kQWSharpness);
}
int AJobSettingsServer::GetInkDensityLevel() const {
    return GetSettingIntegerVal(kQWInkDensity);
}
int AJobSettingsServer::GetPageOrientation() const {
    try {
        // The fallback equals what an empty value reads as, so a caller sees 0 in both cases and
        // no exception.
        return GetSettingIntegerVal(kQWPageOrientation);
    } catch (...) {
        return 0;
    }
}
int AJobSettingsServer::GetEdgeControl() const {
    return GetSettingIntegerVal(kQWEdgeControl);
}
int AJobSettingsServer::GetOptimization() const {
    return GetSettingIntegerVal(kQWOptimization);
}
int AJobSettingsServer::GetCompressionMode() const {
    return GetSettingIntegerVal(kQWCompression);
}
int AJobSettingsServer::GetTotalSidesImaged() const {
    return GetSettingIntegerVal(kQWTotalSidesImaged);
}
int AJobSettingsServer::GetAdjustedPrintQuality() const {
    return GetSettingIntegerVal(kQWAdjustedPrintQuality);
}
short AJobSettingsServer::GetOversprayScale() const {
    // Keeps the low 16 bits only, so a stored number outside the range of short comes back
    // wrapped.
    return Narrow(GetSettingIntegerVal(kQWOversprayScaling));
}
int AJobSettingsServer::GetImageLayoutMode() const {
    try {
        return GetSettingIntegerVal(kQWImageLayout);
    } catch (...) {
        // Reached only through an exception. A setting that is there but has no value answers 0
        // from TagInteger, not 5.
        return 5;
    }
}
int AJobSettingsServer::GetGlossEnhancer() const {
    try {
        return GetSettingIntegerVal(kQWGlossEnhancer);
    } catch (...) {
        // As in GetImageLayoutMode, the fallback covers exceptions only; an empty value still
        // answers 0.
        return 3;
    }
}

// --- strings

AQWString AJobSettingsServer::GetDocumentName() const {
    return GetSettingStringVal(kQWDocumentName);
}
AQWString AJobSettingsServer::GetAccountID() const {
    return GetSettingStringVal(kQWAccounting);
}

// --- logical paper size

ASettingValueResource AJobSettingsServer::GetLogicalMediaSizeSetting() const {
    // The logical size is the kQWPaperInfo setting, apart from the physical and the selected size
    // below. Changing one of the three does not by itself show in the queries of the others.
    return Value(kQWPaperInfo);
}
bool AJobSettingsServer::IsLogicalMediaSizeCustom() const {
    return TagBool(kQWPaperInfo, kPaperSizeIsCustomTag);
}
PMRect AJobSettingsServer::GetLogicalMediaSizePaperRect() const {
    return TagRect(kQWPaperInfo, kPaperSizePaperRectTag);
}
AQWString AJobSettingsServer::GetLogicalMediaSizeCodeName() const {
    return Value(kQWPaperInfo).ToCodeString();
}

// --- physical paper size

ASettingValueResource AJobSettingsServer::GetPhysicalMediaSizeSetting() const {
    return Value(kQWPhysicalPaperSize);
}
bool AJobSettingsServer::IsPhysicalMediaSizeBorderless() const {
    // Borderless is read from the value's full-bleed tag; the page and paper rectangles are not
    // compared.
    return TagBool(kQWPhysicalPaperSize, kPaperSizeFullBleedTag);
}
bool AJobSettingsServer::IsPhysicalMediaSizeBanner() const {
    return TagBool(kQWPhysicalPaperSize, kPaperSizeBannerTag);
}
bool AJobSettingsServer::IsPhysicalMediaSizeCustom() const {
    return TagBool(kQWPhysicalPaperSize, kPaperSizeIsCustomTag);
}
PMRect AJobSettingsServer::GetPhysicalMediaSizePageRect() const {
    return TagRect(kQWPhysicalPaperSize, kPaperSizePageRectTag);
}
PMRect AJobSettingsServer::GetPhysicalMediaSizePaperRect() const {
    return TagRect(kQWPhysicalPaperSize, kPaperSizePaperRectTag);
}
PMRect AJobSettingsServer::GetPhysicalMediaSizePageRect(PMResolution resolution) const {
    // Only the size survives, the page's offset being dropped: {18, 18, 774, 594} at 300 dpi gives
    // {0, 0, 3150, 2400}.
    return SizeAt(GetPhysicalMediaSizePageRect(), resolution);
}
PMRect AJobSettingsServer::GetPhysicalMediaSizePaperRect(PMResolution resolution) const {
    // Each edge is scaled on its own, so unlike the page rectangle above this one keeps its
    // offset: {-18, -18, 774, 594} at 300 dpi gives {-75, -75, 3225, 2475}.
    PMRect const paper = GetPhysicalMediaSizePaperRect();
    double const scale = resolution.hRes / kPointsPerInch;
    return PMRect{paper.top * scale, paper.left * scale, paper.bottom * scale, paper.right * scale};
}
AQWString AJobSettingsServer::GetPhysicalMediaSizeCodeName() const {
    return Value(kQWPhysicalPaperSize).ToCodeString();
}

// Fits the physical size into limits and gives it new margins, working on a copy so that the job's
// value stays as it is. sizeLimits is not a place on the sheet but two ranges: top to bottom
// bounds the height, left to right bounds the width.
ASettingValueResource AJobSettingsServer::GetPhysicalMediaSizeSetting(PMRect sizeLimits,
                                                                      PMRect margins) const {
    // Held in a local because size points into it and is read until the copy is finished.
    ASettingValueResource const source = Value(kQWPhysicalPaperSize);
    APaperSize const* const size = value_cast<APaperSize>(source);
    PMRect const paper = size->GetPaperRect();
    double const height = paper.bottom - paper.top;
    double const width = paper.right - paper.left;
    // The least bound is tested first, so it wins over a greatest bound below it.
    double const newHeight =
        height < sizeLimits.top ? sizeLimits.top : std::min(sizeLimits.bottom, height);
    // With limits left 216 and right 576, a width of 612 becomes 576, one of 100 becomes 216, and
    // one of 400 stays.
    double const newWidth =
        width < sizeLimits.left ? sizeLimits.left : std::min(sizeLimits.right, width);

    ASettingValueResource copy(size->Copy());
    // Tested before the cast, so that an empty copy ends in an exception and callers need not test
    // the result for emptiness.
    if (copy.empty()) throw AQWBadParameterException();
    APaperSize* const fitted = value_cast<APaperSize>(copy);
    PMRect const page = size->GetPageRect();
    // The origin is the corner inside the top and left margins, which puts the paper's own corner
    // at negative coordinates. Height 792 with a top margin of 18 runs from -18 to 774, still 792
    // in all.
    fitted->SetPaperRect(
        PMRect{-margins.top, -margins.left, newHeight - margins.top, newWidth - margins.left});
    // Top and left are taken over from the source page; only the far edges are worked out anew.
    // Height 792 with margins of 18 at the top and 36 at the bottom puts the page's bottom at 738.
    fitted->SetPageRect(PMRect{page.top, page.left, newHeight - margins.top - margins.bottom,
                               newWidth - margins.left - margins.right});
    return copy;
}

PMRect AJobSettingsServer::GetPhysicalMediaSizePageRect(PMResolution resolution, PMRect sizeLimits,
                                                        PMRect margins) const {
    // Fitting comes before scaling, so sizeLimits and margins are in the units of the stored
    // rectangles and only the result is in dots.
    ASettingValueResource const fitted = GetPhysicalMediaSizeSetting(sizeLimits, margins);
    PMRect page = kEmptyRect;
    fitted.get()->GetRectForKey(AQWString(kPaperSizePageRectTag), page);
    return SizeAt(page, resolution);
}

// --- selected physical paper size

ASettingValueResource AJobSettingsServer::GetSelectedMediaSizeSetting() const {
    return Value(kQWSelectedPhysicalPaperSize);
}
PMRect AJobSettingsServer::GetSelectedMediaSizePageRect() const {
    return TagRect(kQWSelectedPhysicalPaperSize, kPaperSizePageRectTag);
}
PMRect AJobSettingsServer::GetSelectedMediaSizePaperRect() const {
    return TagRect(kQWSelectedPhysicalPaperSize, kPaperSizePaperRectTag);
}
AQWString AJobSettingsServer::GetSelectedMediaSizeCodeName() const {
    return Value(kQWSelectedPhysicalPaperSize).ToCodeString();
}

// The factor by which the selected page must grow to cover the physical page plus the extra size
// in both directions, hence the larger of the two ratios. Selected 576 by 756 and physical 612 by
// 792 without extras give 1.0625 across and about 1.048 down, so 1.0625 is the answer.
double AJobSettingsServer::GetManualBorderlessResolutionAdjustment(double extraWidth,
                                                                   double extraHeight) const {
    try {
        ASettingValueResource const selectedValue = Value(kQWSelectedPhysicalPaperSize);
        ASettingValueResource const physicalValue = Value(kQWPhysicalPaperSize);
        APaperSize const* const selected = value_cast<APaperSize>(selectedValue);
        APaperSize const* const physical = value_cast<APaperSize>(physicalValue);
        double vertical = 1.0;
        // A selected page without height would mean dividing by zero; the ratio then stays 1. The
        // width is guarded in the same way below.
        if (selected->GetPageRectHeight() > 0.0)
            vertical =
                (physical->GetPageRectHeight() + extraHeight) / selected->GetPageRectHeight();
        // Raising this one ratio to 1 is enough to keep the result from falling below 1: a
        // horizontal ratio of 0.9 loses to it in the final comparison.
        if (vertical < 1.0) vertical = 1.0;
        double horizontal = 1.0;
        if (selected->GetPageRectWidth() > 0.0)
            horizontal = (physical->GetPageRectWidth() + extraWidth) / selected->GetPageRectWidth();
        return horizontal > vertical ? horizontal : vertical;
    } catch (...) {
        // A size that cannot be had means no enlargement, so the caller can multiply by the result
        // without a test.
        return 1.0;
    }
}

// --- media type and paper source

ASettingValueResource AJobSettingsServer::GetMediaTypeSetting() const {
    return Value(kQWPaperType);
}
bool AJobSettingsServer::IsMediaTypeCustom() const {
    try {
        // Only a missing item means "not custom"; any other exception goes on to the caller.
        return TagBool(kQWPaperType, kPaperTypeIsCustomTag);
    } catch (AQWNotFoundException const&) {
        return false;
    }
}
AQWString AJobSettingsServer::GetMediaTypeID() const {
    return TagString(kQWPaperType, kDeviceIDTag);
}
AQWString AJobSettingsServer::GetMediaTypeCodeName() const {
    // A custom type is named by the original name it carries, other types by their code string. If
    // the type was not found, IsMediaTypeCustom answers false and the lookup in the last line runs
    // again, its exception reaching the caller.
    if (IsMediaTypeCustom()) return TagString(kQWPaperType, kPaperTypeOriginalNameTag);
    return Value(kQWPaperType).ToCodeString();
}
PMRect AJobSettingsServer::GetMediaTypeMarginLimitRect() const {
    return TagRect(kQWPaperType, kMarginLimitationTag);
}
ASettingValueResource AJobSettingsServer::GetPaperSourceSetting() const {
    return Value(kQWPaperSource);
}
AQWString AJobSettingsServer::GetPaperSourceCodeName() const {
    return Value(kQWPaperSource).ToCodeString();
}

// --- colour sliders

short AJobSettingsServer::DefaultLevel(JobSetting setting) const {
    // Read by the same tag and narrowed in the same way as the current level, so equal stored
    // numbers stay equal when a caller compares a level with its default.
    return Narrow(AskInteger(DefaultValue(setting), kIntegerValueTag, 0));
}

short AJobSettingsServer::GetBrightnessLevel() const {
    // Each slider below is a pair: the level from the stored value and the default from the
    // setting's default value. Neither tests support, so a failing lookup raises.
    return Narrow(GetSettingIntegerVal(kQWBrightness));
}
short AJobSettingsServer::GetDefaultBrightnessLevel() const {
    return DefaultLevel(kQWBrightness);
}
short AJobSettingsServer::GetSaturationLevel() const {
    return Narrow(GetSettingIntegerVal(kQWSaturation));
}
short AJobSettingsServer::GetDefaultSaturationLevel() const {
    return DefaultLevel(kQWSaturation);
}
short AJobSettingsServer::GetColorToneLevel() const {
    return Narrow(GetSettingIntegerVal(kQWColorTone));
}
short AJobSettingsServer::GetDefaultColorToneLevel() const {
    return DefaultLevel(kQWColorTone);
}
short AJobSettingsServer::GetCyanAdjustmentLevel() const {
    return Narrow(GetSettingIntegerVal(kQWCyanAdjustment));
}
short AJobSettingsServer::GetDefaultCyanAdjustmentLevel() const {
    return DefaultLevel(kQWCyanAdjustment);
}
short AJobSettingsServer::GetMagentaAdjustmentLevel() const {
    return Narrow(GetSettingIntegerVal(kQWMagentaAdjustment));
}
short AJobSettingsServer::GetDefaultMagentaAdjustmentLevel() const {
    return DefaultLevel(kQWMagentaAdjustment);
}
short AJobSettingsServer::GetYellowAdjustmentLevel() const {
    return Narrow(GetSettingIntegerVal(kQWYellowAdjustment));
}
short AJobSettingsServer::GetDefaultYellowAdjustmentLevel() const {
    return DefaultLevel(kQWYellowAdjustment);
}
short AJobSettingsServer::GetBlackAdjustmentLevel() const {
    return Narrow(GetSettingIntegerVal(kQWBlackAdjustment));
}
short AJobSettingsServer::GetDefaultBlackAdjustmentLevel() const {
    return DefaultLevel(kQWBlackAdjustment);
}
short AJobSettingsServer::GetRedAdjustmentLevel() const {
    return Narrow(GetSettingIntegerVal(kQWRedAdjustment));
}
short AJobSettingsServer::GetDefaultRedAdjustmentLevel() const {
    return DefaultLevel(kQWRedAdjustment);
}
short AJobSettingsServer::GetGreenAdjustmentLevel() const {
    return Narrow(GetSettingIntegerVal(kQWGreenAdjustment));
}
short AJobSettingsServer::GetDefaultGreenAdjustmentLevel() const {
    return DefaultLevel(kQWGreenAdjustment);
}
short AJobSettingsServer::GetBlueAdjustmentLevel() const {
    return Narrow(GetSettingIntegerVal(kQWBlueAdjustment));
}
short AJobSettingsServer::GetDefaultBlueAdjustmentLevel() const {
    return DefaultLevel(kQWBlueAdjustment);
}

// --- gray balance

short AJobSettingsServer::GetGrayHighlightLevel() const {
    // Gray balance is nine separate settings, a level with an X and a Y for highlight, midtone and
    // shadow, and each getter reads just one. GetGrayBalanceSupport tells beforehand whether the
    // levels can be looked up.
    return Narrow(GetSettingIntegerVal(kQWGrayHighlightLevel));
}
short AJobSettingsServer::GetGrayHighlightX() const {
    return Narrow(GetSettingIntegerVal(kQWGrayHighlightX));
}
short AJobSettingsServer::GetGrayHighlightY() const {
    return Narrow(GetSettingIntegerVal(kQWGrayHighlightY));
}
short AJobSettingsServer::GetGrayMidtoneLevel() const {
    return Narrow(GetSettingIntegerVal(kQWGrayMidtoneLevel));
}
short AJobSettingsServer::GetGrayMidtoneX() const {
    return Narrow(GetSettingIntegerVal(kQWGrayMidtoneX));
}
short AJobSettingsServer::GetGrayMidtoneY() const {
    return Narrow(GetSettingIntegerVal(kQWGrayMidtoneY));
}
short AJobSettingsServer::GetGrayShadowLevel() const {
    return Narrow(GetSettingIntegerVal(kQWGrayShadowLevel));
}
short AJobSettingsServer::GetGrayShadowX() const {
    return Narrow(GetSettingIntegerVal(kQWGrayShadowX));
}
short AJobSettingsServer::GetGrayShadowY() const {
    return Narrow(GetSettingIntegerVal(kQWGrayShadowY));
}

bool AJobSettingsServer::GetGrayBalanceSupport() const {
    try {
        // The lookup raising is the test, so its result is dropped. Only the three levels are
        // looked up, not the X and Y settings, and the enabled state plays no part, unlike in
        // IsSupported.
        for (JobSetting level : {kQWGrayHighlightLevel, kQWGrayMidtoneLevel, kQWGrayShadowLevel})
            fJob->SettingFromCodeName(CodeName(level));
        return true;
    } catch (...) {
        return false;
    }
}

// --- colour mode and options

int AJobSettingsServer::GetColorMode() const {
    return GetSettingIntegerVal(kQWColorMode);
}

bool AJobSettingsServer::IsColorModeColor() const {
    // Read once, so that all comparisons see the same mode. A setting without a value reads as 0
    // and so counts as colour.
    int const mode = GetColorMode();
    return mode == 0 || mode == 1 || mode == 5 || mode == 6;
}

bool AJobSettingsServer::IsColorModeGray() const {
    // Not the negation of IsColorModeColor: a mode outside 0 to 6, such as 7, is neither colour
    // nor gray, so test for the one you need.
    int const mode = GetColorMode();
    return mode == 2 || mode == 3 || mode == 4;
}

int AJobSettingsServer::GetGrayscaleMode() const {
    return GetSettingIntegerVal(kQWGrayscaleMode);
}
int AJobSettingsServer::GetColorOptions() const {
    return GetSettingIntegerVal(kQWColorOptions);
}

int AJobSettingsServer::GetColorMatchingMode() const {
    SInt32 version = kAssumedSystemVersion;
    // The status is not looked at; the assumed version set beforehand covers a call that leaves it
    // alone, and being below 0x1040 it leads to -1.
    Gestalt(gestaltSystemVersion, &version);
    // Packed digits compare like plain numbers: 0x1039 is below 0x1040 and answers -1, while
    // 0x1040 itself goes on to the setting.
    if (version < kFirstColorMatchingVersion) return -1;
    try {
        return GetSettingIntegerVal(kQW_AP_ColorMatching);
    } catch (...) {
        // On a system that is new enough, -1 comes only from an exception; a setting without a
        // value answers 0.
        return -1;
    }
}

// --- colour profile and emulated printer

ASettingValueResource AJobSettingsServer::GetColorSyncProfileSetting() const {
    return Value(kQWColorSyncProfile);
}

int AJobSettingsServer::GetColorSyncProfileID() const {
    // 0 when the setting has no value.
    return TagInteger(kQWColorSyncProfile, kProfileIDTag);
}

// Prefers the current profile and searches the others only when it does not allow the format. The
// formats are bit masks, and one shared bit is enough: allowed 6 fits format 4 but not format 1. A
// pixelFormat of 0 fits no profile and ends in the exception.
int AJobSettingsServer::GetColorSyncProfileID(int pixelFormat) const {
    ASettingValueResource const current = Value(kQWColorSyncProfile);
    int const currentID = AskInteger(current, kProfileIDTag, 0);
    if ((AskInteger(current, kProfileAllowedPixelFormatTag, 0) & pixelFormat) != 0)
        return currentID;
    ASetting const* const setting = fJob->SettingFromCodeName(CodeName(kQWColorSyncProfile));
    // The first match in the order of the valid values wins; the job's own choice of profile is
    // not changed.
    for (unsigned int reference : setting->GetValidValues()) {
        // Valid values come as references and must be resolved before they can be asked. One that
        // resolves to an empty value has mask 0 and is passed over.
        ASettingValueResource const candidate = setting->ResolveValueReference(reference);
        if ((AskInteger(candidate, kProfileAllowedPixelFormatTag, 0) & pixelFormat) != 0)
            return AskInteger(candidate, kProfileIDTag, 0);
    }
    // Raises instead of answering 0, which the overload without a format gives for a missing
    // value.
    throw AQWInternalException();
}

AQWString AJobSettingsServer::GetEmulatedPrinter() const {
    // Asked first, so that an unsupported or missing setting gives an empty string and its value
    // is never looked up.
    if (!IsEmulatedPrinterSupport()) return AQWString();
    ASettingValueResource const value = Value(kQWEmulatedPrinter);
    // No value also gives an empty string, so callers cannot tell it from an unsupported setting
    // by the answer alone.
    return value.empty() ? AQWString() : value.ToCodeString();
}

}  // namespace com_qw_dropwell_util_2_3_3
