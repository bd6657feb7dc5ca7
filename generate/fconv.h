// fconv.h -- the one conversion from a double to an integer used by the
// curve generators (arcs, circles, splines).
//
// A value in the 32-bit range truncates toward zero, exactly as a plain cast
// would; NaN and values outside that range have no integer and make the
// generator fail with ST_FLOAT_RANGE instead of invoking undefined
// behaviour.  The 16-bit form wraps the truncated value, as the generators
// compute their moves in 16 bits.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// 0 with *out = trunc(v), or ST_FLOAT_RANGE (NaN, or trunc(v) beyond int32).
inline int16_t fconv_trunc32(double v, int32_t* out) {
    // Both bounds are exact doubles; the negated test also rejects NaN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return ST_FLOAT_RANGE;
    *out = (int32_t)v;
    return ST_OK;
}

// As fconv_trunc32, the result wrapped to 16 bits.
inline int16_t fconv_trunc16(double v, int16_t* out) {
    int32_t wide;
    int16_t status = fconv_trunc32(v, &wide);
    if (status != ST_OK) return status;
    *out = (int16_t)(uint16_t)(uint32_t)wide;
    return ST_OK;
}
