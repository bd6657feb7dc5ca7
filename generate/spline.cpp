// spline.cpp -- spline elements: the point list is cut into sections at the
// marked corners; through each section runs a piecewise cubic whose segment
// j is parametrised by chord length (t from 0 to the span of vector j).  A
// trial walk at the nominal pitch estimates the section's length, one even
// pitch is fitted over it, and the real walk steps along the curve so that
// every chord equals that pitch.  Fixed tail rules close the section onto
// its exact end, and the stitch tags advance one record per control point.
//
// Invariants: the integer steps of a section sum exactly to its summed
// vectors (a rounding carry keeps the path within a unit of the curve, the
// tail takes the rest).  Curve values are floats between operations.  Every
// loop is bounded: sections by the 301 points, steps by the 4096 entries of
// the step table, stitches by the 20000 records, the point search by
// SEARCH_ROUNDS; a search that cannot converge, or meets NaN, gives -46.
#include "generate/spline.h"

#include <cmath>

#include "frame/host.h"
#include "generate/curve.h"
#include "generate/fconv.h"
#include "generate/geo_base.h"
#include "generate/geometry.h"
#include "generate/pitch.h"
#include "pattern/tags.h"

float spline_spans[LIM_POINTS];
spline_xy spline_tangents[LIM_POINTS + 1];
spline_coefs spline_coef_arrays;

static const float TANGENT_WEIGHT = 0.6f;      // interior tangents: 0.6 (u_prev + u_next)
static const float NATURAL_END_WEIGHT = 1.5f;  // b of a natural last segment
static const float TAIL_ONE_STEP = 1.5f;       // pitches a remainder may span as one step
static const double PITCH_ROUND_UP = 0.7;      // stitch count of the even pitch
static const double NEWTON_TOLERANCE = 0.01;   // residual at which the search stops
static const float NO_RESIDUAL_YET = 999.0f;
static const int SEARCH_ROUNDS = 1000;  // Newton updates before giving up
static const double FLOAT_MAX = 3.4028234663852886e38;
static const double FLOAT_MIN_NORMAL = 1.1754943508222875e-38;

// Highest stitch index this section has tagged, so that tags the trial run
// (or the curve's end) left beyond the written records can be cleared.
static int tag_high = -1;

// ---- small helpers --------------------------------------------------------

static int16_t wrap16(int v) { return (int16_t)(uint16_t)(unsigned)v; }

static spline_xy operator+(spline_xy p, spline_xy q) { return {p.x + q.x, p.y + q.y}; }
static spline_xy operator-(spline_xy p, spline_xy q) { return {p.x - q.x, p.y - q.y}; }

static spline_xy div_xy(spline_xy p, float q) { return {spline_safe_div(p.x, q), spline_safe_div(p.y, q)}; }
static spline_xy scale_xy(float k, spline_xy p) { return {k * p.x, k * p.y}; }

// Lengths: the sum of squares rounded to single precision, then stored as f32.
static float length_f(spline_xy p) { return (float)geo_hypot_f(p.x, p.y); }
static float length_i(step_entry s) { return (float)geo_hypot((double)s.dx, (double)s.dy); }

// A squared length the single-precision arithmetic can carry on with; NaN
// is outside.
static bool in_float_range(spline_xy p) {
    const double sq = (double)p.x * (double)p.x + (double)p.y * (double)p.y;
    return sq >= FLOAT_MIN_NORMAL && sq <= FLOAT_MAX;
}

static spline_xy vector_of(int16_t first, int j) {
    const int i = first + j - 1;
    return {(float)pt_x(i), (float)pt_y(i)};
}

// The integer end of the section: its vectors summed in 16 bits.
static step_entry section_end_point(int16_t first, int16_t last) {
    uint16_t x, y;
    geo_points_sum_range(first, last, &x, &y);
    return {(int16_t)x, (int16_t)y};
}

static spline_xy seg_point(int k, float t) {
    const spline_coefs& s = spline_coef_arrays;
    return {((s.a[k].x * t + s.b[k].x) * t + s.c[k].x) * t + s.d[k].x,
            ((s.a[k].y * t + s.b[k].y) * t + s.c[k].y) * t + s.d[k].y};
}

