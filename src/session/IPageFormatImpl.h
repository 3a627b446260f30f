// IPageFormatImpl: what every page-format implementation answers. Objects exist only as
// ASharedObject<Impl>, which supplies AddRef, Release and Clone.
#ifndef QW_SESSION_IPAGEFORMATIMPL_H
#define QW_SESSION_IPAGEFORMATIMPL_H

#include <PrintCore/PrintCore.h>

#include <cstdint>

namespace com_qw_dropwell_util_2_3_3 {
class APaper;
}

// The operations never throw an exception of their own: a failure gives a default. Only a
// thread cancellation passes through them.
class IPageFormatImpl {
public:
    virtual int64_t AddRef() const = 0;
    virtual int64_t Release() const = 0;
    virtual PMPageFormat GetPMPageFormat() const = 0;
    virtual PMTicketRef GetPageFormatTicket() const = 0;
    // Replaces paper with this page format's paper; false leaves it untouched.
    virtual bool GetPaper(com_qw_dropwell_util_2_3_3::APaper& paper) const = 0;
    virtual UInt16 GetOrientation() const = 0;
    virtual double GetScale() const = 0;
    virtual ~IPageFormatImpl() {}
};

#endif
