// Checks of a restored setting's picks and companion link.
#include "containers/RestoredSettingChecks.h"

#include <CoreFoundation/CoreFoundation.h>

#include "containers/ASettingStorageBase.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/ValuePick.h"
#include "values/AIntegerValue.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Reads the restored state in place, as the stored forms do, without copying picks or values.
class ARestoredSettingView : public ASettingStorageBase {
public:
    // This view stores and restores nothing; it derives from the storage base to reach the
    // setting's tables.
    void Store(ASetting const&) override {}
    void Restore(ASetting&) override {}

    void CheckPicks(ASetting& setting) const {
        ASetting::ValueTable const& table = GetAllValues(static_cast<ASetting const&>(setting));
        // The default pick and each entry's pick are checked against the same value table, and the
        // first bad reference ends the check with an exception.
        CheckPick(table, GetDefaultValidValues(setting));
        for (auto const& entry : GetValidValues(static_cast<ASetting const&>(setting))) {
            CheckPick(table, entry.second);
        }
    }

private:
    // With values 1, 2 and 3 in the table, a pick of 1 and 3 with default 3 passes, and a pick of
    // 1 and 4 throws. Zero is excused only as the default; among the picked values it must be in
    // the table.
    static void CheckPick(ASetting::ValueTable const& table, ValuePick<unsigned int> const& pick) {
        for (unsigned int reference : pick.values()) {
            if (table.find(reference) == table.end()) throw AQWBadParameterException();
        }
        // 0: a pick without a default.
        unsigned int const preferred = pick.defaultVal();
        if (preferred != 0 && table.find(preferred) == table.end()) {
            throw AQWBadParameterException();
        }
    }
};

// Whether `name` is `base` followed by the companions' suffix, without making that string.
bool IsCompanionName(CFStringRef name, CFStringRef base) {
    if (name == nullptr || base == nullptr) return false;
    // The length test makes the two parts meet exactly. Prefix and suffix tests alone would also
    // accept extra characters between them, or parts that overlap.
    return CFStringGetLength(name) ==
               CFStringGetLength(base) + CFStringGetLength(kEnabledStateCodeNameSuffix) &&
           CFStringHasSuffix(name, kEnabledStateCodeNameSuffix) && CFStringHasPrefix(name, base);
}

}  // namespace

void CheckRestoredPicks(ASetting& setting) {
    ARestoredSettingView().CheckPicks(setting);
}

void CheckRestoredCompanion(ASetting& setting) {
    // A companion is not checked for a companion of its own.
    if (setting.IsEnabledState()) return;
    ASetting* const companion = setting.GetEnabledStateSetting(false);
    if (companion == nullptr) return;
    // The link must lead to a different setting that is itself an enabled state and carries the
    // name derived from this one.
    if (companion == &setting || !companion->IsEnabledState() ||
        !IsCompanionName(companion->GetCodeName().GetCFString(),
                         setting.GetCodeName().GetCFString())) {
        throw AQWBadParameterException();
    }
    try {
        // The cast is made only for its exception; the result is dropped. An AQWException raised
        // here becomes the same exception type as the other failed checks, and other kinds pass
        // unchanged.
        value_cast<AIntegerValue>(companion->GetValue());
    } catch (AQWException const&) {
        throw AQWBadParameterException();
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
