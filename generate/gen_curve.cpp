// gen_curve.cpp -- the generators of polylines, even-pitch polylines and
// splines: single stitching, multiple passes in the same direction or back
// and forth, and the offset copy, with the zigzag pass of a polyline.
//
// Invariant: every later pass is derived from the element's own shape
// (put back from point_backup) offset by d = (k - 1) * distance, never from
// the pass before; a shape that gives no direction to offset (a zero first
// vector of an open shape, an all-zero shape) is refused with -36 before the
// pass is written.  Only the first pass advances the current tag point by
// point.
#include "frame/host.h"
#include "generate/curve.h"
#include "generate/gen_pass.h"
#include "generate/generators.h"
#include "generate/geo_base.h"
#include "generate/geometry.h"
#include "generate/pitch.h"
#include "generate/spline.h"
#include "pattern/tags.h"

namespace {

enum curve_kind { POLYLINE, POLYLINE_EVEN, SPLINE };

}  // namespace

int16_t gen_polyline_zigzag_pass(int16_t n, int16_t at, uint16_t code_minus_1, int16_t tagging,
                                 int16_t zigzag_kind, int16_t zigzag_width, uint16_t zigzag_pitch) {
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    const bool alternating = gen_is_alternating(zigzag_kind);
    if (zigzag_kind == 1 || zigzag_kind == 3) zigzag_width = gen_wrap(-zigzag_width);
    // Each segment on its own, so that every vertex is a needle drop.
    for (int16_t k = 1; k < n; ++k) {
        uint16_t count = 0;
        int16_t r = alternating ? step_zigzag_alt(zigzag_width, zigzag_pitch, pt_x(k), pt_y(k), &count)
                                : step_zigzag_side(zigzag_width, zigzag_pitch, pt_x(k), pt_y(k), &count);
        if (r != ST_OK) return r;
        r = step_write_stitches((uint16_t)at, (int16_t)count, (int8_t)code_minus_1);
        if (r < 0) return r;
        at = r;
        if (tagging == 1) tag_current_next();
    }
    if (tagging == 1) tag_current_prev();
    return at;
}

static gen_point points_sum(int16_t n) { return {geo_points_sum_x(n), geo_points_sum_y(n)}; }

// Entry n-1 := minus the sum of entries 0 .. n-2: the shape closes exactly.
static void close_shape(int16_t n) {
    const gen_point s = points_sum((int16_t)(n - 1));
    pt_set(n - 1, gen_wrap(-s.x), gen_wrap(-s.y));
}

// One pass of the shape in the point list from at: the next index, or a
// negative status.  p is the division pitch of the even polyline and spline.
static int16_t curve_pass(curve_kind kind, const gen_args& a, int16_t p, int16_t at, bool closed, int16_t tagging) {
    const int16_t n = a.n;
    switch (kind) {
    case POLYLINE:
        if (gen_has_zigzag(a))
            return gen_polyline_zigzag_pass(n, at, (uint16_t)a.code_minus_1, tagging, a.zigzag_kind, a.zigzag_width,
                                            (uint16_t)a.zigzag_pitch);
        return gen_polyline_segments((uint16_t)a.pitch, n, (uint16_t)at, (uint8_t)a.code_minus_1, 1, tagging);
    case POLYLINE_EVEN:
        return gen_polyline_even_pass(a.flags, (uint16_t)a.code_minus_1, p, (uint16_t)n, (uint16_t)at,
                                      a.zigzag_width, a.zigzag_kind, tagging);
    case SPLINE:
        return spline_stitch_sections(a.flags, (uint16_t)a.code_minus_1, p, n, (uint16_t)at, a.zigzag_width,
                                      a.zigzag_kind, closed ? 1 : 0, tagging);
    }
    return ST_FAIL;
}

// The even polyline and the spline zigzag inside their division: their
// width is negated here for kinds 1 and 3, and they divide at the zigzag
// pitch.  The polyline's zigzag pass does both itself.
static int16_t curve_prepare_zigzag(curve_kind kind, gen_args* a) {
    if (kind == POLYLINE) return a->pitch;
    if (!gen_has_zigzag(*a)) return a->pitch;
    gen_negate_width(a);
    return a->zigzag_pitch;
}

static bool overlap_asked(const gen_args& a) { return a.overlap_strokes != 0 && a.overlap_count > 0; }

// The start displacement of an open shape offset by d: the offset of its
// first vector.  A zero first vector has none (-36).
static int16_t open_start(int16_t d) {
    if (geo_perp_offset(d, pt_x(1), pt_y(1)) < 0) return ST_BAD_DIRECTION;
    return ST_OK;
}

// The element's own shape offset by d into the point list, with its start
// displacement in offset_x, offset_y.
static int16_t curve_offset_shape(curve_kind kind, int16_t d, int16_t n, bool closed) {
    if (closed) {
        int16_t r = geo_offset_closing_corner(d, n);
        if (r < 0) return r;
        r = geo_offset_polyline(d, n, offset_x, offset_y);
        if (r < 0) return r;
        if (kind == SPLINE && (r = geo_check_first_vector()) < 0) {
            geo_points_restore(n);
            return r;
        }
        close_shape(n);
        return ST_OK;
    }
    int16_t r = open_start(d);
    if (r < 0) return r;
    return kind == SPLINE ? geo_offset_polyline_marked(d, n) : geo_offset_polyline(d, n, offset_x, offset_y);
}

