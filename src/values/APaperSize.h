// APaperSize: the value of a paper size: the page (imageable) and paper rectangles in points,
// the duplex, banner and borderless flags, an alternate code name and the PPD name.
#ifndef QW_VALUES_APAPERSIZE_H
#define QW_VALUES_APAPERSIZE_H

#include <PrintCore/PrintCore.h>

#include "values/AOrdinalValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class AOstrelTicket;  // defined with the tickets, which also define CreateFromParameters

class APaperSize : public AOrdinalValue {
public:
    static constexpr char kTypeName[] = "APaperSize";
    static AClassFactory<APaperSize> sFactory;

    APaperSize() = default;
    void FinalConstruct(AConstructParam* param);

    // A new paper size (one reference for the caller) read from a paper-info ticket's top-level
    // items, or null when the registry makes none. A missing name or rectangle raises its
    // status and answers nothing; the user name and the four flags are optional, each alone.
    static APaperSize* CreateFromParameters(AOstrelTicket const& ticket);

    // True when every coordinate of a differs from b's by strictly less than the tolerance
    // (NaN never does).
    static bool EqualPMRect(PMRect const& a, PMRect const& b, double tolerance);

    PMRect GetPageRect() const { return fPageRect; }
    void SetPageRect(PMRect rect) { fPageRect = rect; }
    PMRect GetPaperRect() const { return fPaperRect; }
    void SetPaperRect(PMRect rect) { fPaperRect = rect; }
    bool GetAutoDuplex() const { return fAutoDuplex; }
    void SetAutoDuplex(bool value) { fAutoDuplex = value; }
    bool GetManualDuplex() const { return fManualDuplex; }
    void SetManualDuplex(bool value) { fManualDuplex = value; }
    bool GetBanner() const { return fBanner; }
    void SetBanner(bool value) { fBanner = value; }
    bool GetFullBleed() const { return fFullBleed; }
    void SetFullBleed(bool value) { fFullBleed = value; }
    AQWString GetAltCodeName() const { return fAltCodeName; }
    void SetAltCodeName(AQWString const& name) { fAltCodeName = name; }
    AQWString GetPPDName() const { return fPPDName; }
    void SetPPDName(AQWString const& name) { fPPDName = name; }

    double GetPaperRectWidth() const { return fPaperRect.right - fPaperRect.left; }
    double GetPaperRectHeight() const { return fPaperRect.bottom - fPaperRect.top; }
    double GetPageRectWidth() const { return fPageRect.right - fPageRect.left; }
    double GetPageRectHeight() const { return fPageRect.bottom - fPageRect.top; }
    // Top, left, bottom and right margins between the paper and the page rectangle.
    PMRect GetPaperSizeMargins() const;
    // The code name is "custom" or "custom-borderless".
    bool IsCustom() const;

    AQWString GetTypeName() const override;
    // "Custom.<w>x<h>" (any letter case, any tail after ",") names the custom size.
    void InitializeFromUniqueName(AQWString const& name) override;
    // On the custom size: both rectangles become 0, 0, h, w from "custom.<w>x<h>".
    void FinalizeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetStringForKey(AQWString const& tag, AQWString& out) const override;
    bool GetBooleanForKey(AQWString const& tag, bool& out) const override;
    bool GetRectForKey(AQWString const& tag, PMRect& out) const override;
    // Margins and size in 1/2400 inch; read back, the page rectangle starts at 0.
    void Serialize(ISettingValueCoder* coder) const override;
    void Deserialize(ISettingValueDecoder const* decoder) override;

private:
    PMRect fPageRect = {0, 0, 0, 0};
    PMRect fPaperRect = {0, 0, 0, 0};
    bool fAutoDuplex = false;
    bool fManualDuplex = false;
    bool fBanner = false;
    bool fFullBleed = false;
    AQWString fAltCodeName;
    AQWString fPPDName;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
