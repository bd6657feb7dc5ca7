// geo_base.cpp -- vector lengths and the closed-shape test.
//
// Invariant: a length is exact on the axes and otherwise the double square
// root of the sum of squares rounded to single precision, so every caller
// that compares lengths sees the same value on every build.
#include "generate/geo_base.h"

#include <cmath>
#include <cstdlib>

#include "vrn32_g2.h"

int16_t geo_is_closed(int16_t dx, int16_t dy, int16_t count) {
    // In int: |-32768| must stay large, not wrap to a small 16-bit sum.
    int gap = std::abs((int)dx) + std::abs((int)dy);
    return (gap < CLOSE_TOLERANCE && count > 1) ? 0 : -1;
}
