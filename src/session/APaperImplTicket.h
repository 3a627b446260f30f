// APaperImplTicket: a paper over a PaperInfo ticket, read anew on every call.
#ifndef QW_SESSION_APAPERIMPLTICKET_H
#define QW_SESSION_APAPERIMPLTICKET_H

#include "session/IPaperImpl.h"

class APaperImplTicket : public IPaperImpl {
public:
    APaperImplTicket() noexcept : fTicket(nullptr) {}
    // A null ticket raises AQWBadParameterException; else a reference of its own.
    explicit APaperImplTicket(PMTicketRef paperInfoTicket);
    APaperImplTicket(APaperImplTicket const& other) noexcept;
    APaperImplTicket& operator=(APaperImplTicket const&) = delete;
    ~APaperImplTicket() override;

    // The PPD paper name item when the ticket holds one, else the paper name item.
    com_qw_dropwell_util_2_3_3::AQWString GetID() const override;
    com_qw_dropwell_util_2_3_3::AQWString GetName() const override;
    PMRect GetPaperRect() const override;
    PMRect GetPageRect() const override;

private:
    PMRect ReadRect(CFStringRef key) const;
    com_qw_dropwell_util_2_3_3::AQWString ReadString(CFStringRef key) const;

    PMTicketRef fTicket;
};

#endif
