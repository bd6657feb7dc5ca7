// curve.cpp -- steps along curves: a polyline cut by circles of radius pitch
// about the last stitch point, the even-pitch search over such cuts, the
// stepping of a point round a circle, and the zigzag of a whole step table
// together with the tags that tie its sub-steps to the element records.
//
// Invariant: every loop is bounded by the table it writes (4096 steps, 301
// points, 20000 stitches) or by the list length, and the tag re-alignment
// reads the point list only at entries base .. base+c-1 with that range
// inside the fill count; a vertex counter it cannot trust gives -1.
#include "generate/curve.h"

#include <cmath>

#include "frame/host.h"
#include "generate/arc_walk.h"
#include "generate/geo_base.h"
#include "generate/pitch.h"
#include "generate/transform.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/tags.h"

uint16_t zigzag_tag_scratch[4096];

static const int32_t SEGMENT_ROUNDS = 20000;  // points sought on one segment
static const int32_t ZIGZAG2_LIMIT = 2048;    // steps of the two-sub-step zigzag
static const int32_t ZIGZAG4_LIMIT = 1024;    // steps of the four-sub-step zigzag
static const double PITCH_STEP = 0.01;        // walk of the even-pitch search
static const int32_t FIT_COUNT_LIMIT = 65536; // stitches the search may count

// Truncation toward zero to 16 bits with wrap-around, defined for any double.
static int16_t trunc16(double v) {
    if (std::isnan(v)) return 0;
    double t = std::trunc(v);
    if (t > -9.0e18 && t < 9.0e18) return (int16_t)(uint16_t)(uint64_t)(int64_t)t;
    return (int16_t)(int64_t)std::fmod(t, 65536.0);
}

static int16_t wrap16(int32_t v) { return (int16_t)(uint16_t)(uint32_t)v; }

static int16_t point_count_limit() {
    int n = pw(PW_POINT_COUNT);
    return (int16_t)(n > LIM_POINTS ? LIM_POINTS : n);
}

// ---------------------------------------------------------------------------
// Circle against segment

double geo_sqrt(float v) { return std::sqrt((double)v); }

// geo_round's value as a signed 16-bit coordinate: the nearest integer, ties
// away from zero, wrapped; 0 where no 32-bit integer holds it (NaN too).
static inline int rounded16(double v) {
    const double t = v >= 0 ? v + 0.5 : v - 0.5;
    if (!(t > -2147483649.0 && t < 2147483648.0)) return 0;
    return (int16_t)(uint16_t)(int32_t)t;
}

// trunc16 without the library call where a 32-bit conversion is exact.
static inline int16_t trunc16_fast(double v) {
    if (v > -2147483648.0 && v < 2147483648.0) return (int16_t)(uint16_t)(uint32_t)(int32_t)v;
    return trunc16(v);
}

static inline bool in_box(double x, double y, int lo_x, int hi_x, int lo_y, int hi_y) {
    const int ix = rounded16(x), iy = rounded16(y);
    return ix >= lo_x && ix <= hi_x && iy >= lo_y && iy <= hi_y;
}

namespace {
// A segment p0..p1 as the line a x + b y + c0 = 0, with the factors of the
// circle cut that depend on the segment and the radius only.
struct cut_line {
    geo_point p0, p1;
    int64_t a, b, c0;
    double nd, n_rr, a_nd, b_nd;
};
}  // namespace

// False for a segment of zero length, which no circle cuts.
static inline bool cut_line_make(geo_point p0, geo_point p1, double rr, cut_line* s) {
    // 64-bit integers: the products of two 16-bit differences exceed 32 bits.
    const int64_t ex = (int64_t)p1.x - p0.x, ey = (int64_t)p1.y - p0.y;
    const int64_t n = ey * ey + ex * ex;
    if (n == 0) return false;
    s->p0 = p0;
    s->p1 = p1;
    s->a = ey;
    s->b = -ex;
    s->c0 = (int64_t)p0.y * ex - (int64_t)p0.x * ey;
    s->nd = (double)n;
    s->n_rr = s->nd * rr;
    s->a_nd = (double)s->a / s->nd;
    s->b_nd = (double)s->b / s->nd;
    return true;
}

