// The paper-type setting value.
#include "values/APaperType.h"

#include <cmath>
#include <vector>

#include "values/AStoredKey.h"
#include "values/ISettingValueCoder.h"
#include "values/ISettingValueDecoder.h"
#include "values/SettingValueConstants.h"
#include "values/StoredLengths.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
const CFStringRef sPaperTypeTypeName = CFSTR("APaperType");
const CFStringRef kCustomMediaCodeName = CFSTR("custom");
const CFStringRef kCustomMediaCategory = CFSTR("CustomMedia-category");
// Only Deserialize uses this key: a name stored under it replaces the user name that the base
// class read.
const AStoredKey kMediaNameKey(CFSTR("data Media-Name"));
const AStoredKey kAutoDuplexKey(CFSTR("data Automatic-Duplex"));
const AStoredKey kManualDuplexKey(CFSTR("data Manual-Duplex"));
const AStoredKey kBlackInkKey(CFSTR("data Black-Ink"));
const AStoredKey kPaperCategoryKey(CFSTR("data Paper-Category"));
const AStoredKey kVendorKey(CFSTR("data Vendor"));
const AStoredKey kPrinterIDKey(CFSTR("data ID"));
// Serves twice: as the stored key in Serialize and Deserialize, and as the attribute tag in
// GetAttributes and GetIntegerForKey. Changing its text changes both.
const AStoredKey kGlossEnhancerKey(CFSTR("data GlossEnhancer"));
const AStoredKey kMarginLeftKey(CFSTR("data margin-limitation Left-Margin"));
const AStoredKey kMarginRightKey(CFSTR("data margin-limitation Right-Margin"));
const AStoredKey kMarginTopKey(CFSTR("data margin-limitation Top-Margin"));
const AStoredKey kMarginBottomKey(CFSTR("data margin-limitation Bottom-Margin"));
// In points, like the rectangles given to AreMarginsValid.
const double kMarginTolerance = 0.5;

// A zero side gets no entry. That loses nothing, because Deserialize starts each side at 0 and a
// missing entry therefore reads back as 0. The side is stored as an integer count of units, which
// Deserialize turns back with UnitsToPoints.
void WriteSide(ISettingValueCoder* coder, CFStringRef key, double side) {
    if (side != 0) {
        coder->WriteIntegerForKey(AQWString(key), PointsToUnits(side));
    }
}

// A margin passes when it reaches its limit or falls short of it by less than the tolerance.
bool SidePasses(double margin, double limit) {
    // With a limit of 18, a margin of 17.6 is 0.4 short and passes, while 17.5 is exactly 0.5
    // short and fails. A NaN on either side makes both comparisons false, so it fails too.
    return margin >= limit || limit - margin < kMarginTolerance;
}
}  // namespace

APaperType::AClassFactory<APaperType> APaperType::sFactory(APaperType::kTypeName);
namespace {
// The comma expression lets the registration run as part of initializing a constant, before any
// code here is called. It has to stay below the definition of sFactory, since objects at namespace
// scope in one source file are initialized in the order they are defined.
const bool sRegistered = (APaperType::sFactory.Register(), true);
}  // namespace

// The base call comes first and deals with the names. Without a source the fields stay as that
// call left them; with one, each field of this class is copied below. A new field needs its own
// line here, or copies will silently lose it.
void APaperType::FinalConstruct(AConstructParam* param) {
    AOrdinalValue::FinalConstruct(param);
    APaperType const* source = SourceOf<APaperType>(param);
    if (source == nullptr) {
        return;
    }
    fAutoDuplex = source->fAutoDuplex;
    fManualDuplex = source->fManualDuplex;
    fBlackInk = source->fBlackInk;
    fCategory = source->fCategory;
    fVendor = source->fVendor;
    fMarginLimitation = source->fMarginLimitation;
    fPrinterID = source->fPrinterID;
    fGlossEnhancer = source->fGlossEnhancer;
    fCustomMedia = source->fCustomMedia;
    fDummyMediaName = source->fDummyMediaName;
    fOriginalMediaName = source->fOriginalMediaName;
}

// The order of the parts is a contract with InitializeFromUniqueName, which finds them again by
// position. ID "7", dummy "A" and original "B" give "custom+7+A+B". A part that itself holds the
// separator would shift the ones after it when the name is split.
AQWString APaperType::CreateCustomCodeName(AQWString const& printerID,
                                           AQWString const& dummyMediaName,
                                           AQWString const& originalMediaName) {
    const AQWString separator(kAttributeSeparator);
    return AQWString(kCustomMediaCodeName) + separator + printerID + separator + dummyMediaName +
           separator + originalMediaName;
}

