/*
 * Answers page-format questions by calling the Printing Manager on a page format that it retains
 * for its own lifetime. Getters start from a default, which stands when there is no page format.
 */
#include "session/APageFormatImpl.h"

#include <cxxabi.h>

#include "foundation/AQWBadParameterException.h"
#include "session/APaper.h"

using com_qw_dropwell_util_2_3_3::APaper;

APageFormatImpl::APageFormatImpl(PMPageFormat pageFormat) : fPageFormat(pageFormat) {
    // Throwing before the retain leaves nothing to undo, as the destructor doesn't run for a
    // half-built object.
    if (fPageFormat == nullptr) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    PMRetain(fPageFormat);
}

APageFormatImpl::APageFormatImpl(APageFormatImpl const& other) noexcept
    : IPageFormatImpl(), fPageFormat(other.fPageFormat) {
    if (fPageFormat != nullptr) PMRetain(fPageFormat);
}

APageFormatImpl::~APageFormatImpl() {
    if (fPageFormat != nullptr) PMRelease(fPageFormat);
}

bool APageFormatImpl::GetPaper(APaper& paper) const {
    if (fPageFormat == nullptr) return false;
    PMPaper pmPaper = nullptr;
    if (PMGetPageFormatPaper(fPageFormat, &pmPaper) != noErr) return false;
    try {
        APaper found(pmPaper);
        paper.Swap(found);
        return true;
    } catch (abi::__forced_unwind&) {
        // Thread cancellation unwinds as this exception; swallowing it in the handler below would
        // abort the process.
        throw;
    } catch (...) {
        return false;
    }
}

UInt16 APageFormatImpl::GetOrientation() const {
    PMOrientation orientation = 1;
    if (fPageFormat != nullptr) PMGetOrientation(fPageFormat, &orientation);
    return orientation;
}

double APageFormatImpl::GetScale() const {
    // A percentage, so the default gives 1.0 and a stored 50.0 gives 0.5.
    double scale = 100.0;
    if (fPageFormat != nullptr) PMGetScale(fPageFormat, &scale);
    return scale / 100.0;
}
