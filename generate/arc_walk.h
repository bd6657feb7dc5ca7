// arc_walk.h -- a point walked round a centre in equal turns, shared by the
// arc and circle writers that fill stitch records and those that fill the
// step table, so that both give the same moves to the bit.
//
// Invariant: the exact point is rotated, and each move is the difference of
// two truncated positions, so the truncation error never adds up.  A
// position no integer holds fails with ST_FLOAT_RANGE.
#pragma once
#include <cstdint>

#include "generate/fconv.h"
#include "generate/fmath.h"
#include "vrn32_g2.h"

struct arc_rotation {
    int sense;  // +1 counter-clockwise, -1 clockwise
    double cx, cy, s, c;
};

inline arc_rotation arc_rotation_make(int sense, double cx, double cy, double angle) {
    return {sense, cx, cy, fmath_sin(angle), fmath_cos(angle)};
}

// (x, y) turned about the centre by one angle, in the evaluation order the
// moves depend on.
inline void arc_rotation_apply(const arc_rotation& t, double* x, double* y) {
    const double ux = *x - t.cx, uy = *y - t.cy;
    if (t.sense > 0) {
        *x = (ux * t.c + t.cx) - uy * t.s;
        *y = (ux * t.s + t.cy) + uy * t.c;
    } else {
        *x = (ux * t.c + t.cx) + uy * t.s;
        *y = (t.cy - ux * t.s) + uy * t.c;
    }
}

// The exact point and its truncated position.
struct arc_walker {
    double x, y;
    int16_t tx, ty;
};

inline arc_walker arc_walker_at(int16_t x, int16_t y) { return {(double)x, (double)y, x, y}; }

// Advances w by one turn; *dx, *dy the move between the truncated positions.
inline int16_t arc_walk_step(const arc_rotation& t, arc_walker* w, int16_t* dx, int16_t* dy) {
    double x = w->x, y = w->y;
    arc_rotation_apply(t, &x, &y);
    int16_t tx, ty;
    if (fconv_trunc16(x, &tx) != ST_OK || fconv_trunc16(y, &ty) != ST_OK) return ST_FLOAT_RANGE;
    *dx = (int16_t)(uint16_t)(unsigned)(tx - w->tx);
    *dy = (int16_t)(uint16_t)(unsigned)(ty - w->ty);
    *w = {x, y, tx, ty};
    return ST_OK;
}
