// The colour-profile setting value: fields, stored form, questions by tag, unique names and
// the CUPS and ColorSync names of its id.
#include "media/AColorSyncProfile.h"

#include <string>
#include <vector>

#include "foundation/AQWExceptions.h"
#include "media/AICCProfileQualifier.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The same text as kTypeName, so the name a profile reports is the one its factory is registered
// under.
const CFStringRef sColorSyncProfileTypeName = CFSTR("AColorSyncProfile");
const CFStringRef kCustomProfileName = CFSTR("custom-profile");
const CFStringRef kURLKey = CFSTR("Profile-URL");
const CFStringRef kIDKey = CFSTR("Profile-ID");
const CFStringRef kAllowedPixelFormatsKey = CFSTR("allowed-formats");
const CFStringRef kUserNameKey = CFSTR("Profile-Name");
// Stands between code name and id; GetUniqueName writes it and FinalizeFromUniqueName splits at
// it.
const UniChar kUniqueNameSeparator = '+';

}  // namespace

AColorSyncProfile::AClassFactory<AColorSyncProfile> AColorSyncProfile::sFactory(
    AColorSyncProfile::kTypeName);
namespace {
// Must follow the definition of sFactory: initialisation runs in order within a source file, and
// Register needs the constructed factory.
const bool sRegistered = (AColorSyncProfile::sFactory.Register(), true);
}  // namespace

// Goes through the registry by type name instead of calling new. The handle owns the object while
// its fields are filled, so an exception in a setter does not leak it.
AColorSyncProfile* AColorSyncProfile::CreateFromParameters(AQWString const& codeName,
                                                           AQWString const& userName,
                                                           AQWString const& url, int profileID,
                                                           int allowedPixelFormats) {
    ASettingValueResource made(ACRSettingValue::Create(kTypeName));
    auto* profile = dynamic_cast<AColorSyncProfile*>(made.get());
    if (profile == nullptr) return nullptr;
    profile->SetCodeName(codeName);
    profile->SetUserName(userName);
    profile->SetURL(url);
    profile->SetID(profileID);
    // SetID leaves the ordinal alone, so the two are set separately to keep them equal.
    profile->SetOrdinalValue(profileID);
    profile->SetAllowedPixelFormats(allowedPixelFormats);
    // Gives up the handle's reference, which now belongs to the caller; otherwise the handle would
    // drop it on return.
    made.release();
    return profile;
}

AColorSyncProfile::~AColorSyncProfile() = default;

// The base part is built first. The fields are copied only when there is a source and no decoder;
// a parameter with both returns early.
void AColorSyncProfile::FinalConstruct(AConstructParam* param) {
    AOrdinalValue::FinalConstruct(param);
    if (param == nullptr || param->fDecoder != nullptr || param->fSource == nullptr) return;
    auto const* source = dynamic_cast<AColorSyncProfile const*>(param->fSource);
    if (source == nullptr) throw AQWInternalException();
    fAllowedPixelFormats = source->fAllowedPixelFormats;
    fURL = source->fURL;
    fProfileID = source->fProfileID;
    // The mark travels with the id, so a copy of a changed profile has the same "+" piece in its
    // unique name.
    fIDChanged = source->fIDChanged;
}

AQWString AColorSyncProfile::GetTypeName() const {
    return AQWString(sColorSyncProfileTypeName);
}

// A profile with code name "photo" whose id was changed to 12 gives "photo+12"; with the id
// unchanged it gives "photo".
AQWString AColorSyncProfile::GetUniqueName() const {
    AQWString name = GetCodeName();
    if (!fIDChanged) return name;
    name.Append(kUniqueNameSeparator);
    name.Append(std::to_string(fProfileID).c_str());
    return name;
}

// Reverses GetUniqueName: "photo+12" splits into "photo" and "12", and the id becomes 12. Only the
// id is taken here; the code name is not set. A name without the separator changes nothing.
void AColorSyncProfile::FinalizeFromUniqueName(AQWString const& name) {
    if (name.Find(kUniqueNameSeparator, 0, true, false) == AQWString::kNotFound) return;
    std::vector<AQWString> pieces;
    name.ParseDelimitedString(kUniqueNameSeparator, pieces);
    // Without a second piece there is no id to read, and the present one stays.
    if (pieces.size() < 2) return;
    // The id was in the name only because it had been changed: keep it marked so, or the
    // next unique name would drop it.
    ChangeOriginalID(CFStringGetIntValue(pieces[1].GetCFString()));
}

// The base attributes go in first, then this class adds its four. URL, id, formats and the custom
// flag are read through virtual getters, so an override shows in the result.
void AColorSyncProfile::GetAttributes(ADictionary& attributes) const {
    AOrdinalValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kProfileURLTag), GetURL());
    attributes.SetData(AQWString(kProfileIDTag), GetID());
    attributes.SetData(AQWString(kProfileAllowedPixelFormatTag), GetAllowedPixelFormats());
    attributes.SetData(AQWString(kProfileIsCustomTag), IsCustom());
}

// Each of the three typed lookups answers just the tags of its own type and leaves other tags to
// the base. Asking for the id as a string therefore ends in the base class.
bool AColorSyncProfile::GetStringForKey(AQWString const& tag, AQWString& out) const {
    if (tag == kProfileURLTag) {
        out = GetURL();
        return true;
    }
    return AOrdinalValue::GetStringForKey(tag, out);
}

