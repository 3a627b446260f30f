// APrintSessionImpl: the print session with what needs an opened PPD and the settings
// containers.
#ifndef QW_SESSION_APRINTSESSIONIMPL_H
#define QW_SESSION_APRINTSESSIONIMPL_H

#include "containers/ASharedObject.h"
#include "ppd/APPDFileSettingsContainer.h"
#include "session/APrintSessionImplBase.h"

namespace com_qw_dropwell_util_2_3_3 {

// The PPD the session opens itself is held by a counted holder that the PPD-file containers
// it hands out share: it is closed when the session and every such container are gone, so a
// container stays valid after the last session handle. The caller's PPD and the one the
// session data share are borrowed: their owners keep them open while the containers live.
class APrintSessionImpl : public APrintSessionImplBase {
public:
    APrintSessionImpl() noexcept = default;
    // Starts without the PPD the source opened itself: the copy opens its own on demand.
    APrintSessionImpl(APrintSessionImpl const& other) noexcept : APrintSessionImplBase(other) {}
    APrintSessionImpl& operator=(APrintSessionImpl const&) = delete;
    // Lets go of the PPD the session opened itself (closed unless a container still holds it).
    ~APrintSessionImpl() override;

    // The caller's PPD, else the one this session opened, else one the session data share,
    // else the current printer's description file, opened and kept. Valid while the session
    // lives (the caller's and the shared one: while their owners keep them open).
    ppd_file_s* GetPPD() const override;
    // The PPD-file part shares the session's own PPD (see above).
    ISettingsContainer* QueryPrintSettingsContainer() override;
    AJobSettings* CreateJobSettingsFromCache() const override;
    // The page format held, else one over the page-format ticket; AQWInternalException when
    // there is neither.
    APageFormat GetPageFormat() const override;
    // The PPD's "FileVersion"; empty on any failure.
    AQWString GetPrinterVersion() const override;

    ISettingsContainer* QueryDictionaryContainer();
    // Over GetPPD(); the session's own PPD is shared with the container, any other borrowed.
    ISettingsContainer* QueryPPDFileContainer();
    // The current printer's description URL, the caller releases it; null without one.
    CFURLRef CopyPPDUrl() const;

private:
    ppd_file_s* GetSharedPPD() const;
    ppd_file_s* OpenDescriptionFile() const;

    mutable APPDFileHolder fOwnPPD;
};

}  // namespace com_qw_dropwell_util_2_3_3

// A clone that could not retain every object it copied answers null.
template <>
ASharedObject<com_qw_dropwell_util_2_3_3::APrintSessionImpl>*
ASharedObject<com_qw_dropwell_util_2_3_3::APrintSessionImpl>::Clone() const;

#endif
