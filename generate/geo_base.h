// geo_base.h -- vector lengths and the closed-shape test, the geometry every
// other unit stands on.  Lengths round their sum of squares to single
// precision before the square root, so both builds agree to the bit.
#pragma once
#include <cstdint>

double geo_hypot(double x, double y);
double geo_hypot_f(float x, float y);
int16_t geo_is_closed(int16_t dx, int16_t dy, int16_t count);
