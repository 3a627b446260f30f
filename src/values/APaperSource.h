// APaperSource: the value of a paper source (a tray): the sizes and types it takes or
// refuses, the range and margins of the custom sizes it takes, its own margins, the texts of
// its size alert and the printer's ID of the tray.
#ifndef QW_VALUES_APAPERSOURCE_H
#define QW_VALUES_APAPERSOURCE_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <vector>

#include "values/AOrdinalValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class APaperSize;

class APaperSource : public AOrdinalValue {
public:
    static constexpr char kTypeName[] = "APaperSource";
    static AClassFactory<APaperSource> sFactory;

    APaperSource() = default;
    void FinalConstruct(AConstructParam* param);

    // The custom sizes taken: top minimum length, left minimum width, bottom maximum length,
    // right maximum width, in points; all zeros take none.
    PMRect GetSupportedPaperSizes() const { return fSupportedSizes; }
    void SetSupportedPaperSizes(PMRect range) { fSupportedSizes = range; }
    PMRect GetSupportedPaperMargins() const { return fSupportedMargins; }
    void SetSupportedPaperMargins(PMRect margins) { fSupportedMargins = margins; }
    PMRect GetPaperMargins() const { return fPaperMargins; }
    void SetPaperMargins(PMRect margins) { fPaperMargins = margins; }
    std::vector<AQWString> const& GetAllowedMediaSizes() const { return fAllowedSizes; }
    void SetAllowedMediaSizes(std::vector<AQWString> const& names) { fAllowedSizes = names; }
    std::vector<AQWString> const& GetAllowedMediaTypes() const { return fAllowedTypes; }
    void SetAllowedMediaTypes(std::vector<AQWString> const& names) { fAllowedTypes = names; }
    std::vector<AQWString> const& GetDisallowedMediaSizes() const { return fDisallowedSizes; }
    void SetDisallowedMediaSizes(std::vector<AQWString> const& names) { fDisallowedSizes = names; }
    std::vector<AQWString> const& GetDisallowedMediaTypes() const { return fDisallowedTypes; }
    void SetDisallowedMediaTypes(std::vector<AQWString> const& names) { fDisallowedTypes = names; }
    bool GetMediaSizesValidationIgnore() const { return fValidationIgnore; }
    void SetMediaSizesValidationIgnore(bool ignore) { fValidationIgnore = ignore; }
    AQWString const& GetMediaSizeAlertTitle() const { return fAlertTitle; }
    void SetMediaSizeAlertTitle(AQWString const& text) { fAlertTitle = text; }
    AQWString const& GetMediaSizeAlertBody() const { return fAlertBody; }
    void SetMediaSizeAlertBody(AQWString const& text) { fAlertBody = text; }
    AQWString const& GetMediaSizeAlertTrayNamePlaceholder() const { return fAlertTrayName; }
    void SetMediaSizeAlertTrayNamePlaceholder(AQWString const& text) { fAlertTrayName = text; }

    // False when every number of the custom size range is within 0.0001 of 0.
    bool SupportsCustomPaperSizes() const;
    // The allowed list (else the disallowed one) by code name; a custom size must also lie
    // in the custom range, bounds included. A null size is refused.
    bool SupportsPaperSize(APaperSize const* size) const;

    AQWString GetTypeName() const override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetStringForKey(AQWString const& tag, AQWString& out) const override;
    bool GetBooleanForKey(AQWString const& tag, bool& out) const override;
    bool GetRectForKey(AQWString const& tag, PMRect& out) const override;
    void Serialize(ISettingValueCoder* coder) const override;
    // Each group of four lengths is taken only when all four are read.
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual void SetPrinterID(AQWString const& printerID);
    virtual AQWString GetPrinterID() const;

private:
    PMRect fSupportedSizes = {0, 0, 0, 0};
    PMRect fSupportedMargins = {0, 0, 0, 0};
    PMRect fPaperMargins = {0, 0, 0, 0};
    std::vector<AQWString> fAllowedSizes;
    std::vector<AQWString> fAllowedTypes;
    std::vector<AQWString> fDisallowedSizes;
    std::vector<AQWString> fDisallowedTypes;
    bool fValidationIgnore = false;
    AQWString fAlertTitle;
    AQWString fAlertBody;
    AQWString fAlertTrayName;
    AQWString fPrinterID;
};

// Lists of names in attribute dictionaries.
class APaperSourceUtilities {
public:
    // An array of the names under the key, unless the key is null or the list empty.
    static void SetNamesToDictionaryForKey(std::vector<AQWString> const& names,
                                           ADictionary& dictionary, CFStringRef key);
    // The strings of the array under the key replace the list (other elements are skipped);
    // a missing key or an entry that is not an array leaves it. Never raises.
    static void GetNamesFromDictionaryForKey(ADictionary const& dictionary, CFStringRef key,
                                             std::vector<AQWString>& names);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
