// The initialisation-function registry's creation, and the four registered functions.
#include "description/AJSInitFunctions.h"

#include <cstdio>
#include <string>
#include <vector>

#include "description/IPrinterInformation.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/JobSetting.h"
#include "foundation/AQWExceptions.h"
#include "values/ABooleanValue.h"
#include "values/AIntegerValue.h"
#include "values/AResolutionValue.h"
#include "values/AStringValue.h"
#include "values/AValueTextScanner.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace com_qw_dropwell_util_2_3_3 {
// Fills a job's resolution and application-version settings from what the printer information
// answers. Create finds a function by its registered name, and the function is then called with
// the setting, its job and the printer information. The resolution functions first give the
// setting a placeholder and its dependencies, then walk every paper type with its print qualities
// and add one conditional pick or more for each pair. The media number joins the two steps: it is
// fetched once per paper type and passed to each resolution query. When the printer has no
// resolution settings, the walk is skipped and the setting's companion is set to hidden.
const CFStringRef kRenderingResolutionPPI = CFSTR("Rendering Resolution (ppi)");
}

IJSInitFunction* ACRJSInitFunction::Create(AQWString const& name) {
    try {
        char const* key = name.GetCString(AQWString::GetDefaultEncoding());
        if (key == nullptr || *key == '\0') throw AQWBadParameterException();
        return static_cast<IJSInitFunction*>(CRCreateInstance(key, nullptr));
    } catch (AQWNotFoundException const&) {
        // A fresh exception replaces the caught one, so details the registry may have put in it do
        // not reach the caller.
        throw AQWNotFoundException();
    }
}

// The string is the key Create looks up, so changing it breaks every description that names the
// function.
AJSResolutionInitFunction::AClassFactory<AJSResolutionInitFunction>
    AJSResolutionInitFunction::sFactory("AJSResolutionInitFunction");
AJSResolutionSimplifiedInitFunction::AClassFactory<AJSResolutionSimplifiedInitFunction>
    AJSResolutionSimplifiedInitFunction::sFactory("AJSResolutionSimplifiedInitFunction");
AJSDruselResolutionSimplifiedInitFunction::AClassFactory<AJSDruselResolutionSimplifiedInitFunction>
    AJSDruselResolutionSimplifiedInitFunction::sFactory(
        "AJSDruselResolutionSimplifiedInitFunction");
AJSAppVersionInitFunction::AClassFactory<AJSAppVersionInitFunction>
    AJSAppVersionInitFunction::sFactory("AJSAppVersionInitFunction");

