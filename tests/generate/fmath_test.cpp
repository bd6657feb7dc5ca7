// The library's own sine, cosine, arc cosine and arc tangent: correctly
// rounded at arguments where a runtime's last bit may go either way, the
// special values, no more than an ulp from the runtime anywhere, and bit for
// bit the values of the slow series form (fmath_reference.h) over a wide
// sample of arguments, which proves the fast way's error bounds in practice.
#include "generate/fmath.h"

#include "generate/fmath_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// ---- against the series form ----------------------------------------------------

double from_bits(uint64_t u) {
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Arguments drawn from every kind that matters: the ranges the geometry
// uses, log-uniform magnitudes, points near the steps of the reductions,
// and arbitrary bit patterns (NaNs, infinities, subnormals among them).
struct Sampler {
    uint64_t state;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    double unit() { return (double)(next() >> 11) * 0x1p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    double signed_log(int lowest, int highest) {
        const double m = std::ldexp(1.0 + unit(), lowest + (int)(next() % (uint64_t)(highest - lowest)));
        return (next() & 1) ? -m : m;
    }
    double near(double x, int ulps) { return from_bits(bits(x) + next() % (2 * ulps + 1) - ulps); }
};

const double PI_D = 0x1.921fb54442d18p+1;
#ifdef NDEBUG
const int SAMPLES = 200000;
#else
const int SAMPLES = 20000;  // the series form is slow without optimisation
#endif

std::vector<double> specials() {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v = {0.0, -0.0, inf, -inf, nan, 0x1p-1074, -0x1p-1074, 0x1p-1022, 0x1p-100, 0x1.fffffffffffffp-101,
                             0x1p-26, 0x1p-27, 1e6, -1e6, 0x1.e847fffffffffp+19, 0x1.e848000000001p+19, 1e300, -1e300,
                             std::numeric_limits<double>::max(), 0.5, -0.5, 1.0, -1.0, 0x1.fffffffffffffp-1, -0x1.fffffffffffffp-1,
                             0x1.0000000000001p+0, PI_D / 4, PI_D / 2, PI_D, 2 * PI_D, 101.5 / 128, 0.5 / 128};
    // The doubles below 1e6 nearest to multiples of pi/2, where the reduction leaves least.
    const double close[] = {0x1.6c6cbc45dc8dep+5, 0x1.39c6fd67805a7p+19, 0x1.65a1dd290660fp+17, 0x1.93c05c9ed3cbcp+19,
                            0x1.bf9b3c6059d24p+18, 0x1.23d98d86bd573p+19, 0x1.a9adcc7f96cf0p+19};
    for (double c : close)
        for (double x : {c, -c, from_bits(bits(c) + 1), from_bits(bits(c) - 1)}) v.push_back(x);
    return v;
}

TEST(FmathMatchesSeries, SineAndCosine) {
    Sampler r{0x243F6A8885A308D3ull};
    std::vector<double> args = specials();
    for (int i = 0; i < SAMPLES; ++i) {
        switch (i % 7) {
            case 0: args.push_back(r.uniform(-4 * PI_D, 4 * PI_D)); break;
            case 1: args.push_back(r.signed_log(-60, 20)); break;
            case 2: args.push_back(r.signed_log(19, 997)); break;  // past the exact reduction, up to 1e300
            case 3: args.push_back(r.near(std::floor(r.uniform(-2e6, 2e6)) * (PI_D / 4), 40)); break;
            case 4: args.push_back(std::floor(r.uniform(-64, 64)) * (PI_D / 4) + r.signed_log(-60, -3)); break;
            case 5: args.push_back(from_bits(r.next())); break;
            default: args.push_back(r.signed_log(-1074, -20)); break;
        }
    }
    for (double x : args) {
        ASSERT_EQ(bits(fmath_sin(x)), bits(fmath_reference::sin(x))) << "sin " << std::hexfloat << x;
        ASSERT_EQ(bits(fmath_cos(x)), bits(fmath_reference::cos(x))) << "cos " << std::hexfloat << x;
    }
}

TEST(FmathMatchesSeries, ArcCosine) {
    Sampler r{0x13198A2E03707344ull};
    std::vector<double> args = specials();
    for (int i = 0; i < SAMPLES; ++i) {
        switch (i % 6) {
            case 0: args.push_back(r.uniform(-1, 1)); break;
            case 1: {  // near the ends, where the root of 1 - x^2 is small
                const double d = r.signed_log(-54, -1);
                args.push_back(d < 0 ? -1 - d : 1 - d);
                break;
            }
            case 2: args.push_back(r.signed_log(-1074, 0)); break;
            case 3: args.push_back(r.near((r.next() & 1) ? 0.5 : -0.5, 1000)); break;
            case 4: args.push_back(r.near((r.next() & 1) ? 0x1.6a09e667f3bcdp-1 : -0x1.6a09e667f3bcdp-1, 1000)); break;
            default: args.push_back(from_bits(r.next() & 0xBFFFFFFFFFFFFFFFull)); break;  // below 2 in magnitude
        }
    }
    for (double x : args) ASSERT_EQ(bits(fmath_acos(x)), bits(fmath_reference::acos(x))) << std::hexfloat << x;
}

// Within 2^-300 .. 2^300 of each other's scale the series form is the
// rule; farther out its split product loses bits, and the angle of the
// same point scaled by a power of two is the one to match.
TEST(FmathMatchesSeries, ArcTangent) {
    Sampler r{0xA4093822299F31D0ull};
    std::vector<std::pair<double, double>> args;
    for (double y : specials())
        for (double x : {0.0, -0.0, 1.0, -3.0, 0x1p-1074, 1e300, std::numeric_limits<double>::infinity()}) {
            args.push_back({y, x});
            args.push_back({x, y});
        }
    for (int i = 0; i < SAMPLES; ++i) {
        double y, x;
        switch (i % 6) {
            case 0: y = std::floor(r.uniform(-32768, 32768)), x = std::floor(r.uniform(-32768, 32768)); break;
            case 1: y = r.uniform(-1e5, 1e5), x = r.uniform(-1e5, 1e5); break;
            case 2: y = r.signed_log(-40, 40), x = r.signed_log(-40, 40); break;
            case 3: {  // ratios near the steps j/128 and their midpoints
                x = r.signed_log(-20, 20);
                y = r.near(x * (std::floor(r.uniform(0, 257)) / 256), 50);
                if (r.next() & 1) std::swap(x, y);
                break;
            }
            case 4: y = r.signed_log(-1074, 1024), x = r.signed_log(-1074, 1024); break;
            default: y = from_bits(r.next()), x = from_bits(r.next()); break;
        }
        args.push_back({y, x});
    }
    auto moderate = [](double v) { return std::fabs(v) >= 0x1p-300 && std::fabs(v) <= 0x1p300; };
    int scaled_points = 0;
    for (auto [y, x] : args) {
        const double got = fmath_atan2(y, x);
        if (std::isfinite(x) && std::isfinite(y) && x != 0 && y != 0 && !(moderate(x) && moderate(y))) {
            int ey, ex;
            std::frexp(y, &ey);
            std::frexp(x, &ex);
            const int shift = ey > ex ? ey : ex;
            y = std::ldexp(y, -shift), x = std::ldexp(x, -shift);
            if (!(moderate(x) && moderate(y))) continue;  // ratios below 2^-600: see TinyRatios
            ++scaled_points;
        }
        ASSERT_EQ(bits(got), bits(fmath_reference::atan2(y, x))) << std::hexfloat << y << ", " << x;
    }
    EXPECT_GT(scaled_points, SAMPLES / 50);
}

// Far from 1 the series form misrounds (its split product loses bits to
// underflow, or overflows and indexes its table with a NaN); these values
// are rounded from 90 digits.  Ratios below 2^-298 round as the ratio,
// except exactly halfway between two subnormals, where the angle lies just
// below the halfway point.
TEST(FmathAtan2, FarFromOneAndTinyRatios) {
    struct Binary {
        double y, x, want;
    };
    const Binary cases[] = {
        {-0x1.854ebc3c201f7p-1018, 0x1.eee079c984241p-881, -0x1.92c7259fafeb9p-138},
        {-0x0.03fa9a239d564p-1022, 0x1.f2bf0d0932c81p-573, -0x1.056ae93e1c70bp-456},
        {-0x0.00000a94ab8ap-1022, 0x0.0c2e33e3b2a54p-1022, -0x1.bcc1835a71142p-17},
        {-0x1.af410c230c5dcp-540, 0x1.695d321db4b5ep+479, -0x1.3183118679ad1p-1019},
        {0x1.06d835b8664dbp-961, 0x1.046980d973ed2p+60, 0x1.026427f697e65p-1021},
        {3.5208509469675928e-58, -6.8234421248692005e+304, 0x1.921fb54442d18p+1},
        {0x1p1000, 0x1.8p1000, 0x1.2d0ead6066395p-1},
        {0x3p-1074, 2.0, 0x1p-1074},  // 3/2 of a unit less a part in 2^1000: rounds down
        {0x5p-1074, -2.0, 0x1.921fb54442d18p+1},
        {0x3p-1074, 0x1p-1073, 0x1.f730bd281f69bp-1},
    };
    for (const Binary& c : cases)
        EXPECT_EQ(bits(fmath_atan2(c.y, c.x)), bits(c.want)) << std::hexfloat << c.y << ", " << c.x;
}

}  // namespace

