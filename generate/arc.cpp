// arc.cpp -- arcs and circles through three points.  Owns the arc state
// (points, centre, radius, turn, keep-centre flag), the set-up, the division
// into chords of equal angle, the writers by rotation (records here, steps in
// curve.cpp, both over the walk of arc_walk.h), the zigzag along the chords,
// the radial shift of the three points, and two services of the tack
// stitching.
//
// Invariant: every run of moves ends exactly on its end point.  A writer
// rotates the exact point and differences the truncated positions, so the
// truncation error never accumulates; the last move is whatever is left to
// the end.  Every double becomes an integer through fconv, so a value
// without an integer fails with ST_FLOAT_RANGE instead of being undefined.
#include "generate/arc.h"

#include <cmath>

#include "frame/host.h"
#include "generate/arc_walk.h"
#include "generate/curve.h"
#include "generate/fconv.h"
#include "generate/fmath.h"
#include "generate/geo_base.h"
#include "pattern/stitch.h"
#include "vrn32_g2.h"

int16_t arc_points[6];
double arc_centre_x, arc_centre_y;
double arc_radius;
int64_t arc_turn;
int16_t arc_keep_centre;

static const double TWO_PI = 6.283185307179586;

static int16_t wrap16(int64_t v) { return (int16_t)(uint16_t)(uint64_t)v; }

// ---------------------------------------------------------------------------
// Set-up and step counts

int16_t arc_circumcentre(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                         double min_radius) {
    const double a = x1 - x0, b = y1 - y0, c = x2 - x0, e = y2 - y0;
    const double d = 2.0 * (a * e - c * b);
    if (d == 0) return ST_ARC_POINTS;  // collinear
    const double ux = ((a * a + b * b) * e - (c * c + e * e) * b) / d;
    const double uy = ((c * c + e * e) * a - (a * a + b * b) * c) / d;
    arc_radius = geo_hypot(ux, uy);
    // The test is on the circle through the given points even when the
    // centre is kept.
    if (arc_radius < min_radius) return ST_ARC_POINTS;
    if (arc_keep_centre != 0) {
        arc_radius = geo_hypot(arc_centre_x - x1, arc_centre_y - y1);
    } else {
        arc_centre_x = x0 + ux;
        arc_centre_y = y0 + uy;
    }
    return ST_OK;
}

int16_t arc_setup(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double pitch) {
    const int16_t r = arc_circumcentre(x0, y0, x1, y1, x2, y2, pitch);
    if (r != ST_OK) return r;
    if (arc_keep_centre == 0)
        arc_turn = (int64_t)(x1 - x0) * (y2 - y0) - (int64_t)(x2 - x0) * (y1 - y0);
    return ST_OK;
}

// n chords of equal angle over sweep, each a little shorter than the pitch.
static int16_t steps_for_sweep(double sweep, double r, double pitch, double* step_angle, uint16_t* n) {
    const double cosine = 1.0 - pitch * pitch / (2.0 * r * r);
    // A kept centre can leave a radius below half the pitch (or none): no
    // chord of that length exists on such a circle.
    if (!(cosine >= -1.0)) return ST_ARC_POINTS;
    const double q = sweep / fmath_acos(cosine);
    if (q >= 4096.0) return ST_STEPS_FULL;
    int32_t whole;
    if (fconv_trunc32(q, &whole) != ST_OK) return ST_FLOAT_RANGE;
    *n = (uint16_t)(whole + 1);
    *step_angle = sweep / *n;
    return ST_OK;
}

int16_t arc_step_count(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double cx,
                       double cy, double r, double pitch, double* step_angle, uint16_t* n) {
    const double a0 = fmath_atan2(y0 - cy, x0 - cx);
    double a1 = fmath_atan2(y1 - cy, x1 - cx) - a0;
    double a2 = fmath_atan2(y2 - cy, x2 - cx) - a0;
    if (a1 < 0) a1 += TWO_PI;
    if (a2 < 0) a2 += TWO_PI;
    // Counter-clockwise from the start the middle comes first, or the end.
    const double sweep = a2 > a1 ? a2 : TWO_PI - a2;
    return steps_for_sweep(sweep, r, pitch, step_angle, n);
}

