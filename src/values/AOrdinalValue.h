// AOrdinalValue: a value ordered by its place in the printer description (its ordinal),
// and the base of the paper values.
#ifndef QW_VALUES_AORDINALVALUE_H
#define QW_VALUES_AORDINALVALUE_H

#include "values/ASettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class AOrdinalValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AOrdinalValue";
    static AClassFactory<AOrdinalValue> sFactory;

    AOrdinalValue() = default;
    // A source of any ordinal kind passes.
    void FinalConstruct(AConstructParam* param);

    AQWString GetTypeName() const override;
    // By ordinal, across ordinal kinds; false against any other class.
    bool isLessThan(ISettingValue const* other) const override;
    void GetAttributes(ADictionary& attributes) const override;
    // "XMLOrder" answers the ordinal.
    bool GetIntegerForKey(AQWString const& tag, int& out) const override;
    void Serialize(ISettingValueCoder* coder) const override;
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual int GetOrdinalValue() const;
    virtual void SetOrdinalValue(int ordinal);

private:
    int fOrdinal = 0;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