// Margins are differences between the two rectangles, so the origin doesn't matter. They are taken
// with the vertical axis growing downwards: paper {-18, -18, 774, 594} and page {0, 0, 756, 576},
// in the order top, left, bottom, right, give 18 on each side. One failing side is enough to
// refuse the page.
bool APaperType::AreMarginsValid(PMRect const& paperRect, PMRect const& pageRect) const {
    const double top = pageRect.top - paperRect.top;
    const double left = pageRect.left - paperRect.left;
    const double bottom = paperRect.bottom - pageRect.bottom;
    const double right = paperRect.right - pageRect.right;
    return SidePasses(left, fMarginLimitation.left) && SidePasses(right, fMarginLimitation.right) &&
           SidePasses(top, fMarginLimitation.top) && SidePasses(bottom, fMarginLimitation.bottom);
}

AQWString APaperType::GetTypeName() const {
    return AQWString(sPaperTypeTypeName);
}

void APaperType::InitializeFromUniqueName(AQWString const& name) {
    // A plain name sets the code name only; the custom mark and the other fields keep their
    // values.
    if (name.Find(kAttributeSeparator, 0, true, false) == AQWString::kNotFound) {
        SetCodeName(name);
        return;
    }
    std::vector<AQWString> pieces;
    name.ParseDelimitedString(kAttributeSeparator, pieces);
    // The whole name is kept as the code name, whereas the base class would cut it at the first
    // separator. For "custom+7+A+B" the ID becomes "7", the dummy name "A" and the original name
    // "B". The separator alone decides that the media is custom; the first piece is not compared
    // with "custom".
    SetCodeName(name);
    fCustomMedia = true;
    fCategory = AQWString(kCustomMediaCategory);
    fVendor = AQWString(kCustomMediaCodeName);
    // A missing ID clears the old one, but a missing dummy or original name below leaves the old
    // value in place.
    fPrinterID = pieces.size() > 1 ? pieces[1] : AQWString();
    if (pieces.size() > 2) {
        fDummyMediaName = pieces[2];
    }
    if (pieces.size() > 3) {
        fOriginalMediaName = pieces[3];
    }
}

void APaperType::GetAttributes(ADictionary& attributes) const {
    AOrdinalValue::GetAttributes(attributes);
    attributes.SetData(AQWString(kPaperTypeCategoryTag), fCategory);
    attributes.SetData(AQWString(kPaperTypeAutoDuplexTag), fAutoDuplex);
    attributes.SetData(AQWString(kPaperTypeManualDuplexTag), fManualDuplex);
    attributes.SetData(AQWString(kPaperTypeVendorTag), fVendor);
    attributes.SetData(AQWString(kDeviceIDTag), fPrinterID);
    attributes.SetData(AQWString(kGlossEnhancerKey), fGlossEnhancer);
    attributes.SetData(AQWString(kPaperTypeIsCustomTag), fCustomMedia);
    // The two media names are listed only when set, while GetStringForKey answers their tags with
    // true even when the text is empty.
    if (!fDummyMediaName.IsEmpty()) {
        attributes.SetData(AQWString(kPaperTypeDummyNameTag), fDummyMediaName);
    }
    if (!fOriginalMediaName.IsEmpty()) {
        attributes.SetData(AQWString(kPaperTypeOriginalNameTag), fOriginalMediaName);
    }
}

bool APaperType::GetStringForKey(AQWString const& tag, AQWString& out) const {
    if (tag == kDeviceIDTag) {
        out = fPrinterID;
    } else if (tag == kPaperTypeCategoryTag) {
        out = fCategory;
    } else if (tag == kPaperTypeVendorTag) {
        out = fVendor;
    } else if (tag == kPaperTypeDummyNameTag) {
        out = fDummyMediaName;
    } else if (tag == kPaperTypeOriginalNameTag) {
        out = fOriginalMediaName;
    } else {
        // Tags not known here, such as those of the code name and user name, are left to the base
        // class. The other getters by key fall back in the same way.
        return AOrdinalValue::GetStringForKey(tag, out);
    }
    return true;
}

bool APaperType::GetBooleanForKey(AQWString const& tag, bool& out) const {
    if (tag == kPaperTypeAutoDuplexTag) {
        out = fAutoDuplex;
    } else if (tag == kPaperTypeIsCustomTag) {
        out = fCustomMedia;
    } else {
        return AOrdinalValue::GetBooleanForKey(tag, out);
    }
    return true;
}

