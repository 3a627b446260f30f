// The setting-value registry: lookup by type name with the fallback to the base value.
#include "values/ACRSettingValue.h"

#include <typeinfo>

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

const CFStringRef kDefaultSettingTypeName = CFSTR("ASettingValue");

namespace {

// The factory of this family entered under the name, or null. A null or empty name raises
// AQWBadParameterException.
KeyClassFactoryProtocol* FindFactory(char const* typeName) {
    AMutexAutoLock<ALightMutex> lock(&ACRSettingValue::CRGetCFDBMutex1());
    KeyClassFactoryProtocol* factory = ACRSettingValue::CRGetClassFactoryDB1().Find(typeName);
    if (factory != nullptr && factory->GetRegistryKind() != typeid(ACRSettingValue)) {
        return nullptr;
    }
    return factory;
}

}  // namespace

ISettingValue* ACRSettingValue::KeepNamed(ACRSettingValue* value) {
    if (value != nullptr && !value->HasCodeName()) {
        value->Release();
        return nullptr;
    }
    return value;
}

ISettingValue* ACRSettingValue::CreateObject(char const* typeName, AConstructParam* param) {
    return Make(typeName, param);
}

ACRSettingValue* ACRSettingValue::Make(char const* typeName, AConstructParam* param) {
    if (typeName == nullptr || typeName[0] == '\0') {
        throw AQWBadParameterException();
    }
    KeyClassFactoryProtocol* factory = FindFactory(typeName);
    if (factory == nullptr) {
        // Only a name without a factory falls back: an exception of a registered factory is
        // its caller's, so a setting never ends up holding a value of another type.
        AQWString fallback(kDefaultSettingTypeName);
        factory = FindFactory(fallback.GetCString(AQWString::GetDefaultEncoding()));
        if (factory == nullptr) {
            throw AQWNotFoundException();
        }
    }
    // Outside the registry lock: construction may itself create values.
    CreatableProtocol* object = factory->Create(param);
    return static_cast<ACRSettingValue*>(object);
}

bool ACRSettingValue::IsTypeRegistered(char const* typeName) {
    if (typeName == nullptr || typeName[0] == '\0') return false;
    return FindFactory(typeName) != nullptr;
}

ISettingValue* ACRSettingValue::Create(char const* typeName) {
    return CreateObject(typeName, nullptr);
}

ISettingValue* ACRSettingValue::CreateFromDecoder(char const* typeName,
                                                  ISettingValueDecoder const* decoder) {
    AConstructParam param = {decoder, nullptr};
    return KeepNamed(Make(typeName, &param));
}

ISettingValue* ACRSettingValue::CreateCopy(ISettingValue const* source) {
    if (source == nullptr) {
        throw AQWBadParameterException();
    }
    AQWString typeName = source->GetTypeName();
    AConstructParam param = {nullptr, source};
    return KeepNamed(Make(typeName.GetCString(AQWString::GetDefaultEncoding()), &param));
}

ISettingValue* ACRSettingValue::Copy() const {
    return CreateCopy(this);
}

}  // namespace com_qw_dropwell_util_2_3_3
