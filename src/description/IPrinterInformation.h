// IPrinterInformation: what the calling module tells the library about the printer. The
// driver's modules implement it; the library only calls it.
#ifndef QW_DESCRIPTION_IPRINTERINFORMATION_H
#define QW_DESCRIPTION_IPRINTERINFORMATION_H

#include <PrintCore/PrintCore.h>

#include <cstdint>
#include <vector>

#include "foundation/AQWString.h"
#include "foundation/ValuePick.h"
#include "values/ASettingValueResource.h"

class IAttributeMgr;

namespace com_qw_dropwell_util_2_3_3 {
class AAttribute;
}

// Value results belong to the caller; the manager and the node are borrowed.
class IPrinterInformation {
public:
    typedef com_qw_dropwell_util_2_3_3::AQWString AQWString;
    typedef com_qw_dropwell_util_2_3_3::ASettingValueResource ASettingValueResource;

    // The Region operand of rules.
    virtual AQWString GetRegion() = 0;
    // Tells which path components between dollar signs are keywords.
    virtual IAttributeMgr* GetAttributeMgr() = 0;
    // The printer's root node, never null: the parent of "job-settings".
    virtual com_qw_dropwell_util_2_3_3::AAttribute* GetPrinterRootTag() = 0;
    // True: output resolutions also by maximum detail.
    virtual bool HasMaximumDetail() = 0;
    // Holds an integer value, the selector passed on unchanged.
    virtual ASettingValueResource GetResolutionSelector() = 0;
    // The paper types to enumerate, in list order.
    virtual ValuePick<ASettingValueResource> GetPaperTypeValues() = 0;
    // A paper type's print qualities, each an integer value holding the quality number.
    virtual ValuePick<ASettingValueResource> GetPrintQualityValues(
        AQWString const& paperTypeCode) = 0;
    virtual int GetMediaNumber(AQWString const& paperTypeCode, int selector) = 0;
    virtual PMResolution GetInputColorResolution(int media, int quality, int selector) = 0;
    virtual PMResolution GetInputKResolution(int media, int quality, int selector) = 0;
    virtual PMResolution GetOutputResolution(int media, int quality, int selector) = 0;
    // Fills `name` with the output-resolution value's text.
    virtual void GetOutputResolutionName(int media, int quality,
                                         std::vector<AQWString> const& codes, AQWString& name) = 0;
    // False: resolution settings are not applicable and hidden.
    virtual bool SupportsResolutionSettings() = 0;
    virtual int32_t GetAppVersionNumber() = 0;

protected:
    virtual ~IPrinterInformation() {}
};

#endif