int16_t arc_circle_step_count(double r, double pitch, double* step_angle, uint16_t* n) {
    return steps_for_sweep(TWO_PI, r, pitch, step_angle, n);
}

// ---------------------------------------------------------------------------
// Rotation and the record writers

static int16_t write_rotate(int sense, uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy,
                            double step_angle, int16_t xs, int16_t ys, int16_t xe, int16_t ye) {
    if (n < 1) return 0;
    const arc_rotation t = arc_rotation_make(sense, cx, cy, step_angle);
    const uint8_t code = (uint8_t)(code_flags | SC_STITCH);
    arc_walker w = arc_walker_at(xs, ys);
    int64_t sum_x = 0, sum_y = 0;
    for (int k = 1; k < n; ++k) {
        int16_t dx, dy;
        int16_t r = arc_walk_step(t, &w, &dx, &dy);
        if (r != ST_OK) return r;
        r = stitch_put(at++, code, (uint16_t)dx, (uint16_t)dy);
        if (r != ST_OK) return r;
        sum_x += dx;
        sum_y += dy;
    }
    const int16_t r = stitch_put(at, code, (uint16_t)wrap16(xe - xs - sum_x), (uint16_t)wrap16(ye - ys - sum_y));
    if (r != ST_OK) return r;
    return n;
}

int16_t arc_write_rotate_pos(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                             int16_t xs, int16_t ys, int16_t xe, int16_t ye) {
    return write_rotate(+1, at, n, code_flags, cx, cy, step_angle, xs, ys, xe, ye);
}

int16_t arc_write_rotate_neg(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                             int16_t xs, int16_t ys, int16_t xe, int16_t ye) {
    return write_rotate(-1, at, n, code_flags, cx, cy, step_angle, xs, ys, xe, ye);
}

// ---------------------------------------------------------------------------
// Plain arcs and circles

// Set-up and step count of an arc (circle = 0) or a full circle (circle = 1).
static int16_t prepare(int circle, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       double pitch, double* step_angle, uint16_t* n) {
    const int16_t r = arc_setup(x0, y0, x1, y1, x2, y2, pitch);
    if (r != ST_OK) return r;
    if (circle) return arc_circle_step_count(arc_radius, pitch, step_angle, n);
    return arc_step_count(x0, y0, x1, y1, x2, y2, arc_centre_x, arc_centre_y, arc_radius, pitch, step_angle, n);
}

static int16_t stitch_direct(int circle, uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1, int16_t x2, int16_t y2, double pitch) {
    double step_angle;
    uint16_t n;
    const int16_t r = prepare(circle, x0, y0, x1, y1, x2, y2, pitch, &step_angle, &n);
    if (r != ST_OK) return r;
    const int16_t xe = circle ? x0 : x2, ye = circle ? y0 : y2;
    return write_rotate(arc_turn > 0 ? +1 : -1, at, (int16_t)n, code_flags, arc_centre_x, arc_centre_y,
                        step_angle, x0, y0, xe, ye);
}

static int16_t stitch_steps(int circle, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                            double pitch) {
    double step_angle;
    uint16_t n;
    const int16_t r = prepare(circle, x0, y0, x1, y1, x2, y2, pitch, &step_angle, &n);
    if (r != ST_OK) return r;
    const int16_t xe = circle ? x0 : x2, ye = circle ? y0 : y2;
    if (arc_turn > 0)
        return arc_steps_rotate_pos((int16_t)n, arc_centre_x, arc_centre_y, step_angle, x0, y0, xe, ye);
    return arc_steps_rotate_neg((int16_t)n, arc_centre_x, arc_centre_y, step_angle, x0, y0, xe, ye);
}

int16_t arc_stitch_direct(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                          int16_t x2, int16_t y2, double pitch) {
    return stitch_direct(0, at, code_flags, x0, y0, x1, y1, x2, y2, pitch);
}

int16_t arc_circle_stitch_direct(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                                 int16_t x2, int16_t y2, double pitch) {
    return stitch_direct(1, at, code_flags, x0, y0, x1, y1, x2, y2, pitch);
}

