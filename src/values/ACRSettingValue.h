// ACRSettingValue: the root of the setting-value registry, which makes values by type name,
// from a decoder or as copies, each with one reference for the caller.
#ifndef QW_VALUES_ACRSETTINGVALUE_H
#define QW_VALUES_ACRSETTINGVALUE_H

#include <CoreFoundation/CoreFoundation.h>

#include "runtime/ACRSettingValueBase.h"
#include "runtime/ACreatable.h"
#include "runtime/AKeyClassRegistry.h"
#include "runtime/ALightLockThreadsModel.h"
#include "values/ACRSettingValueEnvir.h"
#include "values/ISettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

// The class made for a type name that no class is registered under.
extern const CFStringRef kDefaultSettingTypeName;

class ACRSettingValue
    : public ACreatable<ISettingValue, ACRSettingValueEnvir::AConstructParam*,
                        ALightLockThreadsModel>,
      public AKeyClassRegistry<ACRSettingValue, char const* const, ALightLockThreadsModel>,
      public ACRSettingValueEnvir,
      public ACRSettingValueBase {
public:
    using ACRSettingValueBase::CRGetCFDBMutex1;
    using ACRSettingValueBase::CRGetClassFactoryDB1;

    // A new value of the class registered under typeName, built with param. A null or empty
    // name raises AQWBadParameterException. A name without a factory makes an
    // "ASettingValue" (AQWNotFoundException when that is not registered either); whatever a
    // registered factory raises goes to the caller.
    static ISettingValue* CreateObject(char const* typeName, AConstructParam* param);
    // An empty value.
    static ISettingValue* Create(char const* typeName);
    // Whether a class of this family is registered under typeName (CreateObject would
    // otherwise make the fallback class); false for a null or empty name.
    static bool IsTypeRegistered(char const* typeName);
    // A value read from the decoder; null (nothing kept) when its code name comes out empty.
    static ISettingValue* CreateFromDecoder(char const* typeName,
                                            ISettingValueDecoder const* decoder);
    // A value of the source's type with its fields; null when the copy's code name is empty.
    static ISettingValue* CreateCopy(ISettingValue const* source);

    ISettingValue* Copy() const override;

    // Whether the code name is not empty: a value made without one is not kept.
    virtual bool HasCodeName() const { return !GetCodeName().IsEmpty(); }

    // A new, empty value of class T made by T's type name, with one reference for the caller;
    // null when the registry makes nothing or an object of another class (released first).
    template <class T>
    static T* CreateAs() {
        ISettingValue* made = Create(T::kTypeName);
        if (made == nullptr) {
            return nullptr;
        }
        T* value = dynamic_cast<T*>(made);
        if (value == nullptr) {
            made->Release();
        }
        return value;
    }

protected:
    ACRSettingValue() = default;

private:
    // CreateObject, the new value as the family's root.
    static ACRSettingValue* Make(char const* typeName, AConstructParam* param);
    // Takes the reference of a new value: one without a code name is released (null).
    static ISettingValue* KeepNamed(ACRSettingValue* value);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