// Where the circle about centre meets the line, inside the box from p0 (or
// the centre when first) to p1: the nearer crossing toward p1 first.
static inline bool cut_point(const cut_line& s, geo_point centre, bool first, geo_point* out) {
    const int64_t d = s.a * centre.x + s.b * centre.y + s.c0;
    const double disc = s.n_rr - (double)d * (double)d;
    if (disc < 0) return false;

    const geo_point from = first ? centre : s.p0;
    const int lo_x = from.x < s.p1.x ? from.x : s.p1.x, hi_x = from.x < s.p1.x ? s.p1.x : from.x;
    const int lo_y = from.y < s.p1.y ? from.y : s.p1.y, hi_y = from.y < s.p1.y ? s.p1.y : from.y;

    const double fx = centre.x - (double)s.a * (double)d / s.nd;
    const double fy = centre.y - (double)s.b * (double)d / s.nd;
    double qx, qy;
    if (disc > 0) {
        const double root = geo_sqrt((float)disc);
        const double q2x = fx + s.b_nd * root, q2y = fy - s.a_nd * root;
        if (in_box(q2x, q2y, lo_x, hi_x, lo_y, hi_y)) {
            qx = q2x;
            qy = q2y;
        } else {
            qx = fx - s.b_nd * root;
            qy = fy + s.a_nd * root;
            if (!in_box(qx, qy, lo_x, hi_x, lo_y, hi_y)) return false;
        }
    } else {
        if (!in_box(fx, fy, lo_x, hi_x, lo_y, hi_y)) return false;
        qx = fx;
        qy = fy;
    }
    *out = {trunc16_fast(qx), trunc16_fast(qy)};
    return true;
}

int16_t geo_circle_segment_point(double r, geo_point centre, geo_point p0, geo_point p1, int16_t first,
                                 geo_point* out) {
    cut_line s;
    if (!cut_line_make(p0, p1, r * r, &s)) return -1;
    return cut_point(s, centre, first == 1, out) ? ST_OK : -1;
}

// ---------------------------------------------------------------------------
// Division of a polyline at constant chord length
//
// The division runs in two steps: the geometry (the step table) first, then
// the stamping of the tags, which replays the order of the stitches segment
// by segment so that tags, the current tag and every failure come out as if
// each stitch had been stamped as it was found.  The even-pitch search runs
// the geometry alone, and the stamping reuses the geometry of the accepted
// trial when its pitch is the one stamped.

namespace {
struct division {
    double pitch;
    int16_t n;                     // point count, clamped to the list
    int16_t status;                // of the geometry
    int16_t stop;                  // segment it failed on, n at the remainder, else 0
    int16_t count;                 // steps in the table
    int16_t found[LIM_POINTS];     // stitch points found on segment k
    int8_t rest;                   // 0 no remainder, 1 merged into the last step, 2 a step
    bool with_length;              // the lengths below were summed
    double points_length, length;  // of the points found; with the remainder
};
}  // namespace

static division last_division;

static int16_t clamp_points(int16_t n) { return n > LIM_POINTS ? (int16_t)LIM_POINTS : n; }

// The length of the first c steps of a table, summed in their order.
static double steps_length(const step_entry* table, int c) {
    double sum = 0;
    for (int i = 0; i < c; ++i) sum += geo_hypot(table[i].dx, table[i].dy);
    return sum;
}

// A division being computed into its table.  The search runs two side by
// side: each cut waits on the one before it in its division, and two
// divisions at different pitches do not wait on each other.  Lengths, when
// asked for, are summed once the points are found (off that chain, in the
// same order).
namespace {
struct lane {
    division* d;
    step_entry* table;
    double rr;  // pitch squared
    int count, before;
    geo_point last;
    bool failed;
};

// A lane's place on the segment being cut, kept apart from the lane so
// that the cutting loop holds it in registers.
struct cursor {
    geo_point last;
    int count;
    int32_t round;  // cuts on the segment
    bool first;     // a point was found on the segment
};
}  // namespace

static void lane_start(lane& v, double pitch, int16_t n, bool with_length, division* d, step_entry* table) {
    *d = division{};
    d->pitch = pitch;
    d->n = clamp_points(n);
    d->with_length = with_length;
    v = lane{d, table, pitch * pitch, 0, 0, {0, 0}, false};
}

static void lane_fail(lane& v, int k, int16_t stop) {
    division& d = *v.d;
    if (k > 0) d.found[k] = (int16_t)(v.count - v.before);
    d.status = ST_STEPS_FULL;
    d.stop = stop;
    d.count = (int16_t)v.count;
    d.points_length = d.length = d.with_length ? steps_length(v.table, v.count) : 0;
    v.failed = true;
}