int16_t arc_stitch_steps(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double pitch) {
    return stitch_steps(0, x0, y0, x1, y1, x2, y2, pitch);
}

int16_t arc_circle_stitch_steps(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                double pitch) {
    return stitch_steps(1, x0, y0, x1, y1, x2, y2, pitch);
}

// ---------------------------------------------------------------------------
// Zigzag point of a chord

int16_t arc_zigzag_side_offset(int16_t w, int16_t mode, double cx, double cy, double mx, double my, int16_t chx,
                               int16_t chy, double* ox, double* oy) {
    if (chx == 0 && chy == 0) return ST_ZIGZAG_CHORD;
    const double signed_w = mode == 1 ? -(double)w : (double)w;
    const double ux = mx - cx, uy = my - cy;
    if (ux != 0 && uy != 0) {
        // (ox, -oy) = -W * u / |u|: toward the centre for W > 0.
        const double t = -ux / uy;
        const float share = (float)(t * t / (t * t + 1));
        double s = std::sqrt((double)share);
        if (ux > 0) s = -s;
        *ox = signed_w * s;
        *oy = (-uy * *ox) / ux;
    } else {
        // Level with the centre or straight above it: the chord turned a
        // quarter turn clockwise gives the side.
        const double len = geo_hypot(chx, chy);
        *ox = chy * signed_w / len;
        *oy = chx * signed_w / len;
    }
    return ST_OK;
}

int16_t arc_zigzag_chord_split(int16_t chx, int16_t chy, double ox, double oy, int16_t* ax, int16_t* ay,
                               int16_t* bx, int16_t* by) {
    int16_t x, y;
    if (fconv_trunc16(chx / 2.0 + ox, &x) != ST_OK || fconv_trunc16(chy / 2.0 - oy, &y) != ST_OK)
        return ST_FLOAT_RANGE;
    *ax = x;
    *ay = y;
    *bx = wrap16(chx - x);
    *by = wrap16(chy - y);
    return ST_OK;
}

struct chord_moves {
    int16_t ax, ay, bx, by;
};

// The two moves of the chord ch that starts at the exact point p.
static int16_t chord_split(int16_t w, int16_t mode, const arc_rotation& t, double px, double py, int16_t chx,
                           int16_t chy, chord_moves* m) {
    double ox, oy;
    const int16_t r = arc_zigzag_side_offset(w, mode, t.cx, t.cy, px + chx / 2.0, py + chy / 2.0, chx, chy, &ox, &oy);
    if (r != ST_OK) return r;
    return arc_zigzag_chord_split(chx, chy, ox, oy, &m->ax, &m->ay, &m->bx, &m->by);
}

// Chord k of n from the walker: rotated for k < n, to the exact end for k = n.
// sum_x, sum_y hold the chords before it.
static int16_t next_chord(const arc_rotation& t, arc_walker* w, int k, int n, int16_t xs, int16_t ys, int16_t xe,
                          int16_t ye, int64_t sum_x, int64_t sum_y, int16_t* chx, int16_t* chy) {
    if (k < n) return arc_walk_step(t, w, chx, chy);
    *chx = wrap16(xe - xs - sum_x);
    *chy = wrap16(ye - ys - sum_y);
    return ST_OK;
}

// One-sided: two records per chord, 2n in all.  Both senses put the point at
// the signed distance width toward the centre.
static int16_t zigzag_side(int sense, uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy,
                           double step_angle, int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width) {
    if (n < 1) return 0;
    const arc_rotation t = arc_rotation_make(sense, cx, cy, step_angle);
    const uint8_t code = (uint8_t)(code_flags | SC_STITCH);
    const int16_t w = sense > 0 ? wrap16(-width) : width;
    const int16_t mode = sense > 0 ? 1 : 0;
    arc_walker p = arc_walker_at(xs, ys);
    int64_t sum_x = 0, sum_y = 0;
    for (int k = 1; k <= n; ++k) {
        const arc_walker from = p;
        int16_t chx, chy;
        chord_moves m;
        int16_t r = next_chord(t, &p, k, n, xs, ys, xe, ye, sum_x, sum_y, &chx, &chy);
        if (r == ST_OK) r = chord_split(w, mode, t, from.x, from.y, chx, chy, &m);
        if (r == ST_OK) r = stitch_put(at++, code, (uint16_t)m.ax, (uint16_t)m.ay);
        if (r == ST_OK) r = stitch_put(at++, code, (uint16_t)m.bx, (uint16_t)m.by);
        if (r != ST_OK) return r;
        sum_x += chx;
        sum_y += chy;
    }
    return (int16_t)(2 * n);
}

