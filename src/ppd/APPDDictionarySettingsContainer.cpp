/*
 * Translates between the values of print settings and the CUPS and print-system options held in a
 * key-value store. A table ties each setting to an option key, a reader and a writer, and
 * RegisterAll turns its rows into handlers bound to the container. A typical read parses the
 * option text, matches it against the setting's valid values and returns a completed copy.
 * Orientation and duplex are instead derived from several options, and the duplex code depends on
 * the orientation. Handlers keep no state of their own: each fetches the accessor from the
 * container, so the accessor must be in place before a handler runs.
 */
#include "ppd/APPDDictionarySettingsContainer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "containers/AKeyValueAccessorFactory.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "tickets/AOstrelTicketUtilities.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

using Self = APPDDictionarySettingsContainer;

CFStringRef const Self::kCUPSMedia = CFSTR("media");
CFStringRef const Self::kCUPSCutMedia = CFSTR("CutMedia");
CFStringRef const Self::kCUPSMediaType = CFSTR("MediaType");
CFStringRef const Self::kCUPSOutputMode = CFSTR("OutputMode");
CFStringRef const Self::kCUPSOutputBin = CFSTR("OutputBin");
CFStringRef const Self::kCUPSColorMatchingMode = CFSTR("AP_ColorMatchingMode");
CFStringRef const Self::kCUPSNumberUp = CFSTR("number-up");
CFStringRef const Self::kCUPSLandscape = CFSTR("landscape");
CFStringRef const Self::kCUPSPageOrientation = CFSTR("orientation-requested");
CFStringRef const Self::kCUPSsides = CFSTR("sides");
CFStringRef const Self::kCUPSOneSided = CFSTR("one-sided");
CFStringRef const Self::kCUPSTwoSidedLongEdge = CFSTR("two-sided-long-edge");
CFStringRef const Self::kCUPSTwoSidedShortEdge = CFSTR("two-sided-short-edge");
CFStringRef const Self::kCUPSQWDuplexOnTop = CFSTR("QWDuplexOnTop");
CFStringRef const Self::kCUPSQWDuplexOnSide = CFSTR("QWDuplexOnSide");
// Same text as kCUPSValueNone, but a separate constant: this one is a value of the duplex option,
// the other a value of CutMedia.
CFStringRef const Self::kCUPSQWDuplexOff = CFSTR("None");
CFStringRef const Self::kCUPSValueNone = CFSTR("None");
CFStringRef const Self::kCUPSCutMediaValueEndOfJob = CFSTR("EndOfJob");
CFStringRef const Self::kPrintOrientationKey =
    CFSTR("com.apple.print.PrintSettings.PMOrientation");
CFStringRef const Self::kJobNameKey = CFSTR("com.apple.print.JobInfo.PMJobName");
CFStringRef const Self::kTotalSidesImagedKey =
    CFSTR("com.apple.print.PrintSettings.PMTotalSidesImaged");
CFStringRef const Self::kTotalBeginPagesKey =
    CFSTR("com.apple.print.PrintSettings.PMTotalBeginPages");
CFStringRef const Self::kLayoutRowsKey = CFSTR("com.apple.print.PrintSettings.PMLayoutRows");
CFStringRef const Self::kLayoutColumnsKey =
    CFSTR("com.apple.print.PrintSettings.PMLayoutColumns");
CFStringRef const Self::kPageRangesKey = CFSTR("page-ranges");
CFStringRef const Self::kPageSetKey = CFSTR("page-set");
CFStringRef const Self::kPageSetOddPages = CFSTR("odd");
CFStringRef const Self::kPageSetEvenPages = CFSTR("even");

namespace {

// QueryKeyValueAccessor hands out a reference it has already added, and Reset takes that one over.
// Adding another here would leak the accessor. The result may be null, so callers test it first.
ASharedObjectPtr<IKeyValueAccessor> AccessorOf(ISettingsContainer const& container) {
    ASharedObjectPtr<IKeyValueAccessor> accessor;
    accessor.Reset(container.QueryKeyValueAccessor());
    return accessor;
}

AQWString CodeName(int index) {
    return AQWString(kSettingCodeNames[index], kQWStringCategoryImmutable);
}

bool IsString(CFTypeRef value) {
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID();
}

bool IsNumber(CFTypeRef value) {
    return value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID();
}

// The caller must have checked the type with IsNumber. A number that CFNumber cannot convert
// exactly to 32 signed bits, such as 2.5, gives 0 and not an approximation.
SInt32 NumberValue(CFTypeRef number) {
    SInt32 result = 0;
    if (!CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &result))
        result = 0;
    return result;
}

