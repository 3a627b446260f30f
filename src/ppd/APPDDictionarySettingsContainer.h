// APPDDictionarySettingsContainer: a job's settings as CUPS option strings in any key-value
// store (a ticket, a dictionary, print settings). A setting without a row of its own is kept
// under its code name as its value's unique name; sixteen rows map settings onto other
// options, derive them from several options or from the page-range keys, or make them
// read-only.
//
// Settings read but never written (a write stores nothing and answers false, since the print
// system owns these options): the paper size ("QWPaperInfo", "QWPhysicalPaperSize" and
// "QWSelectedPhysicalPaperSize" from "media"), two-sided printing ("QWDuplex" from "sides"
// and the "QWDuplex" option; the tumble mode's writer is the one that writes those two
// options), the orientation ("QWPrintOrientation" and "QWPageOrientation"
// from "orientation-requested", "landscape" or the print-system key), colour matching
// ("QW_AP_ColorMatching" and "QWSystemColorMatching" from "AP_ColorMatchingMode"), the sides
// count ("QWTotalSidesImaged", corrected for "page-ranges" and "page-set") and the job's name
// ("QWDocumentName"). Written as well as read: "CutMedia", "MediaType", "OutputMode",
// "OutputBin", the binding and tumble modes, and every setting without a row of its own.
#ifndef QW_PPD_APPDDICTIONARYSETTINGSCONTAINER_H
#define QW_PPD_APPDDICTIONARYSETTINGSCONTAINER_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include "containers/ASettingsContainerBase.h"
#include "containers/ASharedObject.h"

namespace com_qw_dropwell_util_2_3_3 {

class APPDDictionarySettingsContainer : public ASettingsContainerBase {
public:
    // Option keys and values.
    static CFStringRef const kCUPSMedia;                  // "media"
    static CFStringRef const kCUPSCutMedia;               // "CutMedia"
    static CFStringRef const kCUPSMediaType;              // "MediaType"
    static CFStringRef const kCUPSOutputMode;             // "OutputMode"
    static CFStringRef const kCUPSOutputBin;              // "OutputBin"
    static CFStringRef const kCUPSColorMatchingMode;      // "AP_ColorMatchingMode"
    static CFStringRef const kCUPSNumberUp;               // "number-up"
    static CFStringRef const kCUPSLandscape;              // "landscape"
    static CFStringRef const kCUPSPageOrientation;        // "orientation-requested"
    static CFStringRef const kCUPSsides;                  // "sides"
    static CFStringRef const kCUPSOneSided;               // "one-sided"
    static CFStringRef const kCUPSTwoSidedLongEdge;       // "two-sided-long-edge"
    static CFStringRef const kCUPSTwoSidedShortEdge;      // "two-sided-short-edge"
    static CFStringRef const kCUPSQWDuplexOnTop;          // "QWDuplexOnTop"
    static CFStringRef const kCUPSQWDuplexOnSide;         // "QWDuplexOnSide"
    static CFStringRef const kCUPSQWDuplexOff;            // "None"
    static CFStringRef const kCUPSValueNone;              // "None"
    static CFStringRef const kCUPSCutMediaValueEndOfJob;  // "EndOfJob"
    static CFStringRef const kPrintOrientationKey;  // "com.apple.print.PrintSettings.PMOrientation"
    static CFStringRef const kJobNameKey;           // "com.apple.print.JobInfo.PMJobName"
    // The sides count and the keys that correct it for page ranges and page sets.
    static CFStringRef const kTotalSidesImagedKey;
    static CFStringRef const kTotalBeginPagesKey;
    static CFStringRef const kLayoutRowsKey;
    static CFStringRef const kLayoutColumnsKey;
    static CFStringRef const kPageRangesKey;     // "page-ranges"
    static CFStringRef const kPageSetKey;        // "page-set"
    static CFStringRef const kPageSetOddPages;   // "odd"
    static CFStringRef const kPageSetEvenPages;  // "even"

