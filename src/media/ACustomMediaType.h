// ACustomMediaType: a media type that the user derived from one of the printer's own or from
// another custom media, read from the custom-media dictionary that the driver's modules hand
// over, with its ICC-profile and calibration records; resolving its derivation chain, its
// factory media and its best profile, and matching placeholder paper-type names against it.
#ifndef QW_MEDIA_ACUSTOMMEDIATYPE_H
#define QW_MEDIA_ACUSTOMMEDIATYPE_H

#include <vector>

#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class AJobSettings;
class ASettingValueResource;

class ACustomMediaType {
public:
    // One entry of "ICCProfiles": a profile made for the media. A required key that is absent
    // raises AQWNotFoundException, one of another type AQWBadParameterException; an optional
    // one that is absent or of another type takes its default.
    class AProfileInfo {
    public:
        explicit AProfileInfo(ADictionary const& entry);
        AProfileInfo(AProfileInfo const& other) = default;
        // Builds a record first: on failure this one is unchanged.
        AProfileInfo& operator=(ADictionary const& entry);
        AProfileInfo& operator=(AProfileInfo const& other);

        int GetProfileID() const { return fProfileID; }
        AQWString GetProfileURL() const { return fProfileURL; }
        AQWString GetProfileName() const { return fProfileName; }
        // "ICCName", "ProfileIdNumber", "URL", "GlossEnhancer" (also when empty).
        ADictionary GetDictionary() const;
        // "UNDEFINED" is served by every profile; "INKEDAREA" by a "FULLPAGE" profile;
        // anything else by a profile made for exactly that text.
        bool ContainsGlossyEnhancement(AQWString const& requested) const;

    private:
        AQWString fGlossEnhancer;
        AQWString fProfileName;
        AQWString fProfileURL;
        int fProfileID;
    };

    // One entry of "CalibrationInfo"; only whether it is obsolete is kept.
    class ACalibrationInfo {
    public:
        explicit ACalibrationInfo(bool obsolete) : fObsolete(obsolete) {}
        explicit ACalibrationInfo(ADictionary const& entry);
        ACalibrationInfo(ACalibrationInfo const& other) = default;
        ACalibrationInfo& operator=(ACalibrationInfo const& other) = default;
        // Builds a record first: on failure this one is unchanged.
        ACalibrationInfo& operator=(ADictionary const& entry);

        bool IsObsoleted() const { return fObsolete; }
        ADictionary GetDictionary() const;

    private:
        bool fObsolete;
    };

    ACustomMediaType();
    // Reads a custom-media dictionary. A required key ("Name", "ID", "ParentID", "CategoryID",
    // "DefaultQuality", "DefaultMaxDetail", "ProfileIDByDefault") that is absent raises
    // AQWNotFoundException, one of another type AQWBadParameterException; an optional one of
    // another type takes its default; list entries that cannot be read are left out.
    explicit ACustomMediaType(ADictionary const& dictionary);
    // Copies share the custom original with their source.
    ACustomMediaType(ACustomMediaType const& other) = default;
    ACustomMediaType& operator=(ACustomMediaType const& other) = default;
    // Replaces the whole record by a fresh one read from the dictionary (unresolved); on
    // failure the record is unchanged.
    ACustomMediaType& operator=(ADictionary const& dictionary);
    virtual ~ACustomMediaType();

    AQWString GetPaperName() const { return fPaperName; }
    AQWString GetMediaID() const { return fMediaID; }
    AQWString GetOriginalMediaID() const { return fOriginalMediaID; }
    // Empty until InitializeFactoryOriginal.
    AQWString GetFactoryOriginalMediaID() const { return fFactoryOriginalMediaID; }
    AQWString GetCategoryID() const { return fCategoryID; }
    AQWString GetQualityDefault() const { return fQualityDefault; }
    AQWString GetMaxDetailDefault() const { return fMaxDetailDefault; }
    AQWString GetGlossEnhancementDefault() const { return fGlossEnhancementDefault; }
    std::vector<AProfileInfo> const& GetProfileList() const { return fProfileList; }
    std::vector<ACalibrationInfo> const& GetCalibrationList() const { return fCalibrationList; }

