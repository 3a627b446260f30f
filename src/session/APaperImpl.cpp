/*
 * Answers questions about a paper by calling the Printing Manager each time, holding nothing but a
 * retained PMPaper. The rectangles are worked out from width, height and margins, with the origin
 * at the top left corner of the imageable area. Strings the paper lends go through Borrowed(),
 * while a localized name is created for the call and has to be released. Without a paper the
 * answers are empty strings and zeros.
 */
#include "session/APaperImpl.h"

#include <CoreServices/CoreServices.h>

#include "foundation/AQWBadParameterException.h"
#include "foundation/CF_auto_ptr.h"

using com_qw_dropwell_util_2_3_3::AQWString;

namespace {

// A string the paper lends, read by getter; a failure or null counts as empty.
AQWString Borrowed(OSStatus (*getter)(PMPaper, CFStringRef*), PMPaper paper) {
    CFStringRef text = nullptr;
    if (getter(paper, &text) != noErr || text == nullptr) return AQWString();
    return AQWString(text);
}

}  // namespace

APaperImpl::APaperImpl(PMPaper paper) : fPaper(paper) {
    // Thrown before the retain, so a failed construction leaves no reference behind.
    if (fPaper == nullptr) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    PMRetain(fPaper);
}

APaperImpl::APaperImpl(APaperImpl const& other) noexcept : IPaperImpl(), fPaper(other.fPaper) {
    if (fPaper != nullptr) PMRetain(fPaper);
}

APaperImpl::~APaperImpl() {
    if (fPaper != nullptr) PMRelease(fPaper);
}

PMRect APaperImpl::GetMargins() const {
    PMRect margins{0, 0, 0, 0};
    if (fPaper != nullptr) PMPaperGetMargins(fPaper, &margins);
    return margins;
}

double APaperImpl::GetWidth() const {
    double width = 0.0;
    if (fPaper != nullptr) PMPaperGetWidth(fPaper, &width);
    return width;
}

double APaperImpl::GetHeight() const {
    double height = 0.0;
    if (fPaper != nullptr) PMPaperGetHeight(fPaper, &height);
    return height;
}

PMRect APaperImpl::GetPageRect() const {
    const PMRect m = GetMargins();
    const double width = GetWidth();
    const double height = GetHeight();
    // The imageable area starts at its own origin. A sheet 612 wide and 792 high with margins top
    // 18, left 18, bottom 36, right 18 gives {0, 0, 738, 576}.
    return PMRect{0, 0, height - m.top - m.bottom, width - m.left - m.right};
}

PMRect APaperImpl::GetPaperRect() const {
    const PMRect m = GetMargins();
    const double width = GetWidth();
    const double height = GetHeight();
    // The same origin puts the sheet's corner at negative coordinates: the sheet above gives {-18,
    // -18, 774, 594}, still 792 high and 612 wide.
    return PMRect{-m.top, -m.left, height - m.top, width - m.left};
}

AQWString APaperImpl::GetIDFromPPD() const {
    if (fPaper == nullptr) return AQWString();
    return Borrowed(PMPaperGetPPDPaperName, fPaper);
}

AQWString APaperImpl::GetPrinterID() const {
    if (fPaper == nullptr) return AQWString();
    return Borrowed(PMPaperGetPrinterID, fPaper);
}

PMPrinter APaperImpl::QueryPrinterByID(AQWString const& id) const {
    return PMPrinterCreateFromPrinterID(id.GetCFString());
}

AQWString APaperImpl::GetID() const {
    AQWString id = GetIDFromPPD();
    if (!id.IsEmpty() || fPaper == nullptr) return id;
    return Borrowed(PMPaperGetID, fPaper);
}

AQWString APaperImpl::GetName() const {
    // Stays in force if Gestalt fails, which selects the older call below. Versions are coded in
    // hex digits: 10.4.x ends at 0x104F and 10.5 begins at 0x1050.
    SInt32 version = 0x1020;
    Gestalt(gestaltSystemVersion, &version);
    if (fPaper == nullptr) return AQWString();
    if (version <= 0x104F) {
        return Borrowed(PMPaperGetName, fPaper);
    }
    const AQWString printerID = GetPrinterID();
    if (printerID.IsEmpty()) return AQWString();
    PMPrinter printer = QueryPrinterByID(printerID);
    if (printer == nullptr) return AQWString();
    CFStringRef made = nullptr;
    const OSStatus status = PMPaperCreateLocalizedName(fPaper, printer, &made);
    // The printer is this call's own reference and is needed only for the name, so it is released
    // before the early returns below.
    PMRelease(printer);
    CF_auto_ptr<CFStringRef> owned(made);
    if (status != noErr || made == nullptr) return AQWString();
    return AQWString(made);
}