// The option's text, or false when it is absent or no string.
bool OptionText(IKeyValueAccessor& accessor, CFStringRef key, AQWString* text) {
    CFTypeRef const value = accessor.GetValue(key);
    if (!IsString(value))
        return false;
    *text = AQWString(static_cast<CFStringRef>(value));
    return true;
}

// The option's text in the container's store, or false.
bool OptionTextOf(ISettingsContainer const& container, CFStringRef key, AQWString* text) {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(container);
    return accessor && OptionText(*accessor, key, text);
}

// A new value of the setting's class set from the option text; empty for an unknown class.
ASettingValueResource ParseOption(ASetting const& setting, AQWString const& text) {
    ASettingValueResource parsed(ACRSettingValue::Create(setting.GetTypeTag().GetCString()));
    if (!parsed.empty())
        parsed.get()->InitializeFromUniqueName(text);
    return parsed;
}

// A copy of the candidate completed from the option text.
ASettingValueResource CompletedCopy(ASettingValueResource const& candidate,
                                    AQWString const& text) {
    ASettingValueResource copy(candidate.get()->Copy());
    if (!copy.empty())
        copy.get()->FinalizeFromUniqueName(text);
    return copy;
}

// The setting's value an option text names: its first valid value equal to the parsed value
// (or for which `alsoMatches` holds), or its current value when it has no valid values.
ASettingValueResource CandidateFor(
    ASetting const& setting, ASettingValueResource const& parsed,
    std::function<bool(ASettingValueResource const&)> const& alsoMatches = nullptr) {
    std::map<unsigned int, ASettingValueResource> const valid = setting.GetAllValidValues(true);
    if (valid.empty())
        return setting.GetValue();
    // Entries are tried in ascending key order, with both tests applied to one entry before the
    // next. An earlier entry accepted by alsoMatches therefore wins over a later one that equals
    // the parsed value.
    for (auto const& entry : valid) {
        if (!parsed.empty() && entry.second == parsed)
            return entry.second;
        if (alsoMatches && !entry.second.empty() && alsoMatches(entry.second))
            return entry.second;
    }
    return ASettingValueResource();
}

// The output is assigned only on success, so a reader that ends here with false leaves the
// caller's value as it was.
bool PassBack(ASettingValueResource const& copy, ASettingValueResource& value) {
    if (copy.empty())
        return false;
    value = copy;
    return true;
}

bool WriteText(IKeyValueAccessor& accessor, CFStringRef key, CFStringRef text) {
    return accessor.SetValue(key, text, false);
}

}  // namespace

// ---- creation

namespace {
// Takes over the reference of the accessor just made. The container adds its own reference in its
// constructor, so the local one can be released on return. A factory that yields null gives a null
// container.
ISettingsContainer* CreateOver(IKeyValueAccessor* made) {
    ASharedObjectPtr<IKeyValueAccessor> accessor;
    accessor.Reset(made);
    if (!accessor)
        return nullptr;
    return CreateSharedObject<ACRPPDDictionarySettingsContainer>(accessor.get());
}
}  // namespace

ISettingsContainer* Self::Create(PMTicketRef ticket) {
    return CreateOver(AKeyValueAccessorFactory::CreateWithTicket(ticket));
}

ISettingsContainer* Self::Create(CFMutableDictionaryRef dictionary) {
    return CreateOver(AKeyValueAccessorFactory::CreateWithDictionary(dictionary));
}

ISettingsContainer* Self::Create(PMPrintSettings printSettings) {
    return CreateOver(AKeyValueAccessorFactory::CreateWithPrintSettings(printSettings));
}

// ---- registration

