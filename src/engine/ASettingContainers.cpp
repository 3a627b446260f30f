// ASetting: reading and writing one setting through a settings container.
#include "engine/ASetting.h"
#include "engine/ISettingsContainer.h"

namespace com_qw_dropwell_util_2_3_3 {

// The value read passes through the job ticket heuristics in list order before SetValue gets it.
// If it is empty, either as read or after the heuristics, SetValue is not called and the setting
// stays as it was.
void ASetting::ReadFromContainer(ISettingsContainer const& container) {
    if ((fTicketAccess & kTicketReadOnly) == 0) return;
    ASettingValueResource value;
    container.ReadSettingValue(*this, value);
    if (value.empty()) return;
    for (auto const& heuristic : fReadFromJobTicketHeuristics) heuristic.get()->Execute(value);
    if (!value.empty()) SetValue(value, false, false);
}

void ASetting::WriteToContainer(ISettingsContainer& container) const {
    // A synthetic setting is not written, whatever its access bits say.
    if (fSynthetic || (fTicketAccess & kTicketWriteOnly) == 0) return;
    container.WriteSettingValue(*this, fValue);
}

}  // namespace com_qw_dropwell_util_2_3_3
