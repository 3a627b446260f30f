// ABundlePrinterInformation: printer facts from the printer's attribute tree.
#include "description/ABundlePrinterInformation.h"

#include <vector>

#include "attributes/AAttribVal.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/IAttributeMgr.h"
#include "foundation/AQWExceptions.h"
#include "values/AAttributeValueDecoder.h"
#include "values/AIntegerValue.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Answers printer questions by walking the printer's attribute tree, with a fallback for each step
// that is missing. The constructor finds "printer-information" and maps each pair of media number
// and quality number to the quality's element; the resolution and output-name queries go through
// that map, while the paper type and quality lists read the tree again. Both lists and the map
// keys rest on DescriptionValue, which decodes an element's name against the job-settings
// description below the same root. Child accepts a null element, so a broken chain of lookups ends
// in the fallback.
AAttribute* Child(AAttribute const* element, char const* name) {
    return element != nullptr ? element->GetNamedChildNoThrow(AQWString(name), true) : nullptr;
}

// The child's typed value, or the fallback when it is missing.
int IntegerOf(AAttribute const* element, char const* name, int fallback) {
    AAttribute* child = Child(element, name);
    return child != nullptr ? child->GetValue(true).GetInteger() : fallback;
}

bool BooleanOf(AAttribute const* element, char const* name, bool fallback) {
    AAttribute* child = Child(element, name);
    return child != nullptr ? child->GetValue(true).GetBoolean() : fallback;
}

}  // namespace

// Only a null root is refused. A null manager just skips the path keywords, and a missing
// "printer-information" or "media" leaves the quality map empty, so that resolution queries then
// answer 0 by 0.
ABundlePrinterInformation::ABundlePrinterInformation(IAttributeMgr* mgr, AAttribute* printerRoot)
    : fMgr(mgr), fRoot(printerRoot), fInfo(nullptr), fRegion("US") {
    if (fRoot == nullptr) throw AQWBadParameterException();
    fInfo = Child(fRoot, "printer-information");
    if (fMgr != nullptr) {
        fMgr->AddPathKey(AQWString("printer-root"), AQWString(""));
        fMgr->AddPathKey(AQWString("paper-handling"), AQWString("paper-handling"));
    }
    // Media number and quality number to the quality's entry.
    AAttribute* media = Child(fInfo, "media");
    if (media == nullptr) return;
    std::vector<AAttribute*> paperTypes;
    media->GetChildrenByOrder(paperTypes);
    for (AAttribute* paperType : paperTypes) {
        // A missing number counts as 0 here and in GetMediaNumber alike; the two must agree, or
        // the entries stored under this key would not be found again.
        int const number = IntegerOf(paperType, "media-number", 0);
        AAttribute* qualities = Child(paperType, "qualities");
        if (qualities == nullptr) continue;
        std::vector<AAttribute*> entries;
        qualities->GetChildrenByOrder(entries);
        for (AAttribute* entry : entries) {
            ASettingValueResource const quality =
                DescriptionValue("QWPrintQuality", entry->GetName());
            // A quality the description does not hold has no number to build a key from.
            // GetPrintQualityValues leaves out the same entries.
            if (quality.empty()) continue;
            // Media number 3 and a quality whose value is 1 give the key (3, 1). When a key
            // repeats, emplace keeps the first entry, so tree order decides between two paper
            // types that share a media number.
            fQualities.emplace(
                std::make_pair(number, value_cast<AIntegerValue>(quality)->GetValue()), entry);
        }
    }
}

ABundlePrinterInformation::~ABundlePrinterInformation() {}

// Walks from the root to job-settings/codeName, takes the element valueName from its
// "possible-values", and decodes it as the type that "value-type" names. When a step is missing
// the answer is an empty resource, which callers test for and skip.
ASettingValueResource ABundlePrinterInformation::DescriptionValue(
    char const* codeName, AQWString const& valueName) const {
    AAttributePath path("job-settings");
    path.AppendPathComponent(AQWString(codeName));
    AAttribute* setting = fRoot->GetRelativeChildNoThrow(path, true);
    if (setting == nullptr) return ASettingValueResource();
    AAttribute* values = Child(setting, "possible-values");
    AAttribute* type = Child(setting, "value-type");
    if (values == nullptr || type == nullptr) return ASettingValueResource();
    AAttribute* element = values->GetNamedChildNoThrow(valueName, true);
    if (element == nullptr) return ASettingValueResource();
    AAttributeValueDecoder decoder(*element, 0);
    return ASettingValueResource(type->GetValue(true).GetString(), &decoder);
}

AQWString ABundlePrinterInformation::GetRegion() {
    return fRegion;
}

IAttributeMgr* ABundlePrinterInformation::GetAttributeMgr() {
    return fMgr;
}

AAttribute* ABundlePrinterInformation::GetPrinterRootTag() {
    return fRoot;
}

