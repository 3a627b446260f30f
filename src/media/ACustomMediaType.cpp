// ACustomMediaType and its profile and calibration records: reading the custom-media
// dictionary, copying and assignment.
#include "media/ACustomMediaType.h"

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

CFStringRef const kNameKey = CFSTR("Name");
CFStringRef const kIDKey = CFSTR("ID");
CFStringRef const kParentIDKey = CFSTR("ParentID");
CFStringRef const kCategoryIDKey = CFSTR("CategoryID");
CFStringRef const kDefaultQualityKey = CFSTR("DefaultQuality");
CFStringRef const kDefaultMaxDetailKey = CFSTR("DefaultMaxDetail");
CFStringRef const kDefaultGlossEnhancerKey = CFSTR("DefaultGlossEnhancer");
CFStringRef const kICCProfilesKey = CFSTR("ICCProfiles");
CFStringRef const kProfileIDByDefaultKey = CFSTR("ProfileIDByDefault");
CFStringRef const kCalibrationInfoKey = CFSTR("CalibrationInfo");

// From here on, the keys found inside a single record: the first four in an "ICCProfiles" entry,
// the last in a "CalibrationInfo" entry.
CFStringRef const kICCNameKey = CFSTR("ICCName");
CFStringRef const kProfileIdNumberKey = CFSTR("ProfileIdNumber");
CFStringRef const kURLKey = CFSTR("URL");
CFStringRef const kGlossEnhancerKey = CFSTR("GlossEnhancer");
CFStringRef const kObsoleteKey = CFSTR("Obsolete");

// Gloss values with a meaning of their own in ContainsGlossyEnhancement; other texts are just
// compared for equality.
CFStringRef const kGlossUndefined = CFSTR("UNDEFINED");
CFStringRef const kGlossInkedArea = CFSTR("INKEDAREA");
CFStringRef const kGlossFullPage = CFSTR("FULLPAGE");

// A required entry: absent raises AQWNotFoundException, another type
// AQWBadParameterException; `out` changes only on success.
template <class T>
void ReadRequired(ADictionary const& dictionary, CFStringRef key, T* out) {
    // Only the exception for a wrong type is translated; the one for an absent key passes through
    // unchanged to the caller.
    try {
        dictionary.GetData(AQWString(key), out);
    } catch (AQWNotReadyException const&) {
        throw AQWBadParameterException();
    }
}

// An optional entry: false, `out` unchanged, when it is absent or of another type.
template <class T>
bool ReadOptional(ADictionary const& dictionary, CFStringRef key, T* out) {
    // Just these two exceptions count as "no value"; others still reach the caller.
    try {
        dictionary.GetData(AQWString(key), out);
        return true;
    } catch (AQWNotFoundException const&) {
        return false;
    } catch (AQWNotReadyException const&) {
        return false;
    }
}

// The records built from the dictionaries of an optional array, in order; entries that are
// no dictionary, or whose record cannot be built, are left out.
template <class Record>
void ReadRecords(ADictionary const& dictionary, CFStringRef key, std::vector<Record>& records) {
    CFArrayRef entries = nullptr;
    // Without the array the list stays as it was, which is empty for a media under construction.
    if (!ReadOptional(dictionary, key, &entries)) return;
    const CFIndex count = CFArrayGetCount(entries);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(entries, i);
        // The null test comes first because CFGetTypeID must not be given null.
        if (entry == nullptr || CFGetTypeID(entry) != CFDictionaryGetTypeID()) continue;
        try {
            // The record is complete before it is appended, so one that throws leaves no partial
            // element. Of three profile entries where the second lacks its URL, the first and
            // third are kept, in that order. Positions in the list therefore need not match
            // positions in the array.
            records.push_back(Record(ADictionary(static_cast<CFDictionaryRef>(entry))));
        } catch (AQWException const&) {
            continue;
        }
    }
}

}  // namespace

// ---- profile records

ACustomMediaType::AProfileInfo::AProfileInfo(ADictionary const& entry) : fProfileID(1) {
    ReadRequired(entry, kICCNameKey, &fProfileName);
    ReadRequired(entry, kProfileIdNumberKey, &fProfileID);
    ReadRequired(entry, kURLKey, &fProfileURL);
    ReadOptional(entry, kGlossEnhancerKey, &fGlossEnhancer);
}