namespace {

// Selects the read handler of a row. A new kind needs a case in RegisterAll's reader switch;
// without one the handler pointer stays null and the row is read by StandardReader.
enum class AReader {
    kStandard,
    kPaperSize,
    kCutMedia,
    kMediaType,
    kColorMatching,
    kTotalSides,
    kQWDuplex,
    kBinding,
    kTumble,
    kPrintOrientation,
    kPageOrientation
};
// Selects the write handler of a row. kNone is for settings whose option is not written through
// that setting, for example the paper sizes that share "media".
enum class AWriter { kStandard, kNone, kCutMedia, kTumble };

// One setting's binding to an option. When mapping is true, RegisterAll hands over just the two
// names and ignores the reader and writer columns.
struct ARow {
    int setting;
    CFStringRef key;  // null: the setting's own code name
    AReader reader;
    AWriter writer;
    bool mapping;  // made with RegisterCodeNameMapping
};

// Built once, on the first call, and then shared by all containers, so rows must hold nothing that
// belongs to one container. Several settings may share a key: three paper-size settings read
// "media". kQWDuplex has no writer of its own because the tumble writer sets that option together
// with "sides".
std::vector<ARow> const& Rows() {
    static std::vector<ARow> const sRows = {
        {kQWPaperInfo, Self::kCUPSMedia, AReader::kPaperSize, AWriter::kNone, false},
        {kQWPhysicalPaperSize, Self::kCUPSMedia, AReader::kPaperSize, AWriter::kNone, false},
        {kQWSelectedPhysicalPaperSize, Self::kCUPSMedia, AReader::kPaperSize, AWriter::kNone,
         false},
        {kQWDisableAutoCutter, Self::kCUPSCutMedia, AReader::kCutMedia, AWriter::kCutMedia,
         false},
        {kQWPaperType, Self::kCUPSMediaType, AReader::kMediaType, AWriter::kStandard, false},
        {kQWPrintQuality, Self::kCUPSOutputMode, AReader::kStandard, AWriter::kStandard, true},
        {kQWOutputBin, Self::kCUPSOutputBin, AReader::kStandard, AWriter::kStandard, true},
        {kQW_AP_ColorMatching, Self::kCUPSColorMatchingMode, AReader::kColorMatching,
         AWriter::kNone, false},
        {kQWSystemColorMatching, Self::kCUPSColorMatchingMode, AReader::kColorMatching,
         AWriter::kNone, false},
        {kQWTotalSidesImaged, Self::kTotalSidesImagedKey, AReader::kTotalSides, AWriter::kNone,
         false},
        {kQWDuplex, nullptr, AReader::kQWDuplex, AWriter::kNone, false},
        {kQWBindingMode, nullptr, AReader::kBinding, AWriter::kStandard, false},
        {kQWTumbleMode, nullptr, AReader::kTumble, AWriter::kTumble, false},
        {kQWPrintOrientation, Self::kPrintOrientationKey, AReader::kPrintOrientation,
         AWriter::kNone, false},
        {kQWPageOrientation, Self::kPrintOrientationKey, AReader::kPageOrientation,
         AWriter::kNone, false},
        {kQWDocumentName, Self::kJobNameKey, AReader::kStandard, AWriter::kNone, false},
    };
    return sRows;
}

}  // namespace

// Registers the base class's handlers first and then one entry for each row; UnregisterAll works
// in the reverse order. The key of a row without one is the setting's code name.
void Self::RegisterAll() {
    ASettingsContainerBase::RegisterAll();
    for (ARow const& row : Rows()) {
        AQWString const name = CodeName(row.setting);
        AQWString const key = row.key != nullptr ? AQWString(row.key) : name;
        if (row.mapping) {
            RegisterCodeNameMapping(name, key);
            continue;
        }
        // The key is captured by value because it is a local of this loop pass and the handler
        // outlives it. Capturing this ties the handler to one container, so a copy must register
        // again and the destructor must unregister.
        Prober prober = [this, key](ASetting const& s) { return StandardProber(s, key); };
        Writer writer;
        switch (row.writer) {
            case AWriter::kStandard:
                writer = [this, key](ASetting const& s, ASettingValueResource const& v) {
                    return StandardWriter(s, key, v);
                };
                break;
            case AWriter::kNone:
                writer = [this, key](ASetting const& s, ASettingValueResource const& v) {
                    return NoOpWriter(s, key, v);
                };
                break;
            case AWriter::kCutMedia:
                writer = [this, key](ASetting const& s, ASettingValueResource const& v) {
                    return WriteCutMedia(s, key, v);
                };
                break;
            case AWriter::kTumble:
                writer = [this, key](ASetting const& s, ASettingValueResource const& v) {
                    return WriteTumbing(s, key, v);
                };
                break;
        }
        // The derived readers share this signature, so one pointer can stand for whichever the row
        // names. Null stands for StandardReader.
        typedef bool (Self::*AReadHandler)(ASetting const&, AQWString const&,
                                           ASettingValueResource&) const;
        AReadHandler handler = nullptr;
        switch (row.reader) {
            case AReader::kStandard: handler = nullptr; break;
            case AReader::kPaperSize: handler = &Self::ReadPaperSize; break;
            case AReader::kCutMedia: handler = &Self::ReadCutMedia; break;
            case AReader::kMediaType: handler = &Self::ReadMediaType; break;
            case AReader::kColorMatching: handler = &Self::ReadColorMatching; break;
            case AReader::kTotalSides: handler = &Self::ReadTotalSidesImaged; break;
            case AReader::kQWDuplex: handler = &Self::ReadQWDuplex; break;
            case AReader::kBinding: handler = &Self::ReadQWBindingMode; break;
            case AReader::kTumble: handler = &Self::ReadTumbing; break;
            case AReader::kPrintOrientation: handler = &Self::ReadPrintOrientation; break;
            case AReader::kPageOrientation: handler = &Self::ReadPageOrientation; break;
        }
        Reader reader;
        if (handler == nullptr) {
            reader = [this, key](ASetting const& s, ASettingValueResource& v) {
                return StandardReader(s, key, v);
            };
        } else {
            reader = [this, key, handler](ASetting const& s, ASettingValueResource& v) {
                return (this->*handler)(s, key, v);
            };
        }
        Register(name, reader, writer, prober);
    }
}

