// The paper-source setting value.
#include "values/APaperSource.h"

#include <algorithm>
#include <cmath>

#include "foundation/AArray.h"
#include "values/APaperSize.h"
#include "values/AStoredKey.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"
#include "values/StoredLengths.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Describes a paper source by the paper names it takes or refuses, the range of custom sizes it
// accepts, its margins and its alert texts. SupportsPaperSize combines the name lists with the
// range to judge one APaperSize. The range lives in a PMRect that is not a shape on paper: top and
// left are the minimum height and width, bottom and right the maximum. Storage moves each
// rectangle as a group of four integers, and the helper class at the end moves name lists to and
// from dictionaries.
const CFStringRef sPaperSourceTypeName = CFSTR("APaperSource");
const AStoredKey kAllowedMediaSizesKey(CFSTR("allowed-media-sizes"));
const AStoredKey kDisallowedMediaSizesKey(CFSTR("disallowed-media-sizes"));
const AStoredKey kAllowedMediaTypesKey(CFSTR("allowed-media-types"));
const AStoredKey kDisallowedMediaTypesKey(CFSTR("disallowed-media-types"));
const AStoredKey kCustomPaperMinimumLengthKey(CFSTR("custom-paper-info minimum Physical-Length"));
const AStoredKey kCustomPaperMinimumWidthKey(CFSTR("custom-paper-info minimum Physical-Width"));
const AStoredKey kCustomPaperMaximumLengthKey(CFSTR("custom-paper-info maximum Physical-Length"));
const AStoredKey kCustomPaperMaximumWidthKey(CFSTR("custom-paper-info maximum Physical-Width"));
const AStoredKey kCustomPaperMarginTopKey(CFSTR("custom-paper-info margin-information Top-Margin"));
const AStoredKey kCustomPaperMarginLeftKey(
    CFSTR("custom-paper-info margin-information Left-Margin"));
const AStoredKey kCustomPaperMarginBottomKey(
    CFSTR("custom-paper-info margin-information Bottom-Margin"));
const AStoredKey kCustomPaperMarginRightKey(
    CFSTR("custom-paper-info margin-information Right-Margin"));
const AStoredKey kPaperMarginTopKey(CFSTR("margin-information Top-Margin"));
const AStoredKey kPaperMarginLeftKey(CFSTR("margin-information Left-Margin"));
const AStoredKey kPaperMarginBottomKey(CFSTR("margin-information Bottom-Margin"));
const AStoredKey kPaperMarginRightKey(CFSTR("margin-information Right-Margin"));
const AStoredKey kSizeValidationIgnoreKey(CFSTR("media-sizes-validation-ignore"));
const AStoredKey kMediaSizeAlertTitleKey(CFSTR("media-size-alert-title"));
const AStoredKey kMediaSizeAlertBodyKey(CFSTR("media-size-alert-body"));
const AStoredKey kMediaSizeAlertTrayPlaceholderKey(CFSTR("media-size-alert-tray-placeholder"));
const AStoredKey kPrinterIDKey(CFSTR("ID"));
const AStoredKey kUserNameKey(CFSTR("user-name"));
const PMRect kZeroRect = {0, 0, 0, 0};
// In points, and far below one stored unit (1/2400 inch, or 0.03 point), so a range with even one
// unit in it does not pass for zero.
const double EPSILON = 0.0001;

// The four keys of a rectangle group, in the order they are read: the rectangle's top, left,
// bottom and right.
void WriteGroup(ISettingValueCoder* coder, AStoredKey const* const (&keys)[4], PMRect const& rect) {
    // The key order has to match PMRect's top, left, bottom, right, here and in ReadGroup. Taking
    // the array by reference to exactly four elements makes the compiler reject a table of another
    // length.
    coder->WriteIntegerForKey(AQWString(*keys[0]), PointsToUnits(rect.top));
    coder->WriteIntegerForKey(AQWString(*keys[1]), PointsToUnits(rect.left));
    coder->WriteIntegerForKey(AQWString(*keys[2]), PointsToUnits(rect.bottom));
    coder->WriteIntegerForKey(AQWString(*keys[3]), PointsToUnits(rect.right));
}

// All four or nothing: the first key not read leaves the rectangle as it was.
void ReadGroup(ISettingValueDecoder const* decoder, AStoredKey const* const (&keys)[4],
               PMRect& rect) {
    // Values are gathered here first and converted only once all four are read, so a rectangle
    // never mixes old and new sides.
    int units[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (decoder->ReadIntegerForKey(*keys[i], units[i]) != kDecodeRead) {
            return;
        }
    }
    rect = PMRect{UnitsToPoints(units[0]), UnitsToPoints(units[1]), UnitsToPoints(units[2]),
                  UnitsToPoints(units[3])};
}