    // The first media of the list whose media id is this one's original media id, or null.
    ACustomMediaType* FindCustomOriginal(std::vector<ACustomMediaType>& list);
    // Sets the factory original media id (the root of the derivation chain) and the custom
    // original (an element of `list`, or null) of this media and of the media it derives
    // from; a resolved media is left alone. The custom original points into `list`: the list
    // must outlive every use of this record and its copies, and keep its elements in place
    // (no growing, shrinking or reallocation). A chain that loops back stops at the media
    // whose original is already being resolved: its factory original media id becomes its
    // own original media id and its custom original stays null.
    void InitializeFactoryOriginal(std::vector<ACustomMediaType>& list);

    // The profile for a gloss-enhancement value: 2 when a profile serves it, 1 when the
    // default profile id was taken, 0 when nothing was chosen, with the profile id and URL.
    // The media it derives from is asked when this one answers below 2; its answer counts
    // only when its level is higher. No media of the chain is asked twice.
    int FindBestProfile(AQWString const& glossEnhancement, int& profileID,
                        AQWString& profileURL) const;
    // The value of the job's "QWPaperType" setting (among its valid values, in reference
    // order) whose printer id is this media's factory original media id. A job without the
    // setting, or no such value, raises AQWNotFoundException; an empty value or one that is no
    // paper type AQWBadParameterException, as does a null job.
    ASettingValueResource GetFactoryMedia(AJobSettings const* jobSettings) const;

    // The tests of the parts of a placeholder paper-type name ("dummy-" then "key_value"
    // parts joined by "-"). "Profile": "true" when the media has ICC profiles, "false" when it
    // has none (the job is not used).
    bool IsValueValidForProfile(AQWString const& value,
                                AJobSettings const* jobSettings = nullptr) const;
    // "BlackInk", "Borderless": whether the value is a valid value of the job's
    // "QWPaperTypeSupportsBlackInk" or "QWPaperTypeSupportsBorderless" setting when the paper
    // type is this media's factory media; any failure of the library's family answers false.
    bool IsValueValidForBlackInk(AQWString const& value, AJobSettings const* jobSettings) const;
    bool IsValueValidForBorderless(AQWString const& value, AJobSettings const* jobSettings) const;
    // Dispatches on "Borderless", "BlackInk" and "Profile"; any other key answers false.
    bool IsValueValidForAttribute(AQWString const& key, AQWString const& value,
                                  AJobSettings const* jobSettings) const;
    // Whether a placeholder paper-type name fits this media: false for a null job, and for a
    // name that does not begin with "dummy-" (exact case); true when every part passes.
    bool MatchCustomMediaToDummyName(AQWString const& name, AJobSettings const* jobSettings) const;

private:
    // This media's own answer to FindBestProfile; `final` tells that the media derived from
    // must not be asked.
    int OwnBestProfile(AQWString const& glossEnhancement, int& profileID, AQWString& profileURL,
                       bool& final) const;
    bool IsValueValidForPaperTypeSetting(CFStringRef settingName, AQWString const& value,
                                         AJobSettings const* jobSettings) const;

    AQWString fPaperName;
    AQWString fMediaID;
    AQWString fOriginalMediaID;
    AQWString fCategoryID;
    AQWString fQualityDefault;
    AQWString fMaxDetailDefault;
    AQWString fGlossEnhancementDefault;
    std::vector<AProfileInfo> fProfileList;
    int fDefaultProfileID;
    std::vector<ACalibrationInfo> fCalibrationList;
    AQWString fFactoryOriginalMediaID;
    // Not owned: an element of the list given to InitializeFactoryOriginal.
    ACustomMediaType* fCustomOriginal;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
