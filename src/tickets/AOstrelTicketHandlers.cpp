// AOstrelTicket's handlers: the settings that live under the print system's own ticket keys,
// and the table that files them under their keys.
#include <cstdint>

#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWExceptions.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/AOstrelTicketUtilities.h"
#include "tickets/ATicketImpl.h"
#include "tickets/PMStatus.h"
#include "values/AIntegerValue.h"
#include "values/APaperSize.h"
#include "values/AStringValue.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// This key is both the ticket item's key and the key under which the tumble adder and getter are
// filed, so the key function, the adder and the getter must keep using the same one.
const CFStringRef kDuplexingKey = CFSTR("com.apple.print.PrintSettings.PMDuplexing");
const CFStringRef kTotalSidesImagedKey = CFSTR("com.apple.print.PrintSettings.PMTotalSidesImaged");
const CFStringRef kLayoutRowsKey = CFSTR("com.apple.print.PrintSettings.PMLayoutRows");
const CFStringRef kLayoutColumnsKey = CFSTR("com.apple.print.PrintSettings.PMLayoutColumns");
const CFStringRef kTotalBeginPagesKey = CFSTR("com.apple.print.PrintSettings.PMTotalBeginPages");
const CFStringRef kPageRangesKey = CFSTR("page-ranges");
const CFStringRef kPageSetKey = CFSTR("page-set");
const CFStringRef kPageSetOddPages = CFSTR("odd");
const CFStringRef kPageSetEvenPages = CFSTR("even");
const CFStringRef kJobNameKey = CFSTR("com.apple.print.JobInfo.PMJobName");
const CFStringRef kColorMatchingModeKey = CFSTR("AP_ColorMatchingMode");
const CFStringRef kColorSyncColorMatchingText = CFSTR("AP_ColorSyncColorMatching");
const CFStringRef kVendorColorMatchingText = CFSTR("AP_VendorColorMatching");
const CFStringRef kApplicationColorMatchingText = CFSTR("AP_ApplicationColorMatching");

// The enumerator is used directly as an index into the code-name table, so the enum and the table
// must stay in the same order.
AQWString SettingItemKey(JobSetting setting) {
    return AOstrelTicket::ItemKey(AQWString(kSettingCodeNames[setting]));
}

PMTicketRef RequireTicket(PMTicketRef ticket) {
    if (ticket == nullptr) throw AQWNotReadyException();
    return ticket;
}

// The top-level unsigned item, or false when it cannot be read.
bool ReadUInt32(PMTicketRef ticket, CFStringRef key, UInt32* value) {
    if (ticket == nullptr) return false;
    UInt32 read = 0;
    // The value is read into a local first, so a failed read leaves the caller's variable alone.
    // GetTotalSidesImaged relies on this: its counts start at 0 and stay 0 when an item is
    // missing.
    if (PMTicketGetUInt32(ticket, 0, 0, key, &read) != noErr) return false;
    *value = read;
    return true;
}

}  // namespace

// Each bound function holds a raw pointer to this handle, so the tables must not be copied to
// another handle or used after this one is gone.
void AOstrelTicket::RegisterHandlerFxns() {
    using namespace std::placeholders;
    const AQWString duplexing(kDuplexingKey);
    // Tumble mode takes two steps: this entry turns the setting's item key into the duplexing key,
    // and the adder and getter are then found under that key. Filed under the setting's own key,
    // they would not be reached.
    fKeyFunctions.Register(SettingItemKey(kQWTumbleMode),
                           std::bind(&AOstrelTicket::GetTumbleModeKey, this));
    // The bind keeps its own copy of the key, so the local may go out of scope; the placeholders
    // are the value and the lock flag.
    fAdders.Register(duplexing, std::bind(&AOstrelTicket::AddTumbleMode, this, duplexing, _1, _2));
    fGetters.Register(duplexing, std::bind(&AOstrelTicket::GetTumbleMode, this, duplexing, _1));
    struct Getter {
        JobSetting setting;
        void (AOstrelTicket::*handler)(AQWString const&, ASettingValueResource*);
    };
    const Getter getters[] = {
        {kQWPaperInfo, &AOstrelTicket::GetPaperSize},
        {kQWPhysicalPaperSize, &AOstrelTicket::GetPaperSize},
        {kQWSelectedPhysicalPaperSize, &AOstrelTicket::GetPaperSize},
        {kQWTotalSidesImaged, &AOstrelTicket::GetTotalSidesImaged},
        {kQWDocumentName, &AOstrelTicket::GetDocumentName},
        {kQW_AP_ColorMatching, &AOstrelTicket::GetColorMatching},
        {kQWSystemColorMatching, &AOstrelTicket::GetColorMatching},
    };
    // Only getters are filed for these settings. A value added under one of their keys is stored
    // as a plain item, while reading it back still goes to the handler.
    for (Getter const& getter : getters) {
        const AQWString key = SettingItemKey(getter.setting);
        fGetters.Register(key, std::bind(getter.handler, this, key, _1));
    }
    const AQWString colorMatching(kColorMatchingModeKey);
    // Filing the getter under the print system's key as well lets a caller who passes that key get
    // the same integer value as through the two settings.
    fGetters.Register(colorMatching,
                      std::bind(&AOstrelTicket::GetColorMatching, this, colorMatching, _1));
}

