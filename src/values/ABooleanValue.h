// ABooleanValue: the value of an on/off setting, named "true"/"false" and "On"/"Off".
#ifndef QW_VALUES_ABOOLEANVALUE_H
#define QW_VALUES_ABOOLEANVALUE_H

#include "values/ASettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class ABooleanValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "ABooleanValue";
    static AClassFactory<ABooleanValue> sFactory;

    // A value of `value` with the names made from it; null when the registry makes none.
    static ABooleanValue* CreateFromParameters(bool value);
    // A value with the given names, stored as given.
    static ABooleanValue* CreateFromParameters(AQWString const& codeName, AQWString const& userName,
                                               bool value);

    ABooleanValue() = default;
    void FinalConstruct(AConstructParam* param);

    AQWString GetTypeName() const override;
    // False before true; false against a value of another class.
    bool isLessThan(ISettingValue const* other) const override;
    // A probe only: the code name becomes the lower-cased text before the first "+".
    void InitializeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetBooleanForKey(AQWString const& tag, bool& out) const override;
    void Serialize(ISettingValueCoder* coder) const override;
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual bool GetValue() const;
    virtual void SetValue(bool value);
    // The value with the names made from it, which are then not stored.
    virtual void InitializeFromValue(bool value);

private:
    bool fValue = false;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
