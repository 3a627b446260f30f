// The paper-size setting value.
#include "values/APaperSize.h"

#include <cfloat>
#include <cmath>

#include "values/AStoredKey.h"
#include "values/AValueTextScanner.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"
#include "values/StoredLengths.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Holds a paper's size as two rectangles in points, the page area and the sheet around it, and
// moves them between unique names, attributes, tag lookups and stored integers. A custom size is
// built in two steps: InitializeFromUniqueName sets the code name, then FinalizeFromUniqueName,
// which acts only on that code name, parses the dimensions. Storage keeps margins and overall size
// instead of the rectangles, and Deserialize rebuilds both from them. Tags this class does not
// know go to AOrdinalValue.
const CFStringRef sPaperSizeTypeName = CFSTR("APaperSize");
const CFStringRef kCUPSCustomPaperName = CFSTR("custom");
const CFStringRef kSizeValuesSeparator = CFSTR(",");
const AStoredKey kMarginInfoLeftKey(CFSTR("margin-information Left-Margin"));
const AStoredKey kMarginInfoRightKey(CFSTR("margin-information Right-Margin"));
const AStoredKey kMarginInfoTopKey(CFSTR("margin-information Top-Margin"));
const AStoredKey kMarginInfoBottomKey(CFSTR("margin-information Bottom-Margin"));
const AStoredKey kSizeInfoWidthKey(CFSTR("size-information Physical-Width"));
const AStoredKey kSizeInfoLengthKey(CFSTR("size-information Physical-Length"));
const AStoredKey kAutoDuplexKey(CFSTR("Automatic-Duplex"));
const AStoredKey kPaperSizeBannerKey(CFSTR("Banner"));
const AStoredKey kPaperSizeFullBleedKey(CFSTR("Full-Bleed"));
const AStoredKey kPaperSizePPDNameKey(CFSTR("PPD-Name"));
const AStoredKey kUserNameKey(CFSTR("Size-Name"));

// The part of a unique name before its first ",".
AQWString SizeText(AQWString const& name) {
    // "Custom.612x792,Tray" gives "Custom.612x792"; a name without a comma comes back whole.
    const unsigned int comma = name.Find(kSizeValuesSeparator, 0, true, false);
    return comma == AQWString::kNotFound ? name : name.GetSubString(0, comma);
}

// A number as "%f" reads it: single precision, here finite and in range.
bool ScanFloat(AValueTextScanner& scanner, float& out) {
    double value = 0;
    if (!scanner.Double(value) || std::fabs(value) > FLT_MAX) {
        return false;
    }
    // Narrowing drops digits a double would keep: 612.1 becomes 612.0999755859375. On failure out
    // is left untouched.
    out = static_cast<float>(value);
    return true;
}
}  // namespace

APaperSize::AClassFactory<APaperSize> APaperSize::sFactory(APaperSize::kTypeName);
namespace {
// Must stay below sFactory: objects in one source file are initialized in order of definition, so
// the factory exists before Register runs on it.
const bool sRegistered = (APaperSize::sFactory.Register(), true);
}  // namespace

void APaperSize::FinalConstruct(AConstructParam* param) {
    AOrdinalValue::FinalConstruct(param);
    APaperSize const* source = SourceOf<APaperSize>(param);
    if (source == nullptr) {
        return;
    }
    // A new field has to be added to this list, or copies silently lose it. fManualDuplex and
    // fAltCodeName are carried by a copy although this class's Serialize writes neither.
    fPageRect = source->fPageRect;
    fPaperRect = source->fPaperRect;
    fAutoDuplex = source->fAutoDuplex;
    fManualDuplex = source->fManualDuplex;
    fBanner = source->fBanner;
    fFullBleed = source->fFullBleed;
    fAltCodeName = source->fAltCodeName;
    fPPDName = source->fPPDName;
}

bool APaperSize::EqualPMRect(PMRect const& a, PMRect const& b, double tolerance) {
    // The comparison is strict, so with a tolerance of 0 even two identical rectangles count as
    // different.
    return tolerance > std::fabs(a.top - b.top) && tolerance > std::fabs(a.bottom - b.bottom) &&
           tolerance > std::fabs(a.left - b.left) && tolerance > std::fabs(a.right - b.right);
}