namespace {

// The comma expression registers the four factories while this file's static objects are
// initialised. It must stay below the factory definitions, because objects in one file are
// initialised in the order they are defined. A new function needs its own Register call here, or
// Create cannot find it.
const bool sRegistered = (AJSResolutionInitFunction::sFactory.Register(),
                          AJSResolutionSimplifiedInitFunction::sFactory.Register(),
                          AJSDruselResolutionSimplifiedInitFunction::sFactory.Register(),
                          AJSAppVersionInitFunction::sFactory.Register(), true);

ASetting* GetSetting(JobSetting index, AJobSettings& job) {
    return job.SettingFromCodeName(AQWString(kSettingCodeNames[index]));
}

// One function serves several settings, so each tells by code name which one it was called for.
bool IsSetting(ASetting const& setting, JobSetting index) {
    return setting.GetCodeName() == kSettingCodeNames[index];
}

ASettingValueResource ResolutionValue(PMResolution const& resolution) {
    return ASettingValueResource(AResolutionValue::CreateFromParameters(resolution));
}

ASettingValueResource TextValue(AQWString const& text) {
    return ASettingValueResource(AStringValue::CreateFromParameters(text));
}

ASettingValueResource TextValue(std::string const& text) {
    return TextValue(AQWString(text.c_str()));
}

// The value must hold an integer; callers pass print qualities and the resolution selector.
int IntegerOf(ASettingValueResource const& value) {
    return value_cast<AIntegerValue>(value)->GetValue();
}

// With "%0.0f", 600.0 gives "600", without decimals. snprintf cuts a longer result to 63
// characters and ends it with a null.
std::string Format(char const* format, double number) {
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// The output resolution gets the text "dummy value", every other setting the resolution 0 by 0,
// as its only unconditional value and default.
void GivePlaceholderDefault(ASetting& setting) {
    // The type tag has to fit the values added later: the output resolution gets texts as
    // conditional values, the other settings get resolutions.
    if (IsSetting(setting, kQWOutputResolution)) {
        setting.SetDefaultValidValues(MakeValuePick(TextValue(AQWString("dummy value"))));
        setting.SetTypeTag(AQWString(AStringValue::kTypeName));
    } else {
        setting.SetDefaultValidValues(MakeValuePick(ResolutionValue(PMResolution{0, 0})));
        setting.SetTypeTag(AQWString(AResolutionValue::kTypeName));
    }
}

// The companion's only valid value becomes "notapplicable-hidden", and the setting keeps its
// placeholder.
void MakeNotApplicable(ASetting& setting) {
    ASetting* companion = setting.GetEnabledStateSetting(true);
    companion->SetDefaultValidValues(MakeValuePick(ASettingValueResource(
        AIntegerValue::CreateFromParameters(AQWString(kNotApplicableHiddenStateCodeName),
                                            AQWString(), kNotApplicableHiddenState))));
    // Even a hidden setting gets a value and a type tag this way.
    GivePlaceholderDefault(setting);
}

// The setting at index is the one depended on; the dependent is the one being filled.
void AddDependency(AJobSettings& job, JobSetting index, ASetting& dependent) {
    job.AddDependency(GetSetting(index, job), &dependent);
}

}  // namespace

// Adds one conditional pick for each pair of paper type and quality: two paper types with three
// qualities each give six. Whether or not the printer has resolution settings, the setting ends up
// public and without ticket access.
void AJSResolutionInitFunction::operator()(ASetting& setting, AJobSettings& job,
                                           IPrinterInformation& printerInfo) {
    if (!printerInfo.SupportsResolutionSettings()) {
        MakeNotApplicable(setting);
    } else {
        GivePlaceholderDefault(setting);
        // These are the same two settings that the conditions below name; a setting added to the
        // conditions needs a dependency here as well.
        AddDependency(job, kQWPrintQuality, setting);
        AddDependency(job, kQWPaperType, setting);
        ValuePick<ASettingValueResource> const paperTypes = printerInfo.GetPaperTypeValues();
        int const selector = IntegerOf(printerInfo.GetResolutionSelector());
        bool const isColor = IsSetting(setting, kQWInputColorResolution);
        bool const isK = IsSetting(setting, kQWInputKResolution);
        bool const isOutput = IsSetting(setting, kQWOutputResolution);
        ASetting::VariantValueSet condition;
        // Declared outside the loops with 0 by 0, which is what a setting that is none of the
        // three resolution settings gets in every pick.
        PMResolution resolution = {0, 0};
        for (ASettingValueResource const& paperType : paperTypes.values()) {
            // The code string is what the printer information takes to find the paper type's
            // qualities and its media number.
            AQWString const paperCode = paperType.ToCodeString();
            ValuePick<ASettingValueResource> const qualities =
                printerInfo.GetPrintQualityValues(paperCode);
            int const media = printerInfo.GetMediaNumber(paperCode, selector);
            for (ASettingValueResource const& quality : qualities.values()) {
                int const number = IntegerOf(quality);
                // The same two keys are overwritten on every pass, so the condition holds exactly
                // one paper type and one quality when it is used.
                condition[AQWString(kSettingCodeNames[kQWPaperType])] = paperType;
                condition[AQWString(kSettingCodeNames[kQWPrintQuality])] = quality;
                if (isColor) {
                    resolution = printerInfo.GetInputColorResolution(media, number, selector);
                } else if (isK) {
                    resolution = printerInfo.GetInputKResolution(media, number, selector);
                } else if (isOutput) {
                    resolution = printerInfo.GetOutputResolution(media, number, selector);
                }
                if (!isOutput) {
                    SetValidValues(setting, condition, MakeValuePick(ResolutionValue(resolution)));
                } else {
                    // The codes offer names to fall back on: first the quality's code, then the
                    // horizontal resolution as a whole number, such as "600". The bundle's printer
                    // information takes the second when its tree has no output name.
                    std::vector<AQWString> codes;
                    codes.push_back(quality.ToCodeString());
                    codes.push_back(
                        AQWString(std::to_string(SaturatingInt32(resolution.hRes)).c_str()));
                    AQWString name;
                    printerInfo.GetOutputResolutionName(media, number, codes, name);
                    SetValidValues(setting, condition, MakeValuePick(TextValue(name)));
                }
            }
        }
    }
    setting.SetSettingType(kPublicSettingType);
    setting.SetTicketAccess(kTicketNoAccess);
}

// Only the output resolution is worked out. Other settings keep their placeholder and become
// private, unless the printer has no resolution settings, in which case each setting is hidden.
void AJSResolutionSimplifiedInitFunction::operator()(ASetting& setting, AJobSettings& job,
                                                     IPrinterInformation& printerInfo) {
    if (!printerInfo.SupportsResolutionSettings()) {
        MakeNotApplicable(setting);
    } else if (!IsSetting(setting, kQWOutputResolution)) {
        GivePlaceholderDefault(setting);
        setting.SetSettingType(kPrivateSettingType);
        // Leaves before the closing calls, so the ticket access stays as the setting had it.
        return;
    } else {
        GivePlaceholderDefault(setting);
        AddDependency(job, kQWPrintQuality, setting);
        AddDependency(job, kQWPaperType, setting);
        bool const maximumDetail = printerInfo.HasMaximumDetail();
        // Maximum detail joins the dependencies and the conditions only when the printer has it,
        // because a condition that names a setting the job lacks raises AQWNotFoundException.
        if (maximumDetail) AddDependency(job, kQWMaximumDetail, setting);
        ValuePick<ASettingValueResource> const paperTypes = printerInfo.GetPaperTypeValues();
        int const selector = IntegerOf(printerInfo.GetResolutionSelector());
        ASettingValueResource const detailOff(ABooleanValue::CreateFromParameters(false));
        ASettingValueResource const detailOn(ABooleanValue::CreateFromParameters(true));
        AQWString const detailName(kSettingCodeNames[kQWMaximumDetail]);
        ASetting::VariantValueSet condition;
        for (ASettingValueResource const& paperType : paperTypes.values()) {
            AQWString const paperCode = paperType.ToCodeString();
            ValuePick<ASettingValueResource> const qualities =
                printerInfo.GetPrintQualityValues(paperCode);
            int const media = printerInfo.GetMediaNumber(paperCode, selector);
            for (ASettingValueResource const& quality : qualities.values()) {
                int const number = IntegerOf(quality);
                condition[AQWString(kSettingCodeNames[kQWPaperType])] = paperType;
                condition[AQWString(kSettingCodeNames[kQWPrintQuality])] = quality;
                // Must be set again on every pass, since the pass before left it on.
                if (maximumDetail) condition[detailName] = detailOff;
                double const h = printerInfo.GetOutputResolution(media, number, selector).hRes;
                SetValidValues(setting, condition, MakeValuePick(TextValue(Format("%0.0f", h))));
                if (maximumDetail) {
                    // Maximum detail doubles the horizontal resolution: 600 gives "600" with it
                    // off and "1200" with it on, as two picks for the same paper type and quality.
                    ASettingValueResource const doubled = TextValue(Format("%0.0f", h + h));
                    condition[detailName] = detailOn;
                    SetValidValues(setting, condition, MakeValuePick(doubled));
                }
            }
        }
        // Added once per call, after the loops, even when there are no paper types.
        job.AddSetValueHeuristic(AQWString("AJSSetValueSetDefaultHeuristic"),
                                 AQWString(kSettingCodeNames[kQWPrintQuality]),
                                 setting.GetCodeName());
    }
    // Also reached by a hidden setting, which therefore ends up private here but public in
    // AJSResolutionInitFunction.
    setting.SetSettingType(kPrivateSettingType);
    setting.SetTicketAccess(kTicketNoAccess);
}

void AJSDruselResolutionSimplifiedInitFunction::operator()(ASetting& setting, AJobSettings& job,
                                                           IPrinterInformation& printerInfo) {
    // Must run first: it makes the setting private, which would undo the public type set below.
    AJSResolutionSimplifiedInitFunction::operator()(setting, job, printerInfo);
    // Tests only the code name, so an output resolution hidden for lack of resolution settings is
    // made public and renamed too.
    if (IsSetting(setting, kQWOutputResolution)) {
        setting.SetSettingType(kPublicSettingType);
        setting.SetUserName(AQWString(kRenderingResolutionPPI));
    }
}

// The version is set directly as the value, without conditional picks or dependencies, so it does
// not change with other settings. The bundle's printer information gives 0 when its tree has no
// version.
void AJSAppVersionInitFunction::operator()(ASetting& setting, AJobSettings& job,
                                           IPrinterInformation& printerInfo) {
    (void)job;
    ASettingValueResource const version(
        AIntegerValue::CreateFromParameters(static_cast<int>(printerInfo.GetAppVersionNumber())));
    setting.SetValue(version, false, true);
    setting.SetUsedByApplication();
    setting.SetTypeTag(AQWString(AIntegerValue::kTypeName));
    setting.SetSettingType(kPrivateSettingType);
}
