// transform.h -- the point transforms of the element walk and of the
// rotation and scaling operations: rounding, per-mille scaling, rotation
// about a centre and the rescaling of a pitch with its move.
#pragma once
#include <cstdint>

int16_t geo_round(double v, uint16_t* out);
int16_t geo_scale_point(int16_t x, int16_t y, uint16_t* ox, uint16_t* oy, int16_t sx, int16_t sy, int16_t cx,
                        int16_t cy);
int16_t geo_rotate_point(int16_t x, int16_t y, uint16_t* ox, uint16_t* oy, int16_t angle, int16_t dir, int16_t cx,
                         int16_t cy);
int16_t gen_rescale_pitch(int16_t dx, int16_t dy, int16_t sx, int16_t sy, int16_t* pitch);
