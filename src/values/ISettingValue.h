// ISettingValue: the one interface of every setting value, a reference-counted object made
// only by the value registry and identified by its code name.
#ifndef QW_VALUES_ISETTINGVALUE_H
#define QW_VALUES_ISETTINGVALUE_H

#include <PrintCore/PrintCore.h>

#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "runtime/CreatableProtocol.h"

class ISettingValueCoder;
class ISettingValueDecoder;

class ISettingValue : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    ~ISettingValue() override = default;

    virtual com_qw_dropwell_util_2_3_3::AQWString GetTypeName() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetCodeName() const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetUserName() const = 0;
    // A new value of the same type and fields with one reference for the caller; null when
    // the copy's code name is empty.
    virtual ISettingValue* Copy() const = 0;
    // The other value must not be null; its type is the caller's business.
    virtual bool isEqual(ISettingValue const* other) const = 0;
    virtual bool isLessThan(ISettingValue const* other) const = 0;
    virtual bool isLessThanCustom(ISettingValue const* other) const = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString GetUniqueName() const = 0;
    virtual void InitializeFromUniqueName(com_qw_dropwell_util_2_3_3::AQWString const& name) = 0;
    virtual void FinalizeFromUniqueName(com_qw_dropwell_util_2_3_3::AQWString const& name) = 0;
    virtual void GetAttributes(com_qw_dropwell_util_2_3_3::ADictionary& attributes) const = 0;
    // Each answers false and leaves out unchanged for a tag the value does not know.
    virtual bool GetStringForKey(com_qw_dropwell_util_2_3_3::AQWString const& tag,
                                 com_qw_dropwell_util_2_3_3::AQWString& out) const = 0;
    virtual bool GetBooleanForKey(com_qw_dropwell_util_2_3_3::AQWString const& tag,
                                  bool& out) const = 0;
    virtual bool GetIntegerForKey(com_qw_dropwell_util_2_3_3::AQWString const& tag,
                                  int& out) const = 0;
    virtual bool GetFloatForKey(com_qw_dropwell_util_2_3_3::AQWString const& tag,
                                double& out) const = 0;
    virtual bool GetRectForKey(com_qw_dropwell_util_2_3_3::AQWString const& tag,
                               PMRect& out) const = 0;
    virtual void Serialize(ISettingValueCoder* coder) const = 0;
    virtual void Deserialize(ISettingValueDecoder const* decoder) = 0;
};

#endif
