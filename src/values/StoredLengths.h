// Lengths in the stored forms of the paper values: integers of 1/2400 inch, 0.03 point each.
#ifndef QW_VALUES_STOREDLENGTHS_H
#define QW_VALUES_STOREDLENGTHS_H

#include "values/AValueTextScanner.h"

namespace com_qw_dropwell_util_2_3_3 {

constexpr double kStoredUnitInPoints = 0.03;

// Points to whole units, cut toward zero, saturating at the ends of 32 bits, NaN as 0.
inline int PointsToUnits(double points) {
    return SaturatingInt32(points / kStoredUnitInPoints);
}

inline double UnitsToPoints(long long units) {
    return static_cast<double>(units) * kStoredUnitInPoints;
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
