// variant_full_t: sharing, comparisons and conversions of variants; the instances of the
// implementation over plain types.
#include "foundation/variant_full_t.h"

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/ATypeRegistry.h"
#include "foundation/VariantImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

// The header declares these six instances extern, so their code is emitted here and other files
// link against it. The FromAttribute specialisations it declares are defined elsewhere.
template class VariantImpl<int>;
template class VariantImpl<bool>;
template class VariantImpl<double>;
template class VariantImpl<CFTypeRef>;
template class VariantImpl<AQWString>;
template class VariantImpl<ABuffer>;

// Virtual, so the delete through Impl* in ~variant_full_t also destroys the value held.
variant_full_t::Impl::~Impl() = default;

variant_full_t::variant_full_t(variant_full_t const& other) noexcept : fImpl(other.fImpl) {
    if (fImpl != nullptr) ++fImpl->fShares;
}

// fShares counts the holders beyond the first, so the last one finds 0 and deletes. With three
// variants on one implementation it starts at 2, two destructors take it to 0 and the third frees
// it.
variant_full_t::~variant_full_t() {
    if (fImpl == nullptr) return;
    if (fImpl->fShares == 0) {
        delete fImpl;
    } else {
        --fImpl->fShares;
    }
}

// Self-assignment is harmless: the copy raises the count by one and its destructor lowers it
// again.
variant_full_t& variant_full_t::operator=(variant_full_t const& other) noexcept {
    variant_full_t copy(other);
    swap(copy);
    return *this;
}

// Neither count changes, since each implementation keeps as many holders as before.
void variant_full_t::swap(variant_full_t& other) noexcept {
    Impl* impl = fImpl;
    fImpl = other.fImpl;
    other.fImpl = impl;
}

ATypeInfo variant_full_t::type() const {
    return fImpl != nullptr ? fImpl->type() : TypeID<void>();
}

std::type_info const& variant_full_t::typeinfo() const {
    return fImpl != nullptr ? fImpl->typeinfo() : typeid(void);
}

CFTypeRef variant_full_t::ToCFType() const {
    return fImpl != nullptr ? fImpl->ToCFType() : nullptr;
}

AQWString variant_full_t::ToUserString() const {
    return fImpl != nullptr ? fImpl->ToUserString() : AQWString();
}

AQWString variant_full_t::ToCodeString() const {
    return fImpl != nullptr ? fImpl->ToCodeString() : AQWString();
}

void variant_full_t::FromCFType(CFTypeRef object) {
    if (fImpl == nullptr) throw AQWNotReadyException();
    fImpl->FromCFType(object);
}

void variant_full_t::FromAttribute(AAttribute const& attribute, unsigned int flags) {
    if (fImpl == nullptr) throw AQWNotReadyException();
    fImpl->FromAttribute(attribute, flags);
}

variant_full_t variant_full_t::Clone() const {
    if (fImpl == nullptr) return variant_full_t();
    // clone() gives an implementation with fShares 0, which already means one holder, so it is
    // adopted without an increment.
    return variant_full_t(fImpl->clone());
}

bool variant_full_t::operator==(variant_full_t const& other) const {
    // The tags are compared first because isEqual raises for another type instead of answering
    // false.
    if (type() != other.type()) return false;
    if (fImpl == nullptr) return other.fImpl == nullptr;
    return fImpl->isEqual(other.fImpl);
}

bool variant_full_t::operator<(variant_full_t const& other) const {
    // An empty variant carries void's tag, so comparing it with one holding an int raises; two
    // empty ones pass this test and give false below.
    if (type() != other.type()) throw AQWBadParameterException();
    if (fImpl == nullptr || other.fImpl == nullptr) return false;
    return fImpl->isLessThan(other.fImpl);
}

bool variant_full_t::isLessThanCustom(variant_full_t const& other) const {
    if (type() != other.type()) throw AQWBadParameterException();
    if (fImpl == nullptr || other.fImpl == nullptr) return false;
    return fImpl->isLessThanCustom(other.fImpl);
}

std::string GetTypeName(ATypeInfo tag) {
    return ATypeRegistry::TypeNameFromTag(tag.name() != nullptr ? tag.name() : "");
}

variant_full_t FromSimpleCFType__(CFTypeRef object, AQWString const& tagName) {
    if (object == nullptr) return variant_full_t();
    // NaN is what ToCFType writes for an empty variant, so emptiness survives a round trip. The
    // type check comes first, so only numbers are compared with it.
    if (CFGetTypeID(object) == CFNumberGetTypeID() && CFEqual(object, kCFNumberNaN)) {
        return variant_full_t();
    }
    variant_full_t value;
    // Only the creation is covered: a failure while reading the object below leaves with its own
    // type.
    try {
        value = ATypeRegistry::Create(tagName.GetCString());
    } catch (AQWException const& failure) {
        // Only the code travels on.
        throw AQWException(failure.GetCode(), nullptr, 0, nullptr);
    }
    value.FromCFType(object);
    return value;
}

// The assignment comes after a complete read, so a failure leaves *out as it was. Variants that
// shared its old implementation keep their value, unlike with the member FromCFType.
void FromCFType(CFTypeRef object, variant_full_t* out, AQWString const& tagName) {
    *out = FromSimpleCFType__(object, tagName);
}

AutoResource<CFTypeRef> ToCFType(variant_full_t const& value) {
    // The constant is not a new reference, unlike the result of value.ToCFType() below, hence the
    // different constructor.
    if (value.empty()) return AutoResource<CFTypeRef>(kCFNumberNaN, true);
    return AutoResource<CFTypeRef>(value.ToCFType());
}

template <>
AutoResource<CFTypeRef> ToSimpleCFType<variant_full_t>(variant_full_t const& value) {
    return ToCFType(value);
}

}  // namespace com_qw_dropwell_util_2_3_3
