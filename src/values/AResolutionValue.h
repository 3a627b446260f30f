// AResolutionValue: a horizontal and a vertical resolution in dots per inch, named
// "i<h>x<v>".
#ifndef QW_VALUES_ARESOLUTIONVALUE_H
#define QW_VALUES_ARESOLUTIONVALUE_H

#include <PrintCore/PrintCore.h>

#include "values/ASettingValue.h"

namespace com_qw_dropwell_util_2_3_3 {

class AResolutionValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AResolutionValue";
    static AClassFactory<AResolutionValue> sFactory;

    static AResolutionValue* CreateFromParameters(PMResolution const& value);
    static AResolutionValue* CreateFromParameters(AQWString const& codeName,
                                                  AQWString const& userName,
                                                  PMResolution const& value);

    AResolutionValue() = default;
    void FinalConstruct(AConstructParam* param);

    AQWString GetTypeName() const override;
    // By the horizontal resolutions alone; false when either is NaN.
    bool isLessThan(ISettingValue const* other) const override;
    // A text "i<h>x<v>" (letter case aside) that names another value makes this value h by v.
    void FinalizeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetFloatForKey(AQWString const& tag, double& out) const override;
    void Serialize(ISettingValueCoder* coder) const override;
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual PMResolution const& GetValue() const;
    virtual void SetValue(PMResolution const& value);
    // The names are made from the whole parts of the resolutions; the value keeps its
    // fractions.
    virtual void InitializeFromValue(PMResolution const& value);

private:
    PMResolution fValue = {0, 0};
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