// One cut: 1 when a point was taken, 0 when the segment is done, -1 when
// the division fails here (the table is full, or points without end).
static inline int cursor_cut(cursor& c, const cut_line& line, step_entry* table) {
    if (c.round >= SEGMENT_ROUNDS) return -1;
    geo_point q;
    if (!cut_point(line, c.last, c.first, &q)) return 0;
    c.first = true;
    ++c.round;
    if (c.count >= LIM_STEPS) return -1;
    table[c.count++] = {wrap16(q.x - c.last.x), wrap16(q.y - c.last.y)};
    c.last = q;
    return 1;
}

static cursor lane_open_segment(lane& v) {
    v.before = v.count;
    return {v.last, v.count, 0, false};
}

// The end of segment k for lane v, left at cursor c with result r.
static void lane_close_segment(lane& v, const cursor& c, int r, int k) {
    if (v.failed) return;
    v.last = c.last;
    v.count = c.count;
    if (r < 0) lane_fail(v, k, (int16_t)k);
    else v.d->found[k] = (int16_t)(v.count - v.before);
}

// The remainder after the last segment, at vertex: merged into the last
// step when shorter than half a pitch, else a step of its own.
static void lane_finish(lane& v, geo_point vertex) {
    if (v.failed) return;
    division& d = *v.d;
    double sum = d.with_length ? steps_length(v.table, v.count) : 0;
    d.points_length = sum;
    const step_entry rest = {wrap16(vertex.x - v.last.x), wrap16(vertex.y - v.last.y)};
    if (rest.dx != 0 || rest.dy != 0) {
        if (v.count >= LIM_STEPS) return lane_fail(v, 0, d.n);
        const double rest_len = geo_hypot(rest.dx, rest.dy);
        if (v.count > 0 && rest_len < d.pitch / 2) {
            step_entry& e = v.table[v.count - 1];
            e = {wrap16(e.dx + rest.dx), wrap16(e.dy + rest.dy)};
            d.rest = 1;
        } else {
            v.table[v.count++] = rest;
            d.rest = 2;
        }
        sum += rest_len;
    }
    d.count = (int16_t)v.count;
    d.length = sum;
}

static geo_point vertex_after(geo_point vertex, int k) {
    return {wrap16(vertex.x + pt_x(k)), wrap16(vertex.y + pt_y(k))};
}

// The geometry of the division at pitch of vectors 1..n-1 into the step
// table, recorded in *d; the lengths only when asked for.
static void divide_geometry(double pitch, int16_t n, bool with_length, division* d) {
    lane v;
    lane_start(v, pitch, n, with_length, d, step_table);
    geo_point vertex = {0, 0};
    for (int k = 1; k < d->n && !v.failed; ++k) {
        const geo_point next = vertex_after(vertex, k);
        cut_line line{};
        cursor c = lane_open_segment(v);
        int r = cut_line_make(vertex, next, v.rr, &line) ? 1 : 0;
        while (r > 0) r = cursor_cut(c, line, step_table);
        lane_close_segment(v, c, r, k);
        vertex = next;
    }
    lane_finish(v, vertex);
}

// Two divisions of vectors 1..n-1 side by side, over the same segments.
static void divide_geometry_pair(int16_t n, lane& a, lane& b) {
    n = clamp_points(n);
    step_entry* const table_a = a.table;
    step_entry* const table_b = b.table;
    geo_point vertex = {0, 0};
    for (int k = 1; k < n; ++k) {
        const geo_point next = vertex_after(vertex, k);
        cut_line line_a{}, line_b{};
        const bool cuttable = cut_line_make(vertex, next, a.rr, &line_a);
        if (cuttable) {
            line_b = line_a;
            line_b.n_rr = line_b.nd * b.rr;
        }
        cursor ca = lane_open_segment(a), cb = lane_open_segment(b);
        int ra = cuttable && !a.failed ? 1 : 0, rb = cuttable && !b.failed ? 1 : 0;
        while (ra > 0 && rb > 0) {
            ra = cursor_cut(ca, line_a, table_a);
            rb = cursor_cut(cb, line_b, table_b);
        }
        while (ra > 0) ra = cursor_cut(ca, line_a, table_a);
        while (rb > 0) rb = cursor_cut(cb, line_b, table_b);
        lane_close_segment(a, ca, ra, k);
        lane_close_segment(b, cb, rb, k);
        vertex = next;
    }
    lane_finish(a, vertex);
    lane_finish(b, vertex);
}