// Alternating: the point swaps sides from chord to chord, the rest of one
// chord merged with the start of the next; n + 1 records.
static int16_t zigzag_alt(int sense, uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy,
                          double step_angle, int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t w0) {
    if (n < 1) return 0;
    const arc_rotation t = arc_rotation_make(sense, cx, cy, step_angle);
    const uint8_t code = (uint8_t)(code_flags | SC_STITCH);
    const int16_t mode = sense > 0 ? 1 : 0;
    arc_walker p = arc_walker_at(xs, ys);
    int64_t sum_x = 0, sum_y = 0;
    int16_t rest_x = 0, rest_y = 0;  // b of the chord before
    for (int k = 1; k <= n; ++k) {
        // W = +w0 on odd chords, -w0 on even ones and on the last.
        const bool toward = (k % 2 == 1) && k < n;
        const int16_t signed_w0 = toward ? w0 : wrap16(-w0);
        const int16_t w = sense > 0 ? wrap16(-signed_w0) : signed_w0;
        const arc_walker from = p;
        int16_t chx, chy;
        chord_moves m;
        int16_t r = next_chord(t, &p, k, n, xs, ys, xe, ye, sum_x, sum_y, &chx, &chy);
        if (r == ST_OK) r = chord_split(w, mode, t, from.x, from.y, chx, chy, &m);
        if (r == ST_OK) r = stitch_put(at++, code, (uint16_t)wrap16(m.ax + rest_x), (uint16_t)wrap16(m.ay + rest_y));
        if (r != ST_OK) return r;
        rest_x = m.bx;
        rest_y = m.by;
        sum_x += chx;
        sum_y += chy;
    }
    const int16_t r = stitch_put(at, code, (uint16_t)rest_x, (uint16_t)rest_y);
    if (r != ST_OK) return r;
    return (int16_t)(n + 1);
}

int16_t arc_zigzag_side_pos(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                            int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width) {
    return zigzag_side(+1, at, n, code_flags, cx, cy, step_angle, xs, ys, xe, ye, width);
}

int16_t arc_zigzag_side_neg(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                            int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width) {
    return zigzag_side(-1, at, n, code_flags, cx, cy, step_angle, xs, ys, xe, ye, width);
}

int16_t arc_zigzag_alt_pos(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                           int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width) {
    return zigzag_alt(+1, at, n, code_flags, cx, cy, step_angle, xs, ys, xe, ye, width);
}

int16_t arc_zigzag_alt_neg(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                           int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width) {
    return zigzag_alt(-1, at, n, code_flags, cx, cy, step_angle, xs, ys, xe, ye, width);
}

static int16_t stitch_zigzag(int circle, uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1, int16_t x2, int16_t y2, int16_t zigzag_kind, double pitch, int16_t width) {
    double step_angle;
    uint16_t n;
    const int16_t r = prepare(circle, x0, y0, x1, y1, x2, y2, pitch, &step_angle, &n);
    if (r != ST_OK) return r;
    const int16_t xe = circle ? x0 : x2, ye = circle ? y0 : y2;
    const int sense = arc_turn > 0 ? +1 : -1;
    if (zigzag_kind == 2 || zigzag_kind == 3) {
        if (zigzag_kind == 3) width = wrap16(-width);
        return zigzag_alt(sense, at, (int16_t)(2 * n), code_flags, arc_centre_x, arc_centre_y, step_angle / 2, x0,
                          y0, xe, ye, (int16_t)(width / 2));
    }
    if (zigzag_kind == 1) width = wrap16(-width);
    return zigzag_side(sense, at, (int16_t)n, code_flags, arc_centre_x, arc_centre_y, step_angle, x0, y0, xe, ye,
                       width);
}