static spline_xy seg_deriv(int k, float t) {
    const spline_coefs& s = spline_coef_arrays;
    return {(3.0f * s.a[k].x * t + 2.0f * s.b[k].x) * t + s.c[k].x,
            (3.0f * s.a[k].y * t + 2.0f * s.b[k].y) * t + s.c[k].y};
}

static int16_t put_tag(int i, uint16_t v) {
    const int16_t r = tag_put((int16_t)i, v);
    if (r == ST_OK && i > tag_high) tag_high = i;
    return r;
}

static void clear_tags_from(int from) {
    for (int i = from; i <= tag_high && i < LIM_STITCHES; ++i) tag_put((int16_t)i, 0);
    tag_high = -1;
}

// ---- the curve --------------------------------------------------------------

int16_t spline_leg_lengths(int16_t first, int16_t last) {
    if (last < first) return ST_OK;
    if (first < 1 || last >= LIM_POINTS) return ST_POINTS_FULL;
    for (int i = first; i <= last; ++i) {
        const float x = (float)pt_x(i), y = (float)pt_y(i);
        const float sum = x * x + y * y;
        spline_spans[i - first + 1] = std::sqrt(sum);
    }
    return ST_OK;
}

float spline_safe_div(float p, float q) {
    if (p == 0.0f) return 0.0f;
    if (q == 0.0f) return 1.0f;
    return p / q;
}

int16_t spline_coef_store(int16_t j, spline_xy a, spline_xy b, spline_xy c, spline_xy d) {
    if (j < 1 || j >= LIM_POINTS) return ST_POINTS_FULL;
    spline_coef_arrays.a[j] = a;
    spline_coef_arrays.b[j] = b;
    spline_coef_arrays.c[j] = c;
    spline_coef_arrays.d[j] = d;
    return ST_OK;
}

int16_t spline_coef_start(int16_t j, float* x, float* y) {
    if (j < 1 || j >= LIM_POINTS) return ST_POINTS_FULL;
    *x = spline_coef_arrays.d[j].x;
    *y = spline_coef_arrays.d[j].y;
    return ST_OK;
}

static spline_xy unit_of(int16_t first, int j) { return div_xy(vector_of(first, j), spline_spans[j]); }

// A segment from start with the tangents of its two ends.
static void hermite_segment(int16_t first, int j, spline_xy start) {
    const float s = spline_spans[j];
    const spline_xy v = vector_of(first, j);
    const spline_xy tj = spline_tangents[j], both = tj + spline_tangents[j + 1];
    const spline_xy a = div_xy(both - div_xy(scale_xy(2.0f, v), s), s * s);
    const spline_xy b = div_xy((div_xy(scale_xy(3.0f, v), s) - both) - tj, s);
    spline_coef_store((int16_t)j, a, b, tj, start);
}

// First segment with zero second derivative at its start.
static void natural_first_segment(int16_t first) {
    const float s = spline_spans[1];
    const spline_xy v = vector_of(first, 1), t2 = spline_tangents[2];
    const spline_xy a = div_xy(div_xy(t2 - div_xy(v, s), 2.0f), s * s);
    const spline_xy c = div_xy(div_xy(scale_xy(3.0f, v), s) - t2, 2.0f);
    spline_coef_store(1, a, {0.0f, 0.0f}, c, {0.0f, 0.0f});
}

// Last segment with zero second derivative at its end.
static void natural_last_segment(int16_t first, int m, spline_xy start) {
    const float s = spline_spans[m];
    const spline_xy v = vector_of(first, m), tm = spline_tangents[m];
    const spline_xy a = div_xy(div_xy(tm - div_xy(v, s), 2.0f), s * s);
    const spline_xy b = div_xy(scale_xy(NATURAL_END_WEIGHT, div_xy(v, s) - tm), s);
    spline_coef_store((int16_t)m, a, b, tm, start);
}