// Covers mapped rows as well, since they too were registered under the setting's code name.
void Self::UnregisterAll() {
    for (ARow const& row : Rows())
        Unregister(CodeName(row.setting));
    ASettingsContainerBase::UnregisterAll();
}

// ---- standard handlers

bool Self::StandardReader(ASetting const& setting, AQWString const& key,
                          ASettingValueResource& value) const {
    // An absent option, one that is not a string and one that names no valid value all give false.
    // On success the caller receives a copy, because completing it from the option text changes it
    // and the setting's own valid value must stay as it is.
    AQWString text;
    if (!OptionTextOf(*this, key.GetCFString(), &text))
        return false;
    ASettingValueResource const parsed = ParseOption(setting, text);
    ASettingValueResource const candidate = CandidateFor(setting, parsed);
    if (candidate.empty())
        return false;
    return PassBack(CompletedCopy(candidate, text), value);
}

bool Self::StandardWriter(ASetting const&, AQWString const& key,
                          ASettingValueResource const& value) {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (!accessor)
        return false;
    CFStringRef const option = key.GetCFString();
    // An empty value means that the option is to be cleared. Success is judged by the key being
    // gone afterwards, so clearing an option that was not there also succeeds.
    if (value.empty()) {
        accessor->RemoveValue(option);
        return !accessor->HasKey(option);
    }
    // The local string owns the CFString passed on the next line and must live until SetValue
    // returns.
    AQWString const unique = value.get()->GetUniqueName();
    return accessor->SetValue(option, unique.GetCFString(), false);
}

// Tests presence only. An option holding an unusable value still probes true, although reading it
// gives false.
bool Self::StandardProber(ASetting const&, AQWString const& key) const {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    return accessor && accessor->HasKey(key.GetCFString());
}

// ---- derived options

bool Self::ReadPaperSize(ASetting const& setting, AQWString const& key,
                         ASettingValueResource& value) const {
    AQWString text;
    if (!OptionTextOf(*this, key.GetCFString(), &text))
        return false;
    ASettingValueResource const parsed = ParseOption(setting, text);
    // Unlike StandardReader, this gives up at once when the text cannot be parsed, because the
    // name comparison below needs a parsed value.
    if (parsed.empty())
        return false;
    // "media" names a paper size by its unique name or by its PPD page-size name.
    AQWString const parsedName = parsed.ToCodeString();
    AQWString const ppdNameTag(kPaperSizePPDNameTag);
    ASettingValueResource const candidate =
        CandidateFor(setting, parsed, [&](ASettingValueResource const& size) {
            AQWString ppdName;
            return size.get()->GetStringForKey(ppdNameTag, ppdName) && ppdName == parsedName;
        });
    if (candidate.empty())
        return false;
    return PassBack(CompletedCopy(candidate, text), value);
}

bool Self::ReadMediaType(ASetting const& setting, AQWString const& key,
                         ASettingValueResource& value) const {
    AQWString text;
    if (!OptionTextOf(*this, key.GetCFString(), &text))
        return false;
    ASettingValueResource const parsed = ParseOption(setting, text);
    // Ordinary media types and custom media already among the setting's valid values are found
    // here; the branch below handles a parsed media that is not yet one of them.
    ASettingValueResource candidate = CandidateFor(setting, parsed);
    if (candidate.empty()) {
        // A user's custom media: learnt when its placeholder and original media are values.
        if (parsed.empty())
            return false;
        AQWString deviceID, dummyName, originalName;
        parsed.get()->GetStringForKey(AQWString(kDeviceIDTag), deviceID);
        parsed.get()->GetStringForKey(AQWString(kPaperTypeDummyNameTag), dummyName);
        parsed.get()->GetStringForKey(AQWString(kPaperTypeOriginalNameTag), originalName);
        if (deviceID.IsEmpty() || dummyName.IsEmpty() || originalName.IsEmpty())
            return false;
        // The placeholder entry and the factory original must both be values the setting already
        // knows, since the new value's constraints are copied from them. If either is missing,
        // nothing is added.
        ASettingValueResource const model = setting.FindValueMatchingCodeName(dummyName);
        ASettingValueResource const original = setting.FindValueMatchingCodeName(originalName);
        if (model.empty() || original.empty())
            return false;
        std::vector<AQWString> names{CodeName(kQWColorSyncProfile)};
        // This read changes the setting: the parsed media joins its values, with the
        // colour-profile setting named for the copied constraints. The const_cast is needed
        // because reader handlers receive the setting as const.
        const_cast<ASetting&>(setting).AddValueAndCopyConstraints(parsed, model, original, names);
        candidate = parsed;
    }
    return PassBack(CompletedCopy(candidate, text), value);
}

