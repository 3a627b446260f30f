// APrintSession: the value handle through which a print dialog extension or the printer module
// reads its Printing Manager session: tickets, page format, paper, current printer, PPD, the
// print-settings container and a job restored from the printer's cache.
#ifndef QW_SESSION_APRINTSESSION_H
#define QW_SESSION_APRINTSESSION_H

#include "session/IPrintSessionImpl.h"

#pragma GCC visibility push(default)
namespace com_qw_dropwell_util_2_3_3 {

// Every operation but construction, copying and destruction raises AQWNotReadyException on an
// empty handle.
class APrintSession {
public:
    APrintSession() noexcept : fImpl(nullptr) {}
    // Adds a reference of its own; the creator still releases the factory's reference.
    explicit APrintSession(IPrintSessionImpl* impl) noexcept;
    APrintSession(APrintSession const& other) noexcept;
    APrintSession& operator=(APrintSession const& other) noexcept;
    ~APrintSession();

    void Swap(APrintSession& other) noexcept;

    ISettingsContainer* QueryPrintSettingsContainer() const;
    AJobSettings* CreateJobSettingsFromCache() const;
    APageFormat GetPageFormat() const;
    PMPrintSession GetPMPrintSession() const;
    ppd_file_s* GetPPD() const;
    CFBundleRef CopyPDEBundle() const;
    AQWString GetCurrentPrinterName() const;
    AQWString GetCurrentPrinterMakeAndModelName() const;
    AQWString GetCurrentPrinterURI() const;
    AQWString GetPrinterVersion() const;
    bool GetPaperByID(AQWString const& id, APaper& paper) const;
    bool TicketsPresent() const;
    // The tickets are the session's, borrowed: ATicket::Release on them hands out a ticket the
    // caller does not own.
    AOstrelTicket GetPageFormatTicket() const;
    AOstrelTicket GetPrintSettingsTicket() const;

private:
    IPrintSessionImpl* Impl() const;

    IPrintSessionImpl* fImpl;
};
}  // namespace com_qw_dropwell_util_2_3_3
#pragma GCC visibility pop

#endif
