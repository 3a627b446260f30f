// APrintSessionImpl: the print session with what needs an opened PPD and the settings
// containers.
#ifndef QW_SESSION_APRINTSESSIONIMPL_H
#define QW_SESSION_APRINTSESSIONIMPL_H

#include "containers/ASharedObject.h"
#include "session/APrintSessionImplBase.h"

namespace com_qw_dropwell_util_2_3_3 {

// The PPD keyword that names the printer's job-settings cache file.
extern "C" const CFStringRef kJobSettingsCacheKey;

class APrintSessionImpl : public APrintSessionImplBase {
public:
    APrintSessionImpl() noexcept : fOwnPPD(nullptr) {}
    // Never copies the PPD the source opened itself (it would be closed twice).
    APrintSessionImpl(APrintSessionImpl const& other) noexcept
        : APrintSessionImplBase(other), fOwnPPD(nullptr) {}
    APrintSessionImpl& operator=(APrintSessionImpl const&) = delete;
    // Closes the PPD the session opened itself.
    ~APrintSessionImpl() override;

    // The caller's PPD, else the one this session opened, else one the session data share,
    // else the current printer's description file, opened and kept.
    ppd_file_s* GetPPD() const override;
    ISettingsContainer* QueryPrintSettingsContainer() override;
    AJobSettings* CreateJobSettingsFromCache() const override;
    // The page format held, else one over the page-format ticket; AQWInternalException when
    // there is neither.
    APageFormat GetPageFormat() const override;
    // The PPD's "FileVersion"; empty on any failure.
    AQWString GetPrinterVersion() const override;

    ISettingsContainer* QueryDictionaryContainer();
    ISettingsContainer* QueryPPDFileContainer();
    // The current printer's description URL, the caller releases it; null without one.
    CFURLRef CopyPPDUrl() const;

private:
    ppd_file_s* GetSharedPPD() const;
    ppd_file_s* OpenDescriptionFile() const;

    mutable ppd_file_s* fOwnPPD;
};

}  // namespace com_qw_dropwell_util_2_3_3

// A clone that could not retain every object it copied answers null.
template <>
ASharedObject<com_qw_dropwell_util_2_3_3::APrintSessionImpl>*
ASharedObject<com_qw_dropwell_util_2_3_3::APrintSessionImpl>::Clone() const;

#endif
