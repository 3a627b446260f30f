// ACustomMediaType against a job's settings: the factory media and placeholder paper-type
// names.
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "foundation/AQWExceptions.h"
#include "media/ACustomMediaType.h"
#include "values/APaperType.h"
#include "values/ASettingValueResource.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// A placeholder name is the prefix followed by key_value parts joined by '-', so its tail has the
// form key_value-key_value. MatchCustomMediaToDummyName splits first by this delimiter and then by
// the next one.
const UniChar kAttributeDelimiter = '-';
const UniChar kAttributeValueDelimiter = '_';
CFStringRef const kAttributeBorderlessKey = CFSTR("Borderless");
CFStringRef const kAttributeBlackInkKey = CFSTR("BlackInk");
CFStringRef const kAttributeProfileKey = CFSTR("Profile");
CFStringRef const kSettingNameBorderless = CFSTR("QWPaperTypeSupportsBorderless");
CFStringRef const kSettingNameBlackInk = CFSTR("QWPaperTypeSupportsBlackInk");

}  // namespace

// Finds the paper type whose printer ID equals fFactoryOriginalMediaID. InitializeFactoryOriginal
// fills that field by walking the derivation chain, so it has to run before this lookup. Failure
// is raised, not returned: a null jobSettings and an ID that matches no paper type throw different
// exceptions.
ASettingValueResource ACustomMediaType::GetFactoryMedia(AJobSettings const* jobSettings) const {
    if (jobSettings == nullptr) throw AQWBadParameterException();
    ASetting* paperType =
        jobSettings->SettingFromCodeName(AQWString(kSettingCodeNames[kQWPaperType]));
    for (auto const& entry : paperType->GetAllValidValues(true)) {
        APaperType const* candidate = value_cast<APaperType>(entry.second);
        if (candidate->GetPrinterID() == fFactoryOriginalMediaID) return entry.second;
    }
    throw AQWNotFoundException();
}

bool ACustomMediaType::IsValueValidForPaperTypeSetting(CFStringRef settingName,
                                                       AQWString const& value,
                                                       AJobSettings const* jobSettings) const {
    if (jobSettings == nullptr) return false;
    // GetFactoryMedia throws when no paper type fits this media. Here that means no value can be
    // valid, so the exception becomes false instead of reaching the caller.
    try {
        const AQWString name(settingName);
        if (!jobSettings->SettingExists(name)) return false;
        ASetting* setting = jobSettings->SettingFromCodeName(name);
        ASetting::VariantValueSet dependencies;
        // The valid values are asked for as if the factory media were the chosen paper type. The
        // answer therefore concerns this custom media and does not depend on the paper type now
        // selected in the job.
        dependencies[AQWString(kSettingCodeNames[kQWPaperType])] = GetFactoryMedia(jobSettings);
        const ValuePick<ASettingValueResource> pick =
            setting->ResolveValueReferencePick(setting->GetValidValues(dependencies));
        for (ASettingValueResource const& choice : pick.values()) {
            if (choice.ToCodeString() == value) return true;
        }
        return false;
    } catch (AQWException const&) {
        return false;
    }
}

bool ACustomMediaType::IsValueValidForBlackInk(AQWString const& value,
                                               AJobSettings const* jobSettings) const {
    return IsValueValidForPaperTypeSetting(kSettingNameBlackInk, value, jobSettings);
}

bool ACustomMediaType::IsValueValidForBorderless(AQWString const& value,
                                                 AJobSettings const* jobSettings) const {
    return IsValueValidForPaperTypeSetting(kSettingNameBorderless, value, jobSettings);
}

// Sends one placeholder attribute to the check for its key. Borderless and BlackInk are looked up
// in the job's settings, while Profile is answered from this media's own profile list. An unknown
// key yields false, which makes the whole placeholder name fail to match.
bool ACustomMediaType::IsValueValidForAttribute(AQWString const& key, AQWString const& value,
                                                AJobSettings const* jobSettings) const {
    if (key == kAttributeBorderlessKey) return IsValueValidForBorderless(value, jobSettings);
    if (key == kAttributeBlackInkKey) return IsValueValidForBlackInk(value, jobSettings);
    if (key == kAttributeProfileKey) return IsValueValidForProfile(value, jobSettings);
    return false;
}

// True when each attribute in the placeholder name holds for this media. The first attribute that
// is malformed or does not hold ends the search with false.
bool ACustomMediaType::MatchCustomMediaToDummyName(AQWString const& name,
                                                   AJobSettings const* jobSettings) const {
    if (jobSettings == nullptr || name.IsEmpty()) return false;
    const AQWString prefix(kCustomDummmyMediaPrefix);
    // Only a placeholder name is matched: the prefix itself is compared, so that another name
    // fits nothing and a short one raises nothing.
    if (name.Length() < prefix.Length() || !(name.GetSubString(0, prefix.Length()) == prefix)) {
        return false;
    }
    const AQWString rest = name.GetSubString(prefix.Length(), name.Length() - prefix.Length());
    std::vector<AQWString> parts;
    rest.ParseDelimitedString(kAttributeDelimiter, parts);
    for (AQWString const& part : parts) {
        std::vector<AQWString> pieces;
        part.ParseDelimitedString(kAttributeValueDelimiter, pieces);
        // A part must split into exactly a key and a value; a part with two value delimiters gives
        // three pieces and is refused. The check also guards the two indexed reads that follow.
        if (pieces.size() != 2) return false;
        if (!IsValueValidForAttribute(pieces[0], pieces[1], jobSettings)) return false;
    }
    return true;
}

}  // namespace com_qw_dropwell_util_2_3_3
