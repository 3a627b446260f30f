// The setting-value handle.
#include "values/ASettingValueResource.h"

#include <cstddef>
#include <typeinfo>

#include "foundation/AQWNotReadyException.h"
#include "values/ACRSettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Room for the text of a type name, with its terminator.
constexpr std::size_t kTypeNameBufferSize = 128;

ISettingValue* Held(ASettingValueResource const& handle) {
    if (handle.empty()) {
        throw AQWNotReadyException();
    }
    return handle.get();
}

void CheckSameType(ASettingValueResource const& a, ASettingValueResource const& b) {
    // Values of one class share its type name: only values of two classes compare names.
    if (!a.empty() && !b.empty()) {
        auto const& first = *a.get();
        auto const& second = *b.get();
        if (typeid(first) == typeid(second)) return;
    }
    if (a.type() != b.type()) {
        throw AQWBadParameterException();
    }
}

}  // namespace

ASettingValueResource::ASettingValueResource(AQWString const& typeName,
                                             ISettingValueDecoder const* decoder) {
    InitializeFromDecoder(typeName, decoder);
}

ASettingValueResource& ASettingValueResource::operator=(ASettingValueResource const& other) {
    ASettingValueResource copy(other);
    swap(copy);
    return *this;
}

ASettingValueResource& ASettingValueResource::operator=(ASettingValueResource&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

void ASettingValueResource::swap(ASettingValueResource& other) noexcept {
    ISettingValue* mine = release();
    ISettingValue* theirs = other.release();
    reset(theirs);
    other.reset(mine);
}

AQWString ASettingValueResource::type() const {
    return empty() ? AQWString() : get()->GetTypeName();
}

AQWString ASettingValueResource::ToCodeString() const {
    return Held(*this)->GetCodeName();
}

AQWString ASettingValueResource::ToUserString() const {
    return Held(*this)->GetUserName();
}

void ASettingValueResource::Serialize(ISettingValueCoder* coder) const {
    Held(*this)->Serialize(coder);
}

void ASettingValueResource::InitializeFromDecoder(AQWString const& typeName,
                                                  ISettingValueDecoder const* decoder) {
    // A type name's text fits a buffer on the stack: no cached form is made for each call on
    // a temporary name. A longer name, or one the encoding cannot hold all of, takes the
    // string's own conversion (which raises for the latter).
    char buffer[kTypeNameBufferSize];
    CFStringEncoding const encoding = AQWString::GetDefaultEncoding();
    char const* text = CFStringGetCStringPtr(typeName.GetCFString(), encoding);
    if (text == nullptr) {
        text = CFStringGetCString(typeName.GetCFString(), buffer, sizeof buffer, encoding)
                   ? buffer
                   : typeName.GetCString(encoding);
    }
    reset(ACRSettingValue::CreateFromDecoder(text, decoder));
}

ASettingValueResource ASettingValueResource::Clone() const {
    if (empty()) {
        return ASettingValueResource();
    }
    return ASettingValueResource(get()->Copy());
}

bool ASettingValueResource::operator==(ASettingValueResource const& other) const {
    if (type() != other.type()) {
        return false;
    }
    if (empty()) {
        return other.empty();
    }
    return get()->isEqual(other.get());
}

bool ASettingValueResource::operator<(ASettingValueResource const& other) const {
    CheckSameType(*this, other);
    if (empty()) {
        return false;
    }
    return get()->isLessThan(other.get());
}

bool ASettingValueResource::isLessThanCustom(ASettingValueResource const& other) const {
    CheckSameType(*this, other);
    if (empty()) {
        return false;
    }
    return get()->isLessThanCustom(other.get());
}

}  // namespace com_qw_dropwell_util_2_3_3

void ThrowBadCastException(com_qw_dropwell_util_2_3_3::AQWString const&,
                           com_qw_dropwell_util_2_3_3::AQWString const&) {
    // Exceptions of the family carry their code alone.
    throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
}