int16_t arc_stitch_zigzag(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                          int16_t x2, int16_t y2, int16_t zigzag_kind, double pitch, int16_t width) {
    return stitch_zigzag(0, at, code_flags, x0, y0, x1, y1, x2, y2, zigzag_kind, pitch, width);
}

int16_t arc_circle_stitch_zigzag(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                                 int16_t x2, int16_t y2, int16_t zigzag_kind, double pitch, int16_t width) {
    return stitch_zigzag(1, at, code_flags, x0, y0, x1, y1, x2, y2, zigzag_kind, pitch, width);
}

// ---------------------------------------------------------------------------
// Front ends

// arc_points from point-list entries 0..2, summed in 16 bits.
static void points_from_list() {
    arc_points[0] = pt_x(0);
    arc_points[1] = pt_y(0);
    arc_points[2] = wrap16(arc_points[0] + pt_x(1));
    arc_points[3] = wrap16(arc_points[1] + pt_y(1));
    arc_points[4] = wrap16(arc_points[2] + pt_x(2));
    arc_points[5] = wrap16(arc_points[3] + pt_y(2));
}

#define ARC_POINT_ARGS arc_points[0], arc_points[1], arc_points[2], arc_points[3], arc_points[4], arc_points[5]

int16_t arc_stitch_from_points(uint8_t code_flags, int16_t pitch, uint16_t at) {
    points_from_list();
    return arc_stitch_direct(at, code_flags, ARC_POINT_ARGS, (double)pitch);
}

int16_t arc_circle_stitch_from_points(uint8_t code_flags, int16_t pitch, uint16_t at) {
    points_from_list();
    return arc_circle_stitch_direct(at, code_flags, ARC_POINT_ARGS, (double)pitch);
}

int16_t arc_steps_from_points(int16_t pitch) {
    points_from_list();
    return arc_stitch_steps(ARC_POINT_ARGS, (double)pitch);
}

int16_t arc_circle_steps_from_points(int16_t pitch) {
    points_from_list();
    return arc_circle_stitch_steps(ARC_POINT_ARGS, (double)pitch);
}

int16_t arc_zigzag_from_points(uint8_t code_flags, uint16_t zigzag_kind, int16_t pitch, uint16_t at,
                               uint16_t width) {
    points_from_list();
    return arc_stitch_zigzag(at, code_flags, ARC_POINT_ARGS, (int16_t)zigzag_kind, (double)pitch, (int16_t)width);
}

int16_t arc_circle_zigzag_from_points(uint8_t code_flags, uint16_t zigzag_kind, int16_t pitch, uint16_t at,
                                      uint16_t width) {
    points_from_list();
    return arc_circle_stitch_zigzag(at, code_flags, ARC_POINT_ARGS, (int16_t)zigzag_kind, (double)pitch,
                                    (int16_t)width);
}

#undef ARC_POINT_ARGS

// ---------------------------------------------------------------------------
// Radial shift

void arc_point_vectors(uint16_t* v2x, uint16_t* v2y, uint16_t* v1x, uint16_t* v1y) {
    *v2x = (uint16_t)pt_x(2);
    *v2y = (uint16_t)pt_y(2);
    *v1x = (uint16_t)pt_x(1);
    *v1y = (uint16_t)pt_y(1);
}

// The turn of the arc in the point list: > 0 counter-clockwise.  Wide, as
// the products of 16-bit vectors and their sums overflow 32 bits.
static int64_t point_list_turn() {
    uint16_t v2x, v2y, v1x, v1y;
    arc_point_vectors(&v2x, &v2y, &v1x, &v1y);
    const int64_t e1x = (int16_t)v1x, e1y = (int16_t)v1y, e2x = (int16_t)v2x, e2y = (int16_t)v2y;
    return e1x * (e1y + e2y) - e1y * (e1x + e2x);
}

