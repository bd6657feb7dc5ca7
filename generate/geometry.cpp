// geometry.cpp -- plane geometry on the point list: perpendicular offsets of
// a vector, the offset of a whole polyline (open, closed, or mitred only at
// marked corners), sums, reversal of the list and of its corner marks, the
// two point backups, the turn check and the segment-by-segment stitching
// of a polyline.  It owns the offset point
// (`offset_x`, `offset_y`), the mark tables and the backups.
//
// Invariant: no routine reads or writes a point-list entry, mark or backup
// outside the 301 entries.  A count beyond them gives -44 (ST_POINTS_FULL)
// before anything is touched.  A shape whose vectors are all (0, 0) has no
// direction to offset: the closing corner and both polyline offsets refuse
// it with -36 (ST_BAD_DIRECTION), so callers of those routines must pass a
// non-zero status on.  Where a zero first or last vector would leave an
// offset line undefined, the nearest non-zero vector stands in.
//
// Lengths round to single precision (geo_hypot_f); offsets, slopes and
// intercepts are held as floats where they are kept; conversions truncate
// toward zero and then wrap to 16 bits.
#include "generate/geometry.h"

#include <cmath>
#include <cstdlib>

#include "frame/host.h"
#include "generate/fmath.h"
#include "generate/geo_base.h"
#include "generate/pitch.h"
#include "pattern/tags.h"

int16_t offset_x, offset_y;
uint16_t corner_marks[LIM_POINTS];
uint8_t point_markers[LIM_POINTS];
geo_point point_backup[LIM_POINTS];
geo_point point_backup_alt[LIM_POINTS];

namespace {

struct vec {
    int16_t x, y;
    bool zero() const { return x == 0 && y == 0; }
};

// A vector's single-precision perpendicular offset.
struct off_f {
    float x, y;
};

}  // namespace

static vec entry(int k) { return vec{pt_x(k), pt_y(k)}; }

static int16_t wrap16(int v) { return (int16_t)(uint16_t)(unsigned)v; }

// Truncation toward zero into 16 bits.  A value no 32-bit integer holds
// (huge, infinite or NaN, e.g. from nearly parallel offset lines) gives 0,
// the low half of the integer-indefinite result of a hardware conversion.
static int16_t trunc16(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
    return wrap16((int)(int64_t)v);
}

// The offset before its final rounding: ox = dy / len * d, oy = 0 - dx / len * d.
static bool perp_raw(int16_t d, int16_t dx, int16_t dy, double* ox, double* oy) {
    float len = (float)geo_hypot_f((float)dx, (float)dy);
    if (len == 0.0f) return false;
    *ox = (double)dy / len * d;
    *oy = 0.0 - (double)dx / len * d;
    return true;
}

int16_t geo_perp_offset(int16_t d, int16_t dx, int16_t dy) {
    double ox, oy;
    if (!perp_raw(d, dx, dy, &ox, &oy)) return ST_FAIL;
    offset_x = trunc16(ox);
    offset_y = trunc16(oy);
    return ST_OK;
}

int16_t geo_perp_offset_end(int16_t d, int16_t dx, int16_t dy) {
    double ox, oy;
    if (!perp_raw(d, dx, dy, &ox, &oy)) return ST_FAIL;
    offset_x = trunc16(ox + dx);
    offset_y = trunc16(oy + dy);
    return ST_OK;
}

int16_t geo_perp_offset_f(int16_t d, int16_t dx, int16_t dy, float* ox, float* oy) {
    double rx, ry;
    if (!perp_raw(d, dx, dy, &rx, &ry)) return ST_FAIL;
    *ox = (float)rx;
    *oy = (float)ry;
    return ST_OK;
}

// The float offset of v, or the stand-in when v is (0, 0).
static off_f offset_or(int16_t d, vec v, off_f stand_in) {
    off_f o;
    if (geo_perp_offset_f(d, v.x, v.y, &o.x, &o.y) != ST_OK) return stand_in;
    return o;
}

// Offset line y = m * x + b of a non-vertical vector.
static float slope(vec v) { return (float)((double)v.y / v.x); }
static float intercept(off_f o, float m) { return (float)(o.y - (double)m * o.x); }

// First and last non-zero vector among 1..n-1; 0 when there is none.
static int first_nonzero(int n) {
    for (int k = 1; k < n; k++)
        if (!entry(k).zero()) return k;
    return 0;
}
static int last_nonzero(int n) {
    for (int k = n - 1; k >= 1; k--)
        if (!entry(k).zero()) return k;
    return 0;
}

