// AJobSettings: reading a whole job from a settings container and writing it back.
#include <CoreServices/CoreServices.h>

#include "engine/AJobSettings.h"
#include "engine/ISettingsContainer.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Printing Manager statuses that a read skips: the item is missing or of another type, or
// the ticket refused the key.
bool IsSkippedReadStatus(OstrelError code) {
    return code == -9589 || code == -9583 || code == -30893;
}

// The system version in packed decimal digits; 0x1020 when it cannot be had.
SInt32 SystemVersion() {
    // Gestalt's status decides, not the number it leaves: on failure the version becomes 0x1020,
    // so WriteToContainer then follows its 10.2 rules.
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != noErr) version = 0x1020;
    return version;
}

}  // namespace

void AJobSettings::ReadFromContainer(ISettingsContainer const& container, bool raiseWeights) {
    for (auto const& entry : fIndex) {
        ASetting* setting = SettingFromVertex(entry.second);
        bool changed = false;
        // The comparison sits inside the try, so changed stays false unless both values were had
        // and the read between them went through.
        try {
            const ASettingValueResource before = setting->GetValue();
            setting->ReadFromContainer(container);
            const ASettingValueResource after = setting->GetValue();
            changed = after != before;
        } catch (AQWNotFoundException const&) {
            // Skipping leaves out the weight step below as well, even if the value changed before
            // the read raised.
            continue;
        } catch (AQWException const& failure) {
            if (IsSkippedReadStatus(failure.GetCode())) continue;
            throw;
        } catch (std::exception const&) {
            // Rethrown as it is; without this clause the catch-all below would turn standard
            // exceptions into AQWInternalException.
            throw;
        } catch (...) {
            throw AQWInternalException();
        }
        // Weights only rise here: ticket weight 5 over weight 2 gives 5, while 2 over 5 leaves 5.
        if (raiseWeights && changed && setting->GetTicketWeight() > setting->GetWeight()) {
            setting->SetWeight(setting->GetTicketWeight());
        }
    }
}

void AJobSettings::WriteToContainer(bool includeApplicationSettings, ISettingsContainer& container,
                                    AJobSettings const* baseline,
                                    std::vector<ASetting*>* priority) {
    // These go first, in list order. The loop over the index visits them again, and under the 10.2
    // rules a setting the container now reports as present is written without the baseline test.
    if (priority != nullptr) {
        for (std::size_t i = 0; i < priority->size(); ++i) {
            ASetting* setting = (*priority)[i];
            if (setting == nullptr) continue;
            if (!includeApplicationSettings && setting->GetUsedByApplication()) continue;
            if (!container.IsSettingPresent(*setting)) setting->WriteToContainer(container);
        }
    }
    // The mask drops the last digit, so every 10.2.x counts: 0x1028 & 0xFFF0 is 0x1020.
    const bool jaguar = (SystemVersion() & 0xFFF0) == 0x1020;
    for (auto const& entry : fIndex) {
        ASetting* setting = SettingFromVertex(entry.second);
        if (!includeApplicationSettings && setting->GetUsedByApplication()) continue;
        bool write = true;
        if (jaguar) {
            if (baseline != nullptr && !container.IsSettingPresent(*setting)) {
                try {
                    const bool atBaseline =
                        setting->GetValue() == baseline->GetSettingValue(setting->GetCodeName());
                    // Both conditions are needed to leave a setting out: one at the baseline's
                    // value with weight 2 is still written.
                    write = !(atBaseline && setting->GetWeight() <= 1);
                } catch (...) {
                    // A comparison that raises writes the setting here, while in the branch for
                    // later systems it leaves the setting out.
                    write = true;
                }
            }
        } else if ((setting->GetEnabledState() & kEnabledStateNotApplicableBit) != 0) {
            write = false;
            if (baseline != nullptr) {
                try {
                    write =
                        setting->GetValue() != baseline->GetSettingValue(setting->GetCodeName());
                } catch (...) {
                    write = false;
                }
            }
        }
        if (write) setting->WriteToContainer(container);
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