int16_t spline_coefficients(int16_t first, int16_t last, int16_t end_flag) {
    if (last < first) return ST_OK;
    if (first < 1 || last >= LIM_POINTS) return ST_POINTS_FULL;
    const int m = last - first + 1;
    if (m == 1) return spline_coef_store(1, {0.0f, 0.0f}, {0.0f, 0.0f}, unit_of(first, 1), {0.0f, 0.0f});

    for (int j = 2; j <= m; ++j)
        spline_tangents[j] = scale_xy(TANGENT_WEIGHT, unit_of(first, j - 1) + unit_of(first, j));
    const bool chord_ends = end_flag == 1;
    if (chord_ends) {
        spline_tangents[1] = unit_of(first, 1);
        spline_tangents[m + 1] = unit_of(first, m);
    }
    spline_xy start = {0.0f, 0.0f};
    for (int j = 1; j <= m; ++j) {
        if (chord_ends || (j > 1 && j < m))
            hermite_segment(first, j, start);
        else if (j == 1)
            natural_first_segment(first);
        else
            natural_last_segment(first, m, start);
        start = start + vector_of(first, j);
    }
    return ST_OK;
}

// ---- the point search ---------------------------------------------------------

int16_t spline_find_param(float* t, int16_t* k, float x0, float y0, float pitch, int16_t limit) {
    int16_t seg = *k;
    float tt = *t;
    if (limit > LIM_POINTS || seg < 1 || seg >= limit) return ST_CORRUPT;

    const spline_xy d0 = seg_deriv(seg, tt);
    if (!in_float_range(d0)) return ST_FLOAT_RANGE;
    float speed = length_f(d0);
    float dt = speed == 0.0f ? pitch : pitch / speed;
    float residual = NO_RESIDUAL_YET;

    for (int round = 0;; ++round) {
        if (std::fabs(residual) < NEWTON_TOLERANCE) {
            *t = tt + dt;
            *k = seg;
            return ST_OK;
        }
        if (round == SEARCH_ROUNDS) return ST_FLOAT_RANGE;
        while (tt + dt > spline_spans[seg]) {  // on into the next segment
            dt = tt + dt - spline_spans[seg];
            ++seg;
            tt = 0.0f;
            if (seg >= limit) {
                *t = dt;
                *k = seg;
                return ST_OK;
            }
        }
        const float t1 = tt + dt;
        speed = length_f(seg_deriv(seg, t1));
        const spline_xy q = seg_point(seg, t1);
        const spline_xy miss = {x0 - q.x, y0 - q.y};
        if (!in_float_range(miss)) return ST_FLOAT_RANGE;
        residual = length_f(miss) - pitch;
        dt = speed == 0.0f ? dt - residual : dt - residual / speed;
    }
}

// ---- the walk along a section -------------------------------------------------

static int16_t round_half_away(float v, int16_t* out) {
    const double h = v >= 0.0f ? (double)v + 0.5 : (double)v - 0.5;
    return fconv_trunc16(h, out);
}

// Folds the rounding error into the carry; a whole unit moves the step.
static void carry_unit(float exact, int16_t* step, float* carry) {
    *carry = *carry + (exact - (float)*step);
    if (*carry >= 1.0f) {
        *step = wrap16(*step + 1);
        *carry -= 1.0f;
    } else if (*carry <= -1.0f) {
        *step = wrap16(*step - 1);
        *carry += 1.0f;
    }
}

namespace {
struct section_walk {
    float pitch;
    uint16_t at;
    int16_t* count;
    int16_t x, y;    // integer position after the steps so far
    step_entry end;  // integer end of the section
};
}  // namespace

// The tag of the stitch before index i, element bits only; 0 when there is
// none or tagging is off.
static uint16_t tag_before(int i) {
    if (i - 1 < 0 || tag_inactive() != ST_OK) return 0;
    return (uint16_t)((uint16_t)tag_get((int16_t)(i - 1)) & TAG_ELEMENT_MASK);
}