// The stamping of a division whose geometry is in the table: each point's
// tag at *at (which advances), following the segments with marks = 1, and
// the division's result as if the two had run together.
static int16_t divide_stamp(const division& d, int16_t stamp, int16_t marks, uint16_t* at, double* length,
                            int16_t* count) {
    if (stamp != 1) {
        *count = d.count;
        *length = d.length;
        return d.status;
    }
    const bool follow = marks == 1;
    uint16_t tag = tag_current();
    int c = 0;
    auto failed = [&](int16_t r, int16_t steps, double len) {
        *count = steps;
        *length = len;
        return r;
    };
    for (int k = 1; k < d.n; ++k) {
        for (int j = 0; j < d.found[k]; ++j, ++c) {
            const int16_t r = tag_put((int16_t)*at, tag);
            if (r != ST_OK) return failed(r, (int16_t)c, d.with_length ? steps_length(step_table, c) : 0);
            *at = (uint16_t)(*at + 1);
        }
        if (d.stop == k) return failed(d.status, (int16_t)c, d.points_length);
        if (follow) {
            tag_current_next();
            tag = tag_current();
        }
    }
    // The tag ran one segment ahead: the remainder belongs to the last one,
    // and so does the element after this polyline, remainder or not.
    if (follow && d.n > 1) {
        tag_current_prev();
        tag = tag_current();
    }
    if (d.stop == d.n) return failed(d.status, (int16_t)c, d.points_length);
    if (d.rest != 0) {
        const bool merged = d.rest == 1;
        const int16_t r = tag_put((int16_t)(merged ? *at - 1 : *at), tag);
        if (r != ST_OK) return failed(r, d.count, d.points_length);
        if (!merged) *at = (uint16_t)(*at + 1);
    }
    *count = d.count;
    *length = d.length;
    return ST_OK;
}

int16_t step_divide_polyline(double pitch, int16_t n, int16_t stamp, int16_t marks, uint16_t* at,
                             double* length, int16_t* count) {
    divide_geometry(pitch, n, true, &last_division);
    return divide_stamp(last_division, stamp, marks, at, length, count);
}

// ---------------------------------------------------------------------------
// Even pitch
//
// The search walks candidate pitches from a start value up, then down, and
// accepts the first whose last stitch lies within the tolerance of it.  The
// walk does not depend on the tolerance, so one walk serves a search under
// a second tolerance too: each decides on the candidate where it would have
// stopped alone, and the walk ends once both have.  The candidates after the
// first are divided two at a time; the second of a pair is wasted when the
// first decides.

namespace {
struct fit_search {
    double tol;
    bool decided;
    int16_t status;
    double pitch;  // when status is ST_OK
};
}  // namespace

static void fit_decide(fit_search* s, int16_t status, double pitch) {
    if (s->decided) return;
    s->decided = true;
    s->status = status;
    s->pitch = pitch;
}

// The walk from one candidate to the next: false when it leaves the range
// or goes below a pitch of 1.
static bool fit_step(double* trial, bool* upward, double start, int16_t pitch, double range) {
    if (*upward) {
        *trial += PITCH_STEP;
        if (*trial >= pitch + range || *trial > max_stitch_length) {
            *trial = start - PITCH_STEP;
            *upward = false;
        }
    } else {
        *trial -= PITCH_STEP;
        if (*trial < pitch - range) return false;
    }
    return !(*trial < 1.0);
}

// The second candidate of a pair, in its own table; the first uses the
// step table and last_division.
static division pair_division;
static step_entry pair_table[LIM_STEPS];

// The two searches' decisions on one candidate's division: true once both
// are decided.
static bool fit_judge(const division& d, const step_entry* table, double trial, int16_t pitch, fit_search* a,
                      fit_search* b) {
    if (d.status != ST_OK) {
        fit_decide(a, d.status, 0);
        fit_decide(b, d.status, 0);
        return true;
    }
    if (d.count <= 0) {  // nothing to divide: the nominal pitch stands
        fit_decide(a, ST_OK, pitch);
        fit_decide(b, ST_OK, pitch);
        return true;
    }
    const step_entry& e = table[d.count - 1];
    const double last = geo_hypot(e.dx, e.dy);
    if (last <= max_stitch_length) {
        if (std::fabs(last - trial) <= a->tol) fit_decide(a, ST_OK, trial);
        if (std::fabs(last - trial) <= b->tol) fit_decide(b, ST_OK, trial);
    }
    return a->decided && b->decided;
}

