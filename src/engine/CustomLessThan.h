// CustomLessThan::less: the order of a setting's value index, the handles' isLessThanCustom
// (values of two types cannot be ordered: AQWBadParameterException).
#ifndef QW_ENGINE_CUSTOMLESSTHAN_H
#define QW_ENGINE_CUSTOMLESSTHAN_H

#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

struct CustomLessThan {
    struct less {
        bool operator()(ASettingValueResource const& a, ASettingValueResource const& b) const {
            // One value object is never less than itself; no names need comparing.
            return a.get() != b.get() && a.isLessThanCustom(b);
        }
    };
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
