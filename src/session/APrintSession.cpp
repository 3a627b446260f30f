/*
 * Implements a counted handle over a shared IPrintSessionImpl and forwards the session queries to
 * it. The accessors reach the implementation through Impl(), which turns an empty handle into an
 * exception, so none of them tests for null itself. Copies share one implementation, so a PPD it
 * opens for one copy also serves the others.
 */
#include "session/APrintSession.h"

#include <utility>

#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

APrintSession::APrintSession(IPrintSessionImpl* impl) noexcept : fImpl(impl) {
    if (fImpl != nullptr) fImpl->AddRef();
}

APrintSession::APrintSession(APrintSession const& other) noexcept : fImpl(other.fImpl) {
    if (fImpl != nullptr) fImpl->AddRef();
}

APrintSession& APrintSession::operator=(APrintSession const& other) noexcept {
    // Copy and swap: the new reference is taken first, and the old one is released when the local
    // copy goes out of scope.
    APrintSession copy(other);
    Swap(copy);
    return *this;
}

APrintSession::~APrintSession() {
    if (fImpl != nullptr) fImpl->Release();
}

void APrintSession::Swap(APrintSession& other) noexcept {
    std::swap(fImpl, other.fImpl);
}

// Lends the pointer without adding a reference; it is meant for one call while this handle is
// alive.
IPrintSessionImpl* APrintSession::Impl() const {
    if (fImpl == nullptr) throw AQWNotReadyException();
    return fImpl;
}

ISettingsContainer* APrintSession::QueryPrintSettingsContainer() const {
    return Impl()->QueryPrintSettingsContainer();
}

// The caller owns the job settings; null means the PPD names no cache or the cache gave none.
AJobSettings* APrintSession::CreateJobSettingsFromCache() const {
    return Impl()->CreateJobSettingsFromCache();
}

APageFormat APrintSession::GetPageFormat() const {
    return Impl()->GetPageFormat();
}

PMPrintSession APrintSession::GetPMPrintSession() const {
    return Impl()->GetPMPrintSession();
}

// The caller must not close this PPD: it belongs to the session or to whoever lent it.
ppd_file_s* APrintSession::GetPPD() const {
    return Impl()->GetPPD();
}

// The caller releases the bundle with CFRelease; it is null when none can be found.
CFBundleRef APrintSession::CopyPDEBundle() const {
    return Impl()->CopyPDEBundle();
}

AQWString APrintSession::GetCurrentPrinterName() const {
    return Impl()->GetCurrentPrinterName();
}

AQWString APrintSession::GetCurrentPrinterMakeAndModelName() const {
    return Impl()->GetCurrentPrinterMakeAndModelName();
}

AQWString APrintSession::GetCurrentPrinterURI() const {
    return Impl()->GetCurrentPrinterURI();
}

AQWString APrintSession::GetPrinterVersion() const {
    return Impl()->GetPrinterVersion();
}

bool APrintSession::GetPaperByID(AQWString const& id, APaper& paper) const {
    return Impl()->GetPaperByID(id, paper);
}

bool APrintSession::TicketsPresent() const {
    return Impl()->TicketsPresent();
}

AOstrelTicket APrintSession::GetPageFormatTicket() const {
    return Impl()->GetPageFormatTicket();
}

AOstrelTicket APrintSession::GetPrintSettingsTicket() const {
    return Impl()->GetPrintSettingsTicket();
}

}  // namespace com_qw_dropwell_util_2_3_3