// Remainder of at most half a pitch: merged into the last step, which is
// split in two halves when it grows beyond the longest stitch.
static int16_t tail_merge(section_walk& w, step_entry rest, uint16_t tail_tag) {
    int16_t& count = *w.count;
    int16_t result = ST_OK;
    int16_t r;
    if (count == 0) {
        result = ST_SHORT_SECTION;
        step_table[0] = {0, 0};
        if ((r = put_tag(w.at, tail_tag)) != ST_OK) return r;
        count = 1;
    }
    step_entry& last = step_table[count - 1];
    const step_entry merged = {wrap16(last.dx + rest.dx), wrap16(last.dy + rest.dy)};
    if (length_i(merged) <= (float)max_stitch_length) {
        last = merged;
        r = put_tag(w.at + count - 1, tail_tag);
        return r != ST_OK ? r : result;
    }
    if (count + 1 >= LIM_STEPS) return ST_CURVE_STEPS;
    const step_entry half = {(int16_t)(merged.dx / 2), (int16_t)(merged.dy / 2)};
    last = half;
    if ((r = put_tag(w.at + count - 1, tag_before(w.at + count - 1))) != ST_OK) return r;
    step_table[count] = {wrap16(merged.dx - half.dx), wrap16(merged.dy - half.dy)};
    if ((r = put_tag(w.at + count, tail_tag)) != ST_OK) return r;
    count++;
    return result;
}

// Remainder up to one and a half pitches: one more step.
static int16_t tail_one(section_walk& w, step_entry rest, uint16_t tail_tag) {
    int16_t& count = *w.count;
    if (count + 1 >= LIM_STEPS) return ST_CURVE_STEPS;
    step_table[count] = rest;
    int16_t r = put_tag(w.at + count, tail_tag);
    if (r != ST_OK) return r;
    count++;
    return w.at + count >= LIM_STITCHES ? ST_STITCHES_FULL : ST_OK;
}

// A longer remainder: n equal steps and the division's remainder.
static int16_t tail_divide(section_walk& w, step_entry rest, float r, uint16_t tail_tag) {
    int16_t& count = *w.count;
    const float per_pitch = r / w.pitch;
    int32_t n = 2;
    if (!(per_pitch < 2.0f)) {
        int16_t st = fconv_trunc32((double)per_pitch + 0.5, &n);
        if (st != ST_OK) return st;
    }
    while (count + n < LIM_STEPS && r / (float)n > (float)max_stitch_length) ++n;
    if (count + n >= LIM_STEPS) return ST_CURVE_STEPS;
    if (w.at + count + n >= LIM_STITCHES) return ST_STITCHES_FULL;
    const step_entry part = {(int16_t)(rest.dx / n), (int16_t)(rest.dy / n)};
    for (int32_t i = 0; i < n; ++i) {
        step_table[count] = part;
        int16_t st = put_tag(w.at + count, tag_current());
        if (st != ST_OK) return st;
        count++;
    }
    const step_entry left = {wrap16(rest.dx - n * part.dx), wrap16(rest.dy - n * part.dy)};
    if (left.dx == 0 && left.dy == 0) return ST_OK;
    step_table[count] = left;
    int16_t st = put_tag(w.at + count, tail_tag);
    if (st != ST_OK) return st;
    count++;
    return ST_OK;
}

// Closes the section from the position reached onto its exact end.
static int16_t section_tail(section_walk& w) {
    const step_entry rest = {wrap16(w.end.dx - w.x), wrap16(w.end.dy - w.y)};
    const float r = length_i(rest);
    const uint16_t tail_tag = tag_current();
    if (*w.count >= LIM_STEPS) return ST_CURVE_STEPS;
    if (r <= w.pitch / 2.0f) return tail_merge(w, rest, tail_tag);
    if (r <= TAIL_ONE_STEP * w.pitch) return tail_one(w, rest, tail_tag);
    return tail_divide(w, rest, r, tail_tag);
}

