// VariantImpl<T>: the implementation of a variant holding a T, and variant_init, which puts a
// value into a variant. Instances exist for int, bool, double, CFTypeRef, AQWString, ABuffer,
// std::vector<AAttribVal> and ValuePick<AAttribVal>; the last two are used where attribute
// values are complete.
#ifndef QW_FOUNDATION_VARIANTIMPL_H
#define QW_FOUNDATION_VARIANTIMPL_H

#include <CoreFoundation/CoreFoundation.h>

#include <functional>
#include <iterator>
#include <typeinfo>
#include <vector>

#include "foundation/ABuffer.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWString.h"
#include "foundation/CFConversions.h"
#include "foundation/ValuePick.h"
#include "foundation/variant_full_t.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace variant_detail {

template <class T>
void Read(CFTypeRef object, T& value) {
    FromCFType(object, &value);
}

// A list reads by appending to what it holds.
template <class T, class A>
void Read(CFTypeRef object, std::vector<T, A>& value) {
    FromCFType(object, std::back_inserter(value));
}

template <class T>
bool Less(T const& left, T const& right) {
    return left < right;
}

inline bool Less(CFTypeRef const& left, CFTypeRef const& right) {
    return std::less<CFTypeRef>()(left, right);
}

}  // namespace variant_detail

template <class T>
class VariantImpl : public variant_full_t::Impl {
public:
    explicit VariantImpl(T const& value) : fValue(value) {}

    Impl* clone() const override { return new VariantImpl(fValue); }
    ATypeInfo type() const override { return TypeID<T>(); }
    std::type_info const& typeinfo() const override { return typeid(T); }

    bool isEqual(Impl* other) const override { return fValue == Same(other).fValue; }
    bool isLessThan(Impl* other) const override {
        return variant_detail::Less(fValue, Same(other).fValue);
    }
    bool isLessThanCustom(Impl* other) const override { return isLessThan(other); }

    void FromCFType(CFTypeRef object) override { variant_detail::Read(object, fValue); }
    CFTypeRef ToCFType() const override {
        return com_qw_dropwell_util_2_3_3::ToCFType(fValue).release();
    }
    AQWString ToUserString() const override { return AQWString(); }
    AQWString ToCodeString() const override { return AQWString(); }
    // Only the int, bool, double and AQWString instances read attributes (defined with the
    // attribute readers); the others raise AQWInternalException.
    void FromAttribute(AAttribute const&, unsigned int) override { throw AQWInternalException(); }

    T& value() { return fValue; }
    T const& value() const { return fValue; }

private:
    VariantImpl const& Same(Impl* other) const {
        if (other == nullptr || other->type() != type()) throw AQWBadParameterException();
        // Two types may share a tag: never cast to the wrong one.
        if (other->typeinfo() != typeinfo()) throw AQWBadParameterException();
        return *static_cast<VariantImpl const*>(other);
    }

    T fValue;
};

template <>
void VariantImpl<int>::FromAttribute(AAttribute const& attribute, unsigned int flags);
template <>
void VariantImpl<bool>::FromAttribute(AAttribute const& attribute, unsigned int flags);
template <>
void VariantImpl<double>::FromAttribute(AAttribute const& attribute, unsigned int flags);
template <>
void VariantImpl<AQWString>::FromAttribute(AAttribute const& attribute, unsigned int flags);

extern template class VariantImpl<int>;
extern template class VariantImpl<bool>;
extern template class VariantImpl<double>;
extern template class VariantImpl<CFTypeRef>;
extern template class VariantImpl<AQWString>;
extern template class VariantImpl<ABuffer>;

// Makes the variant hold a new implementation with a copy of the value.
template <class T>
void variant_init(variant_full_t* variant, T const& value) {
    *variant = variant_full_t(new VariantImpl<T>(value));
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
