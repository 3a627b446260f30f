// ASettingValue: the base of every setting value: code name, user name and whether the user
// name was derived at run time; identity and order by code name.
#ifndef QW_VALUES_ASETTINGVALUE_H
#define QW_VALUES_ASETTINGVALUE_H

#include <typeinfo>

#include "foundation/AQWInternalException.h"
#include "foundation/AQWString.h"
#include "values/ACRSettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class ASettingValue : public ACRSettingValue {
public:
    static constexpr char kTypeName[] = "ASettingValue";
    static AClassFactory<ASettingValue> sFactory;

    ASettingValue() = default;
    ~ASettingValue() override = default;

    // Second construction step: read from the parameter's decoder, else copy its source
    // (which must be an ASettingValue: AQWInternalException otherwise).
    void FinalConstruct(AConstructParam* param);

    void SetCodeName(AQWString const& codeName);
    void SetUserName(AQWString const& userName);
    bool IsRuntimeUserName() const { return fIsRuntimeUserName; }
    void SetIsRuntimeUserName(bool runtime) { fIsRuntimeUserName = runtime; }

    AQWString GetTypeName() const override;
    AQWString GetCodeName() const override;
    bool HasCodeName() const final { return !fCodeName.IsEmpty(); }
    AQWString GetUserName() const override;
    bool isEqual(ISettingValue const* other) const override;
    bool isLessThan(ISettingValue const* other) const override;
    // The order of code names, for every class.
    bool isLessThanCustom(ISettingValue const* other) const final;
    AQWString GetUniqueName() const override;
    // The code name becomes the text before the first "+" (all of it when there is none).
    void InitializeFromUniqueName(AQWString const& name) override;
    void FinalizeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetStringForKey(AQWString const& tag, AQWString& out) const override;
    bool GetBooleanForKey(AQWString const& tag, bool& out) const override;
    bool GetIntegerForKey(AQWString const& tag, int& out) const override;
    bool GetFloatForKey(AQWString const& tag, double& out) const override;
    bool GetRectForKey(AQWString const& tag, PMRect& out) const override;
    // "code-name", then "user-name" unless the user name was derived.
    void Serialize(ISettingValueCoder* coder) const override;
    // A missing or unreadable "user-name" makes the user name a derived copy of the code name.
    void Deserialize(ISettingValueDecoder const* decoder) override;

protected:
    // The other value as a T, or null when it is none (a null other included): a value of
    // this value's own class (what maps and sorts of one setting's values meet) without a walk
    // of the class hierarchy, any other by dynamic_cast. `this` must be a T.
    template <class T>
    T const* SameKindAs(ISettingValue const* other) const {
        if (other == nullptr) {
            return nullptr;
        }
        if (typeid(*other) == typeid(*this)) {
            return static_cast<T const*>(other);
        }
        return dynamic_cast<T const*>(other);
    }

    // The parameter's source as a T, for a FinalConstruct that copies its own fields: null
    // when there is none, AQWInternalException when it is of another class.
    template <class T>
    static T const* SourceOf(AConstructParam const* param) {
        if (param == nullptr || param->fSource == nullptr) {
            return nullptr;
        }
        auto const* source = dynamic_cast<T const*>(param->fSource);
        if (source == nullptr) {
            throw AQWInternalException();
        }
        return source;
    }

    // For FinalizeFromUniqueName: the unique name's first "+" piece, when there is one and it
    // names another value than this one.
    bool FirstPieceNamingAnother(AQWString const& name, AQWString& piece) const;

    // The two creators of the scalar classes: a new T holding `value` with the names made
    // from it, or with the given names (stored as given); null when the registry makes none.
    template <class T, class V>
    static T* CreateFromValue(V const& value) {
        T* made = CreateAs<T>();
        if (made != nullptr) {
            made->InitializeFromValue(value);
        }
        return made;
    }
    template <class T, class V>
    static T* CreateWithNames(AQWString const& codeName, AQWString const& userName,
                              V const& value) {
        T* made = CreateAs<T>();
        if (made != nullptr) {
            made->SetCodeName(codeName);
            made->SetUserName(userName);
            made->SetValue(value);
        }
        return made;
    }

private:
    AQWString fCodeName;
    AQWString fUserName;
    bool fIsRuntimeUserName = false;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