static void fit_walk(int16_t pitch, uint16_t n, double start_p, double range, int16_t tries, fit_search* a,
                     fit_search* b) {
    last_division.pitch = pair_division.pitch = NAN;  // no division of this search yet
    auto both = [&](int16_t status, double p) {
        fit_decide(a, status, p);
        fit_decide(b, status, p);
    };
    if (tries <= 0) return both(ST_PITCH_FIT, 0);
    // The nominal division gives the start value from its length.
    division& d = last_division;
    divide_geometry(start_p, (int16_t)n, true, &d);
    if (d.status != ST_OK) return both(d.status, 0);
    if (d.count <= 0) return both(ST_OK, pitch);
    const double length = d.length;
    const double q = length / pitch + 0.7;  // a pitch of 0 gives no count to trust
    int32_t k = q >= 1 && q < FIT_COUNT_LIMIT ? (int32_t)q : (q >= FIT_COUNT_LIMIT ? FIT_COUNT_LIMIT : 1);
    double trial = length / k;
    while (trial > max_stitch_length && k < FIT_COUNT_LIMIT) trial = length / ++k;
    const double start = trial;
    bool upward = true;

    // Candidates t and t + 1 at once; the second only while the walk and
    // the tries reach it.
    for (int t = 1; t < tries;) {
        double second = trial;
        bool second_upward = upward;
        const bool walk_on = fit_step(&second, &second_upward, start, pitch, range);
        const bool with_second = walk_on && t + 1 < tries;
        if (with_second) {
            lane first_lane, second_lane;
            lane_start(first_lane, trial, (int16_t)n, false, &last_division, step_table);
            lane_start(second_lane, second, (int16_t)n, false, &pair_division, pair_table);
            divide_geometry_pair((int16_t)n, first_lane, second_lane);
        } else {
            divide_geometry(trial, (int16_t)n, false, &last_division);
        }
        if (fit_judge(last_division, step_table, trial, pitch, a, b)) return;
        if (!walk_on) return both(ST_PITCH_FIT, 0);
        trial = second;
        upward = second_upward;
        if (++t >= tries) break;
        if (fit_judge(pair_division, pair_table, trial, pitch, a, b)) return;
        if (!fit_step(&trial, &upward, start, pitch, range)) return both(ST_PITCH_FIT, 0);
        ++t;
    }
    both(ST_PITCH_FIT, 0);
}

int16_t step_fit_pitch(int16_t pitch, uint16_t n, uint16_t at, double* p, double tol, double range,
                       int16_t tries) {
    (void)at;  // the trials stamp nothing
    fit_search s = {tol, false, ST_OK, 0};
    fit_search same = s;
    fit_walk(pitch, n, *p, range, tries, &s, &same);
    if (s.status == ST_OK) *p = s.pitch;
    return s.status;
}

int16_t gen_polyline_even_pass(int16_t flags, uint16_t code_minus_1, int16_t pitch, uint16_t n, uint16_t at,
                               int16_t width, int16_t zigzag_kind, int16_t marks) {
    // The even pitch at tolerance 1.5, else at 3.0, else the nominal pitch.
    fit_search close = {1.5, false, ST_OK, 0}, loose = {3.0, false, ST_OK, 0};
    fit_walk(pitch, n, pitch, 2.0, 1000, &close, &loose);
    double p = pitch;
    if (close.status == ST_OK) p = close.pitch;
    else if (loose.status == ST_OK) p = loose.pitch;

    const uint16_t first_tag = tag_current();
    tag_set_current(first_tag);
    // The division at p is the last pair's, in one of its two tables, unless
    // the search settled on an earlier candidate or on the nominal pitch.
    division& d = last_division;
    const int16_t points = clamp_points((int16_t)n);
    if (pair_division.pitch == p && pair_division.n == points) {
        d = pair_division;
        for (int i = 0; i < d.count; ++i) step_table[i] = pair_table[i];
    } else if (!(d.pitch == p && d.n == points)) {
        divide_geometry(p, (int16_t)n, false, &d);
    }
    uint16_t stamp_at = at;
    double length;
    int16_t count;
    int16_t r = divide_stamp(d, 1, marks, &stamp_at, &length, &count);
    if (r != ST_OK) return r;
    if (flags & GF_ZIGZAG) {
        if (zigzag_kind == 2 || zigzag_kind == 3)
            r = step_zigzag_all_double((int16_t)at, 1, width, &count, first_tag);
        else
            r = step_zigzag_all((int16_t)at, 1, width, &count, first_tag);
        if (r < 0) return r;
    }
    tagging_flags |= TAGGING_SUSPENDED;
    r = step_write_stitches(at, count, (int8_t)code_minus_1);
    tagging_flags &= (uint8_t)~TAGGING_SUSPENDED;
    return r;
}

// ---------------------------------------------------------------------------
// Stepping round a circle