int16_t arc_offset_vector(int16_t d, uint16_t* ox, uint16_t* oy) {
    int16_t x, y;
    if (fconv_trunc16(d * arc_centre_x / arc_radius, &x) != ST_OK ||
        fconv_trunc16(d * arc_centre_y / arc_radius, &y) != ST_OK)
        return ST_FLOAT_RANGE;
    if (point_list_turn() > 0) {
        x = wrap16(-x);
        y = wrap16(-y);
    }
    *ox = (uint16_t)x;
    *oy = (uint16_t)y;
    return ST_OK;
}

int16_t arc_radial_offset(int16_t d, double ax, double ay, uint16_t* ox, uint16_t* oy, int16_t x, int16_t y) {
    int16_t sx, sy;
    if (fconv_trunc16(d * ax / arc_radius, &sx) != ST_OK || fconv_trunc16(d * ay / arc_radius, &sy) != ST_OK)
        return ST_FLOAT_RANGE;
    if (point_list_turn() < 0) {
        sx = wrap16(-sx);
        sy = wrap16(-sy);
    }
    if (x < arc_centre_x) sx = wrap16(-sx);
    if (y < arc_centre_y) sy = wrap16(-sy);
    *ox = (uint16_t)sx;
    *oy = (uint16_t)sy;
    return ST_OK;
}

struct arc_triple {
    int16_t x[3], y[3];
};

static int16_t shift_of(int16_t d, int16_t x, int16_t y, int16_t* sx, int16_t* sy) {
    uint16_t ox, oy;
    const int16_t r = arc_radial_offset(d, std::fabs(x - arc_centre_x), std::fabs(y - arc_centre_y), &ox, &oy, x, y);
    *sx = (int16_t)ox;
    *sy = (int16_t)oy;
    return r;
}

// A = entry 0, B = entry 1, C = entry 1 + entry 2 (the callers keep entry 0
// at the origin) and their shifted images; A' is the shift of A alone.
static int16_t shift_points(int16_t d, arc_triple* plain, arc_triple* moved) {
    *plain = {{pt_x(0), pt_x(1), wrap16(pt_x(1) + pt_x(2))}, {pt_y(0), pt_y(1), wrap16(pt_y(1) + pt_y(2))}};
    for (int i = 0; i < 3; ++i) {
        int16_t sx, sy;
        const int16_t r = shift_of(d, plain->x[i], plain->y[i], &sx, &sy);
        if (r != ST_OK) return r;
        moved->x[i] = i == 0 ? sx : wrap16(plain->x[i] + sx);
        moved->y[i] = i == 0 ? sy : wrap16(plain->y[i] + sy);
    }
    return ST_OK;
}

static void store_shifted(const arc_triple& moved) {
    pt_set(0, moved.x[0], moved.y[0]);
    pt_set(1, wrap16(moved.x[1] - moved.x[0]), wrap16(moved.y[1] - moved.y[0]));
    pt_set(2, wrap16(moved.x[2] - moved.x[1]), wrap16(moved.y[2] - moved.y[1]));
}

int16_t arc_offset_points(int16_t d) {
    arc_triple plain, moved;
    const int16_t r = shift_points(d, &plain, &moved);
    if (r != ST_OK) return r;
    store_shifted(moved);
    return ST_OK;
}

// The shifted pair keeps the order of the unshifted one.
static bool order_kept(int16_t u0, int16_t u1, int16_t s0, int16_t s1) { return u0 < u1 ? s0 < s1 : s0 >= s1; }

