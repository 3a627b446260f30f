// APageFormatImplTicket: a page format over a page-format ticket.
#ifndef QW_SESSION_APAGEFORMATIMPLTICKET_H
#define QW_SESSION_APAGEFORMATIMPLTICKET_H

#include "session/IPageFormatImpl.h"

class APageFormatImplTicket : public IPageFormatImpl {
public:
    APageFormatImplTicket() noexcept : fTicket(nullptr) {}
    // A null ticket raises AQWBadParameterException; else a reference of its own.
    explicit APageFormatImplTicket(PMTicketRef pageFormatTicket);
    APageFormatImplTicket(APageFormatImplTicket const& other) noexcept;
    APageFormatImplTicket& operator=(APageFormatImplTicket const&) = delete;
    ~APageFormatImplTicket() override;

    PMPageFormat GetPMPageFormat() const override { return nullptr; }
    PMTicketRef GetPageFormatTicket() const override { return fTicket; }
    // The first PaperInfo sub-ticket.
    bool GetPaper(com_qw_dropwell_util_2_3_3::APaper& paper) const override;
    // The orientation item's low 16 bits; 1 when it can't be read.
    UInt16 GetOrientation() const override;
    // The ticket keeps the scale in percent, as the page format does: divided by 100.
    double GetScale() const override;

private:
    PMTicketRef fTicket;
};

#endif
