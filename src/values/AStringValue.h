// AStringValue: the value of a setting whose values are free text; value, code name and
// user name are the text.
#ifndef QW_VALUES_ASTRINGVALUE_H
#define QW_VALUES_ASTRINGVALUE_H

#include "values/ASettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class AStringValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AStringValue";
    static AClassFactory<AStringValue> sFactory;

    // A value whose value, code name and user name are the text.
    static AStringValue* CreateFromParameters(AQWString const& text);
    static AStringValue* CreateFromParameters(AQWString const& codeName, AQWString const& userName,
                                              AQWString const& value);

    AStringValue() = default;
    void FinalConstruct(AConstructParam* param);

    AQWString GetTypeName() const override;
    // Case-sensitive, literal order of the texts; false against another class.
    bool isLessThan(ISettingValue const* other) const override;
    // Takes the text before the first "+" when it differs from the code name.
    void FinalizeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetStringForKey(AQWString const& tag, AQWString& out) const override;
    void Serialize(ISettingValueCoder* coder) const override;
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual AQWString const& GetValue() const;
    virtual void SetValue(AQWString const& value);
    virtual void InitializeFromValue(AQWString const& value);

private:
    AQWString fValue;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