int16_t arc_offset_points_checked(int16_t d, uint16_t* x1, uint16_t* y1, uint16_t* x3, uint16_t* y3) {
    arc_triple plain, moved;
    const int16_t r = shift_points(d, &plain, &moved);
    if (r != ST_OK) return r;
    *x1 = (uint16_t)moved.x[0];
    *y1 = (uint16_t)moved.y[0];
    *x3 = (uint16_t)moved.x[2];
    *y3 = (uint16_t)moved.y[2];
    // The absolute points along the list, as the element has them.
    int16_t ux[3], uy[3];
    ux[0] = pt_x(0);
    uy[0] = pt_y(0);
    for (int i = 1; i < 3; ++i) {
        ux[i] = wrap16(ux[i - 1] + pt_x(i));
        uy[i] = wrap16(uy[i - 1] + pt_y(i));
    }
    for (int i = 0; i < 2; ++i) {
        if (!order_kept(ux[i], ux[i + 1], moved.x[i], moved.x[i + 1]) ||
            !order_kept(uy[i], uy[i + 1], moved.y[i], moved.y[i + 1]))
            return ST_ARC_OFFSET;  // shifted past the centre: the arc turned inside out
    }
    store_shifted(moved);
    return ST_OK;
}

// ---------------------------------------------------------------------------
// Tack-stitching services

int16_t stitch_write_unchecked(uint16_t i, uint8_t code, uint16_t a, uint16_t b) {
    const uint16_t saved = check_flags;
    check_flags |= CHECK_AREA_OFF;
    const int16_t r = stitch_write((int16_t)i, (int8_t)code, a, b);
    check_flags = saved;
    return r;
}

// Needle positions after records 0..count-1 against the sewing area.  Every
// call switches the check off, so in practice this returns 0 at once.
int16_t stitch_check_area(int16_t count) {
    if (check_flags & CHECK_AREA_OFF) return ST_OK;
    int limit = count < stitch_capacity ? count : stitch_capacity;
    if (limit > LIM_STITCHES) limit = LIM_STITCHES;
    int x = 0, y = 0;
    for (int i = 0; i < limit; ++i) {
        const uint8_t* rec = host_stitches + 6 * i;
        const int code = rec[0] & SC_CODE_MASK;
        if (code != SC_STITCH && code != SC_FEED && code != SC_FEED_END) continue;
        x += load_i16(rec + 2);
        y += load_i16(rec + 4);
        if (x < -area_limit_neg_x || x > area_limit_pos_x || y < -area_limit_neg_y || y > area_limit_pos_y)
            return ST_OUT_OF_AREA;
    }
    return ST_OK;
}

// ---------------------------------------------------------------------------
// Records between two absolute points (reached by no export)

int16_t stitch_write_single_checked(int16_t i, int8_t code, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int16_t dx = wrap16(x2 - x1), dy = wrap16(y2 - y1);
    const float len = (float)geo_hypot_f(dx, dy);
    if (len > max_stitch_length) return ST_TOO_LONG;
    return stitch_put((uint16_t)i, (uint8_t)(code | SC_STITCH), (uint16_t)dx, (uint16_t)dy);
}

int16_t step_plan_line(int8_t code, double pitch, int16_t dx, int16_t dy, int16_t* n, int16_t* ix, int16_t* iy,
                       double* fx, double* fy) {
    const double len = geo_hypot(dx, dy);
    if (len < pitch) return ST_FAIL;
    int32_t count;
    if (fconv_trunc32(len / pitch + 0.5, &count) != ST_OK) return ST_FLOAT_RANGE;
    if (count < 1) count = 1;
    const int limit = (code & SC_CODE_MASK) == SC_STITCH ? max_stitch_length : 200;
    // One record per step: beyond the stitch table no plan can be written.
    while (len / count > limit) {
        if (++count > LIM_STITCHES) return ST_STITCHES_FULL;
    }
    const double sx = (double)dx / count, sy = (double)dy / count;
    int16_t whole_x, whole_y;
    if (fconv_trunc16(sx, &whole_x) != ST_OK || fconv_trunc16(sy, &whole_y) != ST_OK) return ST_FLOAT_RANGE;
    *n = (int16_t)count;
    *ix = whole_x;
    *iy = whole_y;
    *fx = sx - whole_x;
    *fy = sy - whole_y;
    return ST_OK;
}