bool Self::ReadCutMedia(ASetting const& setting, AQWString const& key,
                        ASettingValueResource& value) const {
    AQWString text;
    if (!OptionTextOf(*this, key.GetCFString(), &text))
        return false;
    // The sense is inverted, because the setting says whether the cutter is disabled while the
    // option says when to cut. "None" therefore reads as true and "EndOfJob" as false; other texts
    // are refused.
    CFStringRef codeName = nullptr;
    if (text == kCUPSValueNone)
        codeName = kTrueCodeName;
    else if (text == kCUPSCutMediaValueEndOfJob)
        codeName = kFalseCodeName;
    else
        return false;
    value = setting.FindValueMatchingCodeName(AQWString(codeName));
    return true;
}

bool Self::WriteCutMedia(ASetting const&, AQWString const& key,
                         ASettingValueResource const& value) {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (!accessor)
        return false;
    // An empty value leaves the option untouched and counts as success, whereas StandardWriter
    // would remove the option.
    if (value.empty())
        return true;
    bool disabled = false;
    // A value that carries no boolean fails before anything is written, so the old option text
    // survives.
    if (!value.get()->GetBooleanForKey(AQWString(kBooleanValueTag), disabled))
        return false;
    return WriteText(*accessor, key.GetCFString(),
                     disabled ? kCUPSValueNone : kCUPSCutMediaValueEndOfJob);
}

bool Self::ReadColorMatching(ASetting const& setting, AQWString const& key,
                             ASettingValueResource& value) const {
    AQWString text;
    if (!OptionTextOf(*this, key.GetCFString(), &text))
        return false;
    // Serves both colour-matching settings, which share one option. The ColorSync choice has its
    // own option text, while the other two are compared directly with the code names they yield.
    CFStringRef codeName = nullptr;
    if (text == CFSTR("AP_ColorSyncColorMatching"))
        codeName = kColorSyncColorMatchingCodeName;
    else if (text == kVendorColorMatchingCodeName)
        codeName = kVendorColorMatchingCodeName;
    else if (text == kApplicationColorMatchingCodeName)
        codeName = kApplicationColorMatchingCodeName;
    else
        return false;
    value = setting.FindValueMatchingCodeName(AQWString(codeName));
    return true;
}

// Works out the orientation from CUPS options, as 1 portrait, 2 landscape, 3 reverse portrait or 4
// reverse landscape. The argument is both input and output: number-up turns whatever it holds, so
// the caller must set a default first. It stays unchanged when the result is false.
bool Self::GetCUPSPrintOrientation(int& orientation) const {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (!accessor)
        return false;
    bool found = false;
    CFTypeRef const requested = accessor->GetValue(kCUPSPageOrientation);
    if (requested != nullptr) {
        int number = -1;
        // The request may be stored as text or as a number. Any other type leaves -1, which
        // matches no case, and the landscape option is tried next.
        if (IsString(requested))
            number = CFStringGetIntValue(static_cast<CFStringRef>(requested));
        else if (IsNumber(requested))
            number = NumberValue(requested);
        // IPP counts 3 portrait, 4 landscape, 5 reverse landscape and 6 reverse portrait. The last
        // two come in the opposite order here, so 5 becomes 4 and 6 becomes 3.
        switch (number) {
            case 3: orientation = 1; found = true; break;
            case 4: orientation = 2; found = true; break;
            case 5: orientation = 4; found = true; break;
            case 6: orientation = 3; found = true; break;
            default: break;
        }
    }
    // The presence of the key is enough; its value is not looked at. It counts only when
    // orientation-requested gave no usable number.
    if (!found && accessor->HasKey(kCUPSLandscape)) {
        orientation = 2;
        found = true;
    }
    if (accessor->HasKey(kCUPSNumberUp)) {
        CFTypeRef const up = accessor->GetValue(kCUPSNumberUp);
        if (IsString(up)) {
            int const perSheet = CFStringGetIntValue(static_cast<CFStringRef>(up));
            // Two or six pages on a sheet turn the layout by a quarter, so portrait and landscape
            // change places within each pair. A request of 4 with number-up "2" goes 4 to 2 and
            // then to 1. With number-up "2" alone, the default 1 from GetPrintOrientation becomes
            // 2.
            if (perSheet == 2 || perSheet == 6) {
                switch (orientation) {
                    case 1: orientation = 2; break;
                    case 2: orientation = 1; break;
                    case 3: orientation = 4; break;
                    case 4: orientation = 3; break;
                    default: break;
                }
                found = true;
            }
        }
    }
    return found;
}