bool Contains(std::vector<AQWString> const& names, AQWString const& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// This table gives fSupportedSizes its meaning: minimum length goes to top, minimum width to left,
// maximum length to bottom and maximum width to right. Reordering the keys would change which
// limit SupportsPaperSize applies to which side.
AStoredKey const* const kRangeKeys[4] = {
    &kCustomPaperMinimumLengthKey, &kCustomPaperMinimumWidthKey, &kCustomPaperMaximumLengthKey,
    &kCustomPaperMaximumWidthKey};
AStoredKey const* const kCustomMarginKeys[4] = {
    &kCustomPaperMarginTopKey, &kCustomPaperMarginLeftKey, &kCustomPaperMarginBottomKey,
    &kCustomPaperMarginRightKey};
AStoredKey const* const kMarginKeys[4] = {&kPaperMarginTopKey, &kPaperMarginLeftKey,
                                          &kPaperMarginBottomKey, &kPaperMarginRightKey};
}  // namespace

APaperSource::AClassFactory<APaperSource> APaperSource::sFactory(APaperSource::kTypeName);
namespace {
// Relies on sFactory being defined above it, since initialization within a source file follows the
// order of definition.
const bool sRegistered = (APaperSource::sFactory.Register(), true);
}  // namespace

void APaperSource::FinalConstruct(AConstructParam* param) {
    AOrdinalValue::FinalConstruct(param);
    APaperSource const* source = SourceOf<APaperSource>(param);
    if (source == nullptr) {
        return;
    }
    // The lists are vectors held by value, so the copy can change its names without touching the
    // source's. A field added to the class needs a line here as well.
    fSupportedSizes = source->fSupportedSizes;
    fSupportedMargins = source->fSupportedMargins;
    fPaperMargins = source->fPaperMargins;
    fAllowedSizes = source->fAllowedSizes;
    fAllowedTypes = source->fAllowedTypes;
    fDisallowedSizes = source->fDisallowedSizes;
    fDisallowedTypes = source->fDisallowedTypes;
    fValidationIgnore = source->fValidationIgnore;
    fAlertTitle = source->fAlertTitle;
    fAlertBody = source->fAlertBody;
    fAlertTrayName = source->fAlertTrayName;
    fPrinterID = source->fPrinterID;
}

bool APaperSource::SupportsCustomPaperSizes() const {
    // An all-zero range means that custom sizes are not accepted. That is also the result when a
    // stored range is incomplete, provided the range was zero before, because ReadGroup then
    // leaves it alone.
    return !APaperSize::EqualPMRect(fSupportedSizes, kZeroRect, EPSILON);
}

bool APaperSource::SupportsPaperSize(APaperSize const* size) const {
    if (size == nullptr) {
        return false;
    }
    // The name lists are checked first, for custom sizes too, and the dimensions only afterwards.
    // The media type lists and fValidationIgnore take no part in the answer.
    const AQWString codeName = size->GetCodeName();
    const double width = size->GetPaperRectWidth();
    const double height = size->GetPaperRectHeight();
    // A non-empty allowed list decides alone, and the disallowed list is then not looked at: a
    // name on both lists passes this step. With both lists empty, every name passes.
    if (!fAllowedSizes.empty()) {
        if (!Contains(fAllowedSizes, codeName)) {
            return false;
        }
    } else if (Contains(fDisallowedSizes, codeName)) {
        return false;
    }
    // The range limits custom sizes only; a size with any other code name is accepted on its name.
    if (!size->IsCustom()) {
        return true;
    }
    // Limits are inclusive and compared without a tolerance. With a range of {360, 216, 1008,
    // 612}, a custom paper 612 wide and 792 high fits, but turned to 792 by 612 it fails because
    // 792 exceeds the maximum width of 612.
    return SupportsCustomPaperSizes() && width >= fSupportedSizes.left &&
           width <= fSupportedSizes.right && height >= fSupportedSizes.top &&
           height <= fSupportedSizes.bottom;
}

AQWString APaperSource::GetTypeName() const {
    return AQWString(sPaperSourceTypeName);
}

