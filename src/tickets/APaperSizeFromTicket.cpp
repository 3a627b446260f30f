// APaperSize::CreateFromParameters: a paper size read from a paper-info ticket. It lives with
// the tickets so that the setting values never depend on them.
#include "values/APaperSize.h"

#include "foundation/AQWExceptions.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/PMStatus.h"
#include "values/ASettingValueResource.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// These strings are built during static initialization, so a paper size must not be read from
// another source file's static initializer.
const AQWString kPPDPaperNameKey("com.apple.print.PaperInfo.ppd.PMPaperName");
const AQWString kPaperNameKey("com.apple.print.PaperInfo.PMPaperName");
const AQWString kUnadjustedPageRectKey("com.apple.print.PaperInfo.PMUnadjustedPageRect");
const AQWString kUnadjustedPaperRectKey("com.apple.print.PaperInfo.PMUnadjustedPaperRect");
const AQWString kUserNameKey("com.apple.print.PaperInfo.PMUserName");
const AQWString kAutoDuplexKey("com.apple.print.PaperInfo.PMAutoDuplex");
const AQWString kManualDuplexKey("com.apple.print.PaperInfo.PMManualDuplex");
const AQWString kPaperBannerKey("com.apple.print.PaperInfo.PMPaperBanner");
const AQWString kPaperFullBleedKey("com.apple.print.PaperInfo.PMPaperFullBleed");

// A rectangle is required: a missing one raises its status and no paper size is made, whereas a
// missing flag just reads as false.
PMRect ReadRect(PMTicketRef ticket, AQWString const& key) {
    PMRect rect = {0, 0, 0, 0};
    ThrowIfPMError(PMTicketGetPMRect(ticket, 0, 0, key.GetCFString(), &rect));
    return rect;
}

// The flag when the item reads, else false.
bool ReadFlag(PMTicketRef ticket, AQWString const& key) {
    Boolean flag = false;
    return PMTicketGetBoolean(ticket, 0, 0, key.GetCFString(), &flag) == noErr && flag;
}

}  // namespace

// Returns a new object that the caller must take over, as GetPaperSize does by wrapping it at
// once. The paper name and both rectangles are required; the user name and flags are optional.
APaperSize* APaperSize::CreateFromParameters(AOstrelTicket const& ticket) {
    APaperSize* made = CreateAs<APaperSize>();
    if (made == nullptr) return nullptr;
    ASettingValueResource owner(made);  // released when a read fails

    AQWString codeName;
    ticket.Get(ticket.IsItemPresent(kPPDPaperNameKey) ? kPPDPaperNameKey : kPaperNameKey,
               &codeName);
    // Only the code name gets the custom-size fallback; the alternate name is set as read, even
    // when empty.
    if (codeName.IsEmpty()) codeName = AQWString(kCustomPaperSizeCodeName);
    made->SetCodeName(codeName);
    AQWString altCodeName;
    // The alternate name comes from the plain paper-name item in either case, so without the PPD
    // name both names are read from the same item.
    ticket.Get(kPaperNameKey, &altCodeName);
    made->SetAltCodeName(altCodeName);

    const PMTicketRef pmTicket = ticket.GetPMTicketRef();
    // The reads below pass the raw reference straight to the print system, so a null one has to be
    // stopped here.
    if (pmTicket == nullptr) throw AQWNotReadyException();
    made->SetPageRect(ReadRect(pmTicket, kUnadjustedPageRectKey));
    made->SetPaperRect(ReadRect(pmTicket, kUnadjustedPaperRectKey));

    CFStringRef userName = nullptr;
    if (PMTicketGetCFString(pmTicket, 0, 0, kUserNameKey.GetCFString(), &userName) == noErr) {
        made->SetUserName(AQWString(userName));
    }
    made->SetAutoDuplex(ReadFlag(pmTicket, kAutoDuplexKey));
    made->SetManualDuplex(ReadFlag(pmTicket, kManualDuplexKey));
    made->SetBanner(ReadFlag(pmTicket, kPaperBannerKey));
    made->SetFullBleed(ReadFlag(pmTicket, kPaperFullBleedKey));
    // Ownership passes to the caller only now that nothing further can raise; without this call
    // the owner would release the object on return and leave the caller a dangling pointer.
    owner.release();
    return made;
}

}  // namespace com_qw_dropwell_util_2_3_3