// The walk of the arc record writers, into the step table.
static int16_t steps_rotate(int sense, int16_t n, double cx, double cy, double angle, int16_t x0, int16_t y0,
                            int16_t x1, int16_t y1) {
    if (n >= LIM_STEPS) return ST_STEPS_FULL;
    if (n < 1) return 0;  // no last step to end on the end point
    const arc_rotation t = arc_rotation_make(sense, cx, cy, angle);
    arc_walker w = arc_walker_at(x0, y0);
    int32_t sum_x = 0, sum_y = 0;
    for (int i = 0; i < n - 1; ++i) {
        step_entry e;
        if (arc_walk_step(t, &w, &e.dx, &e.dy) != ST_OK) return ST_FLOAT_RANGE;
        step_table[i] = e;
        sum_x += e.dx;
        sum_y += e.dy;
    }
    step_table[n - 1] = {wrap16(x1 - (x0 + sum_x)), wrap16(y1 - (y0 + sum_y))};
    return n;
}

int16_t arc_steps_rotate_pos(int16_t n, double cx, double cy, double angle, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1) {
    return steps_rotate(+1, n, cx, cy, angle, x0, y0, x1, y1);
}

int16_t arc_steps_rotate_neg(int16_t n, double cx, double cy, double angle, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1) {
    return steps_rotate(-1, n, cx, cy, angle, x0, y0, x1, y1);
}

// ---------------------------------------------------------------------------
// Zigzag of a step table: geometry

int16_t geo_value_between(int16_t a, int16_t b, int16_t x) {
    if (a < b) return (a <= x && x < b) ? 1 : 0;
    if (a > b) return (b < x && x <= a) ? 1 : 0;
    return 0;
}

// The side-point split of one move h (dx, dy as doubles) by k: the step out
// to the side point and the step back, b = whole - a.  A zero move has no
// direction: k is 0 there and both parts are zero.
static float side_factor(double width, float hx, float hy) {
    const float len = (float)geo_hypot_f(hx, hy);
    if (len == 0) return 0;
    return (float)(width / len);
}

static step_entry side_out(double hx, double hy, float k) {
    return {trunc16(hx / 2 + hy * k), trunc16(hy / 2 - hx * k)};
}

static geo_point add(geo_point p, int dx, int dy) { return {wrap16(p.x + dx), wrap16(p.y + dy)}; }

// ---------------------------------------------------------------------------
// Zigzag of a step table: tags

static uint16_t tag_of(int i) { return (uint16_t)tag_get((int16_t)i); }

// A record's head: the bytes every record of one element shares.
static bool read_head(int slot, uint8_t head[4]) {
    uint8_t rec[8];
    if (rec_read((int16_t)slot, rec) != ST_OK) return false;
    head[0] = rec[0];
    head[1] = (uint8_t)(rec[1] & 0xF8);
    head[2] = rec[2];
    head[3] = rec[3];
    return (rec[0] & EK_POINT_BIT) != 0;
}

// c: the records of e's point chain passed on the way from first_tag to e
// (e counted, first_tag not).  -1 for a broken chain or a c that would sum
// point-list entries outside base .. fill count - 1.
static int16_t vertex_counter(uint16_t first_tag, uint16_t e, int16_t base, int16_t* c) {
    uint8_t head[4], other[4];
    if (!read_head(e, head)) return ST_FAIL;
    int s = first_tag, passed = 0;
    for (int steps = 0; steps < element_capacity; ++steps) {
        int next = link_next((int16_t)s);
        if (next <= 0) return ST_FAIL;
        s = next;
        if (read_head(s, other) && other[0] == head[0] && other[1] == head[1] && other[2] == head[2] &&
            other[3] == head[3])
            ++passed;
        if (s == e) {
            if (passed < 1 || base < 0 || base + passed > point_count_limit()) return ST_FAIL;
            *c = (int16_t)passed;
            return ST_OK;
        }
    }
    return ST_FAIL;
}

// The vertex where the c-th segment of the run begins, relative to its
// start: the sum of entries base .. base+c-1, the run's start for c <= 0.
static geo_point run_vertex(int16_t base, int16_t c) {
    uint16_t x, y;
    geo_points_sum_range(base, (int16_t)(base + c - 1), &x, &y);
    return {(int16_t)x, (int16_t)y};
}

// Rounds of a re-alignment: one per vertex of the run and one per element
// walked back over; beyond that the list cannot be trusted.
static int realign_rounds() { return LIM_POINTS + element_capacity + 1; }

// The element before e that has stitches; -1 when the list is broken.
static int16_t previous_element(uint16_t* e) {
    int16_t p = elem_prev(*e, 1);
    if (p < 0) return ST_FAIL;
    *e = (uint16_t)p;
    elem_prev_with_stitches(e);
    return ST_OK;
}