bool APaperType::GetIntegerForKey(AQWString const& tag, int& out) const {
    if (tag == kGlossEnhancerKey) {
        out = fGlossEnhancer;
        return true;
    }
    return AOrdinalValue::GetIntegerForKey(tag, out);
}

bool APaperType::GetRectForKey(AQWString const& tag, PMRect& out) const {
    if (tag == kMarginLimitationTag) {
        out = fMarginLimitation;
        return true;
    }
    return AOrdinalValue::GetRectForKey(tag, out);
}

void APaperType::Serialize(ISettingValueCoder* coder) const {
    AOrdinalValue::Serialize(coder);
    coder->WriteBooleanForKey(AQWString(kAutoDuplexKey), fAutoDuplex);
    coder->WriteBooleanForKey(AQWString(kManualDuplexKey), fManualDuplex);
    coder->WriteBooleanForKey(AQWString(kBlackInkKey), fBlackInk);
    coder->WriteStringForKey(AQWString(kPaperCategoryKey), fCategory);
    if (!fVendor.IsEmpty()) {
        coder->WriteStringForKey(AQWString(kVendorKey), fVendor);
    }
    if (!fPrinterID.IsEmpty()) {
        coder->WriteStringForKey(AQWString(kPrinterIDKey), fPrinterID);
    }
    // Level 0 is left out, and Deserialize takes a missing entry as 0.
    if (fGlossEnhancer != 0) {
        coder->WriteIntegerForKey(AQWString(kGlossEnhancerKey), fGlossEnhancer);
    }
    WriteSide(coder, kMarginLeftKey, fMarginLimitation.left);
    WriteSide(coder, kMarginRightKey, fMarginLimitation.right);
    WriteSide(coder, kMarginTopKey, fMarginLimitation.top);
    WriteSide(coder, kMarginBottomKey, fMarginLimitation.bottom);
}

void APaperType::Deserialize(ISettingValueDecoder const* decoder) {
    // Must run before the media name is read: the base call may mark the user name as made at run
    // time, and the lines below undo that when a media name is stored. With the mark cleared, a
    // later Serialize writes the user name out.
    AOrdinalValue::Deserialize(decoder);
    AQWString userName;
    if (decoder->ReadStringForKey(kMediaNameKey, userName) == kDecodeRead) {
        SetUserName(userName);
        SetIsRuntimeUserName(false);
    }
    decoder->ReadBooleanForKey(kAutoDuplexKey, fAutoDuplex);
    decoder->ReadBooleanForKey(kManualDuplexKey, fManualDuplex);
    decoder->ReadBooleanForKey(kBlackInkKey, fBlackInk);
    decoder->ReadStringForKey(kPaperCategoryKey, fCategory);
    decoder->ReadStringForKey(kVendorKey, fVendor);
    decoder->ReadStringForKey(kPrinterIDKey, fPrinterID);
    int level = 0;
    // The level is reset to 0 unless the entry was really read, so no earlier level survives.
    fGlossEnhancer =
        decoder->ReadIntegerForKey(kGlossEnhancerKey, level) == kDecodeRead ? level : 0;
    // The zeros stand in for sides without an entry. The limitation is then replaced as a whole,
    // so old sides are not kept.
    int left = 0, right = 0, top = 0, bottom = 0;
    decoder->ReadIntegerForKey(kMarginLeftKey, left);
    decoder->ReadIntegerForKey(kMarginRightKey, right);
    decoder->ReadIntegerForKey(kMarginTopKey, top);
    decoder->ReadIntegerForKey(kMarginBottomKey, bottom);
    // PMRect is ordered top, left, bottom, right, which differs from the order of the reads above.
    fMarginLimitation = PMRect{UnitsToPoints(top), UnitsToPoints(left), UnitsToPoints(bottom),
                               UnitsToPoints(right)};
}

AQWString APaperType::GetPrinterID() const {
    return fPrinterID;
}

// The virtual entry point only forwards. A derived class can override it and still store the level
// through SetGlossEnhancerImpl.
void APaperType::SetGlossEnhancer(int level) {
    SetGlossEnhancerImpl(level);
}

bool ComparePaperTypesByID(ASettingValueResource const& a, ASettingValueResource const& b) {
    // value_cast raises for an empty handle or another class, so the pointers need no null check.
    // Two types without an ID compare as equal.
    APaperType const* first = value_cast<APaperType>(a);
    APaperType const* second = value_cast<APaperType>(b);
    return first->GetPrinterID() == second->GetPrinterID();
}

}  // namespace com_qw_dropwell_util_2_3_3