ACustomMediaType::AProfileInfo& ACustomMediaType::AProfileInfo::operator=(
    ADictionary const& entry) {
    // The right side is a finished record, so this calls the record assignment below and not
    // itself again.
    return *this = AProfileInfo(entry);
}

ACustomMediaType::AProfileInfo& ACustomMediaType::AProfileInfo::operator=(
    AProfileInfo const& other) {
    fGlossEnhancer = other.fGlossEnhancer;
    fProfileName = other.fProfileName;
    fProfileURL = other.fProfileURL;
    fProfileID = other.fProfileID;
    return *this;
}

// Uses the same keys as the constructor, so the result can be read back into an equal record.
ADictionary ACustomMediaType::AProfileInfo::GetDictionary() const {
    ADictionary entry;
    entry.SetData(AQWString(kICCNameKey), fProfileName);
    entry.SetData(AQWString(kProfileIdNumberKey), fProfileID);
    entry.SetData(AQWString(kURLKey), fProfileURL);
    entry.SetData(AQWString(kGlossEnhancerKey), fGlossEnhancer);
    return entry;
}

// The order of the tests matters: the two special requests are settled before the general
// comparison. A "FULLPAGE" profile thus serves "INKEDAREA", while a request for "FULLPAGE" needs a
// profile with exactly that text. An empty request matches only a profile whose gloss text is
// empty.
bool ACustomMediaType::AProfileInfo::ContainsGlossyEnhancement(AQWString const& requested) const {
    if (requested == kGlossUndefined) return true;
    if (requested == kGlossInkedArea) return fGlossEnhancer == kGlossFullPage;
    return fGlossEnhancer == requested;
}

// ---- calibration records

ACustomMediaType::ACalibrationInfo::ACalibrationInfo(ADictionary const& entry) : fObsolete(false) {
    // Required, so an entry without the key throws, and ReadRecords leaves it out of the list
    // instead of counting it as not obsolete.
    ReadRequired(entry, kObsoleteKey, &fObsolete);
}

ACustomMediaType::ACalibrationInfo& ACustomMediaType::ACalibrationInfo::operator=(
    ADictionary const& entry) {
    return *this = ACalibrationInfo(entry);
}

ADictionary ACustomMediaType::ACalibrationInfo::GetDictionary() const {
    ADictionary entry;
    entry.SetData(AQWString(kObsoleteKey), fObsolete);
    return entry;
}

// ---- the media record

ACustomMediaType::ACustomMediaType() : fDefaultProfileID(1), fCustomOriginal(nullptr) {}

// Delegates first, so the custom original is null and the factory id empty: the record is
// unresolved until InitializeFactoryOriginal is called. An absent or mistyped required key ends
// construction with an exception.
ACustomMediaType::ACustomMediaType(ADictionary const& dictionary) : ACustomMediaType() {
    ReadRequired(dictionary, kNameKey, &fPaperName);
    ReadRequired(dictionary, kIDKey, &fMediaID);
    ReadRequired(dictionary, kParentIDKey, &fOriginalMediaID);
    ReadRequired(dictionary, kCategoryIDKey, &fCategoryID);
    ReadRequired(dictionary, kDefaultQualityKey, &fQualityDefault);
    ReadRequired(dictionary, kDefaultMaxDetailKey, &fMaxDetailDefault);
    if (!ReadOptional(dictionary, kDefaultGlossEnhancerKey, &fGlossEnhancementDefault)) {
        // The fallback is the value that every profile serves, so a media without a gloss default
        // excludes no profile on that account.
        fGlossEnhancementDefault = AQWString(kGlossUndefined);
    }
    ReadRecords(dictionary, kICCProfilesKey, fProfileList);
    // Must be present even if the profile list is empty; the 1 set by the default constructor does
    // not stand in for it.
    ReadRequired(dictionary, kProfileIDByDefaultKey, &fDefaultProfileID);
    ReadRecords(dictionary, kCalibrationInfoKey, fCalibrationList);
}

ACustomMediaType& ACustomMediaType::operator=(ADictionary const& dictionary) {
    // Reading comes before any change to this object, so an exception here leaves it untouched.
    // The fresh record has no factory id and no custom original, so a media that was resolved
    // before needs InitializeFactoryOriginal again afterwards.
    ACustomMediaType fresh(dictionary);
    ACustomMediaType previous(*this);
    *this = fresh;
    fresh = previous;
    return *this;
}

ACustomMediaType::~ACustomMediaType() = default;

}  // namespace com_qw_dropwell_util_2_3_3