int16_t geo_offset_closing_corner(int16_t d, int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    int first = first_nonzero(n), last = last_nonzero(n);
    if (first == 0) return ST_BAD_DIRECTION;
    vec f = entry(first), l = entry(last);
    off_f of = offset_or(d, f, off_f{0, 0}), ol = offset_or(d, l, off_f{0, 0});
    int16_t x, y;
    if (f.x == 0 && l.x == 0) {
        geo_perp_offset(d, l.x, l.y);
        x = offset_x;
        y = 0;
    } else if (l.x == 0) {
        float mf = slope(f);
        x = trunc16(ol.x);
        y = trunc16((double)x * mf + intercept(of, mf));
    } else if (f.x == 0) {
        float ml = slope(l);
        x = trunc16(of.x);
        y = trunc16((double)x * ml + intercept(ol, ml));
    } else {
        float mf = slope(f), ml = slope(l);
        float bf = intercept(of, mf), bl = intercept(ol, ml);
        if (ml == mf) {
            x = trunc16(of.x);
            y = trunc16(of.y);
        } else {
            float cross = (float)(((double)bf - bl) / ((double)ml - mf));
            x = trunc16(cross);
            y = trunc16((double)cross * ml + bl);
        }
    }
    offset_x = x;
    offset_y = y;
    return ST_OK;
}

// Displacement of the vertex between A and B: where their offset lines meet.
static void inner_vertex(vec a, off_f oa, vec b, off_f ob, int16_t* x, int16_t* y) {
    if (a.x == 0 && b.x == 0) {
        *x = trunc16(oa.x);
        *y = 0;
    } else if (a.x == 0) {
        float mb = slope(b);
        *x = trunc16(oa.x);
        *y = trunc16((double)*x * mb + intercept(ob, mb));
    } else if (b.x == 0) {
        float ma = slope(a);
        *x = trunc16(ob.x);
        *y = trunc16((double)ob.x * ma + intercept(oa, ma));
    } else {
        float ma = slope(a), mb = slope(b);
        float ba = intercept(oa, ma), bb = intercept(ob, mb);
        if (ma == mb) {
            *x = trunc16(ob.x);
            *y = trunc16(ob.y);
        } else {
            float cross = (float)(((double)bb - ba) / ((double)ma - mb));
            *x = trunc16(cross);
            *y = trunc16((double)cross * ma + ba);
        }
    }
}

// An ordinary vertex of the marked offset keeps only the direction of its
// mitre, at distance |d|.
static void rescale(int16_t d, int16_t* x, int16_t* y) {
    if (*x == 0 && *y == 0) return;
    float s = (float)(std::abs((int)d) / geo_hypot_f((float)*x, (float)*y));
    *x = trunc16((double)*x * s);
    *y = trunc16((double)*y * s);
}

// Rewrites vectors 1..n-1 (n >= 3) from the displacements of their end
// vertices; vertex 0 moves by disp0, and stand_in is the offset used for a
// zero vector 1.  Each vector is read before it is rewritten.
static void offset_vectors(int16_t d, int n, off_f stand_in, int16_t disp0_x, int16_t disp0_y,
                           bool rescale_ordinary) {
    vec a = entry(1);
    off_f oa = offset_or(d, a, stand_in);
    int16_t px = disp0_x, py = disp0_y;
    for (int k = 1; k <= n - 2; k++) {
        vec b = entry(k + 1);
        off_f ob = offset_or(d, b, oa);
        int16_t x, y;
        inner_vertex(a, oa, b, ob, &x, &y);
        if (rescale_ordinary && corner_marks[k] == 0) rescale(d, &x, &y);
        pt_set(k, wrap16(a.x + x - px), wrap16(a.y + y - py));
        px = x;
        py = y;
        a = b;
        oa = ob;
    }
    // The end vertex: the offset of the last vector, or of the last
    // non-zero one before it when the last is (0, 0).
    pt_set(n - 1, wrap16(a.x + trunc16(oa.x) - px), wrap16(a.y + trunc16(oa.y) - py));
}

int16_t geo_offset_polyline(int16_t d, int16_t n, int16_t x0, int16_t y0) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    if (first_nonzero(n) == 0) return ST_BAD_DIRECTION;
    if (n <= 2) return ST_OK;
    offset_vectors(d, n, off_f{(float)x0, (float)y0}, x0, y0, false);
    return ST_OK;
}

int16_t geo_offset_polyline_marked(int16_t d, int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    geo_points_save(n);
    int first = first_nonzero(n);
    if (first == 0) return ST_BAD_DIRECTION;
    // The start of an open shape: the offset of the first vector that has one.
    off_f start = offset_or(d, entry(first), off_f{0, 0});
    if (n <= 2) return ST_OK;
    offset_vectors(d, n, start, trunc16(start.x), trunc16(start.y), true);
    return ST_OK;
}

// ---- sums --------------------------------------------------------------

int16_t geo_points_sum_x(int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    int sum = 0;
    for (int k = 0; k < n; k++) sum = wrap16(sum + pt_x(k));
    return (int16_t)sum;
}