static int16_t curve_passes(curve_kind kind, gen_args a) {
    gen_tack_args(&a);
    const int16_t n = a.n;
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    int16_t at = pw_i(PW_STITCH_COUNT);
    const int16_t passes = gen_pass_count(a);
    const bool back = gen_is_back(a);
    int16_t d = a.distance;
    geo_points_save(n);
    gen_point shape_sum = points_sum(n);
    const bool closed = geo_is_closed(shape_sum.x, shape_sum.y, (int16_t)(n - 1)) == 0;
    if (!closed && overlap_asked(a)) return ST_OVERLAP_OPEN;
    gen_point start = {0, 0};  // the start displacement of the current pass's shape
    int16_t tagging = 1;
    const int16_t p = curve_prepare_zigzag(kind, &a);

    for (int k = 1; k <= passes; ++k) {
        const bool backward = back && k % 2 == 0;
        if (backward) {
            geo_points_reverse(n);
            if (kind == SPLINE) geo_marks_reverse(n);
        }
        gen_park_value(a);
        const int16_t first = at;
        int16_t r = curve_pass(kind, a, p, at, closed, tagging);
        if (backward && kind == SPLINE) geo_marks_reverse(n);  // the element's own marks again
        if (r < 0) return r;
        at = r;
        tagging = 0;
        gen_shift shift;
        r = gen_pass_tacks(a, first, &at, true, &shift);
        if (r < 0) return r;
        if (k == passes) break;

        const gen_point pass_end = points_sum(n);  // of the shape just sewn
        geo_points_restore(n);
        r = curve_offset_shape(kind, d, n, closed);
        if (r < 0) return r;
        const gen_point o = {offset_x, offset_y};
        gen_point move;
        if (closed) {  // every pass ends at its start vertex
            move = {gen_wrap(o.x - start.x), gen_wrap(o.y - start.y)};
        } else if (back) {
            const gen_point new_sum = points_sum(n);
            if (backward)  // ended at its start; the next runs forward
                move = {gen_wrap(o.x - start.x), gen_wrap(o.y - start.y)};
            else  // ended at its end; the next runs backwards from the new end
                move = {gen_wrap(new_sum.x + o.x - start.x - shape_sum.x),
                        gen_wrap(new_sum.y + o.y - start.y - shape_sum.y)};
            shape_sum = new_sum;
        } else {
            move = {gen_wrap(o.x - start.x - pass_end.x), gen_wrap(o.y - start.y - pass_end.y)};
        }
        start = o;
        r = gen_pass_advance(&a, move.x, move.y, shift, &at, &d);
        if (r < 0) return r;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    return ST_OK;
}

int16_t gen_polyline(gen_args a) { return curve_passes(POLYLINE, a); }
int16_t gen_polyline_even(gen_args a) { return curve_passes(POLYLINE_EVEN, a); }
int16_t gen_spline(gen_args a) { return curve_passes(SPLINE, a); }

// ---- offsets ------------------------------------------------------------------

// The offset shape in place of the element's own; its start displacement O
// was taken before the approach feed.
static int16_t curve_offset_in_place(curve_kind kind, int16_t d, int16_t n, bool closed, gen_point o) {
    if (kind == POLYLINE) {
        int16_t r = geo_offset_polyline(d, n, o.x, o.y);
        if (r < 0) return r;
        if (closed) close_shape(n);
        return ST_OK;
    }
    if (!closed) return geo_offset_polyline_marked(d, n);
    int16_t r = geo_offset_polyline(d, n, o.x, o.y);
    if (r < 0) return r;
    if ((r = geo_check_first_vector()) < 0) {
        geo_points_restore(n);
        return r;
    }
    close_shape(n);
    return ST_OK;
}

static int16_t curve_offset(curve_kind kind, gen_args a) {
    gen_tack_args(&a);
    const int16_t n = a.n;
    if (n > LIM_POINTS) return ST_POINTS_FULL;
    int16_t at = pw_i(PW_STITCH_COUNT);
    geo_points_save(n);
    const gen_point sum = points_sum(n);
    const int16_t p = curve_prepare_zigzag(kind, &a);
    const bool closed = geo_is_closed(sum.x, sum.y, (int16_t)(n - 1)) == 0;
    int16_t r;
    if (closed) {
        // The element's own shape closes exactly before it is offset.
        pt_set(n - 1, gen_wrap(pt_x(n - 1) - sum.x), gen_wrap(pt_y(n - 1) - sum.y));
        r = geo_offset_closing_corner(a.distance, n);
    } else {
        if (overlap_asked(a)) return ST_OVERLAP_OPEN;
        r = open_start(a.distance);
    }
    if (r < 0) return r;
    const gen_point o = {offset_x, offset_y};

    r = gen_offset_approach(o.x, o.y, &at);
    if (r < 0) return r;
    r = curve_offset_in_place(kind, a.distance, n, closed, o);
    if (r < 0) return r;
    gen_offset_hand_back(a);

    const int16_t first = at;
    r = curve_pass(kind, a, p, at, closed, 1);
    if (r < 0) return r;
    at = r;
    r = gen_offset_tacks(a, first, &at, true, false);
    if (r < 0) return r;
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    return ST_OK;
}

int16_t gen_polyline_offset(gen_args a) { return curve_offset(POLYLINE, a); }
int16_t gen_polyline_even_offset(gen_args a) { return curve_offset(POLYLINE_EVEN, a); }
int16_t gen_spline_offset(gen_args a) { return curve_offset(SPLINE, a); }