PMRect APaperSize::GetPaperSizeMargins() const {
    // Each difference is taken so that a page inside its paper gives positive margins. Paper {-18,
    // -18, 774, 594} and page {0, 0, 734, 576} give top 18, left 18, bottom 40, right 18. Nothing
    // is clamped: a page reaching past the paper gives a negative margin.
    return PMRect{fPageRect.top - fPaperRect.top, fPageRect.left - fPaperRect.left,
                  fPaperRect.bottom - fPageRect.bottom, fPaperRect.right - fPageRect.right};
}

bool APaperSize::IsCustom() const {
    const AQWString codeName = GetCodeName();
    return codeName == kCustomPaperSizeCodeName || codeName == kCustomBorderlessPaperSizeCodeName;
}

AQWString APaperSize::GetTypeName() const {
    return AQWString(sPaperSizeTypeName);
}

void APaperSize::InitializeFromUniqueName(AQWString const& name) {
    const AQWString size = SizeText(name);
    // Only the start of the text is tested, and only the code name is set here. The dimensions
    // wait for FinalizeFromUniqueName, so calling that one first would find no custom code name
    // and do nothing.
    if (size.Find(kCUPSCustomPaperName, 0, false, false) == 0) {
        SetCodeName(AQWString(kCustomPaperSizeCodeName));
        return;
    }
    AOrdinalValue::InitializeFromUniqueName(size);
}

void APaperSize::FinalizeFromUniqueName(AQWString const& name) {
    if (!(GetCodeName() == kCustomPaperSizeCodeName)) {
        return;
    }
    AQWString size = SizeText(name);
    // The literals scanned below are all lower case, so "Custom.612X792" is brought to that form
    // first.
    size.Lowercase();
    AValueTextScanner scanner(size);
    float width = 0;
    float height = 0;
    for (char const c : {'c', 'u', 's', 't', 'o', 'm', '.'}) {
        if (!scanner.Literal(c)) {
            return;
        }
    }
    // Both numbers must parse before either rectangle changes; a text such as "custom.612" leaves
    // the old size in place.
    if (!ScanFloat(scanner, width) || !scanner.Literal('x') || !ScanFloat(scanner, height)) {
        return;
    }
    // The text gives width first, but PMRect is ordered top, left, bottom, right, so
    // "custom.612x792" becomes {0, 0, 792, 612}. Page and paper get the same rectangle, which
    // means a custom size starts with zero margins.
    const PMRect rect = {0, 0, static_cast<double>(height), static_cast<double>(width)};
    fPaperRect = rect;
    fPageRect = rect;
}

void APaperSize::GetAttributes(ADictionary& attributes) const {
    AOrdinalValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kPaperSizeAutoduplexTag), fAutoDuplex);
    attributes.SetData(AQWString(kPaperSizeBannerTag), fBanner);
    attributes.SetData(AQWString(kPaperSizeFullBleedTag), fFullBleed);
    attributes.SetData(AQWString(kPaperSizePageRectLeftTag), fPageRect.left);
    attributes.SetData(AQWString(kPaperSizePageRectRightTag), fPageRect.right);
    attributes.SetData(AQWString(kPaperSizePageRectTopTag), fPageRect.top);
    attributes.SetData(AQWString(kPaperSizePageRectBottomTag), fPageRect.bottom);
    attributes.SetData(AQWString(kPaperSizePaperRectLeftTag), fPaperRect.left);
    attributes.SetData(AQWString(kPaperSizePaperRectRightTag), fPaperRect.right);
    attributes.SetData(AQWString(kPaperSizePaperRectTopTag), fPaperRect.top);
    attributes.SetData(AQWString(kPaperSizePaperRectBottomTag), fPaperRect.bottom);
    // An absent entry stands for an empty PPD name here, while GetStringForKey answers the tag
    // even when the name is empty.
    if (!fPPDName.IsEmpty()) {
        attributes.SetData(AQWString(kPaperSizePPDNameTag), fPPDName);
    }
}

bool APaperSize::GetStringForKey(AQWString const& tag, AQWString& out) const {
    if (tag == kPaperSizePPDNameTag) {
        out = fPPDName;
        return true;
    }
    return AOrdinalValue::GetStringForKey(tag, out);
}

bool APaperSize::GetBooleanForKey(AQWString const& tag, bool& out) const {
    if (tag == kPaperSizeAutoduplexTag) {
        out = fAutoDuplex;
    } else if (tag == kPaperSizeManualduplexTag) {
        out = fManualDuplex;
    } else if (tag == kPaperSizeBannerTag) {
        out = fBanner;
    } else if (tag == kPaperSizeFullBleedTag) {
        out = fFullBleed;
    } else if (tag == kPaperSizeIsCustomTag) {
        // Worked out from the code name on each request, so it follows a later change of that
        // name.
        out = IsCustom();
    } else {
        return AOrdinalValue::GetBooleanForKey(tag, out);
    }
    return true;
}

