// AAttribVal: the typed value of an attribute node (a number, string, truth value, list,
// pick or bytes, tagged with its AttributeType) and its CoreFoundation form.
#ifndef QW_ATTRIBUTES_AATTRIBVAL_H
#define QW_ATTRIBUTES_AATTRIBVAL_H

#include <CoreFoundation/CoreFoundation.h>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "attributes/AttributeType.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "foundation/CFConversions.h"
#include "foundation/ValuePick.h"
#include "foundation/variant_full_t.h"

namespace com_qw_dropwell_util_2_3_3 {

class AAttribute;

class AAttribVal {
public:
    typedef AutoResource<CFTypeRef, AcquireableTraits<CFTypeRef>> CFTypeResource;

    // Type none.
    AAttribVal() : fType(kAttribTypeNone), fFloat(0), fBoolean(false), fInteger(0) {}
    AAttribVal(AAttribVal const& other) : AAttribVal() { *this = other; }
    // Takes the content of `other`, which is left of type none.
    AAttribVal(AAttribVal&& other)
        : fType(other.fType),
          fString(std::move(other.fString)),
          fFloat(other.fFloat),
          fBoolean(other.fBoolean),
          fInteger(other.fInteger),
          fArray(std::move(other.fArray)),
          fPick(std::move(other.fPick)),
          fData(std::move(other.fData)) {
        other.fType = kAttribTypeNone;
    }
    // An ARRAY of copies of the values.
    AAttribVal(std::vector<AAttribVal> const& values);
    // An ARRAY of the values, taken.
    AAttribVal(std::vector<AAttribVal>&& values);
    // A PICK owning a copy of the pick.
    AAttribVal(ValuePick<AAttribVal> const& pick);
    // The value the object describes (borrowed); an object of no supported kind, or null,
    // raises AQWBadParameterException.
    explicit AAttribVal(CFTypeRef object);
    ~AAttribVal();

    // Copies the type, then the content of that type alone (lists and picks deeply). `other`
    // may live inside this value's list or pick: the copy is made before the old content goes.
    AAttribVal& operator=(AAttribVal const& other) {
        if (&other == this) return *this;
        switch (other.fType) {
            case kAttribTypeString:
                fString = other.fString;
                break;
            case kAttribTypeFloat:
                fFloat = other.fFloat;
                break;
            case kAttribTypeBoolean:
                fBoolean = other.fBoolean;
                break;
            case kAttribTypeInteger:
                fInteger = other.fInteger;
                break;
            case kAttribTypeArray: {
                std::vector<AAttribVal> copy(other.fArray);
                fArray.swap(copy);
                fType = kAttribTypeArray;
                return *this;  // `other` may have gone with the old list
            }
            case kAttribTypePick: {
                std::unique_ptr<ValuePick<AAttribVal>> copy(
                    new ValuePick<AAttribVal>(*other.fPick));
                fPick.swap(copy);
                fType = kAttribTypePick;
                return *this;  // `other` may have gone with the old pick
            }
            case kAttribTypeData:
                fData = other.fData;
                break;
            default:
                break;
        }
        fType = other.fType;
        return *this;
    }

    // Different types are never equal; MATRIX values are not equal even to themselves.
    bool operator==(AAttribVal const& other) const {
        if (fType != other.fType) return false;
        switch (fType) {
            case kAttribTypeNone:
                return true;
            case kAttribTypeFloat:
                return fFloat == other.fFloat;
            case kAttribTypeInteger:
                return fInteger == other.fInteger;
            case kAttribTypeBoolean:
                return fBoolean == other.fBoolean;
            case kAttribTypeString:
                return fString == other.fString;
            case kAttribTypeArray:
                return fArray == other.fArray;
            case kAttribTypePick:
                return fPick->defaultVal() == other.fPick->defaultVal() &&
                       fPick->values() == other.fPick->values();
            case kAttribTypeData:
                return fData == other.fData;
            default:
                return false;
        }
    }
    // Different types are unordered (false both ways); otherwise by their variants.
    bool operator<(AAttribVal const& other) const;

    // Strict: a value of another type raises AQWNotReadyException.
    AQWString GetString() const {
        Expect(kAttribTypeString);
        return fString;
    }
    double GetFloat() const {
        Expect(kAttribTypeFloat);
        return fFloat;
    }
    bool GetBoolean() const {
        Expect(kAttribTypeBoolean);
        return fBoolean;
    }
    int GetInteger() const {
        Expect(kAttribTypeInteger);
        return fInteger;
    }
    // Valid while the value lives unchanged.
    ABuffer const& GetData() const {
        Expect(kAttribTypeData);
        return fData;
    }

    // The elements of an ARRAY, the pick of a PICK.
    std::vector<AAttribVal> const& GetArray() const {
        Expect(kAttribTypeArray);
        return fArray;
    }
    ValuePick<AAttribVal> const& GetPick() const {
        Expect(kAttribTypePick);
        return *fPick;
    }
    AttributeType GetType() const { return fType; }

    // The getters as plain functions.
    static int GetAttribValInteger(AAttribVal const& value) { return value.GetInteger(); }
    static double GetAttribValFloat(AAttribVal const& value) { return value.GetFloat(); }
    static bool GetAttribValBoolean(AAttribVal const& value) { return value.GetBoolean(); }

    // A variant holding a copy of the content; empty for none and MATRIX.
    variant_full_t GetVariant() const;
    // The form owned by the result; null for none and MATRIX. An ARRAY or PICK holding a
    // value without a form raises AQWBadParameterException.
    CFTypeResource GetCFType() const;

    // The kind of the value; the fields of other kinds are not part of it.
    AttributeType fType;

private:
    // Nodes fill simple values in place.
    friend class AAttribute;

    void Expect(AttributeType type) const {
        if (fType != type) throw AQWNotReadyException();
    }
    void ReadArray(CFArrayRef array);

    AQWString fString;
    double fFloat;
    bool fBoolean;
    int fInteger;
    std::vector<AAttribVal> fArray;
    // Present for a PICK; a pick left over from an earlier PICK may stay until replaced.
    std::unique_ptr<ValuePick<AAttribVal>> fPick;
    ABuffer fData;
};

AAttribVal::CFTypeResource ToCFType(AAttribVal const& value);
// *out becomes the value the object describes; unchanged on failure.
void FromCFType(CFTypeRef object, AAttribVal* out);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