int16_t step_write_line(int16_t i, int8_t code, int16_t n, int16_t ix, int16_t iy, double fx, double fy,
                        int16_t dx, int16_t dy) {
    double carry_x = 0, carry_y = 0;
    int64_t sum_x = 0, sum_y = 0;
    for (int k = 1; k < n; ++k) {
        int sx = ix, sy = iy;
        carry_x += fx;
        carry_y += fy;
        if (carry_x >= 1) { ++sx; carry_x -= 1; }
        if (carry_x <= -1) { --sx; carry_x += 1; }
        if (carry_y >= 1) { ++sy; carry_y -= 1; }
        if (carry_y <= -1) { --sy; carry_y += 1; }
        const int16_t r = stitch_put((uint16_t)i++, (uint8_t)code, (uint16_t)wrap16(sx), (uint16_t)wrap16(sy));
        if (r != ST_OK) return r;
        sum_x += sx;
        sum_y += sy;
    }
    const int16_t r = stitch_put((uint16_t)i, (uint8_t)code, (uint16_t)wrap16(dx - sum_x), (uint16_t)wrap16(dy - sum_y));
    if (r != ST_OK) return r;
    return (int16_t)(i + 1);
}

int16_t gen_feed_planned(int16_t i, int16_t dx, int16_t dy) {
    int16_t n, ix, iy;
    double fx, fy;
    const int16_t r = step_plan_line(SC_FEED, 200.0, dx, dy, &n, &ix, &iy, &fx, &fy);
    if (r == ST_FAIL) {  // shorter than one step: one record
        const int16_t w = stitch_put((uint16_t)i, SC_FEED, (uint16_t)dx, (uint16_t)dy);
        return w != ST_OK ? w : 1;
    }
    if (r != ST_OK) return r;
    const int16_t next = step_write_line(i, SC_FEED, n, ix, iy, fx, fy, dx, dy);
    return next < 0 ? next : (int16_t)(next - i);
}

static bool record_is_code(int16_t j, int code) {
    if (j < 0 || j >= stitch_capacity || j >= LIM_STITCHES) return false;
    return (host_stitches[6 * j] & SC_CODE_MASK) == code;
}

// j: the stitch whose preceding movement decides what goes first.
int16_t gen_from_points_feed(int16_t i, int16_t j, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int16_t last = stitch_last_move_class((uint16_t)j);
    int16_t written = 0;
    int16_t lead = 0;
    if (last == 1 && !record_is_code((int16_t)(j - 1), 20)) lead = SC_SEAM_END;
    if (last == 7) lead = 7;
    if (lead != 0) {
        const int16_t r = stitch_put((uint16_t)i, (uint8_t)lead, 0, 0);
        if (r != ST_OK) return r;
        written = 1;
    }
    const int16_t r = gen_feed_planned((int16_t)(i + written), wrap16(x2 - x1), wrap16(y2 - y1));
    return r < 0 ? r : (int16_t)(r + written);
}

int16_t gen_from_points_code7(int16_t i, int16_t j, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int16_t last = stitch_last_move_class((uint16_t)j);
    if (last == 1) return 0;
    int16_t r = stitch_put((uint16_t)i, 7, (uint16_t)wrap16(x2 - x1), (uint16_t)wrap16(y2 - y1));
    if (r != ST_OK) return r;
    // After a feed run the move ends the run's seam as well.
    if (last != 3 || record_is_code((int16_t)(j - 1), 20)) return 1;
    r = stitch_put((uint16_t)(i + 1), SC_SEAM_END, 0, 0);
    return r != ST_OK ? r : 2;
}

int16_t gen_from_points(int16_t i, int16_t j, int8_t code, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    switch (code & SC_CODE_MASK) {
    case SC_STITCH: {
        if (x1 == x2 && y1 == y2) return 0;
        const int16_t r = stitch_write_single_checked(i, code, x1, y1, x2, y2);
        return r != ST_OK ? r : 1;
    }
    case SC_SEAM_END:
        return 0;
    case SC_FEED:
    case SC_FEED_END:
        return gen_from_points_feed(i, j, x1, y1, x2, y2);
    case 7:
        return gen_from_points_code7(i, j, x1, y1, x2, y2);
    default: {
        const int16_t r = stitch_put((uint16_t)i, (uint8_t)code, (uint16_t)wrap16(x2 - x1), (uint16_t)wrap16(y2 - y1));
        return r != ST_OK ? r : 1;
    }
    }
}
