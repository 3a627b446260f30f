// variant_full_t: one value of one of eight types behind a shared, counted implementation,
// with its type tag, comparisons and CoreFoundation form; the free conversions of variants.
#ifndef QW_FOUNDATION_VARIANT_FULL_T_H
#define QW_FOUNDATION_VARIANT_FULL_T_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "foundation/AQWString.h"
#include "foundation/ATypeNameHolder.h"
#include "foundation/AutoResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class AAttribute;

class variant_full_t {
public:
    class Impl {
    public:
        Impl() noexcept : fShares(0) {}
        virtual ~Impl();
        // A new implementation with a copy of the value; no variant holds it yet.
        virtual Impl* clone() const = 0;
        virtual ATypeInfo type() const = 0;
        virtual std::type_info const& typeinfo() const = 0;
        // Each raises AQWBadParameterException when the other holds another type.
        virtual bool isEqual(Impl* other) const = 0;
        virtual bool isLessThan(Impl* other) const = 0;
        virtual bool isLessThanCustom(Impl* other) const = 0;
        virtual void FromCFType(CFTypeRef object) = 0;
        // A new reference, owned by the caller.
        virtual CFTypeRef ToCFType() const = 0;
        virtual AQWString ToUserString() const = 0;
        virtual AQWString ToCodeString() const = 0;
        virtual void FromAttribute(AAttribute const& attribute, unsigned int flags) = 0;

        // The variants that hold this implementation beyond the first.
        int64_t fShares;
    };

    variant_full_t() noexcept : fImpl(nullptr) {}
    variant_full_t(variant_full_t const& other) noexcept;
    // Adopts the implementation as it is (its count unchanged).
    explicit variant_full_t(Impl* impl) noexcept : fImpl(impl) {}
    ~variant_full_t();

    // Takes a share of the other first, then gives up its own.
    variant_full_t& operator=(variant_full_t const& other) noexcept;
    void swap(variant_full_t& other) noexcept;

    bool empty() const noexcept { return fImpl == nullptr; }
    // The tag of void ("v") when empty.
    ATypeInfo type() const;
    std::type_info const& typeinfo() const;

    // A new reference owned by the caller; null when empty.
    CFTypeRef ToCFType() const;
    AQWString ToUserString() const;
    AQWString ToCodeString() const;
    // In place: every variant sharing the implementation sees the value read. An empty
    // variant raises AQWNotReadyException.
    void FromCFType(CFTypeRef object);
    void FromAttribute(AAttribute const& attribute, unsigned int flags);

    // An independent copy (empty for an empty variant).
    variant_full_t Clone() const;

    // False for different types; two empty variants are equal.
    bool operator==(variant_full_t const& other) const;
    bool operator!=(variant_full_t const& other) const { return !(*this == other); }
    // Different types raise AQWBadParameterException; an empty side is never less.
    bool operator<(variant_full_t const& other) const;
    bool isLessThanCustom(variant_full_t const& other) const;

    Impl* GetImpl() const noexcept { return fImpl; }

private:
    Impl* fImpl;
};

// The name of a tag (through the type registry).
std::string GetTypeName(ATypeInfo tag);

// An empty variant for null or the NaN number; otherwise a variant of the registered type
// whose tag is named, having read the object. A failure of the family while creating the
// variant leaves as a plain AQWException with the same code.
variant_full_t FromSimpleCFType__(CFTypeRef object, AQWString const& tagName);
void FromCFType(CFTypeRef object, variant_full_t* out, AQWString const& tagName);

// The variant's form, owned by the result; the NaN number for an empty variant.
AutoResource<CFTypeRef> ToCFType(variant_full_t const& value);

template <class T>
AutoResource<CFTypeRef> ToSimpleCFType(T const& value);
template <>
AutoResource<CFTypeRef> ToSimpleCFType<variant_full_t>(variant_full_t const& value);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
