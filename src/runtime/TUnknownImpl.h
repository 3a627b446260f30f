// TUnknownImpl<Base, Counter>: the concrete object behind a COM-style class Base, whose
// AddRef and Release are the Retain and Release of a usage counter that deletes it.
#ifndef QW_RUNTIME_TUNKNOWNIMPL_H
#define QW_RUNTIME_TUNKNOWNIMPL_H

#include <memory>

#include "foundation/AQWString.h"
#include "runtime/IInstanceType.h"

template <class Base, template <class> class Counter>
class TUnknownImpl final : public Base {
public:
    typedef Counter<TUnknownImpl> UsageCounter;

    TUnknownImpl(char const* className, std::unique_ptr<IInstanceType> instanceType)
        : fClassName(className), fCounter(nullptr), fInstanceType(std::move(instanceType)) {}
    TUnknownImpl(TUnknownImpl const&) = delete;
    TUnknownImpl& operator=(TUnknownImpl const&) = delete;
    ~TUnknownImpl() override = default;

    ULONG AddRef() override { return static_cast<ULONG>(fCounter->Retain()); }
    // The call that answers 0 has deleted the object.
    ULONG Release() override { return static_cast<ULONG>(fCounter->Release()); }

    // The counter takes over the object's deletion.
    void SetUsageCounter(UsageCounter* counter) { fCounter = counter; }
    UsageCounter* GetUsageCounter() const { return fCounter; }
    IInstanceType* GetInstanceType() const { return fInstanceType.get(); }
    com_qw_dropwell_util_2_3_3::AQWString const& GetClassName() const { return fClassName; }

private:
    com_qw_dropwell_util_2_3_3::AQWString fClassName;
    UsageCounter* fCounter;
    std::unique_ptr<IInstanceType> fInstanceType;
};

#endif