// CUPS options take precedence; the print system's stored orientation is consulted only when they
// say nothing. With neither present the answer is 1, portrait. The duplex reader and the tumble
// writer use this result as well as the orientation reader.
UInt16 Self::GetPrintOrientation() const {
    int orientation = 1;
    if (!GetCUPSPrintOrientation(orientation)) {
        ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
        if (accessor && accessor->HasKey(kPrintOrientationKey)) {
            CFTypeRef const stored = accessor->GetValue(kPrintOrientationKey);
            if (IsNumber(stored))
                orientation = NumberValue(stored);
            else if (IsString(stored))
                orientation = CFStringGetIntValue(static_cast<CFStringRef>(stored));
        }
    }
    // Keeps the low 16 bits, so a stored -1 becomes 65535, which no caller treats as portrait or
    // landscape.
    return static_cast<UInt16>(orientation & 0xFFFF);
}

bool Self::ReadPrintOrientation(ASetting const& setting, AQWString const&,
                                ASettingValueResource& value) const {
    CFStringRef codeName = CFSTR("");
    switch (GetPrintOrientation()) {
        case 1: codeName = kPageOrientationPotraitCodeName; break;
        case 2: codeName = kPageOrientationLandscapeCodeName; break;
        case 3: codeName = kPageOrientationReversePortraitCodeName; break;
        case 4: codeName = kPageOrientationReverseLandscapeCodeName; break;
        default: break;
    }
    value = setting.FindValueMatchingCodeName(AQWString(codeName));
    return true;
}

bool Self::ReadPageOrientation(ASetting const& setting, AQWString const&,
                               ASettingValueResource& value) const {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    // Looks solely at the presence of the landscape option. The requested orientation and
    // number-up, which GetPrintOrientation takes into account, play no part here.
    if (!accessor || !accessor->HasKey(kCUPSLandscape))
        return false;
    value = setting.FindValueMatchingCodeName(AQWString(kPageOrientationLandscapeCodeName));
    return true;
}

// Reduces the duplex options to one code shared by three readers: 1 one-sided, 2 bound on the
// short edge (tablet), 3 bound on the long edge (booklet). False means that no usable option was
// found, and the argument is then unchanged.
bool Self::GetDuplex(unsigned int& duplex) const {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (!accessor)
        return false;
    CFStringRef const duplexKey = kSettingCodeNames[kQWDuplex];
    if (accessor->HasKey(duplexKey)) {
        AQWString text;
        // The setting's own option decides as soon as its key exists. If it is not a string the
        // result is false, and "sides" is not tried instead.
        if (!OptionText(*accessor, duplexKey, &text))
            return false;
        unsigned int number = 1;
        if (text == kCUPSQWDuplexOnSide)
            number = 3;
        else if (text == kCUPSQWDuplexOnTop)
            number = 2;
        UInt16 const orientation = GetPrintOrientation();
        // The stored edge refers to the sheet, so landscape exchanges the two bindings.
        // "QWDuplexOnSide" gives 3 in portrait but 2 in landscape. WriteTumbing applies the same
        // exchange when it stores the option, so both must change together.
        if ((orientation == 2 || orientation == 4) && number != 1)
            number = number == 2 ? 3 : 2;
        duplex = number;
        return true;
    }
    // Fallback for a store without the setting's own option. Text other than the two two-sided
    // names counts as one-sided.
    if (accessor->HasKey(kCUPSsides)) {
        AQWString text;
        if (!OptionText(*accessor, kCUPSsides, &text))
            return false;
        unsigned int number = 1;
        if (text == kCUPSTwoSidedLongEdge)
            number = 3;
        else if (text == kCUPSTwoSidedShortEdge)
            number = 2;
        duplex = number;
        return true;
    }
    return false;
}

bool Self::ReadQWDuplex(ASetting const& setting, AQWString const&,
                        ASettingValueResource& value) const {
    unsigned int duplex = 1;
    if (!GetDuplex(duplex))
        return false;
    // Both bindings count as duplex; which edge is used is left to the binding and tumble readers.
    CFStringRef const codeName = duplex == 2 || duplex == 3 ? kTrueCodeName : kFalseCodeName;
    value = setting.FindValueMatchingCodeName(AQWString(codeName));
    return true;
}

