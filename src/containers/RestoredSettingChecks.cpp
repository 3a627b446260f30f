// Checks of a restored setting's picks and companion link.
#include "containers/RestoredSettingChecks.h"

#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/ValuePick.h"
#include "values/AIntegerValue.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

void CheckPick(ASetting const& setting, ValuePick<unsigned int> const& pick) {
    for (unsigned int reference : pick.values()) {
        if (setting.ResolveValueReference(reference).empty()) throw AQWBadParameterException();
    }
    // 0: a pick without a default.
    unsigned int const preferred = pick.defaultVal();
    if (preferred != 0 && setting.ResolveValueReference(preferred).empty()) {
        throw AQWBadParameterException();
    }
}

}  // namespace

void CheckRestoredPicks(ASetting const& setting) {
    CheckPick(setting, setting.GetDefaultValidValues());
    for (auto const& entry : setting.GetConditionalValidValues()) CheckPick(setting, entry.second);
}

void CheckRestoredCompanion(ASetting& setting) {
    if (setting.IsEnabledState()) return;
    ASetting* const companion = setting.GetEnabledStateSetting(false);
    if (companion == nullptr) return;
    if (companion == &setting || !companion->IsEnabledState() ||
        companion->GetCodeName() != setting.GetCodeName() + kEnabledStateCodeNameSuffix) {
        throw AQWBadParameterException();
    }
    try {
        value_cast<AIntegerValue>(companion->GetValue());
    } catch (AQWException const&) {
        throw AQWBadParameterException();
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
