// The library's own sine, cosine, arc cosine and arc tangent: correctly
// rounded at arguments where a runtime's last bit may go either way, the
// special values, and no more than an ulp from the runtime anywhere.
#include "generate/fmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

uint64_t bits(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Values rounded from 60 digits.  The first rows of each function are
// arguments where one common runtime rounds the other way.
struct Unary {
    double x, want;
};

TEST(FmathSinCos, CorrectlyRounded) {
    const Unary sines[] = {
        {0x1.c12e6b4a81b1p-2, 0x1.b2ea0cd7a0bdfp-2},
        {-0x1.aaf95a9a6a37ep+2, -0x1.83afeab305bebp-2},
        {-0x1.3271e940e2934p-2, -0x1.2de42c0ff0bf3p-2},
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53},  // the double next to pi
        {0x1.921fb54442d18p+0, 1.0},
        {0x1.49f2a1dc1c91ap-3, 0x1.4885b5a98c647p-3},   // 2 pi / 39, a circle's turn
        {57.0, 0x1.bea1f93dd43a0p-2},
        {-33.5, -0x1.be060fe5ed979p-1},
        {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997},
    };
    for (const Unary& c : sines) EXPECT_EQ(bits(fmath_sin(c.x)), bits(c.want)) << std::hexfloat << c.x;

    const Unary cosines[] = {
        {-0x1.1b6f0c786fcbep+2, -0x1.1ea9b8fc7958bp-2},
        {-0x1.6861eb83c3ecfp+2, 0x1.96e8d640997a9p-1},
        {0x1.b248c55d4997p+2, 0x1.c0b4a5cf7cde5p-1},
        {0x1.921fb54442d18p+1, -1.0},
        {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},
        {0x1.49f2a1dc1c91ap-3, 0x1.f95ea6eb137adp-1},
        {57.0, 0x1.ccbb58412d0b7p-1},
        {-33.5, -0x1.f6d1ce81ec4f5p-2},
        {0.0, 1.0},
    };
    for (const Unary& c : cosines) EXPECT_EQ(bits(fmath_cos(c.x)), bits(c.want)) << std::hexfloat << c.x;
}

TEST(FmathAcos, CorrectlyRoundedOverEveryBranch) {
    const Unary cases[] = {
        {0x1.329b2ca3ab2ap-2, 0x1.44473541b6467p+0},
        {0x1.fb17849ded3aep-1, 0x1.1bcd58f798abp-3},
        {0x1.ff847325c5ee5p-1, 0x1.63b7ce65f741cp-5},
        {0.5, 0x1.0c152382d7366p+0},
        {-0.5, 0x1.0c152382d7366p+1},
        {-0.75, 0x1.359d26f93b6c3p+1},
        {0x1.fffffca501acbp-1, 0x1.d4effc851e7f2p-12},
        {0x1.fffffff8p-1, 0x1.6a09e6686c6acp-15},
        {1.0, 0.0},
        {-1.0, 0x1.921fb54442d18p+1},
    };
    for (const Unary& c : cases) EXPECT_EQ(bits(fmath_acos(c.x)), bits(c.want)) << std::hexfloat << c.x;
}

TEST(FmathAtan2, CorrectlyRoundedInEveryQuadrant) {
    struct Binary {
        double y, x, want;
    };
    const Binary cases[] = {
        {0x1.4e10b46d71739p+4, 0x1.1d410b0a5cce7p+8, 0x1.2b458d8891b93p-4},
        {0x1.319c71ae6b8e8p+4, 0x1.4b3177e210195p+7, 0x1.d65f8f6eabe99p-4},
        {0x1.3a43d112aca27p+6, 0x1.c9e1254d89f8ep+8, 0x1.5c05781433f61p-3},
        {1.0, 1.0, 0x1.921fb54442d18p-1},
        {-3.0, -4.0, -0x1.3fc176b7a8560p+1},
        {5.0, -12.0, 0x1.5f97315254857p+1},
        {-0.001, 250.0, -0x1.0c6f7a0b58b2bp-18},
        {300.0, 7.0, 0x1.8c26cfea14562p+0},
        {122.0, -0.001, 0x1.92203ec8e935bp+0},
        {0x1.87e92154ef7acp-665, 1.0, 0x1.87e92154ef7acp-665},
    };
    for (const Binary& c : cases)
        EXPECT_EQ(bits(fmath_atan2(c.y, c.x)), bits(c.want)) << std::hexfloat << c.y << ", " << c.x;
}

TEST(FmathSpecial, ZerosInfinitiesAndNaN) {
    const double inf = std::numeric_limits<double>::infinity(), pi = 0x1.921fb54442d18p+1;
    EXPECT_EQ(bits(fmath_sin(-0.0)), bits(-0.0));
    EXPECT_TRUE(std::isnan(fmath_sin(inf)));
    EXPECT_TRUE(std::isnan(fmath_cos(-inf)));
    EXPECT_TRUE(std::isnan(fmath_acos(1.0000000000000002)));
    EXPECT_TRUE(std::isnan(fmath_acos(-1.5)));
    EXPECT_TRUE(std::isnan(fmath_acos(std::nan(""))));
    EXPECT_TRUE(std::isnan(fmath_atan2(std::nan(""), 1.0)));

    EXPECT_EQ(bits(fmath_atan2(0.0, 0.0)), bits(0.0));
    EXPECT_EQ(bits(fmath_atan2(-0.0, 2.0)), bits(-0.0));
    EXPECT_EQ(fmath_atan2(0.0, -0.0), pi);
    EXPECT_EQ(fmath_atan2(-0.0, -3.0), -pi);
    EXPECT_EQ(fmath_atan2(-5.0, 0.0), -pi / 2);
    EXPECT_EQ(fmath_atan2(1.0, inf), 0.0);
    EXPECT_EQ(fmath_atan2(-1.0, -inf), -pi);
    EXPECT_EQ(fmath_atan2(inf, 1.0), pi / 2);
    EXPECT_EQ(fmath_atan2(inf, inf), pi / 4);
}

// Over the ranges the geometry uses, never more than one ulp from the
// runtime (which itself is within about half an ulp).
TEST(FmathSweep, WithinAnUlpOfTheRuntime) {
    auto ulps = [](double a, double b) {
        int64_t d = (int64_t)bits(a) - (int64_t)bits(b);
        return d < 0 ? -d : d;
    };
    uint64_t state = 12345;
    auto uniform = [&](double lo, double hi) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * (double)(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 20000; ++i) {
        const double a = uniform(-60.0, 60.0), c = uniform(-1.0, 1.0), y = uniform(-500, 500), x = uniform(-500, 500);
        ASSERT_LE(ulps(fmath_sin(a), std::sin(a)), 1) << std::hexfloat << a;
        ASSERT_LE(ulps(fmath_cos(a), std::cos(a)), 1) << std::hexfloat << a;
        ASSERT_LE(ulps(fmath_acos(c), std::acos(c)), 1) << std::hexfloat << c;
        ASSERT_LE(ulps(fmath_atan2(y, x), std::atan2(y, x)), 1) << std::hexfloat << y << ", " << x;
    }
}

}  // namespace