void APaperSource::GetAttributes(ADictionary& attributes) const {
    AOrdinalValue::GetAttributes(attributes);
    // Exported even when empty, unlike in Serialize, which leaves an empty ID out.
    attributes.SetData(AQWString(kDeviceIDTag), fPrinterID);
    attributes.SetData(AQWString(kPaperSourceSupportedSizesLeftTag), fSupportedSizes.left);
    attributes.SetData(AQWString(kPaperSourceSupportedSizesRightTag), fSupportedSizes.right);
    attributes.SetData(AQWString(kPaperSourceSupportedSizesTopTag), fSupportedSizes.top);
    attributes.SetData(AQWString(kPaperSourceSupportedSizesBottomTag), fSupportedSizes.bottom);
    attributes.SetData(AQWString(kPaperSourceSupportedMarginsLeftTag), fSupportedMargins.left);
    attributes.SetData(AQWString(kPaperSourceSupportedMarginsRightTag), fSupportedMargins.right);
    attributes.SetData(AQWString(kPaperSourceSupportedMarginsTopTag), fSupportedMargins.top);
    attributes.SetData(AQWString(kPaperSourceSupportedMarginsBottomTag), fSupportedMargins.bottom);
    attributes.SetData(AQWString(kPaperSourceMarginsLeftTag), fPaperMargins.left);
    attributes.SetData(AQWString(kPaperSourceMarginsRightTag), fPaperMargins.right);
    attributes.SetData(AQWString(kPaperSourceMarginsTopTag), fPaperMargins.top);
    attributes.SetData(AQWString(kPaperSourceMarginsBottomTag), fPaperMargins.bottom);
    // An empty list adds no entry, so a reader of the attributes has to take a missing key as "no
    // restriction listed".
    APaperSourceUtilities::SetNamesToDictionaryForKey(fAllowedTypes, attributes,
                                                      kPaperSourceAllowedTypesTag);
    APaperSourceUtilities::SetNamesToDictionaryForKey(fDisallowedTypes, attributes,
                                                      kPaperSourceDisallowedTypesTag);
    APaperSourceUtilities::SetNamesToDictionaryForKey(fAllowedSizes, attributes,
                                                      kPaperSourceAllowedSizesTag);
    APaperSourceUtilities::SetNamesToDictionaryForKey(fDisallowedSizes, attributes,
                                                      kPaperSourceDisallowedSizesTag);
    // Derived from fSupportedSizes at the time of the call; the exported flag does not follow
    // later changes to the range.
    attributes.SetData(AQWString(kPaperSourceSupportCustomSizesTag), SupportsCustomPaperSizes());
}

bool APaperSource::GetStringForKey(AQWString const& tag, AQWString& out) const {
    if (tag == kDeviceIDTag) {
        out = fPrinterID;
        return true;
    }
    return AOrdinalValue::GetStringForKey(tag, out);
}

bool APaperSource::GetBooleanForKey(AQWString const& tag, bool& out) const {
    if (tag == kPaperSourceSupportCustomSizesTag) {
        out = SupportsCustomPaperSizes();
        return true;
    }
    return AOrdinalValue::GetBooleanForKey(tag, out);
}

bool APaperSource::GetRectForKey(AQWString const& tag, PMRect& out) const {
    if (tag == kPaperSourceSupportedSizesTag) {
        out = fSupportedSizes;
    } else if (tag == kPaperSourceSupportedMarginsTag) {
        out = fSupportedMargins;
    } else if (tag == kPaperSourceMarginsTag) {
        // The three rectangle tags share the return true below; a tag that matches none of them
        // must return from the else branch with the base's answer.
        out = fPaperMargins;
    } else {
        return AOrdinalValue::GetRectForKey(tag, out);
    }
    return true;
}

void APaperSource::Serialize(ISettingValueCoder* coder) const {
    AOrdinalValue::Serialize(coder);
    // The four lists are passed to the coder even when empty, in contrast to GetAttributes.
    coder->WriteArrayOfStringsForKey(AQWString(kAllowedMediaSizesKey), fAllowedSizes);
    coder->WriteArrayOfStringsForKey(AQWString(kDisallowedMediaSizesKey), fDisallowedSizes);
    coder->WriteArrayOfStringsForKey(AQWString(kAllowedMediaTypesKey), fAllowedTypes);
    coder->WriteArrayOfStringsForKey(AQWString(kDisallowedMediaTypesKey), fDisallowedTypes);
    // Lengths go out as whole 1/2400-inch units: a maximum width of 612 points is written as
    // 20400. Each group must use the same key table here and in Deserialize, or sides would be
    // swapped on reading.
    WriteGroup(coder, kRangeKeys, fSupportedSizes);
    WriteGroup(coder, kCustomMarginKeys, fSupportedMargins);
    WriteGroup(coder, kMarginKeys, fPaperMargins);
    if (!fPrinterID.IsEmpty()) {
        coder->WriteStringForKey(AQWString(kPrinterIDKey), fPrinterID);
    }
    coder->WriteBooleanForKey(AQWString(kSizeValidationIgnoreKey), fValidationIgnore);
    coder->WriteStringForKey(AQWString(kMediaSizeAlertTitleKey), fAlertTitle);
    coder->WriteStringForKey(AQWString(kMediaSizeAlertBodyKey), fAlertBody);
    coder->WriteStringForKey(AQWString(kMediaSizeAlertTrayPlaceholderKey), fAlertTrayName);
}

