/*
 * Implements a counted handle: an APaper holds one reference to a shared IPaperImpl and passes
 * each question on to it. The constructors over a PMPaper, a ticket or a PPD decide which
 * implementation answers, and copying a handle shares that implementation instead of duplicating
 * it. A null pointer is the valid empty state, so it is tested before it is followed.
 */
#include "session/APaper.h"

#include <utility>

#include "containers/ASharedObject.h"
#include "foundation/AQWInternalException.h"
#include "session/APaperImpl.h"
#include "session/APaperImplPPD.h"
#include "session/APaperImplTicket.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

IPaperImpl* MadeOrThrow(IPaperImpl* impl) {
    if (impl == nullptr) throw AQWInternalException();
    return impl;
}

}  // namespace

APaper::APaper(IPaperImpl* impl) noexcept : fImpl(impl) {
    if (fImpl != nullptr) fImpl->AddRef();
}

// The new object already carries the reference this handle will release, so there is no AddRef
// here as there is for a pointer handed in.
APaper::APaper(PMPaper paper) : fImpl(MadeOrThrow(CreateSharedObject<APaperImpl>(paper))) {}

APaper::APaper(PMTicketRef paperInfoTicket)
    : fImpl(MadeOrThrow(CreateSharedObject<APaperImplTicket>(paperInfoTicket))) {}

APaper::APaper(AQWString const& pageSizeKeyword, ppd_file_s* ppd)
    : fImpl(MadeOrThrow(CreateSharedObject<APaperImplPPD>(pageSizeKeyword, ppd))) {}

APaper::APaper(APaper const& other) noexcept : fImpl(other.fImpl) {
    if (fImpl != nullptr) fImpl->AddRef();
}

APaper& APaper::operator=(APaper const& other) noexcept {
    // The copy takes its reference before the old one is let go at the end of the function, so
    // assigning a handle to itself cannot drop the last reference.
    APaper copy(other);
    Swap(copy);
    return *this;
}

APaper::~APaper() {
    if (fImpl != nullptr) fImpl->Release();
}

void APaper::Swap(APaper& other) noexcept {
    std::swap(fImpl, other.fImpl);
}

AQWString APaper::GetID() const {
    return fImpl != nullptr ? fImpl->GetID() : AQWString();
}

AQWString APaper::GetName() const {
    return fImpl != nullptr ? fImpl->GetName() : AQWString();
}

PMRect APaper::GetPaperRect() const {
    return fImpl != nullptr ? fImpl->GetPaperRect() : PMRect{0, 0, 0, 0};
}

PMRect APaper::GetPageRect() const {
    return fImpl != nullptr ? fImpl->GetPageRect() : PMRect{0, 0, 0, 0};
}

}  // namespace com_qw_dropwell_util_2_3_3