static int16_t put_tags(int first, int last, uint16_t tag) {
    for (int k = first; k <= last; ++k) {
        int16_t r = tag_put((int16_t)k, tag);
        if (r != ST_OK) return r;
    }
    return ST_OK;
}

// The first sub-step m of a step that starts at s and whose side point lies
// before mid; e is the step's element, p the previous stitch's.  *ended is
// set when every earlier stitch took the element found.
static int16_t realign_first_substep(int16_t at, int m, geo_point s, geo_point mid, int16_t base, uint16_t e,
                                     uint16_t p, uint16_t first_tag, bool* ended) {
    int16_t c;
    if (vertex_counter(first_tag, e, base, &c) != ST_OK) return ST_FAIL;
    // Below the first vertex the run's start stands in; every round steps
    // the element back, so the walk ends at first_tag or the list's head.
    for (int round = 0; round < realign_rounds(); ++round) {
        geo_point v = run_vertex(base, c);
        if (geo_value_between(s.x, mid.x, v.x) || geo_value_between(s.y, mid.y, v.y)) return tag_put((int16_t)m, e);
        if (previous_element(&e) != ST_OK) return ST_FAIL;
        if (e == 0 || e == first_tag) {
            *ended = true;
            return put_tags(at, m, e);
        }
        if (p == e) return tag_put((int16_t)m, e);
        if (c > 0) --c;
    }
    return ST_FAIL;
}

// ---------------------------------------------------------------------------
// Zigzag of a step table with two sub-steps per step

int16_t step_zigzag_all(int16_t at, int16_t base, int16_t width, int16_t* count, uint16_t first_tag) {
    const int n = *count;
    if (n >= ZIGZAG2_LIMIT) return ST_CURVE_STEPS;
    if (n < 0) return ST_FAIL;
    int32_t end_x = 0, end_y = 0;
    for (int i = n - 1; i >= 0; --i) {
        const step_entry d = step_table[i];
        end_x += d.dx;
        end_y += d.dy;
        const float k = side_factor(width, d.dx, d.dy);
        const step_entry a = side_out(d.dx, d.dy, k);
        step_table[2 * i] = a;
        step_table[2 * i + 1] = {wrap16(d.dx - a.dx), wrap16(d.dy - a.dy)};
    }
    if (at + 2 * n >= LIM_STITCHES) return ST_STITCHES_FULL;

    for (int i = n - 1; i >= 0; --i) {
        const int j = at + i, m = at + 2 * i;
        const int dx = step_table[2 * i].dx + step_table[2 * i + 1].dx;
        const int dy = step_table[2 * i].dy + step_table[2 * i + 1].dy;
        end_x -= dx;
        end_y -= dy;
        const geo_point start = {wrap16(end_x), wrap16(end_y)};
        const geo_point mid = add(start, dx - dx / 2, dy - dy / 2);
        const uint16_t e = tag_of(j), p = tag_of(j - 1);
        int16_t r = tag_put((int16_t)(m + 1), e);
        if (r != ST_OK) return r;
        if (p == e) {
            r = tag_put((int16_t)m, e);
        } else if (e == first_tag) {
            r = put_tags(at, m, e);
            if (r == ST_OK) break;  // every earlier stitch is first_tag's
        } else {
            bool ended = false;
            r = realign_first_substep(at, m, start, mid, base, e, p, first_tag, &ended);
            if (r == ST_OK && ended) break;
        }
        if (r != ST_OK) return r;
    }
    *count = (int16_t)(2 * n);
    return ST_OK;
}

// ---------------------------------------------------------------------------
// Zigzag of a step table with four sub-steps per step

int16_t step_zigzag_tag_substeps(int16_t at, int16_t i, int16_t k, geo_point from, geo_point to,
                                 geo_point vertex, uint16_t* tag, uint16_t first_tag) {
    const int sub = 4 * i + k;
    zigzag_tag_scratch[sub] = *tag;
    if (!geo_value_between(from.x, to.x, vertex.x) && !geo_value_between(from.y, to.y, vertex.y)) return 0;
    if (previous_element(tag) != ST_OK) return ST_FAIL;
    if (*tag == 0 || *tag == first_tag) {
        for (int q = 0; q < sub; ++q) zigzag_tag_scratch[q] = *tag;
        return 1;
    }
    if (tag_of(at + i - 1) == *tag) {
        for (int q = 4 * i; q < sub; ++q) zigzag_tag_scratch[q] = *tag;
        return 2;
    }
    return 0;
}