bool Self::ReadQWBindingMode(ASetting const& setting, AQWString const&,
                             ASettingValueResource& value) const {
    unsigned int duplex = 1;
    if (!GetDuplex(duplex))
        return false;
    // One-sided printing has no binding edge, so code 1 gives false here, although the duplex and
    // tumble readers still produce a value for it.
    CFStringRef codeName = nullptr;
    if (duplex == 2)
        codeName = kBindingTabletCodeName;
    else if (duplex == 3)
        codeName = kBindingBookletCodeName;
    else
        return false;
    value = setting.FindValueMatchingCodeName(AQWString(codeName));
    return true;
}

bool Self::ReadTumbing(ASetting const& setting, AQWString const&,
                       ASettingValueResource& value) const {
    unsigned int duplex = 1;
    if (!GetDuplex(duplex))
        return false;
    // Simplex is the starting choice, so once GetDuplex succeeds there is a code name for every
    // result, including one-sided.
    CFStringRef codeName = kTumbleSimplexCodeName;
    if (duplex == 2)
        codeName = kTumbleDuplexTumbleCodeName;
    else if (duplex == 3)
        codeName = kTumbleDuplexCodeName;
    value = setting.FindValueMatchingCodeName(AQWString(codeName));
    return true;
}

bool Self::WriteTumbing(ASetting const&, AQWString const&, ASettingValueResource const& value) {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (!accessor)
        return false;
    if (value.empty())
        return true;
    // A value without an integer is treated as mode 1 and written as one-sided.
    int mode = 1;
    if (!value.get()->GetIntegerForKey(AQWString(kIntegerValueTag), mode))
        mode = 1;
    // The orientation is taken from the store at this moment, so orientation options must be
    // written before this one. Changing them afterwards would alter how GetDuplex reads the stored
    // edge.
    UInt16 const orientation = GetPrintOrientation();
    bool const landscape = orientation == 2 || orientation == 4;
    CFStringRef sides = kCUPSOneSided;
    CFStringRef qwDuplex = kCUPSQWDuplexOff;
    if (mode == 3 || mode == 2) {
        // Short-edge binding in portrait is long-edge binding in landscape.
        bool const shortEdge = (mode == 3) != landscape;
        sides = shortEdge ? kCUPSTwoSidedShortEdge : kCUPSTwoSidedLongEdge;
        qwDuplex = shortEdge ? kCUPSQWDuplexOnTop : kCUPSQWDuplexOnSide;
    }
    // Both results are stored before they are combined, so a failure to write "sides" does not
    // skip the second option. The two options express the same choice and are meant to change
    // together.
    bool const sidesWritten = WriteText(*accessor, kCUPSsides, sides);
    bool const duplexWritten = WriteText(*accessor, kSettingCodeNames[kQWDuplex], qwDuplex);
    return sidesWritten && duplexWritten;
}

