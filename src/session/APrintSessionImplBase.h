// APrintSessionImplBase: what a print session answers from the Printing Manager alone.
#ifndef QW_SESSION_APRINTSESSIONIMPLBASE_H
#define QW_SESSION_APRINTSESSIONIMPLBASE_H

#include <memory>
#include <vector>

#include "session/IPrintSessionImpl.h"
#include "tickets/AOstrelTemplate.h"

namespace com_qw_dropwell_util_2_3_3 {

class APPDHandle;

class APrintSessionImplBase : public IPrintSessionImpl {
public:
    APrintSessionImplBase() noexcept;
    // Retains the session, print settings and page format anew and shares the caller's PPD;
    // never the PPD handle. A failed retain leaves that object out (see IsComplete).
    APrintSessionImplBase(APrintSessionImplBase const& other) noexcept;
    APrintSessionImplBase& operator=(APrintSessionImplBase const&) = delete;
    ~APrintSessionImplBase() override;

    // Each object is kept only once its retain succeeded; false at the first that failed.
    bool Initialize(PMPrintSession session, PMPrintSettings printSettings, PMPageFormat pageFormat,
                    ppd_file_s* ppd) override;

    PMPrintSession GetPMPrintSession() const override { return fSession; }
    ppd_file_s* GetPPD() const override { return fCallerPPD; }
    CFBundleRef CopyPDEBundle() const override;
    AQWString GetCurrentPrinterName() const override;
    AQWString GetCurrentPrinterMakeAndModelName() const override;
    AQWString GetCurrentPrinterURI() const override;
    bool GetPaperByID(AQWString const& id, APaper& paper) const override;
    bool TicketsPresent() const override;
    // Raise AQWException -30891 without session data under the key, -30889 without a usable
    // address in them. The ticket stays the session's.
    AOstrelTicket GetPageFormatTicket() const override;
    AOstrelTicket GetPrintSettingsTicket() const override;

    virtual bool IsPrintSettingsTicketPresent() const;
    virtual bool IsTemplatePresent() const;
    virtual PMPrintSettings GetPMPrintSettings() const { return fPrintSettings; }
    // The session's template, borrowed: ATemplate::Destroy on it deletes the session's.
    virtual AOstrelTemplate GetJobTemplate() const;
    virtual void GetTicket(AQWString const& key, AOstrelTicket& ticket) const;
    virtual bool IsTicketPresent(AQWString const& key) const;
    virtual AOstrelTicket GetPrinterInfoTicket() const;

    PMPageFormat GetPMPageFormat() const { return fPageFormat; }
    // Borrowed from the session, or null.
    PMPrinter GetCurrentPrinter() const;
    bool GetPageFormatList(std::vector<APageFormat>& list, PMPrinter printer) const;
    bool FindPaperByID(AQWString const& id, PMPrinter printer, APaper& paper) const;
    // Made on first use; null (and nothing kept) without a current printer or on failure.
    APPDHandle* GetPPDHandle() const;
    // Whether every object the source held was retained by this copy.
    bool IsComplete() const { return fComplete; }

private:
    // The address the session data hold under key, read as the platform stores it.
    int64_t GetSessionAddress(AQWString const& key) const;

    PMPrintSession fSession;
    PMPrintSettings fPrintSettings;
    PMPageFormat fPageFormat;
    mutable std::unique_ptr<APPDHandle> fPPDHandle;
    ppd_file_s* fCallerPPD;
    bool fComplete;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