int16_t geo_points_sum_y(int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    int sum = 0;
    for (int k = 0; k < n; k++) sum = wrap16(sum + pt_y(k));
    return (int16_t)sum;
}

int16_t geo_points_sum_range(int16_t a, int16_t b, uint16_t* x, uint16_t* y) {
    *x = 0;
    *y = 0;
    if (b < a) return ST_OK;
    if (a < 0 || b >= LIM_POINTS) return ST_POINTS_FULL;
    for (int k = a; k <= b; k++) {
        *x = (uint16_t)(*x + (uint16_t)pt_x(k));
        *y = (uint16_t)(*y + (uint16_t)pt_y(k));
    }
    return ST_OK;
}

// ---- backups -----------------------------------------------------------

static int16_t save_into(geo_point* backup, int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    for (int k = 0; k < n; k++) backup[k] = geo_point{pt_x(k), pt_y(k)};
    return ST_OK;
}

static int16_t restore_from(const geo_point* backup, int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    for (int k = 0; k < n; k++) pt_set(k, backup[k].x, backup[k].y);
    return ST_OK;
}

int16_t geo_points_save(int16_t n) { return save_into(point_backup, n); }
int16_t geo_points_restore(int16_t n) { return restore_from(point_backup, n); }
int16_t geo_points_save_alt(int16_t n) { return save_into(point_backup_alt, n); }
int16_t geo_points_restore_alt(int16_t n) { return restore_from(point_backup_alt, n); }

// ---- reversal ----------------------------------------------------------

int16_t geo_points_reverse(int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    for (int i = 1, j = n - 1; i <= j; i++, j--) {
        vec vi = entry(i), vj = entry(j);
        pt_set(i, wrap16(-vj.x), wrap16(-vj.y));
        pt_set(j, wrap16(-vi.x), wrap16(-vi.y));
    }
    return ST_OK;
}

int16_t geo_marks_reverse(int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    for (int i = 0; i < n - 1 - i; i++) {
        uint16_t keep = corner_marks[i];
        corner_marks[i] = corner_marks[n - 1 - i];
        corner_marks[n - 1 - i] = keep;
    }
    uint16_t number = 0;
    for (int k = 0; k < n; k++)
        if (corner_marks[k] != 0) corner_marks[k] = ++number;
    return ST_OK;
}

// ---- checks ------------------------------------------------------------

int16_t geo_check_first_vector() { return entry(1).zero() ? ST_BAD_DIRECTION : ST_OK; }

// Turn windows: almost a full reversal at a marked corner, more than a
// quarter turn at an ordinary vertex.
static const double REVERSAL_LOW = 3.097959422289935;
static const double REVERSAL_HIGH = 3.1852258848896513;
static const double TURN_LOW = 1.578689775673263;
static const double TURN_HIGH = 4.680973053848792;
static const double FULL_TURN = 6.283185307179586;

static float direction(vec v) {
    double a = fmath_atan2((double)v.y, (double)v.x);
    if (a < 0) a += FULL_TURN;
    return (float)a;
}

int16_t geo_check_turns(int16_t n) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    float before = 0;
    for (int k = 1; k < n; k++) {
        vec v = entry(k);
        if (v.zero()) return ST_CORRUPT;
        float here = direction(v);
        if (k >= 2) {
            double turn = std::fabs((double)before - here);
            bool marked = corner_marks[k - 1] != 0;
            double low = marked ? REVERSAL_LOW : TURN_LOW, high = marked ? REVERSAL_HIGH : TURN_HIGH;
            if (turn >= low && turn <= high) return ST_CORRUPT;
        }
        before = here;
    }
    return ST_OK;
}

// ---- stitching segment by segment --------------------------------------

// Each vector is divided on its own, so every vertex is a needle drop; with
// mark = 1 each segment's stitches carry the slot of its own point record.
// A segment that yields no step (a zero vector) writes nothing and goes on:
// an unchanged index is not a failure, even when it is 0.
int16_t gen_polyline_segments(uint16_t pitch, int16_t n, uint16_t at, uint8_t code_flags, int16_t pass,
                              int16_t mark) {
    (void)pass;  // always 1
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    if (n < 2) return ST_CORRUPT;  // a polyline has at least one vector
    for (int k = 1; k < n; k++) {
        uint16_t count = 0;
        int16_t r = step_append_move(SC_STITCH, pitch, pt_x(k), pt_y(k), &count);
        if (r != ST_OK) return r;
        int16_t next = step_write_stitches(at, (int16_t)count, (int8_t)code_flags);
        if (next < 0) return next;
        at = (uint16_t)next;
        if (mark == 1) tag_current_next();
    }
    if (mark == 1) tag_current_prev();
    return (int16_t)at;
}
