// Lengths in the stored forms of the paper values: integers of 1/2400 inch, 0.03 point each.
#ifndef QW_VALUES_STOREDLENGTHS_H
#define QW_VALUES_STOREDLENGTHS_H

#include <algorithm>
#include <cmath>

#include "values/AValueTextScanner.h"

namespace com_qw_dropwell_util_2_3_3 {

constexpr double kStoredUnitInPoints = 0.03;

// Points to whole units, cut toward zero, saturating at the ends of 32 bits, NaN as 0. A
// quotient within rounding error of a whole number is that number: a count read back (its
// product with 0.03, or a difference of such products) writes as the same count again.
inline int PointsToUnits(double points) {
    double const units = points / kStoredUnitInPoints;
    double const nearest = std::nearbyint(units);
    if (std::fabs(units - nearest) <= 1e-9 * std::max(1.0, std::fabs(units)))
        return SaturatingInt32(nearest);
    return SaturatingInt32(units);
}

inline double UnitsToPoints(long long units) {
    return static_cast<double>(units) * kStoredUnitInPoints;
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