// The four sub-step tags of step i, from its four parts along the curve;
// 1 when the re-alignment ended, 0 when the step is done, or -1.
static int16_t realign_four(int16_t at, int16_t i, const geo_point part[5], int16_t base, uint16_t e,
                            uint16_t first_tag) {
    int16_t c;
    if (vertex_counter(first_tag, e, base, &c) != ST_OK) return ST_FAIL;
    for (int round = 0; round < realign_rounds(); ++round) {
        const geo_point v = run_vertex(base, c);
        const uint16_t before = e;
        for (int k = 3; k >= 0; --k) {
            int16_t r = step_zigzag_tag_substeps(at, i, (int16_t)k, part[k], part[k + 1], v, &e, first_tag);
            if (r < 0) return r;
            if (r == 1) return 1;
            if (r == 2) return 0;
        }
        // Below the first vertex the run's start stands in for every later
        // round: when it lies in no part, nothing would ever change again,
        // and the four sub-steps keep the element they hold.
        if (c <= 0 && e == before) return 0;
        if (c > 0) --c;
    }
    return ST_FAIL;
}

static void split_halves(step_entry d, int16_t width, step_entry sub[4]) {
    const int16_t h = (int16_t)(width / 2);
    const float h1x = (float)(d.dx / 2.0), h1y = (float)(d.dy / 2.0);
    const float k1 = side_factor(h, h1x, h1y);
    sub[0] = side_out(h1x, h1y, k1);
    sub[1] = {wrap16(trunc16(h1x) - sub[0].dx), wrap16(trunc16(h1y) - sub[0].dy)};
    const int16_t h2x = wrap16(d.dx - sub[0].dx - sub[1].dx), h2y = wrap16(d.dy - sub[0].dy - sub[1].dy);
    const float k2 = side_factor(-h, h2x, h2y);
    sub[2] = side_out(h2x, h2y, k2);
    sub[3] = {wrap16(h2x - sub[2].dx), wrap16(h2y - sub[2].dy)};
}

int16_t step_zigzag_all_double(int16_t at, int16_t base, int16_t width, int16_t* count, uint16_t first_tag) {
    const int n = *count;
    if (n >= ZIGZAG4_LIMIT) return ST_CURVE_STEPS;
    if (n < 0) return ST_FAIL;
    if (n == 0) return ST_OK;  // no step to end the run with: nothing to zigzag
    int32_t end_x = 0, end_y = 0;
    for (int i = n - 1; i >= 0; --i) {
        const step_entry d = step_table[i];
        end_x += d.dx;
        end_y += d.dy;
        split_halves(d, width, &step_table[4 * i]);
    }

    for (int i = n - 1; i >= 0; --i) {
        const step_entry* sub = &step_table[4 * i];
        const int h1x = sub[0].dx + sub[1].dx, h1y = sub[0].dy + sub[1].dy;
        const int h2x = sub[2].dx + sub[3].dx, h2y = sub[2].dy + sub[3].dy;
        end_x -= h1x + h2x;
        end_y -= h1y + h2y;
        geo_point part[5];
        part[0] = {wrap16(end_x), wrap16(end_y)};
        part[1] = add(part[0], h1x / 2, h1y / 2);
        part[2] = add(part[0], h1x, h1y);
        part[3] = add(part[2], h2x / 2, h2y / 2);
        part[4] = add(part[2], h2x, h2y);
        const uint16_t e = tag_of(at + i), p = tag_of(at + i - 1);
        if (p == e || e == first_tag) {
            for (int k = 0; k < 4; ++k) zigzag_tag_scratch[4 * i + k] = e;
            continue;
        }
        int16_t r = realign_four(at, (int16_t)i, part, base, e, first_tag);
        if (r < 0) return r;
        if (r == 1) break;
    }
    if (at + 2 * n + 1 >= LIM_STITCHES) return ST_STITCHES_FULL;

    // Join the steps into and out of each point on the curve.
    {
        const int last = 2 * n;
        const step_entry tail = step_table[4 * n - 1];
        int16_t r = tag_put(at, zigzag_tag_scratch[0]);
        if (r != ST_OK) return r;
        for (int d = 1; d < last; ++d) {
            const step_entry x = step_table[2 * d - 1], y = step_table[2 * d];
            step_table[d] = {wrap16(x.dx + y.dx), wrap16(x.dy + y.dy)};
            r = tag_put((int16_t)(at + d), zigzag_tag_scratch[2 * d]);
            if (r != ST_OK) return r;
        }
        step_table[last] = tail;
        r = tag_put((int16_t)(at + last), zigzag_tag_scratch[4 * n - 1]);
        if (r != ST_OK) return r;
    }
    *count = (int16_t)(2 * n + 1);
    return ST_OK;
}
