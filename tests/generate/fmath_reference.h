// fmath_reference.h -- test oracle: the first, slow form of the library's
// sine, cosine, arc cosine and arc tangent, kept verbatim but for names.
//
// Every term of its series is a double-double division, so it is far too
// slow for the geometry, but it is plain to check against the mathematics.
// The tests hold the fast functions in generate/fmath.cpp to it bit for
// bit; it is not built into the library.
//
// A double-double is an unevaluated sum hi + lo with |lo| at most half an
// ulp of hi; sums and products of doubles are made exact with the two-sum
// and Dekker's split product, which need round-to-nearest and no fused
// multiply-add.  Each function reduces its argument to a small interval
// exactly or nearly so, sums its Taylor series there to about 2^-105, and
// rounds hi + lo once at the end.
#pragma once

#include "generate/ddouble.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace fmath_reference {

namespace {

using namespace ddouble;

const dd PI = {3.141592653589793, 1.2246467991473532e-16};
const dd HALF_PI = {1.5707963267948966, 6.123233995736766e-17};

double nan_value() { return std::numeric_limits<double>::quiet_NaN(); }

// ---- sine and cosine --------------------------------------------------------

// sin r and cos r for |r| <= pi/4 (a little more is fine): Horner over the
// series, inner terms first.  Fourteen terms leave less than 2^-110.
dd sin_series(dd r) {
    const dd z = mul(r, r);
    dd s = {1.0, 0.0};
    for (int k = 14; k >= 1; --k) s = add(neg(div(mul(s, z), (double)((2 * k) * (2 * k + 1)))), 1.0);
    return mul(s, r);
}

dd cos_series(dd r) {
    const dd z = mul(r, r);
    dd c = {1.0, 0.0};
    for (int k = 14; k >= 1; --k) c = add(neg(div(mul(c, z), (double)((2 * k - 1) * (2 * k)))), 1.0);
    return c;
}

// x less k quarter turns, k the nearest whole number of quarter turns.  A
// quarter turn is split into two 33-bit parts and a remainder, so k times a
// part is exact for |k| < 2^20 and the first difference is exact too.
struct reduced {
    dd r;
    int quadrant;
};

reduced reduce(double x) {
    const double quarter_1 = 1.5707963267341256, quarter_2 = 6.077100506303966e-11,
                 quarter_3 = 2.0222662487959506e-21;
    // Beyond the exact reduction only the period matters for determinism;
    // the runtime's fmod is exact.
    if (!(std::fabs(x) < 1.0e6)) x = std::fmod(x, 2.0 * PI.hi);
    const double scaled = x * 0.6366197723675814;
    const double k = (double)(int64_t)(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    const double first = x - k * quarter_1;
    dd r = two_sum(first, -(k * quarter_2));
    r.lo -= k * quarter_3;
    r = quick_two_sum(r.hi, r.lo);
    return {r, (int)((int64_t)k & 3)};
}

}  // namespace

inline double sin(double x) {
    if (x != x || std::fabs(x) == std::numeric_limits<double>::infinity()) return nan_value();
    if (x == 0.0) return x;  // keeps the sign of zero
    const reduced t = reduce(x);
    switch (t.quadrant) {
        case 0: return sin_series(t.r).hi;
        case 1: return cos_series(t.r).hi;
        case 2: return -sin_series(t.r).hi;
        default: return -cos_series(t.r).hi;
    }
}

inline double cos(double x) {
    if (x != x || std::fabs(x) == std::numeric_limits<double>::infinity()) return nan_value();
    const reduced t = reduce(x);
    switch (t.quadrant) {
        case 0: return cos_series(t.r).hi;
        case 1: return -sin_series(t.r).hi;
        case 2: return -cos_series(t.r).hi;
        default: return sin_series(t.r).hi;
    }
}

// ---- arc cosine ---------------------------------------------------------------

namespace {

// asin s for |s| <= 1/2: s (1 + z/6 (1 + 9z/20 (1 + ...))), the k-th factor
// (2k-1)^2 z / (2k (2k+1)).  At |s| = 1/2 the terms fall by 4 each; 52 of
// them leave less than 2^-110.
dd asin_series(dd s) {
    const dd z = mul(s, s);
    dd a = {1.0, 0.0};
    for (int k = 52; k >= 1; --k) {
        const double odd = 2.0 * k - 1.0;
        a = add(div(mul(mul(a, z), odd * odd), (2.0 * k) * (2.0 * k + 1.0)), 1.0);
    }
    return mul(a, s);
}

}  // namespace

inline double acos(double x) {
    if (!(x >= -1.0 && x <= 1.0)) return nan_value();
    if (std::fabs(x) <= 0.5) return add(HALF_PI, neg(asin_series({x, 0.0}))).hi;
    // Near the ends acos x = 2 asin sqrt((1 - |x|) / 2); 1 - |x| is exact.
    const dd s = sqrt_dd((1.0 - std::fabs(x)) * 0.5);
    const dd twice = mul(asin_series(s), 2.0);
    return (x > 0 ? twice : add(PI, neg(twice))).hi;
}

// ---- arc tangent ----------------------------------------------------------------

namespace {

// atan(j/8), j = 0 .. 8.
const dd ATAN_EIGHTHS[9] = {
    {0.0, 0.0},
    {0.12435499454676144, -3.1253241424539383e-18},
    {0.24497866312686414, 1.0698755618734451e-17},
    {0.35877067027057225, -2.4623815582638635e-17},
    {0.4636476090008061, 2.2698777452961687e-17},
    {0.5585993153435624, -5.4556305485916264e-18},
    {0.6435011087932844, 1.5834785051444286e-17},
    {0.7188299996216245, -2.1478388444456983e-17},
    {0.7853981633974483, 3.061616997868383e-17},
};

// atan t for 0 <= t <= 1: atan(j/8) + atan u with u = (t - j/8) / (1 + t j/8)
// at most 1/16, and the series u - u^3/3 + u^5/5 ... over fourteen terms.
dd atan_unit(dd t) {
    int j = (int)(t.hi * 8.0 + 0.5);
    if (j > 8) j = 8;
    const double c = j / 8.0;
    const dd u = div(add(t, -c), add(mul(t, c), 1.0));
    const dd z = mul(u, u);
    dd a = div(dd{1.0, 0.0}, 29.0);
    for (int k = 13; k >= 0; --k) a = add(div(dd{1.0, 0.0}, 2.0 * k + 1.0), neg(mul(a, z)));
    return add(ATAN_EIGHTHS[j], mul(a, u));
}

double with_sign(double magnitude, bool negative) { return negative ? -magnitude : magnitude; }

}  // namespace

inline double atan2(double y, double x) {
    if (x != x || y != y) return nan_value();
    const bool y_negative = std::signbit(y), x_negative = std::signbit(x);
    const double inf = std::numeric_limits<double>::infinity();
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (ay == 0.0) return with_sign(x_negative ? PI.hi : 0.0, y_negative);
    if (ax == 0.0) return with_sign(HALF_PI.hi, y_negative);
    if (ax == inf || ay == inf) {
        double a = ax == inf ? (ay == inf ? PI.hi / 4 : 0.0) : HALF_PI.hi;
        if (x_negative) a = ax == inf ? (ay == inf ? 3 * PI.hi / 4 : PI.hi) : HALF_PI.hi;
        return with_sign(a, y_negative);
    }
    // The angle of (ax, ay) in the first quadrant from the smaller ratio,
    // which is taken to double-double from its exact remainder.
    const bool steep = ay > ax;
    const double num = steep ? ax : ay, den = steep ? ay : ax;
    const double q = num / den;
    const dd back = two_prod(q, den);
    const dd ratio = quick_two_sum(q, ((num - back.hi) - back.lo) / den);
    dd angle = atan_unit(ratio);
    if (steep) angle = add(HALF_PI, neg(angle));
    if (x_negative) angle = add(PI, neg(angle));
    return with_sign(angle.hi, y_negative);
}

}  // namespace fmath_reference
