/*
 * Answers the same questions as the page-format version, but by reading items from a print ticket
 * that it retains. Orientation and scale share one pattern: set a default, read through a
 * temporary ticket wrapper, turn an error status into an exception, and swallow it so that the
 * default stands. Only thread cancellation passes through.
 */
#include "session/APageFormatImplTicket.h"

#include <cxxabi.h>

#include "foundation/AQWBadParameterException.h"
#include "session/APaper.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/PMStatus.h"

using com_qw_dropwell_util_2_3_3::AOstrelTicket;
using com_qw_dropwell_util_2_3_3::APaper;
using com_qw_dropwell_util_2_3_3::ThrowIfPMError;

namespace {

const CFStringRef kPageOrientationKey = CFSTR("com.apple.print.PageFormat.PMOrientation");
const CFStringRef kPageScalingKey = CFSTR("com.apple.print.PageFormat.PMScaling");
const CFStringRef kPaperInfoTicket = CFSTR("com.apple.print.PaperInfoTicket");

}  // namespace

APageFormatImplTicket::APageFormatImplTicket(PMTicketRef pageFormatTicket)
    : fTicket(pageFormatTicket) {
    if (fTicket == nullptr) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    PMTicketRetain(fTicket);
}

APageFormatImplTicket::APageFormatImplTicket(APageFormatImplTicket const& other) noexcept
    : IPageFormatImpl(), fTicket(other.fTicket) {
    if (fTicket != nullptr) PMTicketRetain(fTicket);
}

APageFormatImplTicket::~APageFormatImplTicket() {
    if (fTicket != nullptr) PMTicketRelease(fTicket);
}

// The paper is built in a local first and swapped in only once complete, so an exception from its
// constructor leaves the caller's paper as it was. The swapped-out value is released when the
// local goes out of scope.
bool APageFormatImplTicket::GetPaper(APaper& paper) const {
    if (fTicket == nullptr) return false;
    PMTicketRef paperInfo = nullptr;
    if (PMTicketGetTicket(fTicket, kPaperInfoTicket, 0, &paperInfo) != noErr) return false;
    try {
        APaper found(paperInfo);
        paper.Swap(found);
        return true;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return false;
    }
}

UInt16 APageFormatImplTicket::GetOrientation() const {
    SInt32 orientation = 1;
    try {
        AOstrelTicket ticket(fTicket, false, nullptr);
        ThrowIfPMError(
            PMTicketGetSInt32(ticket.GetPMTicketRef(), 0, 0, kPageOrientationKey, &orientation));
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    // Keeps the low half of the 32-bit item: 2 stays 2, 0x00010002 also gives 2, and -1 gives
    // 65535.
    return static_cast<UInt16>(static_cast<UInt32>(orientation) & 0xFFFFu);
}

double APageFormatImplTicket::GetScale() const {
    // In percent like the stored item, so a failed read ends as 1.0 after the division.
    double scale = 100.0;
    try {
        AOstrelTicket ticket(fTicket, false, nullptr);
        ThrowIfPMError(PMTicketGetDouble(ticket.GetPMTicketRef(), 0, 0, kPageScalingKey, &scale));
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    return scale / 100.0;
}
