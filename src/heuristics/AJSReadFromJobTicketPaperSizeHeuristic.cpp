#include "heuristics/AJSReadFromJobTicketPaperSizeHeuristic.h"

#include <cmath>

#include "engine/ASetting.h"
#include "engine/QWSettingValue.h"
#include "foundation/CF_auto_ptr.h"
#include "values/APaperSize.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::APaperSize;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValue;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

namespace {

// The print framework's bundle, whose default strings table names the paper sizes.
const CFStringRef kPrintFrameworkBundleIdentifier = CFSTR("com.apple.print.framework.PrintCore");

// Sizes closer than this in width and in height are the same paper.
constexpr double kSizeTolerance = 1.0;

// The candidate's PPD name is the code name read. An empty code name or PPD name never
// matches.
bool EqualMediaSizePPDName(ASettingValueResource const& candidate,
                           ASettingValueResource const& read) {
    AQWString ppdName("");
    candidate.get()->GetStringForKey(AQWString(com_qw_dropwell_util_2_3_3::kPaperSizePPDNameTag),
                                     ppdName);
    const AQWString codeName = read.ToCodeString();
    if (ppdName.IsEmpty() || codeName.IsEmpty()) return false;
    return ppdName.Compare(codeName) == 0;
}

// The print framework's localized name of the candidate's code name is the user name read.
// Without the framework's bundle no name is made, and an empty name (made or read) never
// matches.
bool EqualMediaSizeUserName(ASettingValueResource const& candidate,
                            ASettingValueResource const& read) {
    const AQWString userName = read.ToUserString();
    if (userName.IsEmpty()) return false;
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(kPrintFrameworkBundleIdentifier);
    if (bundle == nullptr) return false;
    const AQWString codeName = candidate.ToCodeString();
    CF_auto_ptr<CFStringRef> localized(
        CFBundleCopyLocalizedString(bundle, codeName.GetCFString(), nullptr, nullptr));
    if (localized.get() == nullptr) return false;
    const AQWString name(localized.get());
    if (name.IsEmpty()) return false;
    return name.Compare(userName) == 0;
}

// Width and height agree within the tolerance; a NaN never agrees.
bool SameSize(APaperSize const& a, APaperSize const& b) {
    return std::fabs(a.GetPaperRectWidth() - b.GetPaperRectWidth()) < kSizeTolerance &&
           std::fabs(a.GetPaperRectHeight() - b.GetPaperRectHeight()) < kSizeTolerance;
}

}  // namespace

void AJSReadFromJobTicketPaperSizeHeuristic::Execute(ASettingValueResource& value) {
    if (IsSizeReadingLocked()) {
        value = ASettingValueResource();
        return;
    }
    ASetting* setting = HeuristicSetting();
    ASettingValueResource match = setting->FindValueMatchingCodeName(value.ToCodeString());
    if (match.empty()) {
        const AQWString altCodeName = QWSettingValue::ValueToPaperSize(value)->GetAltCodeName();
        if (!altCodeName.IsEmpty()) match = setting->FindValueMatchingCodeName(altCodeName);
    }
    if (match.empty()) match = setting->FindMatchingValue(value, EqualMediaSizePPDName);
    if (match.empty()) match = setting->FindMatchingValue(value, EqualMediaSizeUserName);
    if (!match.empty() && !SameSize(*QWSettingValue::ValueToPaperSize(value),
                                    *QWSettingValue::ValueToPaperSize(match))) {
        match = ASettingValueResource();
    }
    if (match.empty()) {
        match = setting->FindValueMatchingCodeName(
            AQWString(com_qw_dropwell_util_2_3_3::kCustomPaperSizeCodeName));
        if (match.empty()) {
            // No custom value to take the names from: the value read itself becomes custom.
            APaperSize* read = QWSettingValue::ValueToPaperSize(value);
            read->SetUserName(AQWString(com_qw_dropwell_util_2_3_3::kCustomPaperSizeUserName));
            read->SetCodeName(AQWString(com_qw_dropwell_util_2_3_3::kCustomPaperSizeCodeName));
            return;
        }
    }
    // A copy of what was read, with the geometry read and the names and flags of the match.
    // A value without a code name cannot be copied: it takes the match's code name first, as
    // the copy would.
    if (value.ToCodeString().IsEmpty()) {
        QWSettingValue::ValueToPaperSize(value)->SetCodeName(match.ToCodeString());
    }
    ASettingValueResource result = value.Clone();
    APaperSize* size = QWSettingValue::ValueToPaperSize(result);
    APaperSize const* matched = QWSettingValue::ValueToPaperSize(match);
    size->SetUserName(match.ToUserString());
    size->SetCodeName(match.ToCodeString());
    size->SetAutoDuplex(matched->GetAutoDuplex());
    size->SetManualDuplex(matched->GetManualDuplex());
    size->SetBanner(matched->GetBanner());
    size->SetFullBleed(matched->GetFullBleed());
    size->SetPPDName(matched->GetPPDName());
    value = result;
}

AJSReadFromJobTicketPaperSizeHeuristic::AClassFactory<AJSReadFromJobTicketPaperSizeHeuristic>
    AJSReadFromJobTicketPaperSizeHeuristic::sFactory("AJSReadFromJobTicketPaperSizeHeuristic");

namespace {
const bool sRegistered = (AJSReadFromJobTicketPaperSizeHeuristic::sFactory.Register(), true);
}
