// APageFormatImpl: a page format over a Printing Manager page format.
#ifndef QW_SESSION_APAGEFORMATIMPL_H
#define QW_SESSION_APAGEFORMATIMPL_H

#include "session/IPageFormatImpl.h"

class APageFormatImpl : public IPageFormatImpl {
public:
    APageFormatImpl() noexcept : fPageFormat(nullptr) {}
    // A null page format raises AQWBadParameterException; else a reference of its own.
    explicit APageFormatImpl(PMPageFormat pageFormat);
    APageFormatImpl(APageFormatImpl const& other) noexcept;
    APageFormatImpl& operator=(APageFormatImpl const&) = delete;
    ~APageFormatImpl() override;

    PMPageFormat GetPMPageFormat() const override { return fPageFormat; }
    PMTicketRef GetPageFormatTicket() const override { return nullptr; }
    bool GetPaper(com_qw_dropwell_util_2_3_3::APaper& paper) const override;
    UInt16 GetOrientation() const override;
    // The Printing Manager's percentage divided by 100.
    double GetScale() const override;

private:
    PMPageFormat fPageFormat;
};

#endif