bool AColorSyncProfile::GetBooleanForKey(AQWString const& tag, bool& out) const {
    if (tag == kProfileIsCustomTag) {
        out = IsCustom();
        return true;
    }
    return AOrdinalValue::GetBooleanForKey(tag, out);
}

bool AColorSyncProfile::GetIntegerForKey(AQWString const& tag, int& out) const {
    if (tag == kProfileIDTag) {
        out = fProfileID;
        return true;
    }
    if (tag == kProfileAllowedPixelFormatTag) {
        out = fAllowedPixelFormats;
        return true;
    }
    return AOrdinalValue::GetIntegerForKey(tag, out);
}

// The mark for a changed id is not among the keys written here.
void AColorSyncProfile::Serialize(ISettingValueCoder* coder) const {
    AOrdinalValue::Serialize(coder);
    coder->WriteURLForKey(AQWString(kURLKey), fURL);
    coder->WriteIntegerForKey(AQWString(kIDKey), fProfileID);
    coder->WriteIntegerForKey(AQWString(kAllowedPixelFormatsKey), fAllowedPixelFormats);
}

void AColorSyncProfile::Deserialize(ISettingValueDecoder const* decoder) {
    AOrdinalValue::Deserialize(decoder);
    decoder->ReadIntegerForKey(AQWString(kIDKey), fProfileID);
    // Done after the base has decoded, so the id takes precedence over an ordinal set there.
    SetOrdinalValue(fProfileID);
    AQWString userName;
    // The user name is replaced only on a successful read; otherwise the one from the base
    // decoding stays.
    if (decoder->ReadStringForKey(AQWString(kUserNameKey), userName) == kDecodeRead) {
        SetUserName(userName);
        SetIsRuntimeUserName(false);
    }
    decoder->ReadURLForKey(AQWString(kURLKey), fURL);
    const AQWString formatsKey(kAllowedPixelFormatsKey);
    // The single integer is tried first. Only a wrong type leads on to the array form; a
    // successful read or an absent key ends here.
    if (decoder->ReadIntegerForKey(formatsKey, fAllowedPixelFormats) != kDecodeWrongType) return;
    std::vector<int> formats;
    if (decoder->ReadArrayOfIntegersForKey(formatsKey, formats) != kDecodeRead) return;
    // The array's formats are merged into one mask: starting from 0, the entries 1 and 4 give 5.
    // Bits already set are kept.
    for (int format : formats) fAllowedPixelFormats |= format;
}

void AColorSyncProfile::SetURL(AQWString const& url) {
    fURL = url;
}

// Has the same effect as SetURL: unlike a changed id, a changed URL leaves no mark.
void AColorSyncProfile::ChangeOriginalURL(AQWString const& url) {
    fURL = url;
}

AQWString AColorSyncProfile::GetURL() const {
    return fURL;
}

AQWString AColorSyncProfile::GetProfileURLString() const {
    return GetURL();
}

void AColorSyncProfile::SetID(int profileID) {
    fProfileID = profileID;
}

// The mark is set even when the new id equals the old one, and SetID does not clear it.
void AColorSyncProfile::ChangeOriginalID(int profileID) {
    fProfileID = profileID;
    fIDChanged = true;
}

int AColorSyncProfile::GetID() const {
    return fProfileID;
}

void AColorSyncProfile::SetAllowedPixelFormats(int formats) {
    fAllowedPixelFormats = formats;
}

int AColorSyncProfile::GetAllowedPixelFormats() const {
    return fAllowedPixelFormats;
}

// One common bit is enough. With mask 5, format 4 passes and 2 does not; the combined format 6
// passes because it shares bit 4. Format 0 never passes.
bool AColorSyncProfile::IsPixelFormatAllowed(int format) const {
    return (fAllowedPixelFormats & format) != 0;
}

bool AColorSyncProfile::IsCustom() const {
    return GetCodeName() == kCustomProfileName;
}

AQWString AColorSyncProfile::GetCupsICCProfileQualifier() const {
    return AICCProfileQualifier::FromProfileID(GetID());
}

int AColorSyncProfile::GetIdFromQualifier(AQWString const& qualifier) {
    return AICCProfileQualifier::ToProfileID(qualifier);
}

// Converts in two steps, id to qualifier and qualifier to ColorSync id, so an id outside the
// qualifier's range raises here too.
UInt32 AColorSyncProfile::GetCMProfileID() const {
    return AICCProfileQualifier::ColorSyncProfileID(GetCupsICCProfileQualifier());
}

// Ids and URLs play no part: two profiles with different files are equal here if their code names
// match.
bool CompareProfilesByCodeName(ASettingValueResource const& a, ASettingValueResource const& b) {
    return a.ToCodeString() == b.ToCodeString();
}

// value_cast raises on an empty handle or another class, so neither pointer is tested for null.
bool CompareProfilesByID(ASettingValueResource const& a, ASettingValueResource const& b) {
    AColorSyncProfile const* first = value_cast<AColorSyncProfile>(a);
    AColorSyncProfile const* second = value_cast<AColorSyncProfile>(b);
    return first->GetID() == second->GetID();
}

}  // namespace com_qw_dropwell_util_2_3_3