void APaperSource::Deserialize(ISettingValueDecoder const* decoder) {
    AOrdinalValue::Deserialize(decoder);
    AQWString userName;
    // The name and its runtime flag change together, and only when a stored name was read;
    // otherwise both stay as the base step left them.
    if (decoder->ReadStringForKey(kUserNameKey, userName) == kDecodeRead) {
        SetUserName(userName);
        SetIsRuntimeUserName(false);
    }
    decoder->ReadArrayOfStringsForKey(kAllowedMediaSizesKey, fAllowedSizes);
    decoder->ReadArrayOfStringsForKey(kDisallowedMediaSizesKey, fDisallowedSizes);
    decoder->ReadArrayOfStringsForKey(kAllowedMediaTypesKey, fAllowedTypes);
    decoder->ReadArrayOfStringsForKey(kDisallowedMediaTypesKey, fDisallowedTypes);
    // Each group stands alone: if one margin key is missing, that rectangle keeps its earlier
    // value while the other two can still be read.
    ReadGroup(decoder, kRangeKeys, fSupportedSizes);
    ReadGroup(decoder, kCustomMarginKeys, fSupportedMargins);
    ReadGroup(decoder, kMarginKeys, fPaperMargins);
    decoder->ReadStringForKey(kPrinterIDKey, fPrinterID);
    decoder->ReadBooleanForKey(kSizeValidationIgnoreKey, fValidationIgnore);
    decoder->ReadStringForKey(kMediaSizeAlertTitleKey, fAlertTitle);
    decoder->ReadStringForKey(kMediaSizeAlertBodyKey, fAlertBody);
    decoder->ReadStringForKey(kMediaSizeAlertTrayPlaceholderKey, fAlertTrayName);
}

void APaperSource::SetPrinterID(AQWString const& printerID) {
    fPrinterID = printerID;
}

AQWString APaperSource::GetPrinterID() const {
    return fPrinterID;
}

void APaperSourceUtilities::SetNamesToDictionaryForKey(std::vector<AQWString> const& names,
                                                       ADictionary& dictionary, CFStringRef key) {
    // Returning early leaves the dictionary as it is, so an entry already stored under the key is
    // not removed by an empty list.
    if (key == nullptr || names.empty()) {
        return;
    }
    AArray list(static_cast<long>(names.size()));
    for (AQWString const& name : names) {
        // A name with no string behind it is skipped, so the stored list can be shorter than
        // names, or even empty when all are skipped.
        if (name.GetCFString() != nullptr) {
            list.Append(name.GetCFString());
        }
    }
    dictionary.SetData(AQWString(key), list);
}

void APaperSourceUtilities::GetNamesFromDictionaryForKey(ADictionary const& dictionary,
                                                         CFStringRef key,
                                                         std::vector<AQWString>& names) {
    // Exceptions end here and do not reach the caller. One thrown after the clear below leaves
    // names with only the elements gathered so far.
    try {
        if (key == nullptr || !dictionary.ContainsKey(AQWString(key))) {
            return;
        }
        CFTypeRef entry = nullptr;
        dictionary.GetDataAsCFType(AQWString(key), &entry);
        // The null test has to come first, since CFGetTypeID must not be given a null reference. A
        // missing key or an entry of another type leaves names as it was.
        if (entry == nullptr || CFGetTypeID(entry) != CFArrayGetTypeID()) {
            return;
        }
        auto const array = static_cast<CFArrayRef>(entry);
        // Cleared only once a real array is at hand: an empty array empties names, while a missing
        // one keeps the old contents.
        names.clear();
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            CFTypeRef element = CFArrayGetValueAtIndex(array, i);
            // Elements of other types are passed over, so an array holding a string, a number and
            // a string yields two names in their original order.
            if (element != nullptr && CFGetTypeID(element) == CFStringGetTypeID()) {
                names.push_back(AQWString(static_cast<CFStringRef>(element)));
            }
        }
    } catch (...) {
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
