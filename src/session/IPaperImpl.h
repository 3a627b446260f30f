// IPaperImpl: what every paper implementation answers. Objects exist only as
// ASharedObject<Impl>, which supplies AddRef, Release and Clone.
#ifndef QW_SESSION_IPAPERIMPL_H
#define QW_SESSION_IPAPERIMPL_H

#include <PrintCore/PrintCore.h>

#include <cstdint>

#include "foundation/AQWString.h"

// The operations never throw an exception of their own: a failure gives a default. Only a
// thread cancellation passes through them.
class IPaperImpl {
public:
    virtual int64_t AddRef() const = 0;
    virtual int64_t Release() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetID() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetName() const = 0;
    virtual PMRect GetPaperRect() const = 0;
    virtual PMRect GetPageRect() const = 0;
    virtual ~IPaperImpl() {}
};

#endif
