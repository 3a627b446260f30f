// APageFormat: a value handle on a job's page format (a Printing Manager page format or a
// page-format ticket): its paper, orientation and scale. Read only.
#ifndef QW_SESSION_APAGEFORMAT_H
#define QW_SESSION_APAGEFORMAT_H

#include <PrintCore/PrintCore.h>

class IPageFormatImpl;

#pragma GCC visibility push(default)
namespace com_qw_dropwell_util_2_3_3 {

class APaper;

class APageFormat {
public:
    APageFormat() noexcept : fImpl(nullptr) {}
    // Adds a reference of its own to impl (null: an empty handle).
    explicit APageFormat(IPageFormatImpl* impl) noexcept;
    // Each makes a new implementation over the object; one that cannot be made (a null object
    // included) raises AQWInternalException.
    explicit APageFormat(PMPageFormat pageFormat);
    explicit APageFormat(PMTicketRef pageFormatTicket);
    APageFormat(APageFormat const& other) noexcept;
    APageFormat& operator=(APageFormat const& other) noexcept;
    ~APageFormat();

    void Swap(APageFormat& other) noexcept;

    // Borrowed: valid while the implementation lives. Null for an empty handle.
    PMPageFormat GetPMPageFormat() const;
    PMTicketRef GetPageFormatTicket() const;
    // Replaces paper (releasing what it held) with this page format's paper; false, with
    // paper untouched, when there is none or the handle is empty.
    bool GetPaper(APaper& paper) const;
    // 1 portrait, 2 landscape, 3 reverse portrait, 4 reverse landscape; 0 for an empty handle.
    UInt16 GetOrientation() const;
    // A factor (1.0 unscaled), also for an empty handle.
    double GetScale() const;

private:
    IPageFormatImpl* fImpl;
};

}  // namespace com_qw_dropwell_util_2_3_3
#pragma GCC visibility pop

#endif
