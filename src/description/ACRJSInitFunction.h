// ACRJSInitFunction: the family root and registry of the initialisation functions, and the
// pick helpers they share.
#ifndef QW_DESCRIPTION_ACRJSINITFUNCTION_H
#define QW_DESCRIPTION_ACRJSINITFUNCTION_H

#include "description/IJSInitFunction.h"
#include "engine/ASetting.h"
#include "foundation/AQWString.h"
#include "foundation/ValuePick.h"
#include "runtime/ACRJSInitFunctionBase.h"
#include "runtime/ACreatable.h"
#include "runtime/AKeyClassRegistry.h"
#include "runtime/ALightLockThreadsModel.h"
#include "values/ASettingValueResource.h"

class ACRJSInitFunction
    : public ACreatable<IJSInitFunction, void*, ALightLockThreadsModel>,
      public AKeyClassRegistry<ACRJSInitFunction, char const* const, ALightLockThreadsModel>,
      public ACRJSInitFunctionBase {
public:
    using ACRJSInitFunctionBase::CRGetCFDBMutex1;
    using ACRJSInitFunctionBase::CRGetClassFactoryDB1;

    // A new function of the class registered under name, with one reference for the caller.
    // An empty name raises AQWBadParameterException, an unregistered one AQWNotFoundException.
    static IJSInitFunction* Create(com_qw_dropwell_util_2_3_3::AQWString const& name);

protected:
    ACRJSInitFunction() = default;
};

namespace com_qw_dropwell_util_2_3_3 {

// A pick of the one value, which is also its default.
template <class T>
ValuePick<T> MakeValuePick(T const& value) {
    return ValuePick<T>(std::vector<T>(1, value), value);
}

// The pick in the setting's value form: a copy, except that an empty list also loses its
// default. Out-of-memory passes to the caller rather than shortening the list.
template <class T>
ValuePick<ASettingValueResource> MakeVariantPick(ValuePick<T> const& pick) {
    if (pick.empty()) return ValuePick<ASettingValueResource>();
    return ValuePick<ASettingValueResource>(pick.values(), pick.defaultVal());
}

// Adds the pick to the setting as conditional valid values that apply when every setting the
// condition names (by code name) holds the value given for it; values missing from those
// settings' tables are added. A code name the job lacks raises AQWNotFoundException.
template <class T>
void SetValidValues(ASetting& setting, ASetting::VariantValueSet const& condition,
                    ValuePick<T> const& pick) {
    ValueRefSet references;
    setting.FromVariantType(condition, &references, true);
    setting.SetValidValues(references, MakeVariantPick(pick));
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