int16_t spline_stitch_section(float pitch, uint16_t at, int16_t first, int16_t last, int16_t* count, int16_t tagging,
                              uint16_t* marker) {
    *marker = 0xFFFF;
    if (last >= first && (first < 1 || last >= LIM_POINTS)) return ST_POINTS_FULL;
    if (*count < 0) return ST_FAIL;
    const int16_t m = (int16_t)(last >= first ? last - first + 1 : 0);
    section_walk w{pitch, at, count, 0, 0, section_end_point(first, last)};
    float t = 0.0f, carry_x = 0.0f, carry_y = 0.0f;
    int16_t k = 1;
    spline_xy prev = {0.0f, 0.0f};

    while (k <= m) {  // every round adds a step, so the step table bounds it
        const int16_t k0 = k;
        int16_t r = spline_find_param(&t, &k, prev.x, prev.y, pitch, (int16_t)(m + 1));
        if (r != ST_OK) return r;
        // A point exactly at t = 0 is the start of segment k: it stays there.
        if (t == 0.0f) *marker = 1;
        if (k >= m + 1) {  // the curve ends before another whole pitch
            if ((r = put_tag(at + *count, tag_current())) != ST_OK) return r;
            if (tagging == 1 &&
                (r = spline_tag_points((int16_t)(at + *count), k0, m, w.x, w.y, w.end.dx, w.end.dy)) != ST_OK)
                return r;
            break;
        }
        const spline_xy q = seg_point(k, t), exact = q - prev;
        step_entry step;
        if ((r = round_half_away(exact.x, &step.dx)) != ST_OK) return r;
        if ((r = round_half_away(exact.y, &step.dy)) != ST_OK) return r;
        if (*count >= LIM_STEPS) return ST_CURVE_STEPS;
        carry_unit(exact.x, &step.dx, &carry_x);
        carry_unit(exact.y, &step.dy, &carry_y);
        step_table[*count] = step;
        const int16_t x0 = w.x, y0 = w.y;
        w.x = wrap16(w.x + step.dx);
        w.y = wrap16(w.y + step.dy);
        const int index = at + *count;
        if (index >= LIM_STITCHES) return ST_STITCHES_FULL;
        if ((r = put_tag(index, tag_current())) != ST_OK) return r;
        if (tagging == 1 && (r = spline_tag_points((int16_t)index, k0, k, x0, y0, w.x, w.y)) != ST_OK) return r;
        ++*count;
        prev = q;
    }
    return section_tail(w);
}

int16_t spline_tag_points(int16_t index, int16_t first_point, int16_t end_point, int16_t x0, int16_t y0, int16_t x1,
                          int16_t y1) {
    if (end_point > LIM_POINTS - 1) end_point = LIM_POINTS - 1;  // control point j starts segment j + 1
    for (int j = first_point; j < end_point; ++j) {
        tag_current_next();
        const int16_t current = (int16_t)tag_current();
        if (current < 0) return current == ST_FAIL ? ST_OK : ST_MARK_NOT_AFTER_FEED;
        if (j < 1) continue;
        float px, py;
        spline_coef_start((int16_t)(j + 1), &px, &py);  // control point j starts segment j + 1
        int16_t ix, iy;
        int16_t r = fconv_trunc16(px, &ix);
        if (r == ST_OK) r = fconv_trunc16(py, &iy);
        if (r != ST_OK) return r;
        if (geo_value_between(x0, x1, ix) || geo_value_between(y0, y1, iy)) {
            r = put_tag(index, (uint16_t)current);
            if (r != ST_OK) return r;
        }
    }
    return ST_OK;
}

// ---- trial run and even pitch ---------------------------------------------------

int16_t spline_section_length(uint16_t at, int16_t pitch, int16_t first, int16_t last, int16_t end_flag, float* length,
                              int16_t tagging) {
    (void)end_flag;  // the curve is already laid; the walk does not need it
    int16_t count = 0;
    uint16_t marker;
    const int16_t r = spline_stitch_section((float)pitch, at, first, last, &count, tagging, &marker);
    if (r == ST_SHORT_SECTION) {
        *length = length_i(section_end_point(first, last));
        return r;
    }
    if (r != ST_OK) return r;
    if (count < 1) return ST_FAIL;  // the tail always leaves a step
    // Every full step of the trial counts as exactly one pitch.
    float total = length_i(step_table[count - 1]);
    if (count >= 2) total = total + length_i(step_table[count - 2]);
    if (count > 2) total = total + (float)(count - 2) * (float)pitch;
    *length = total;
    return ST_OK;
}

