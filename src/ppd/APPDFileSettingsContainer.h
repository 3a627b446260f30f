// APPDFileSettingsContainer: a read-only settings container over a PPD opened with libcups.
// The installable options are read from the default choice the PPD declares for the option of
// the setting's code name; any setting is present when the PPD has an option of its code name;
// every write is refused. The container either borrows the PPD (its caller keeps it open and
// closes it) or shares a counted holder of it (the PPD stays open while any holder lives).
#ifndef QW_PPD_APPDFILESETTINGSCONTAINER_H
#define QW_PPD_APPDFILESETTINGSCONTAINER_H

#include <CoreFoundation/CoreFoundation.h>

#include <memory>

#include "containers/ASettingsContainerBase.h"
#include "containers/ASharedObject.h"
#include "values/SettingValueConstants.h"  // kPPDTrue, kPPDFalse

struct ppd_file_s;

namespace com_qw_dropwell_util_2_3_3 {

// A counted holder of an opened PPD: the one that opened it makes it with ppdClose as its
// deleter (OpenPPDFileHolder), so the PPD is closed when the last holder lets it go.
typedef std::shared_ptr<ppd_file_s> APPDFileHolder;

// Opens the file with libcups into a holder that closes it; an empty holder when it fails.
APPDFileHolder OpenPPDFileHolder(char const* path);

class APPDFileSettingsContainer : public ASettingsContainerBase {
public:
    // One reference for the caller; null for a null PPD or when it cannot be made. The PPD is
    // borrowed: it must stay open while the container and its clones live.
    static ISettingsContainer* Create(ppd_file_s* ppd);
    // The same over a shared PPD: the container and each clone hold it, so it stays open as
    // long as any of them lives, whatever becomes of the holder passed in.
    static ISettingsContainer* Create(APPDFileHolder const& ppd);

    IKeyValueAccessor* QueryKeyValueAccessor() const override;

    void RegisterAll() override;
    void UnregisterAll() override;
    // False, value untouched: only the installable options are read.
    bool StandardReader(ASetting const& setting, AQWString const& key,
                        ASettingValueResource& value) const override;
    // False: nothing is ever stored.
    bool StandardWriter(ASetting const& setting, AQWString const& key,
                        ASettingValueResource const& value) override;
    // Whether the PPD has an option of that keyword (libcups's lookup, any letter case).
    bool StandardProber(ASetting const& setting, AQWString const& key) const override;

    // A copy of the setting's value that the option's default choice selects: for a boolean
    // setting true exactly for "True", else the value of that code name. False, value
    // untouched, when the PPD has no such option or the setting no such value.
    virtual bool InstallableOptionsReader(ASetting const& setting, AQWString const& key,
                                          ASettingValueResource& value) const;
    virtual ppd_file_s* GetPPDFile() const = 0;

protected:
    APPDFileSettingsContainer() = default;
    APPDFileSettingsContainer(APPDFileSettingsContainer const& other) = default;
};

class ACRPPDFileSettingsContainer : public APPDFileSettingsContainer {
public:
    // Borrows the PPD.
    explicit ACRPPDFileSettingsContainer(ppd_file_s* ppd);
    // Shares the holder's PPD.
    explicit ACRPPDFileSettingsContainer(APPDFileHolder const& ppd);
    // The same PPD, borrowed or shared as the other holds it; the handlers are registered anew.
    ACRPPDFileSettingsContainer(ACRPPDFileSettingsContainer const& other);
    ~ACRPPDFileSettingsContainer() override;

    ppd_file_s* GetPPDFile() const override;

private:
    // A shared PPD with its count; a borrowed one without (an empty owner).
    APPDFileHolder fPPD;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