// Adjusts the stored side count for page ranges and odd or even sets. Take 20 sides, 10 pages and
// a 1 by 2 layout: 5 sides a copy, hence 4 copies. Ranges selecting 5 pages need 3 sides, and
// "odd" keeps 2 of them, so the result is 4 * 2 = 8.
bool Self::ReadTotalSidesImaged(ASetting const&, AQWString const& key,
                                ASettingValueResource& value) const {
    ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*this);
    if (!accessor)
        return false;
    CFTypeRef const stored = accessor->GetValue(key.GetCFString());
    if (!IsNumber(stored))
        return false;
    // Counts as the print system keeps them (unsigned 32 bits), worked in 64 bits.
    std::uint64_t total = static_cast<std::uint32_t>(NumberValue(stored));
    bool ok = true;
    bool const hasPageSet = accessor->HasKey(kPageSetKey);
    bool const hasRanges = accessor->HasKey(kPageRangesKey);
    // Without a page selection, or with a stored total of 0, the stored count is returned as it
    // is.
    if (total != 0 && (hasPageSet || hasRanges)) {
        // On failure the output keeps its initial 0. Missing rows or columns thus make perSheet 0
        // and skip the adjustment, while a missing page count makes the whole read fail.
        auto readNumber = [&](CFStringRef option, std::uint64_t* out) {
            CFTypeRef const number = accessor->GetValue(option);
            if (!IsNumber(number))
                return false;
            *out = static_cast<std::uint32_t>(NumberValue(number));
            return true;
        };
        std::uint64_t rows = 0, columns = 0, pages = 0;
        readNumber(kLayoutRowsKey, &rows);
        readNumber(kLayoutColumnsKey, &columns);
        ok = readNumber(kTotalBeginPagesKey, &pages);
        std::uint64_t const perSheet = rows * columns;
        if (pages != 0 && perSheet != 0) {
            // Rounds up, because a partly filled side is still a side: 5 pages at 2 to a side need
            // 3.
            std::uint64_t const sidesPerCopy = (pages + perSheet - 1) / perSheet;
            if (sidesPerCopy != 0) {
                // Whole copies only; the division drops a remainder. This must use the sides of
                // the full document, before ranges or the page set reduce them.
                std::uint64_t const copies = total / sidesPerCopy;
                std::uint64_t sides = sidesPerCopy;
                if (hasRanges) {
                    CFTypeRef const ranges = accessor->GetValue(kPageRangesKey);
                    if (IsString(ranges)) {
                        unsigned int const selected = APPDDictionaryUtilities::
                            GetNumberOfPagesFromRanges(static_cast<CFStringRef>(ranges),
                                                       static_cast<unsigned int>(pages));
                        // A count of 0 is taken as no usable selection, and the full number of
                        // sides is kept.
                        if (selected != 0)
                            sides = (selected + perSheet - 1) / perSheet;
                    } else {
                        ok = false;
                    }
                }
                if (hasPageSet) {
                    CFTypeRef const pageSet = accessor->GetValue(kPageSetKey);
                    if (IsString(pageSet)) {
                        ok = true;
                        CFStringRef const set = static_cast<CFStringRef>(pageSet);
                        // The halving applies to sides that are already laid out, not to pages.
                        // With 3 sides, "odd" keeps 2 and "even" keeps 1, which add up to the
                        // whole. Case is ignored, and any other text leaves the number unchanged.
                        if (CFStringCompare(set, kPageSetOddPages, kCFCompareCaseInsensitive) ==
                            kCFCompareEqualTo)
                            sides = sides / 2 + sides % 2;
                        else if (CFStringCompare(set, kPageSetEvenPages,
                                                 kCFCompareCaseInsensitive) == kCFCompareEqualTo)
                            sides = sides / 2;
                    } else {
                        ok = false;
                    }
                }
                total = copies * sides;
                // Clamps before the narrowing below, which would otherwise wrap a larger product
                // round to a small count.
                if (total > UINT32_MAX)
                    total = UINT32_MAX;
            }
        }
    }
    if (!ok)
        return false;
    // The value class takes an int, so the 32 bits are handed over unchanged and a total above
    // 2147483647 appears as a negative number.
    value = ASettingValueResource(AIntegerValue::CreateFromParameters(
        static_cast<int>(static_cast<std::uint32_t>(total))));
    return true;
}

// ---- the concrete container

ACRPPDDictionarySettingsContainer::ACRPPDDictionarySettingsContainer(IKeyValueAccessor* accessor) {
    // Reset takes over a reference, so one is added first for this container, and the caller keeps
    // its own. RegisterAll follows once the accessor is in place.
    if (accessor != nullptr)
        accessor->AddRef();
    fAccessor.Reset(accessor);
    RegisterAll();
}

ACRPPDDictionarySettingsContainer::ACRPPDDictionarySettingsContainer(
    ACRPPDDictionarySettingsContainer const& other)
    : APPDDictionarySettingsContainer(other), fAccessor(other.fAccessor) {
    // The handlers of the other container hold its this pointer, so the copy registers its own
    // set. The accessor is shared, and both containers therefore read and write the same store.
    RegisterAll();
}

ACRPPDDictionarySettingsContainer::~ACRPPDDictionarySettingsContainer() {
    // The handlers point at this object, so they are removed before the accessor is let go.
    UnregisterAll();
    fAccessor.Reset(nullptr);
}

IKeyValueAccessor* ACRPPDDictionarySettingsContainer::QueryKeyValueAccessor() const {
    IKeyValueAccessor* const accessor = fAccessor.get();
    // The caller receives a reference of its own and must release it; AccessorOf does so through
    // its shared pointer.
    if (accessor != nullptr)
        accessor->AddRef();
    return accessor;
}

// ---- page ranges

unsigned int APPDDictionaryUtilities::GetNumberOfPagesFromRanges(CFStringRef ranges,
                                                                 unsigned int pageCount) {
    // ReadTotalSidesImaged relies on this count and passes the document's page count along with
    // the ranges.
    return AOstrelTicketUtilities::GetNumberOfPagesFromRanges(ranges, pageCount);
}

unsigned int APPDDictionaryUtilities::GetNumberOfPagesFromRange(AQWString& range,
                                                                unsigned int pageCount) {
    return AOstrelTicketUtilities::GetNumberOfPagesFromRange(range, pageCount);
}

}  // namespace com_qw_dropwell_util_2_3_3
