// transform.cpp -- rounding, scaling and rotation of points, and the pitch
// that goes with a scaled move.
//
// Invariant: a transformed coordinate is either written as a 16-bit value
// that the unrounded result really fits, or not written at all (-38).
#include "generate/transform.h"

#include <cmath>

#include "frame/host.h"
#include "generate/fmath.h"
#include "generate/geo_base.h"

static const double PI = 3.14159265358979323846;

// Truncated value to 16 bits with wrap-around.  A value no 32-bit integer
// holds (huge, infinite or NaN) gives 0, the low half of the
// integer-indefinite result of a hardware conversion, as in the geometry.
static uint16_t to_word(double t) {
    if (!(t > -2147483649.0 && t < 2147483648.0)) return 0;
    return (uint16_t)(int32_t)t;
}

static bool fits_16(double v) { return v >= -32768.0 && v <= 32767.0; }

int16_t geo_round(double v, uint16_t* out) {
    *out = to_word(std::trunc(v >= 0 ? v + 0.5 : v - 0.5));
    return 0;
}

int16_t geo_scale_point(int16_t x, int16_t y, uint16_t* ox, uint16_t* oy, int16_t sx, int16_t sy, int16_t cx,
                        int16_t cy) {
    double fx = sx / 1000.0, fy = sy / 1000.0;
    double nx = x * fx + cx * (1 - fx);
    double ny = y * fy + cy * (1 - fy);
    if (!fits_16(nx) || !fits_16(ny)) return ST_COORD_RANGE;
    geo_round(nx, ox);
    geo_round(ny, oy);
    return 0;
}

int16_t geo_rotate_point(int16_t x, int16_t y, uint16_t* ox, uint16_t* oy, int16_t angle, int16_t dir, int16_t cx,
                         int16_t cy) {
    double degrees = angle / 10.0;
    if (dir == 1) degrees = -degrees;
    double r = PI * degrees / 180;
    int16_t rx = (int16_t)(x - cx), ry = (int16_t)(y - cy);
    double nx = rx * fmath_cos(r) - ry * fmath_sin(r);
    double ny = rx * fmath_sin(r) + ry * fmath_cos(r);
    if (!fits_16(nx) || !fits_16(ny)) return ST_COORD_RANGE;
    uint16_t kx, ky;
    geo_round(nx, &kx);
    geo_round(ny, &ky);
    *ox = (uint16_t)(kx + cx);
    *oy = (uint16_t)(ky + cy);
    return 0;
}

static int16_t pitch_in_range(int16_t pitch) {
    if (pitch > max_stitch_length) return ST_TOO_LONG;
    if (pitch < 1) return ST_PITCH_LOW;
    return 0;
}

int16_t gen_rescale_pitch(int16_t dx, int16_t dy, int16_t sx, int16_t sy, int16_t* pitch) {
    // A zero move has no length to scale by: its pitch is checked unchanged.
    if ((sx == 1000 && sy == 1000) || (dx == 0 && dy == 0)) return pitch_in_range(*pitch);
    float before = (float)geo_hypot_f((float)dx / 10.0f, (float)dy / 10.0f);
    float ax = (float)dx * (float)sx / 1000.0f / 10.0f;
    float ay = (float)dy * (float)sy / 1000.0f / 10.0f;
    float after = (float)geo_hypot_f(ax, ay);
    float scaled = (float)*pitch * after / before;
    uint16_t rounded;
    geo_round(scaled, &rounded);
    *pitch = (int16_t)rounded;
    if (*pitch - 0.5 < 1.0) return ST_PITCH_LOW;
    if (*pitch > max_stitch_length) return ST_TOO_LONG;
    return 0;
}
