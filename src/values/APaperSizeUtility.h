// APaperSizeUtility: finds the borderless size that stands for a given paper size.
#ifndef QW_VALUES_APAPERSIZEUTILITY_H
#define QW_VALUES_APAPERSIZEUTILITY_H

#include <vector>

#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class APaperSizeUtility {
public:
    // Whether `size` has a borderless counterpart among `sizes`, which `result` then holds:
    // a full-bleed size of the same rounded dimensions (within 1 point, 5 before 10.2),
    // preferring the same duplex flags; for a custom size that no listed size matches, a copy
    // of the "custom-borderless" entry sized like it. False leaves `result` as it was; an
    // empty `size` answers false.
    static bool GetBorderlessAnalog(std::vector<ASettingValueResource> const& sizes,
                                    ASettingValueResource const& size,
                                    ASettingValueResource& result);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
