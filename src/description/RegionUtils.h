// RegionUtils: the names of the regions a printer can be sold for.
#ifndef QW_DESCRIPTION_REGIONUTILS_H
#define QW_DESCRIPTION_REGIONUTILS_H

#include <vector>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class RegionUtils {
public:
    RegionUtils() = delete;

    // The six region names in their fixed order. Every call answers the same list, filled on
    // the first call (concurrent first calls wait for the one that fills it) and only read
    // afterwards.
    static std::vector<AQWString> const& GetPossibleRegionNames();
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
