// Point transforms: rounding, scaling, rotation and the rescaled pitch.
#include <gtest/gtest.h>

#include <cmath>

#include "generate/transform.h"
#include "support/attach.h"

TEST(TransformRound, HalfAwayFromZero) {
    struct Case {
        double v;
        int16_t expected;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.49, -2}, {-0.4, 0}, {32767.4, 32767}, {-32768.4, -32768}};
    for (const Case& c : cases) {
        uint16_t out = 0x5555;
        EXPECT_EQ(geo_round(c.v, &out), 0);
        EXPECT_EQ((int16_t)out, c.expected) << c.v;
    }
}

// Beyond 16 bits the rounded value wraps; beyond 32 bits, or without a
// value at all, there is no integer and the result is 0.
TEST(TransformRound, OutsideSixteenAndThirtyTwoBits) {
    struct Case {
        double v;
        uint16_t expected;
    } cases[] = {{70000.4, 70000 - 65536}, {-65537.5, 65534}, {2147483647.2, 0xFFFF}, {-2147483647.4, 1},
                 {2147483647.6, 0},        {1e300, 0},        {-HUGE_VAL, 0},         {HUGE_VAL, 0},
                 {std::nan(""), 0}};
    for (const Case& c : cases) {
        uint16_t out = 0x5555;
        EXPECT_EQ(geo_round(c.v, &out), 0);
        EXPECT_EQ(out, c.expected) << c.v;
    }
}

TEST(TransformScale, PerMilleAboutCentre) {
    uint16_t x, y;
    ASSERT_EQ(geo_scale_point(100, 0, &x, &y, 1500, 1000, 0, 0), 0);
    EXPECT_EQ((int16_t)x, 150);
    EXPECT_EQ((int16_t)y, 0);
    // Halving about (100, -100): 50 + 50, -25 - 50.
    ASSERT_EQ(geo_scale_point(100, -50, &x, &y, 500, 500, 100, -100), 0);
    EXPECT_EQ((int16_t)x, 100);
    EXPECT_EQ((int16_t)y, -75);
    // 0.5 * 3 rounds away from zero on both sides.
    ASSERT_EQ(geo_scale_point(3, -3, &x, &y, 500, 500, 0, 0), 0);
    EXPECT_EQ((int16_t)x, 2);
    EXPECT_EQ((int16_t)y, -2);
}

TEST(TransformScale, RangeEndsAcceptedBeyondRefused) {
    struct Case {
        int16_t x, sx, cx;
        int16_t status, expected;
    } cases[] = {
        {32767, 2000, 32767, 0, 32767},            // 65534 - 32767
        {32767, 2000, 32766, ST_COORD_RANGE, 0},   // 32768
        {-16384, 2000, 0, 0, -32768},
        {-32768, 2000, -32767, ST_COORD_RANGE, 0}, // -32769
    };
    for (const Case& c : cases) {
        uint16_t x = 0x1234, y = 0x1234;
        EXPECT_EQ(geo_scale_point(c.x, 0, &x, &y, c.sx, 1000, c.cx, 0), c.status) << c.x << " cx " << c.cx;
        if (c.status == 0)
            EXPECT_EQ((int16_t)x, c.expected);
        else
            EXPECT_EQ(x, 0x1234) << "a refused point writes nothing";
    }
    uint16_t x, y;
    EXPECT_EQ(geo_scale_point(0, 32767, &x, &y, 1000, 1001, 0, 0), ST_COORD_RANGE);
}

TEST(TransformRotate, TenthsOfDegreesAboutCentre) {
    uint16_t x, y;
    ASSERT_EQ(geo_rotate_point(100, 0, &x, &y, 900, 0, 0, 0), 0);
    EXPECT_EQ((int16_t)x, 0);
    EXPECT_EQ((int16_t)y, 100);
    ASSERT_EQ(geo_rotate_point(100, 0, &x, &y, 900, 1, 0, 0), 0);  // direction 1 turns the other way
    EXPECT_EQ((int16_t)x, 0);
    EXPECT_EQ((int16_t)y, -100);
    ASSERT_EQ(geo_rotate_point(20, 10, &x, &y, 900, 0, 10, 10), 0);
    EXPECT_EQ((int16_t)x, 10);
    EXPECT_EQ((int16_t)y, 20);
    ASSERT_EQ(geo_rotate_point(100, 0, &x, &y, 450, 0, 0, 0), 0);  // 70.71 rounds up
    EXPECT_EQ((int16_t)x, 71);
    EXPECT_EQ((int16_t)y, 71);
    ASSERT_EQ(geo_rotate_point(-100, 0, &x, &y, 1, 0, 0, 0), 0);  // 0.1 degree: (-99.99985, -0.17)
    EXPECT_EQ((int16_t)x, -100);
    EXPECT_EQ((int16_t)y, 0);
    ASSERT_EQ(geo_rotate_point(5, 7, &x, &y, 0, 1, 0, 0), 0);  // the walk's identity
    EXPECT_EQ((int16_t)x, 5);
    EXPECT_EQ((int16_t)y, 7);
}

TEST(TransformRotate, ResultOutsideSixteenBitsRefused) {
    uint16_t x = 0x1234, y = 0x1234;
    EXPECT_EQ(geo_rotate_point(32767, 32767, &x, &y, 450, 0, 0, 0), ST_COORD_RANGE);  // y' = 46339
    EXPECT_EQ(x, 0x1234);
    EXPECT_EQ(y, 0x1234);
}

TEST(TransformRescalePitch, Cases) {
    HostBuffers h;
    attach(h);
    struct Case {
        int16_t dx, dy, sx, sy, pitch;
        int16_t status, pitch_after;
    } cases[] = {
        {100, 0, 1000, 1000, 1, 0, 1},               // identity: only the range check
        {100, 0, 1000, 1000, 200, 0, 200},
        {100, 0, 1000, 1000, 0, ST_PITCH_LOW, 0},
        {100, 0, 1000, 1000, 201, ST_TOO_LONG, 201},
        {100, 0, 2000, 1000, 10, 0, 20},
        {30, 40, 1500, 1000, 10, 0, 12},             // 5 -> 6.02
        {100, 0, 500, 1000, 3, 0, 2},                // 1.5 rounds to 2
        {100, 0, 500, 1000, 2, ST_PITCH_LOW, 1},     // rescaled to 1
        {0, 100, 1000, 2000, 150, ST_TOO_LONG, 300},
        {0, 0, 2000, 2000, 10, 0, 10},               // zero move: checked as for the identity
        {0, 0, 500, 700, 0, ST_PITCH_LOW, 0},
        {0, 0, 2000, 1000, 201, ST_TOO_LONG, 201},
    };
    for (const Case& c : cases) {
        int16_t pitch = c.pitch;
        EXPECT_EQ(gen_rescale_pitch(c.dx, c.dy, c.sx, c.sy, &pitch), c.status)
            << c.dx << "," << c.dy << " scale " << c.sx << "," << c.sy << " pitch " << c.pitch;
        EXPECT_EQ(pitch, c.pitch_after) << c.dx << "," << c.dy << " pitch " << c.pitch;
    }
}
