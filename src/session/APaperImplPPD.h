// APaperImplPPD: a paper named by a page-size keyword of an opened PPD. Everything it answers
// is copied when it is made; the PPD is needed only then.
#ifndef QW_SESSION_APAPERIMPLPPD_H
#define QW_SESSION_APAPERIMPLPPD_H

#include "session/IPaperImpl.h"

struct ppd_file_s;
struct ppd_choice_s;
struct ppd_size_s;

class APaperImplPPD : public IPaperImpl {
public:
    APaperImplPPD() noexcept;
    // A null PPD or an empty keyword raises AQWBadParameterException. A keyword that names no
    // choice leaves the name empty, one without a size both rectangles zero; a keyword outside
    // ASCII finds neither.
    APaperImplPPD(com_qw_dropwell_util_2_3_3::AQWString const& keyword, ppd_file_s* ppd);
    APaperImplPPD(APaperImplPPD const& other) noexcept = default;
    APaperImplPPD& operator=(APaperImplPPD const&) = delete;
    ~APaperImplPPD() override {}

    com_qw_dropwell_util_2_3_3::AQWString GetID() const override { return fID; }
    com_qw_dropwell_util_2_3_3::AQWString GetName() const override { return fName; }
    PMRect GetPaperRect() const override { return fPaperRect; }
    PMRect GetPageRect() const override { return fPageRect; }

    ppd_choice_s* FindPageSizeChoice(ppd_file_s* ppd) const;
    ppd_size_s* FindPageSize(ppd_file_s* ppd) const;
    com_qw_dropwell_util_2_3_3::AQWString GetName(ppd_file_s* ppd) const;
    com_qw_dropwell_util_2_3_3::AQWString GetID(ppd_file_s* ppd) const;
    PMRect GetPaperRect(ppd_file_s* ppd) const;
    PMRect GetPageRect(ppd_file_s* ppd) const;

private:
    // The keyword as ASCII bytes, or null when it has none.
    char const* Keyword() const;

    com_qw_dropwell_util_2_3_3::AQWString fID;
    com_qw_dropwell_util_2_3_3::AQWString fName;
    PMRect fPaperRect;
    PMRect fPageRect;
};

#endif
