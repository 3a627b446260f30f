// Lengths in the stored forms of the paper values: counts read back write as themselves,
// true fractions of a unit are cut toward zero.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ValueTestSupport.h"
#include "values/APaperSize.h"
#include "values/StoredLengths.h"

using namespace com_qw_dropwell_util_2_3_3;

TEST(StoredLengths, EveryCountReadBackWritesAsItself) {
    // 0.03 has no exact double: 11 units read as 0.33 points once wrote back as 10.
    int wrong = 0;
    for (long long n = -40000; n <= 40000; ++n) {
        if (PointsToUnits(UnitsToPoints(n)) != n && ++wrong <= 5) ADD_FAILURE() << n;
    }
    for (long long n : {1000000LL, 123456789LL, 2147483000LL, -2147483000LL,
                        static_cast<long long>(INT_MAX), static_cast<long long>(INT_MIN)}) {
        EXPECT_EQ(n, PointsToUnits(UnitsToPoints(n)));
    }
    EXPECT_EQ(0, wrong);
}

TEST(StoredLengths, FractionsOfAUnitAreCutTowardZero) {
    struct Case {
        double points;
        int units;
    } const cases[] = {
        {1, 33},
        {18, 600},
        {612, 20400},
        {0.5, 16},
        {-1, -33},
        {0.0299, 0},
        {-0.0299, 0},
        {NAN, 0},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {0.99, 33},
        {0.0300001, 1},
        {INFINITY, INT_MAX},
    };
    for (Case const& c : cases) EXPECT_EQ(c.units, PointsToUnits(c.points)) << c.points;
}

TEST(StoredLengths, APaperSizeStoresTheCountsItWasReadFrom) {
    // Margins that are no whole number of points: the width is rebuilt from a difference of
    // products, and must store as read, however often it is read and stored again.
    char const* const keys[] = {
        "margin-information Left-Margin",  "margin-information Right-Margin",
        "margin-information Top-Margin",   "margin-information Bottom-Margin",
        "size-information Physical-Width", "size-information Physical-Length"};
    int const counts[] = {118, 600, 11, 1201, 20400, 26400};
    ADictionary stored;
    stored.SetData(AQWString("code-name"), AQWString("na-letter"));
    for (std::size_t i = 0; i < 6; ++i) stored.SetData(AQWString(keys[i]), counts[i]);
    for (int pass = 0; pass < 3; ++pass) {
        stored = valuetest::Stored(valuetest::Read(APaperSize::kTypeName, stored));
        for (std::size_t i = 0; i < 6; ++i) {
            int value = INT_MIN;
            stored.GetData(AQWString(keys[i]), &value);
            EXPECT_EQ(counts[i], value) << keys[i] << " pass " << pass;
        }
    }
}
