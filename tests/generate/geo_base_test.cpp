// Vector lengths and the closed-shape test.
#include <gtest/gtest.h>

#include <cmath>

#include "generate/geo_base.h"

TEST(GeoBaseHypot, AxisLengthsAreExact) {
    EXPECT_EQ(geo_hypot_f(0, -7), 7.0);
    EXPECT_EQ(geo_hypot(-12345.678, 0), 12345.678);
    EXPECT_EQ(geo_hypot(0, 0), 0.0);
    EXPECT_EQ(geo_hypot(3, 4), 5.0);
}

TEST(GeoBaseHypot, SumOfSquaresIsRoundedToSinglePrecision) {
    // 1 + 2^-26 rounds to 1 in single precision.
    EXPECT_EQ(geo_hypot(1.0, 1.0 / 8192), 1.0);
    // 10001^2 + 1 = 100020002 rounds to 100020000 (float spacing 8 there).
    EXPECT_EQ(geo_hypot_f(10001, 1), std::sqrt(100020000.0));
    EXPECT_EQ(geo_hypot_f(-10001, -1), std::sqrt(100020000.0));
}

TEST(GeoBaseIsClosed, ToleranceAndCount) {
    struct Case {
        int16_t dx, dy, count, expected;
    } cases[] = {
        {4, 0, 2, 0},       {0, -4, 2, 0},      {2, -2, 3, 0},
        {3, 2, 2, -1},      // 5 is not below 5
        {0, 0, 1, -1},      // one vector never closes
        {0, 0, 0, -1},
        {-32768, 0, 2, -1}, // |-32768| must not wrap to a negative sum
        {-32768, -32768, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geo_is_closed(c.dx, c.dy, c.count), c.expected) << c.dx << "," << c.dy << " n=" << c.count;
}
