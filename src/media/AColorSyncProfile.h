// AColorSyncProfile: the value of the colour-profile setting: one ICC profile with the URL of
// its file, its profile id (also its ordinal and the source of its CUPS qualifier and ColorSync
// profile id) and the pixel formats it may be used for; and the registerer that makes a
// profile the current profile of the printer's ColorSync device.
#ifndef QW_MEDIA_ACOLORSYNCPROFILE_H
#define QW_MEDIA_ACOLORSYNCPROFILE_H

#include <MacTypes.h>

#include "foundation/AQWString.h"
#include "values/AOrdinalValue.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class AColorSyncProfile : public AOrdinalValue {
public:
    static constexpr char kTypeName[] = "AColorSyncProfile";
    static AClassFactory<AColorSyncProfile> sFactory;

    // Finds the printer's ColorSync device by one of its localized names, once.
    class ACustomProfileRegisterer {
    public:
        explicit ACustomProfileRegisterer(AQWString const& printerName);
        virtual ~ACustomProfileRegisterer();

        // Whether the device keeps the profile's file under the profile's ColorSync id.
        bool IsProfileCurrentProfile(AColorSyncProfile const* profile) const;
        // Makes the profile's file the device's profile under its ColorSync id, for every user
        // of this host (kCFPreferencesAnyUser, kCFPreferencesCurrentHost), unless it already
        // is. Only a file URL naming a regular file by its canonical absolute path of at most
        // 1023 bytes is handed to ColorSync; anything else answers false without calling it.
        bool SetCurrentProfile(AColorSyncProfile const* profile);

        // 0 when no printer device carries the name.
        UInt32 GetDeviceID() const { return fDeviceID; }

    private:
        UInt32 fDeviceID;
    };

    // A new profile with one reference for the caller, or null when the registry makes no
    // profile. The id is also the ordinal.
    static AColorSyncProfile* CreateFromParameters(AQWString const& codeName,
                                                   AQWString const& userName, AQWString const& url,
                                                   int profileID, int allowedPixelFormats);

    AColorSyncProfile() = default;
    ~AColorSyncProfile() override;

    // After the ordinal value's construction: copies URL, id, pixel formats and the id-changed
    // mark from a source, which must be a colour profile (AQWInternalException otherwise).
    void FinalConstruct(AConstructParam* param);

    AQWString GetTypeName() const override;
    // The code name, followed by "+" and the id once the id was changed.
    AQWString GetUniqueName() const override;
    // A "+" piece after the code name is a changed id.
    void FinalizeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetStringForKey(AQWString const& tag, AQWString& out) const override;
    bool GetBooleanForKey(AQWString const& tag, bool& out) const override;
    bool GetIntegerForKey(AQWString const& tag, int& out) const override;
    // "Profile-URL", "Profile-ID", "allowed-formats" after the ordinal value's keys.
    void Serialize(ISettingValueCoder* coder) const override;
    // Also reads "Profile-Name" as the user name; "allowed-formats" may be an array of
    // formats; the ordinal becomes the id.
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual void SetURL(AQWString const& url);
    virtual void ChangeOriginalURL(AQWString const& url);
    virtual AQWString GetURL() const;
    virtual AQWString GetProfileURLString() const;
    // Sets the id alone (not the ordinal, not the changed mark).
    virtual void SetID(int profileID);
    // Sets the id and marks it changed, which puts it into the unique name.
    virtual void ChangeOriginalID(int profileID);
    virtual int GetID() const;
    virtual void SetAllowedPixelFormats(int formats);
    virtual int GetAllowedPixelFormats() const;
    // Whether the mask and the format share a bit.
    virtual bool IsPixelFormatAllowed(int format) const;
    // Whether the code name is exactly "custom-profile".
    virtual bool IsCustom() const;

    // The id's CUPS qualifier; an id outside 0 to 44459 raises AQWInternalException.
    AQWString GetCupsICCProfileQualifier() const;
    // The id a qualifier stands for; -1 for a text that is no qualifier.
    static int GetIdFromQualifier(AQWString const& qualifier);
    // The ColorSync profile id of the qualifier.
    UInt32 GetCMProfileID() const;

private:
    AQWString fURL;
    int fProfileID = 0;
    int fAllowedPixelFormats = 0;
    bool fIDChanged = false;
};

// Whether the two values have the same code name (values of any class).
bool CompareProfilesByCodeName(ASettingValueResource const& a, ASettingValueResource const& b);
// Whether the two colour profiles have the same id; an empty handle or another class raises
// AQWBadParameterException.
bool CompareProfilesByID(ASettingValueResource const& a, ASettingValueResource const& b);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
