// AAttribVal: construction from lists, picks and CoreFoundation objects, order, variants and
// the CoreFoundation form.
#include "attributes/AAttribVal.h"

#include <cstring>

#include "foundation/AArray.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/VariantImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

// Turns CoreFoundation objects into typed values and back, and hands the content out as variants
// for ordering. The type tag steers everything: constructors fill one field and then set the tag,
// and GetVariant and GetCFType read just the field it names, as other fields may hold leftovers.
// Lists and picks contain further values of the same class, so their conversions nest. The two
// instantiations here provide the variant support for those containers.
template class VariantImpl<std::vector<AAttribVal>>;
template class VariantImpl<ValuePick<AAttribVal>>;

namespace {

// Tells which CFNumber types are kept as a double; a number of another type is read as an integer
// by the constructor.
bool IsFloatNumber(CFNumberRef number) {
    switch (CFNumberGetType(number)) {
        case kCFNumberFloat32Type:
        case kCFNumberFloat64Type:
        case kCFNumberFloatType:
        case kCFNumberDoubleType:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Delegating to the default constructor first gives the plain fields defined values and the type
// none; the tag changes only after the content is in place.
AAttribVal::AAttribVal(std::vector<AAttribVal> const& values) : AAttribVal() {
    fArray = values;
    fType = kAttribTypeArray;
}

AAttribVal::AAttribVal(std::vector<AAttribVal>&& values) : AAttribVal() {
    fArray = std::move(values);
    fType = kAttribTypeArray;
}

AAttribVal::AAttribVal(ValuePick<AAttribVal> const& pick) : AAttribVal() {
    fPick.reset(new ValuePick<AAttribVal>(pick));
    fType = kAttribTypePick;
}

// CFTypeRef is a plain const void pointer, so the compiler accepts other pointers too: the caller
// must pass a live CoreFoundation object. The null test has to precede CFGetTypeID, which reads
// the object.
AAttribVal::AAttribVal(CFTypeRef object) : AAttribVal() {
    if (object == nullptr) throw AQWBadParameterException();
    const CFTypeID kind = CFGetTypeID(object);
    if (kind == CFStringGetTypeID()) {
        FromCFType(object, &fString);
        fType = kAttribTypeString;
    } else if (kind == CFNumberGetTypeID()) {
        CFNumberRef number = static_cast<CFNumberRef>(object);
        if (IsFloatNumber(number)) {
            CFNumberGetValue(number, kCFNumberDoubleType, &fFloat);
            fType = kAttribTypeFloat;
        } else {
            SInt32 value = 0;
            CFNumberGetValue(number, kCFNumberSInt32Type, &value);
            fInteger = value;
            fType = kAttribTypeInteger;
        }
    } else if (kind == CFBooleanGetTypeID()) {
        fBoolean = CFBooleanGetValue(static_cast<CFBooleanRef>(object)) != 0;
        fType = kAttribTypeBoolean;
    } else if (kind == CFArrayGetTypeID()) {
        // ReadArray sets the type itself, since the array may turn out to be a pick.
        ReadArray(static_cast<CFArrayRef>(object));
    } else if (kind == CFDataGetTypeID()) {
        CFDataRef data = static_cast<CFDataRef>(object);
        const unsigned int length = static_cast<unsigned int>(CFDataGetLength(data));
        fData.resize(length, false);
        // An empty CFData skips the copy, so memcpy is not handed a pointer that may be null.
        if (length != 0) std::memcpy(fData.get(), CFDataGetBytePtr(data), length);
        fType = kAttribTypeData;
    } else {
        throw AQWBadParameterException();
    }
}

AAttribVal::~AAttribVal() = default;

// The pick form is tried first; any failure of that attempt reads the whole as an ARRAY.
void AAttribVal::ReadArray(CFArrayRef array) {
    try {
        // The pick is built aside and moved in only when complete, so a failed attempt leaves this
        // value as it was for the second reading.
        std::unique_ptr<ValuePick<AAttribVal>> pick(new ValuePick<AAttribVal>());
        FromCFType(array, pick.get());
        fPick = std::move(pick);
        fType = kAttribTypePick;
        return;
    } catch (...) {
    }
    // Appends to fArray, which is still empty because the constructor is the caller. A failure
    // here is not caught and reaches the creator of the value.
    FromCFType(array, std::back_inserter(fArray));
    fType = kAttribTypeArray;
}

// Sort or key by this order only values of one type: an integer and a string are each not less
// than the other, so an ordered container would take them for the same key. Each comparison builds
// two variants, which copies whole lists.
bool AAttribVal::operator<(AAttribVal const& other) const {
    if (fType != other.fType) return false;
    return GetVariant() < other.GetVariant();
}

variant_full_t AAttribVal::GetVariant() const {
    variant_full_t variant;
    switch (fType) {
        case kAttribTypeFloat:
            variant_init(&variant, fFloat);
            break;
        case kAttribTypeInteger:
            variant_init(&variant, fInteger);
            break;
        case kAttribTypeString:
            variant_init(&variant, fString);
            break;
        case kAttribTypeBoolean:
            variant_init(&variant, fBoolean);
            break;
        case kAttribTypeArray:
            variant_init(&variant, fArray);
            break;
        case kAttribTypePick:
            // Relies on the rule that a value tagged as a pick has a non-null fPick; GetCFType
            // does the same.
            variant_init(&variant, *fPick);
            break;
        case kAttribTypeData:
            variant_init(&variant, fData);
            break;
        default:
            break;
    }
    return variant;
}

AAttribVal::CFTypeResource AAttribVal::GetCFType() const {
    switch (fType) {
        case kAttribTypeFloat:
            return ToCFType(fFloat);
        case kAttribTypeInteger:
            return ToCFType(fInteger);
        case kAttribTypeString:
            return ToCFType(fString);
        case kAttribTypeBoolean:
            return ToCFType(fBoolean);
        case kAttribTypeArray:
            return ToCFType(fArray.begin(), fArray.end());
        case kAttribTypePick:
            return ToCFType(*fPick);
        case kAttribTypeData:
            return ToCFType(fData);
        default:
            return CFTypeResource();
    }
}

// Lets an AAttribVal be converted by the same call as the plain types.
AAttribVal::CFTypeResource ToCFType(AAttribVal const& value) {
    return value.GetCFType();
}

// The new value is complete before the assignment starts. The class declares a copy assignment and
// no move assignment, so the temporary's content is copied, deeply for lists and picks.
void FromCFType(CFTypeRef object, AAttribVal* out) {
    *out = AAttribVal(object);
}

}  // namespace com_qw_dropwell_util_2_3_3
