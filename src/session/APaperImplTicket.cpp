/*
 * Reads a paper's names and rectangles out of a retained PaperInfo ticket. Each read wraps the
 * ticket in a short-lived AOstrelTicket, which raises on failure; the read helpers catch that, so
 * callers get an empty string or zero rectangle instead of an exception. GetID() first probes
 * which name item exists and then reads it, while the other getters go straight to a fixed key.
 */
#include "session/APaperImplTicket.h"

#include <cxxabi.h>

#include "foundation/AQWBadParameterException.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/PMStatus.h"

using com_qw_dropwell_util_2_3_3::AOstrelTicket;
using com_qw_dropwell_util_2_3_3::AQWString;

namespace {

const CFStringRef kPaperNameKey = CFSTR("com.apple.print.PaperInfo.PMPaperName");
const CFStringRef kPPDPaperNameKey = CFSTR("com.apple.print.PaperInfo.ppd.PMPaperName");
const CFStringRef kUnadjustedPageRectKey = CFSTR("com.apple.print.PaperInfo.PMUnadjustedPageRect");
const CFStringRef kUnadjustedPaperRectKey =
    CFSTR("com.apple.print.PaperInfo.PMUnadjustedPaperRect");

}  // namespace

APaperImplTicket::APaperImplTicket(PMTicketRef paperInfoTicket) : fTicket(paperInfoTicket) {
    if (fTicket == nullptr) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    PMTicketRetain(fTicket);
}

APaperImplTicket::APaperImplTicket(APaperImplTicket const& other) noexcept
    : IPaperImpl(), fTicket(other.fTicket) {
    if (fTicket != nullptr) PMTicketRetain(fTicket);
}

APaperImplTicket::~APaperImplTicket() {
    if (fTicket != nullptr) PMTicketRelease(fTicket);
}

PMRect APaperImplTicket::ReadRect(CFStringRef key) const {
    PMRect rect{0, 0, 0, 0};
    try {
        // The false marks the ticket as borrowed: the wrapper must not release the reference that
        // fTicket holds.
        AOstrelTicket ticket(fTicket, false, nullptr);
        com_qw_dropwell_util_2_3_3::ThrowIfPMError(
            PMTicketGetPMRect(ticket.GetPMTicketRef(), 0, 0, key, &rect));
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    return rect;
}

AQWString APaperImplTicket::ReadString(CFStringRef key) const {
    AQWString text;
    try {
        AOstrelTicket ticket(fTicket, false, nullptr);
        ticket.Get(AQWString(key), &text);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    return text;
}

AQWString APaperImplTicket::GetID() const {
    // Stays false when the probe fails, so an unreadable ticket is treated like one without the
    // PPD item and the plain paper name is tried.
    bool ppdName = false;
    try {
        AOstrelTicket ticket(fTicket, false, nullptr);
        ppdName = ticket.IsItemPresent(AQWString(kPPDPaperNameKey));
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    return ReadString(ppdName ? kPPDPaperNameKey : kPaperNameKey);
}

AQWString APaperImplTicket::GetName() const {
    // This is also the item GetID() falls back to, so without a PPD name both give the same
    // string.
    return ReadString(kPaperNameKey);
}

PMRect APaperImplTicket::GetPaperRect() const {
    return ReadRect(kUnadjustedPaperRectKey);
}

PMRect APaperImplTicket::GetPageRect() const {
    return ReadRect(kUnadjustedPageRectKey);
}
