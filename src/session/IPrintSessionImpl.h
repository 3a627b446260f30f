// IPrintSessionImpl: the operations behind an APrintSession. Objects exist only as
// ASharedObject<APrintSessionImpl>, which supplies AddRef, Release and Clone.
#ifndef QW_SESSION_IPRINTSESSIONIMPL_H
#define QW_SESSION_IPRINTSESSIONIMPL_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <cstdint>

#include "foundation/AQWString.h"
#include "session/APageFormat.h"
#include "session/APaper.h"
#include "tickets/AOstrelTicket.h"

struct ppd_file_s;

namespace com_qw_dropwell_util_2_3_3 {
class AJobSettings;
class ISettingsContainer;
}  // namespace com_qw_dropwell_util_2_3_3

class IPrintSessionImpl {
public:
    virtual int64_t AddRef() const = 0;
    virtual int64_t Release() const = 0;
    // True when the implementation holds the session.
    virtual bool Initialize(PMPrintSession session, PMPrintSettings printSettings,
                            PMPageFormat pageFormat, ppd_file_s* ppd) = 0;
    // One reference for the caller, or null.
    virtual com_qw_dropwell_util_2_3_3::ISettingsContainer* QueryPrintSettingsContainer() = 0;
    // Owned by the caller, or null.
    virtual com_qw_dropwell_util_2_3_3::AJobSettings* CreateJobSettingsFromCache() const = 0;
    virtual com_qw_dropwell_util_2_3_3::APageFormat GetPageFormat() const = 0;
    virtual PMPrintSession GetPMPrintSession() const = 0;
    // Borrowed from the session, or null.
    virtual ppd_file_s* GetPPD() const = 0;
    // The caller releases it; null when there is none.
    virtual CFBundleRef CopyPDEBundle() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetCurrentPrinterName() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetCurrentPrinterMakeAndModelName() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetCurrentPrinterURI() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetPrinterVersion() const = 0;
    virtual bool GetPaperByID(com_qw_dropwell_util_2_3_3::AQWString const& id,
                              com_qw_dropwell_util_2_3_3::APaper& paper) const = 0;
    virtual bool TicketsPresent() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AOstrelTicket GetPageFormatTicket() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AOstrelTicket GetPrintSettingsTicket() const = 0;
    virtual ~IPrintSessionImpl() {}
};

#endif