int16_t spline_stitch_count(uint16_t at, int16_t first, int16_t last, int16_t pitch, int16_t end_flag, int16_t* count,
                            float* length, int16_t tagging, float* even_pitch) {
    float total = 0.0f;
    int16_t r = spline_section_length(at, pitch, first, last, end_flag, &total, tagging);
    const float nominal = (float)pitch;
    if (r == ST_SHORT_SECTION) {
        *count = 1;
        *length = total;
        *even_pitch = nominal;
        return ST_OK;
    }
    if (r != ST_OK) return r;
    int32_t n;
    if ((r = fconv_trunc32((double)(total / nominal) + PITCH_ROUND_UP, &n)) != ST_OK) return r;
    if (n == 0) n = 1;
    float p = total / (float)n;
    while (p > (float)max_stitch_length) {
        if (n >= LIM_STEPS) return ST_CURVE_STEPS;  // the walk could not hold them either
        ++n;
        p = total / (float)n;
    }
    if (n > LIM_STEPS) return ST_CURVE_STEPS;
    *count = (int16_t)n;
    *length = total;
    *even_pitch = p;
    return ST_OK;
}

// ---- the driver -----------------------------------------------------------------

// The section from first ends at the first marked corner, else at n - 1.
static int16_t section_last(int16_t first, int16_t n) {
    for (int i = first; i < n; ++i)
        if (corner_marks[i] != 0) return (int16_t)i;
    return (int16_t)(n - 1);
}

// One section from at: the next write position or a negative status;
// *write_failed tells a failed record write from the others.
static int16_t stitch_one_section(int16_t flags, int16_t code_minus_1, int16_t pitch, uint16_t at, int16_t width,
                                  int16_t zigzag_kind, int16_t first, int16_t last, int16_t end_flag, int16_t tagging,
                                  bool* write_failed) {
    int16_t r = spline_leg_lengths(first, last);
    if (r == ST_OK) r = spline_coefficients(first, last, end_flag);
    if (r != ST_OK) return r;

    const uint16_t start_tag = tag_current();
    tag_high = -1;
    int16_t estimate;
    float length, even_pitch;
    r = spline_stitch_count(at, first, last, pitch, end_flag, &estimate, &length, tagging, &even_pitch);
    if (r < 0) return r;
    tag_set_current(start_tag);

    int16_t count = 0;
    uint16_t marker;
    r = spline_stitch_section(even_pitch, at, first, last, &count, tagging, &marker);
    if (r == ST_OK && (flags & GF_ZIGZAG) != 0) {
        if (zigzag_kind == 2 || zigzag_kind == 3)
            r = step_zigzag_all_double((int16_t)at, first, width, &count, start_tag);
        else
            r = step_zigzag_all((int16_t)at, first, width, &count, start_tag);
    }
    if (r < 0 && r != ST_SHORT_SECTION) return r;

    tagging_flags |= TAGGING_SUSPENDED;
    const int16_t next = step_write_stitches(at, count, (int8_t)code_minus_1);
    tagging_flags &= (uint8_t)~TAGGING_SUSPENDED;
    if (next < 0) {
        *write_failed = true;
        return next;
    }
    clear_tags_from(next);
    return next;
}

int16_t spline_stitch_sections(int16_t flags, int16_t code_minus_1, int16_t pitch, int16_t n, uint16_t at,
                               int16_t width, int16_t zigzag_kind, int16_t closed, int16_t tagging) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    geo_points_save_alt(n);
    for (int16_t first = 1;;) {  // first grows every round, up to n
        const int16_t last = section_last(first, n);
        const int16_t end_flag = (first == 1 && last == n - 1) ? closed : 0;
        bool write_failed = false;
        const int16_t r = stitch_one_section(flags, code_minus_1, pitch, at, width, zigzag_kind, first, last, end_flag,
                                             tagging, &write_failed);
        if (r < 0) {
            if (write_failed) geo_points_restore_alt(n);
            return r;
        }
        at = (uint16_t)r;
        if (tagging == 1) tag_current_next();
        if (last >= n - 1) {
            if (tagging == 1) tag_current_prev();
            geo_points_restore_alt(n);
            return (int16_t)at;
        }
        first = (int16_t)(last + 1);
    }
}