AQWString AOstrelTicket::GetTumbleModeKey() {
    return AQWString(kDuplexingKey);
}

void AOstrelTicket::AddTumbleMode(AQWString const& key, ASettingValueResource const& value,
                                  bool locked) {
    if (!value) throw AQWBadParameterException();
    // The number is not checked against the known modes: a 7 is written as 7, and GetTumbleMode
    // reads it back as "simplex" with the number 7.
    const int number = QWSettingValue::ValueToSInt16(value);
    ThrowIfPMError(PMTicketSetSInt32(RequireTicket(fImpl->GetPMTicketRef()),
                                     fImpl->GetClientID().GetCFString(), key.GetCFString(), number,
                                     locked));
}

void AOstrelTicket::GetTumbleMode(AQWString const& key, ASettingValueResource* value) {
    SInt32 number = 0;
    ThrowIfPMError(PMTicketGetSInt32(RequireTicket(fImpl->GetPMTicketRef()), 0, 0,
                                     key.GetCFString(), &number));
    // Simplex is the fallback name, so 1 and unknown numbers share it; the value still carries the
    // number that was read.
    CFStringRef codeName = kTumbleSimplexCodeName;
    switch (number) {
        case 2:
            codeName = kTumbleDuplexCodeName;
            break;
        case 3:
            codeName = kTumbleDuplexTumbleCodeName;
            break;
        case 4:
            codeName = kTumbleSimplexTumbleCodeName;
            break;
        default:
            break;
    }
    *value = ASettingValueResource(
        AIntegerValue::CreateFromParameters(AQWString(codeName), AQWString(), number));
}

// The key is ignored, so all three paper settings answer with the same paper. The size is complete
// before the output is assigned, so a failed read leaves the output unchanged.
void AOstrelTicket::GetPaperSize(AQWString const&, ASettingValueResource* value) {
    ASettingValueResource size(APaperSize::CreateFromParameters(GetPaperInfoTicket()));
    *value = std::move(size);
}