bool APaperSize::GetRectForKey(AQWString const& tag, PMRect& out) const {
    if (tag == kPaperSizePageRectTag) {
        out = fPageRect;
        return true;
    }
    if (tag == kPaperSizePaperRectTag) {
        out = fPaperRect;
        return true;
    }
    return AOrdinalValue::GetRectForKey(tag, out);
}

void APaperSize::Serialize(ISettingValueCoder* coder) const {
    AOrdinalValue::Serialize(coder);
    // Only the distances between the rectangles and the paper's extent are written, so the
    // original origin is lost. In units of 1/2400 inch, 72 points are 2400: an 18-point margin is
    // stored as 600 and a 612-point width as 20400.
    const PMRect margins = GetPaperSizeMargins();
    coder->WriteIntegerForKey(AQWString(kMarginInfoLeftKey), PointsToUnits(margins.left));
    coder->WriteIntegerForKey(AQWString(kMarginInfoRightKey), PointsToUnits(margins.right));
    coder->WriteIntegerForKey(AQWString(kMarginInfoTopKey), PointsToUnits(margins.top));
    coder->WriteIntegerForKey(AQWString(kMarginInfoBottomKey), PointsToUnits(margins.bottom));
    coder->WriteIntegerForKey(AQWString(kSizeInfoWidthKey), PointsToUnits(GetPaperRectWidth()));
    coder->WriteIntegerForKey(AQWString(kSizeInfoLengthKey), PointsToUnits(GetPaperRectHeight()));
    coder->WriteBooleanForKey(AQWString(kAutoDuplexKey), fAutoDuplex);
    coder->WriteBooleanForKey(AQWString(kPaperSizeBannerKey), fBanner);
    coder->WriteBooleanForKey(AQWString(kPaperSizeFullBleedKey), fFullBleed);
    if (!fPPDName.IsEmpty()) {
        coder->WriteStringForKey(AQWString(kPaperSizePPDNameKey), fPPDName);
    }
}

void APaperSize::Deserialize(ISettingValueDecoder const* decoder) {
    AOrdinalValue::Deserialize(decoder);
    AQWString text;
    if (decoder->ReadStringForKey(kUserNameKey, text) == kDecodeRead) {
        SetUserName(text);
        SetIsRuntimeUserName(false);
    }
    // Starting at 0 makes a count that the decoder does not fill in count as no margin or no
    // extent.
    int left = 0, right = 0, top = 0, bottom = 0, width = 0, height = 0;
    decoder->ReadIntegerForKey(kMarginInfoLeftKey, left);
    decoder->ReadIntegerForKey(kMarginInfoRightKey, right);
    decoder->ReadIntegerForKey(kMarginInfoTopKey, top);
    decoder->ReadIntegerForKey(kMarginInfoBottomKey, bottom);
    decoder->ReadIntegerForKey(kSizeInfoWidthKey, width);
    decoder->ReadIntegerForKey(kSizeInfoLengthKey, height);
    // Differences in 64 bits: stored counts near the ends of the range do not overflow.
    const long long l = left, r = right, t = top, b = bottom, w = width, h = height;
    // With all margins 600, width 20400 and height 26400, the page becomes {0, 0, 756, 576} and
    // the paper {-18, -18, 774, 594}. GetPaperSizeMargins then gives 18 on every side again, and
    // the paper measures 612 by 792.
    fPageRect = PMRect{0, 0, UnitsToPoints(h - t - b), UnitsToPoints(w - l - r)};
    // Subtracting from 0 yields a plain 0 for a zero margin, where a unary minus would yield -0.0.
    fPaperRect = PMRect{0 - UnitsToPoints(t), 0 - UnitsToPoints(l), UnitsToPoints(h - t),
                        UnitsToPoints(w - l)};
    decoder->ReadBooleanForKey(kAutoDuplexKey, fAutoDuplex);
    decoder->ReadBooleanForKey(kPaperSizeBannerKey, fBanner);
    decoder->ReadBooleanForKey(kPaperSizeFullBleedKey, fFullBleed);
    if (decoder->ReadStringForKey(kPaperSizePPDNameKey, text) == kDecodeRead) {
        fPPDName = text;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
