// geo_base.h -- vector lengths and the closed-shape test, the geometry every
// other unit stands on.  Lengths round their sum of squares to single
// precision before the square root, so both builds agree to the bit.
#pragma once
#include <cmath>
#include <cstdint>

// Exact on the axes, else the double root of the single-precision sum of
// squares.  Inline: the curve searches call it once per stitch.
inline double geo_hypot(double x, double y) {
    if (x != 0.0 && y == 0.0) return std::fabs(x);
    if (x == 0.0 && y != 0.0) return std::fabs(y);
    const float sum = (float)(x * x + y * y);
    return std::sqrt((double)sum);
}

inline double geo_hypot_f(float x, float y) { return geo_hypot((double)x, (double)y); }
int16_t geo_is_closed(int16_t dx, int16_t dy, int16_t count);