// Splits the sides read into copies times sheets per copy, then recounts the sheets of one copy.
// With 10 sides, 10 pages and a 1 by 2 layout, a copy is (2 + 10 - 1) / 2 = 5 sheets, giving 2
// copies. Ranges "1-5" make (2 + 5 - 1) / 2 = 3 sheets, "odd" leaves 2 of them, and the result is
// 2 * 2 = 4.
void AOstrelTicket::GetTotalSidesImaged(AQWString const&, ASettingValueResource* value) {
    const PMTicketRef ticket = fImpl->GetPMTicketRef();
    UInt32 sidesRead = 0;
    // A failed read, a null ticket's included, leaves 0, which skips every correction below and is
    // returned as the answer.
    ReadUInt32(ticket, kTotalSidesImagedKey, &sidesRead);
    UInt32 result = sidesRead;
    bool hasPageSet = false;
    bool hasRanges = false;
    if (result != 0) {
        try {
            hasPageSet = IsItemPresent(AQWString(kPageSetKey));
            hasRanges = IsItemPresent(AQWString(kPageRangesKey));
        } catch (AQWException const&) {
            // Both flags are cleared together: if the second check fails, a page set already found
            // is dropped too, and the sides are returned as read.
            hasPageSet = hasRanges = false;
        }
    }
    if (hasPageSet || hasRanges) {
        UInt32 rows = 0;
        UInt32 columns = 0;
        UInt32 beginPages = 0;
        // If either layout read fails, its factor stays 0 and so does the product, which leads to
        // the uncorrected count.
        if (ReadUInt32(ticket, kLayoutRowsKey, &rows) &&
            ReadUInt32(ticket, kLayoutColumnsKey, &columns)) {
            ReadUInt32(ticket, kTotalBeginPagesKey, &beginPages);
        }
        const UInt32 pagesPerSheet = rows * columns;
        // The sums are those of 32-bit counts and may wrap; no sheets per copy leaves the sides
        // read as they are.
        const UInt32 sheetsPerCopy = (beginPages == 0 || pagesPerSheet == 0)
                                         ? 0
                                         : (pagesPerSheet + beginPages - 1) / pagesPerSheet;
        if (sheetsPerCopy != 0) {
            // Whole copies only: the division drops a remainder, so 11 sides at 5 sheets a copy
            // count as 2 copies.
            const UInt32 copies = sidesRead / sheetsPerCopy;
            result = sheetsPerCopy;
            if (hasRanges) {
                AQWString ranges;
                UInt32 pages = 0;
                try {
                    fImpl->GetItem(AQWString(kPageRangesKey), &ranges);
                    pages = AOstrelTicketUtilities::GetNumberOfPagesFromRanges(ranges.GetCFString(),
                                                                               beginPages);
                } catch (AQWException const&) {
                    pages = 0;
                }
                // No countable pages means the ranges are disregarded and the full sheet count of
                // a copy stands.
                if (pages != 0) {
                    const UInt32 sheets = (pagesPerSheet + pages - 1) / pagesPerSheet;
                    // With at least one page this is 0 only when the 32-bit sum above has wrapped.
                    if (sheets != 0) result = sheets;
                }
            }
            if (hasPageSet) {
                AQWString pageSet;
                try {
                    fImpl->GetItem(AQWString(kPageSetKey), &pageSet);
                } catch (AQWException const&) {
                    pageSet = AQWString();
                }
                if (pageSet.Compare(AQWString(kPageSetOddPages), kCFCompareCaseInsensitive) == 0) {
                    // Odd takes the larger half and even the smaller, so the two add up to the
                    // whole: 5 sheets give 3 and 2. Any other page-set text changes nothing.
                    result = result / 2 + result % 2;
                } else if (pageSet.Compare(AQWString(kPageSetEvenPages),
                                           kCFCompareCaseInsensitive) == 0) {
                    result = result / 2;
                }
            }
            result = copies * result;
        }
    }
    *value = ASettingValueResource(AIntegerValue::CreateFromParameters(static_cast<int>(result)));
}

void AOstrelTicket::GetDocumentName(AQWString const&, ASettingValueResource* value) {
    AQWString name;
    try {
        fImpl->GetItem(AQWString(kJobNameKey), &name);
    } catch (AQWException const&) {
        name = AQWString();
    }
    *value = ASettingValueResource(AStringValue::CreateFromParameters(name));
}

void AOstrelTicket::GetColorMatching(AQWString const&, ASettingValueResource* value) {
    AQWString text;
    try {
        // This is the string overload of Get, which reads the item directly. The setting overload
        // would find this very handler filed under the key and call it again without end.
        Get(AQWString(kColorMatchingModeKey), &text);
    } catch (AQWException const&) {
        return;
    }
    struct Mode {
        CFStringRef text;
        CFStringRef codeName;
        int number;
    };
    const Mode modes[] = {
        {kColorSyncColorMatchingText, kColorSyncColorMatchingCodeName, 1},
        {kVendorColorMatchingText, kVendorColorMatchingCodeName, 2},
        {kApplicationColorMatchingText, kApplicationColorMatchingCodeName, 3},
    };
    // Text that matches no mode still gives a value, the unsupported code name with number 0,
    // unlike an item that cannot be read.
    CFStringRef codeName = kColorMatchingUnsupportedCodeName;
    int number = 0;
    for (Mode const& mode : modes) {
        if (text == mode.text) {
            codeName = mode.codeName;
            number = mode.number;
            break;
        }
    }
    *value = ASettingValueResource(
        AIntegerValue::CreateFromParameters(AQWString(codeName), AQWString(), number));
}

}  // namespace com_qw_dropwell_util_2_3_3
