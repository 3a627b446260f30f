// APaper: a value handle on one paper (its identifier, display name, whole sheet and imageable
// area), over a Printing Manager paper, a PaperInfo ticket or a PPD page size.
#ifndef QW_SESSION_APAPER_H
#define QW_SESSION_APAPER_H

#include <PrintCore/PrintCore.h>

#include "foundation/AQWString.h"

class IPaperImpl;
struct ppd_file_s;

#pragma GCC visibility push(default)
namespace com_qw_dropwell_util_2_3_3 {

class APaper {
public:
    APaper() noexcept : fImpl(nullptr) {}
    // Adds a reference of its own to impl (null: an empty handle).
    explicit APaper(IPaperImpl* impl) noexcept;
    // Each makes a new implementation over the object; one that cannot be made (a null object
    // included) raises AQWInternalException.
    explicit APaper(PMPaper paper);
    explicit APaper(PMTicketRef paperInfoTicket);
    // Copies what it answers from the PPD's page size of that keyword; the PPD is only read here.
    APaper(AQWString const& pageSizeKeyword, ppd_file_s* ppd);
    APaper(APaper const& other) noexcept;
    APaper& operator=(APaper const& other) noexcept;
    ~APaper();

    void Swap(APaper& other) noexcept;

    // An empty handle answers the empty string and all-zero rectangles.
    AQWString GetID() const;
    AQWString GetName() const;
    PMRect GetPaperRect() const;
    PMRect GetPageRect() const;

private:
    IPaperImpl* fImpl;
};

}  // namespace com_qw_dropwell_util_2_3_3
#pragma GCC visibility pop

#endif
