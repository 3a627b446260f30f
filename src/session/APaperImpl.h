// APaperImpl: a paper over a Printing Manager paper, asked anew on every call.
#ifndef QW_SESSION_APAPERIMPL_H
#define QW_SESSION_APAPERIMPL_H

#include "session/IPaperImpl.h"

class APaperImpl : public IPaperImpl {
public:
    APaperImpl() noexcept : fPaper(nullptr) {}
    // A null paper raises AQWBadParameterException; else a reference of its own.
    explicit APaperImpl(PMPaper paper);
    APaperImpl(APaperImpl const& other) noexcept;
    APaperImpl& operator=(APaperImpl const&) = delete;
    ~APaperImpl() override;

    // The PPD paper name when there is one, else the paper's identifier.
    com_qw_dropwell_util_2_3_3::AQWString GetID() const override;
    // Before 10.5 the paper's name; from 10.5 its name localized for the paper's printer.
    com_qw_dropwell_util_2_3_3::AQWString GetName() const override;
    PMRect GetPaperRect() const override;
    PMRect GetPageRect() const override;

    PMRect GetMargins() const;
    double GetWidth() const;
    double GetHeight() const;
    com_qw_dropwell_util_2_3_3::AQWString GetIDFromPPD() const;
    com_qw_dropwell_util_2_3_3::AQWString GetPrinterID() const;
    // A new printer the caller releases with PMRelease, or null.
    PMPrinter QueryPrinterByID(com_qw_dropwell_util_2_3_3::AQWString const& id) const;

private:
    PMPaper fPaper;
};

#endif
