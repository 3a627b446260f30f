/*
 * Forwards each question about a page format to a reference-counted implementation, which copies
 * of the handle share. Construction from a Printing Manager object picks the implementation class,
 * and an empty handle answers with fixed defaults instead of forwarding.
 */
#include "session/APageFormat.h"

#include <utility>

#include "containers/ASharedObject.h"
#include "foundation/AQWInternalException.h"
#include "session/APageFormatImpl.h"
#include "session/APageFormatImplTicket.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Runs inside the constructors' initialisers, so a failed creation throws before any handle exists
// and no destructor runs.
IPageFormatImpl* MadeOrThrow(IPageFormatImpl* impl) {
    if (impl == nullptr) throw AQWInternalException();
    return impl;
}

}  // namespace

APageFormat::APageFormat(IPageFormatImpl* impl) noexcept : fImpl(impl) {
    if (fImpl != nullptr) fImpl->AddRef();
}

// Unlike the constructor from an implementation, this adds no reference: the handle keeps the one
// it was made with, and the destructor releases it.
APageFormat::APageFormat(PMPageFormat pageFormat)
    : fImpl(MadeOrThrow(CreateSharedObject<APageFormatImpl>(pageFormat))) {}

APageFormat::APageFormat(PMTicketRef pageFormatTicket)
    : fImpl(MadeOrThrow(CreateSharedObject<APageFormatImplTicket>(pageFormatTicket))) {}

APageFormat::APageFormat(APageFormat const& other) noexcept : fImpl(other.fImpl) {
    if (fImpl != nullptr) fImpl->AddRef();
}

// The copy takes its reference before the old one is dropped at the closing brace, so
// self-assignment can't release the last reference.
APageFormat& APageFormat::operator=(APageFormat const& other) noexcept {
    APageFormat copy(other);
    Swap(copy);
    return *this;
}

APageFormat::~APageFormat() {
    if (fImpl != nullptr) fImpl->Release();
}

void APageFormat::Swap(APageFormat& other) noexcept {
    std::swap(fImpl, other.fImpl);
}

PMPageFormat APageFormat::GetPMPageFormat() const {
    return fImpl != nullptr ? fImpl->GetPMPageFormat() : nullptr;
}

PMTicketRef APageFormat::GetPageFormatTicket() const {
    return fImpl != nullptr ? fImpl->GetPageFormatTicket() : nullptr;
}

bool APageFormat::GetPaper(APaper& paper) const {
    return fImpl != nullptr && fImpl->GetPaper(paper);
}

UInt16 APageFormat::GetOrientation() const {
    return fImpl != nullptr ? fImpl->GetOrientation() : 0;
}

double APageFormat::GetScale() const {
    return fImpl != nullptr ? fImpl->GetScale() : 1.0;
}

}  // namespace com_qw_dropwell_util_2_3_3