bool ABundlePrinterInformation::HasMaximumDetail() {
    return BooleanOf(fInfo, "maximum-detail", false);
}

// The answer holds an integer even when the element is missing (0 then), so a caller can read the
// number without testing for an empty resource.
ASettingValueResource ABundlePrinterInformation::GetResolutionSelector() {
    return ASettingValueResource(
        AIntegerValue::CreateFromParameters(IntegerOf(fInfo, "resolution-selector", 0)));
}

ValuePick<ASettingValueResource> ABundlePrinterInformation::GetPaperTypeValues() {
    ValuePick<ASettingValueResource> pick;
    AAttribute* media = Child(fInfo, "media");
    if (media == nullptr) return pick;
    std::vector<AAttribute*> paperTypes;
    media->GetChildrenByOrder(paperTypes);
    for (AAttribute* paperType : paperTypes) {
        ASettingValueResource value = DescriptionValue("QWPaperType", paperType->GetName());
        if (!value.empty()) pick.values().push_back(value);
    }
    // The first value in tree order becomes the default; front() needs the test, as the list is
    // empty when no paper type matched the description.
    if (!pick.empty()) pick.defaultVal() = pick.values().front();
    return pick;
}

// The code must equal the name of an element below "media". An unknown paper type, or one without
// "qualities", gives an empty pick.
ValuePick<ASettingValueResource> ABundlePrinterInformation::GetPrintQualityValues(
    AQWString const& paperTypeCode) {
    ValuePick<ASettingValueResource> pick;
    AAttribute* media = Child(fInfo, "media");
    AAttribute* paperType = media != nullptr ? media->GetNamedChildNoThrow(paperTypeCode, true)
                                             : nullptr;
    AAttribute* qualities = paperType != nullptr ? Child(paperType, "qualities") : nullptr;
    if (qualities == nullptr) return pick;
    std::vector<AAttribute*> entries;
    qualities->GetChildrenByOrder(entries);
    for (AAttribute* entry : entries) {
        ASettingValueResource value = DescriptionValue("QWPrintQuality", entry->GetName());
        if (!value.empty()) pick.values().push_back(value);
    }
    if (!pick.empty()) pick.defaultVal() = pick.values().front();
    return pick;
}

// The selector plays no part. The result is the first half of the key the resolution queries look
// up, so it must come from the same "media-number" the constructor read.
int ABundlePrinterInformation::GetMediaNumber(AQWString const& paperTypeCode, int) {
    AAttribute* media = Child(fInfo, "media");
    AAttribute* paperType = media != nullptr ? media->GetNamedChildNoThrow(paperTypeCode, true)
                                             : nullptr;
    return paperType != nullptr ? IntegerOf(paperType, "media-number", 0) : 0;
}

AAttribute* ABundlePrinterInformation::QualityEntry(int media, int quality) const {
    auto found = fQualities.find(std::make_pair(media, quality));
    return found != fQualities.end() ? found->second : nullptr;
}

// Each axis falls back on its own: an entry with a horizontal resolution of 600 and no vertical
// one answers 600 by 0.
PMResolution ABundlePrinterInformation::Resolution(int media, int quality) const {
    AAttribute* entry = QualityEntry(media, quality);
    if (entry == nullptr) return PMResolution{0, 0};
    AAttribute* h = Child(entry, "horizontal-res");
    AAttribute* v = Child(entry, "vertical-res");
    return PMResolution{h != nullptr ? h->GetValue(true).GetFloat() : 0,
                        v != nullptr ? v->GetValue(true).GetFloat() : 0};
}

// Input colour, input K and output resolution all read the same two elements of the entry, so for
// one media and quality the three answers are equal.
PMResolution ABundlePrinterInformation::GetInputColorResolution(int media, int quality, int) {
    return Resolution(media, quality);
}

PMResolution ABundlePrinterInformation::GetInputKResolution(int media, int quality, int) {
    return Resolution(media, quality);
}

PMResolution ABundlePrinterInformation::GetOutputResolution(int media, int quality, int) {
    return Resolution(media, quality);
}

void ABundlePrinterInformation::GetOutputResolutionName(int media, int quality,
                                                        std::vector<AQWString> const& codes,
                                                        AQWString& name) {
    AAttribute* entry = QualityEntry(media, quality);
    AAttribute* text = entry != nullptr ? Child(entry, "output-name") : nullptr;
    // The tree's own name wins. Otherwise the second code is used, where AJSResolutionInitFunction
    // puts the horizontal resolution as text; with fewer than two codes the caller's name stays
    // unchanged.
    if (text != nullptr) {
        name = text->GetValue(true).GetString();
    } else if (codes.size() > 1) {
        name = codes[1];
    }
}

bool ABundlePrinterInformation::SupportsResolutionSettings() {
    return BooleanOf(fInfo, "supports-resolution-settings", true);
}

int32_t ABundlePrinterInformation::GetAppVersionNumber() {
    return IntegerOf(fInfo, "app-version", 0);
}
