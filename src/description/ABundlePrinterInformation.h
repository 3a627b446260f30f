// ABundlePrinterInformation: a printer information that answers from a printer's attribute
// tree, as a driver bundle's XML describes it: the element "printer-information" below the
// printer's root holds the application version, the resolution selector, whether the printer
// has resolution settings and maximum detail, and per paper type its media number and per
// print quality its resolutions and output-resolution name. The paper types and print
// qualities it answers are values decoded from the printer's own job-settings description
// ("QWPaperType" and "QWPrintQuality"), so that they meet the description's values. Without
// "printer-information" every answer is its fallback: no paper types, version 0, resolution
// settings supported. The region is set by the caller ("US" until then).
#ifndef QW_DESCRIPTION_ABUNDLEPRINTERINFORMATION_H
#define QW_DESCRIPTION_ABUNDLEPRINTERINFORMATION_H

#include <map>
#include <utility>

#include "description/IPrinterInformation.h"

class ABundlePrinterInformation : public IPrinterInformation {
public:
    typedef com_qw_dropwell_util_2_3_3::AAttribute AAttribute;

    // The manager and the root are borrowed and must outlive this object. Registers the path
    // keywords "printer-root" (the root itself) and "paper-handling" with the manager.
    ABundlePrinterInformation(IAttributeMgr* mgr, AAttribute* printerRoot);
    ~ABundlePrinterInformation() override;

    void SetRegion(AQWString const& region) { fRegion = region; }

    AQWString GetRegion() override;
    IAttributeMgr* GetAttributeMgr() override;
    AAttribute* GetPrinterRootTag() override;
    bool HasMaximumDetail() override;
    ASettingValueResource GetResolutionSelector() override;
    ValuePick<ASettingValueResource> GetPaperTypeValues() override;
    ValuePick<ASettingValueResource> GetPrintQualityValues(AQWString const& paperTypeCode) override;
    int GetMediaNumber(AQWString const& paperTypeCode, int selector) override;
    PMResolution GetInputColorResolution(int media, int quality, int selector) override;
    PMResolution GetInputKResolution(int media, int quality, int selector) override;
    PMResolution GetOutputResolution(int media, int quality, int selector) override;
    void GetOutputResolutionName(int media, int quality, std::vector<AQWString> const& codes,
                                 AQWString& name) override;
    bool SupportsResolutionSettings() override;
    int32_t GetAppVersionNumber() override;

private:
    // The quality element of a media number and quality number; null when the table has none.
    AAttribute* QualityEntry(int media, int quality) const;
    // The description's value of the setting named valueName, decoded; empty when absent.
    ASettingValueResource DescriptionValue(char const* codeName, AQWString const& valueName) const;
    PMResolution Resolution(int media, int quality) const;

    IAttributeMgr* fMgr;
    AAttribute* fRoot;
    AAttribute* fInfo;
    AQWString fRegion;
    std::map<std::pair<int, int>, AAttribute*> fQualities;
};

#endif
