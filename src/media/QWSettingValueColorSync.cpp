// QWSettingValue::ValueToColorSyncProfile, defined beside the class it casts to.
#include "engine/QWSettingValue.h"
#include "media/AColorSyncProfile.h"

namespace com_qw_dropwell_util_2_3_3 {

AColorSyncProfile* QWSettingValue::ValueToColorSyncProfile(ASettingValueResource const& value) {
    return value_cast<AColorSyncProfile>(value);
}

}  // namespace com_qw_dropwell_util_2_3_3
