// AIntegerValue: the value of an integer setting ("i" and the number as its code name), with
// the printer's own ID of the value when the description gives one.
#ifndef QW_VALUES_AINTEGERVALUE_H
#define QW_VALUES_AINTEGERVALUE_H

#include "values/ASettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class AIntegerValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AIntegerValue";
    static AClassFactory<AIntegerValue> sFactory;

    // Value n, code name "i<n>", user name "<n>" (derived, not stored).
    static AIntegerValue* CreateFromParameters(int value);
    static AIntegerValue* CreateFromParameters(AQWString const& codeName, AQWString const& userName,
                                               int value);

    AIntegerValue() = default;
    void FinalConstruct(AConstructParam* param);

    AQWString GetTypeName() const override;
    bool isLessThan(ISettingValue const* other) const override;
    // A text "i<n>" (letter case aside) that names another value makes this value n.
    void FinalizeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    // "DeviceID" answers the printer ID, also when it is empty.
    bool GetStringForKey(AQWString const& tag, AQWString& out) const override;
    bool GetIntegerForKey(AQWString const& tag, int& out) const override;
    // "value", and "ID" only when the printer ID is set.
    void Serialize(ISettingValueCoder* coder) const override;
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual int GetValue() const;
    virtual void SetPrinterID(AQWString const& printerID);
    virtual AQWString GetPrinterID() const;
    virtual void SetValue(int value);
    virtual void InitializeFromValue(int value);

private:
    int fValue = 0;
    AQWString fPrinterID;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
