// ASettingValueResource: the handle through which setting values are passed: it owns at
// most one reference to one value; copies share the value. value_cast turns a handle into a
// pointer to a concrete value class.
#ifndef QW_VALUES_ASETTINGVALUERESOURCE_H
#define QW_VALUES_ASETTINGVALUERESOURCE_H

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "values/ISettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class ASettingValueResource : public MemberResource<ISettingValue*> {
    typedef MemberResource<ISettingValue*> Base;

public:
    ASettingValueResource() noexcept = default;
    // Takes over the reference the pointer carries (the creation functions and Copy answer
    // values with one reference for the caller); null gives an empty handle.
    explicit ASettingValueResource(ISettingValue* value) noexcept : Base(value) {}
    ASettingValueResource(ASettingValueResource const& other) : Base(other.get(), true) {}
    ASettingValueResource(ASettingValueResource&& other) noexcept : Base(other.release()) {}
    // A value of the named type read from the decoder (empty when it has no code name).
    ASettingValueResource(AQWString const& typeName, ISettingValueDecoder const* decoder);

    ASettingValueResource& operator=(ASettingValueResource const& other);
    ASettingValueResource& operator=(ASettingValueResource&& other) noexcept;
    void swap(ASettingValueResource& other) noexcept;

    bool empty() const noexcept { return get() == nullptr; }
    // The held value's type name; "" when empty.
    AQWString type() const;
    // These three raise AQWNotReadyException on an empty handle.
    AQWString ToCodeString() const;
    AQWString ToUserString() const;
    void Serialize(ISettingValueCoder* coder) const;
    // Holds what the registry makes of the type name and decoder (possibly nothing).
    void InitializeFromDecoder(AQWString const& typeName, ISettingValueDecoder const* decoder);
    // A separate value of the same type and fields; empty for an empty handle and for a value
    // without a code name.
    ASettingValueResource Clone() const;

    // Equal when both are empty, or when the type names and code names are equal.
    bool operator==(ASettingValueResource const& other) const;
    bool operator!=(ASettingValueResource const& other) const { return !(*this == other); }
    // The class's order; handles of different types (an empty one against a full one
    // included) raise AQWBadParameterException.
    bool operator<(ASettingValueResource const& other) const;
    // The order of code names, with the same type check.
    bool isLessThanCustom(ASettingValueResource const& other) const;
};

inline void swap(ASettingValueResource& a, ASettingValueResource& b) noexcept {
    a.swap(b);
}

}  // namespace com_qw_dropwell_util_2_3_3

// Raises AQWBadParameterException; the two names say what was asked for and what is held.
[[noreturn]] void ThrowBadCastException(com_qw_dropwell_util_2_3_3::AQWString const& requested,
                                        com_qw_dropwell_util_2_3_3::AQWString const& stored);

// The held value as a T (or a class derived from it), with no reference added: the pointer
// lives as long as some owner keeps the value. An empty handle or a value of another class
// raises AQWBadParameterException.
template <class T>
T* value_cast(com_qw_dropwell_util_2_3_3::ASettingValueResource const& handle) {
    if (handle.empty()) {
        throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }
    T* value = dynamic_cast<T*>(handle.get());
    if (value == nullptr) {
        ThrowBadCastException(com_qw_dropwell_util_2_3_3::AQWString(T::kTypeName), handle.type());
    }
    return value;
}

#endif