    // One reference for the caller; null for a null store or when it cannot be made.
    static ISettingsContainer* Create(PMTicketRef ticket);
    static ISettingsContainer* Create(CFMutableDictionaryRef dictionary);
    static ISettingsContainer* Create(PMPrintSettings printSettings);

    void RegisterAll() override;
    void UnregisterAll() override;
    // The setting's valid value (or, without valid values, its current value) that the option
    // text names, copied and completed from the text; false, value untouched, otherwise.
    bool StandardReader(ASetting const& setting, AQWString const& key,
                        ASettingValueResource& value) const override;
    // The value's unique name under key, an empty value removes the option: the store's answer
    // (a removal succeeds when the option is absent afterwards).
    bool StandardWriter(ASetting const& setting, AQWString const& key,
                        ASettingValueResource const& value) override;
    bool StandardProber(ASetting const& setting, AQWString const& key) const override;

    // Derived options.
    bool ReadPaperSize(ASetting const& setting, AQWString const& key,
                       ASettingValueResource& value) const;
    bool ReadMediaType(ASetting const& setting, AQWString const& key,
                       ASettingValueResource& value) const;
    bool ReadCutMedia(ASetting const& setting, AQWString const& key,
                      ASettingValueResource& value) const;
    bool WriteCutMedia(ASetting const& setting, AQWString const& key,
                       ASettingValueResource const& value);
    bool ReadColorMatching(ASetting const& setting, AQWString const& key,
                           ASettingValueResource& value) const;
    bool ReadPrintOrientation(ASetting const& setting, AQWString const& key,
                              ASettingValueResource& value) const;
    bool ReadPageOrientation(ASetting const& setting, AQWString const& key,
                             ASettingValueResource& value) const;
    bool ReadQWDuplex(ASetting const& setting, AQWString const& key,
                      ASettingValueResource& value) const;
    bool ReadQWBindingMode(ASetting const& setting, AQWString const& key,
                           ASettingValueResource& value) const;
    bool ReadTumbing(ASetting const& setting, AQWString const& key,
                     ASettingValueResource& value) const;
    bool WriteTumbing(ASetting const& setting, AQWString const& key,
                      ASettingValueResource const& value);
    // The sides count, corrected for "page-ranges" and "page-set"; value untouched on false.
    bool ReadTotalSidesImaged(ASetting const& setting, AQWString const& key,
                              ASettingValueResource& value) const;

    // The print system's orientation number (1 portrait, 2 landscape, 3 reverse portrait,
    // 4 reverse landscape) from the CUPS options; orientation changes only on true.
    bool GetCUPSPrintOrientation(int& orientation) const;
    // From the CUPS options, else the print-system key, else 1.
    UInt16 GetPrintOrientation() const;
    // 1 one-sided, 2 short-edge binding, 3 long-edge binding; duplex changes only on true.
    bool GetDuplex(unsigned int& duplex) const;

protected:
    APPDDictionarySettingsContainer() = default;
    APPDDictionarySettingsContainer(APPDDictionarySettingsContainer const& other) = default;
};

class ACRPPDDictionarySettingsContainer : public APPDDictionarySettingsContainer {
public:
    // Takes a reference of its own to the accessor.
    explicit ACRPPDDictionarySettingsContainer(IKeyValueAccessor* accessor);
    // The same accessor; the handlers are registered anew on the copy.
    ACRPPDDictionarySettingsContainer(ACRPPDDictionarySettingsContainer const& other);
    ~ACRPPDDictionarySettingsContainer() override;

    IKeyValueAccessor* QueryKeyValueAccessor() const override;

private:
    ASharedObjectPtr<IKeyValueAccessor> fAccessor;
};

class APPDDictionaryUtilities {
public:
    // The ticket adapters' page-range counting.
    static unsigned int GetNumberOfPagesFromRanges(CFStringRef ranges, unsigned int pageCount);
    static unsigned int GetNumberOfPagesFromRange(AQWString& range, unsigned int pageCount);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
