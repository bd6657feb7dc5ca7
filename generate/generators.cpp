// generators.cpp -- the stitch generators of free stitches, feeds and
// straight lines, the connecting move between passes, and what every pass
// loop shares: the pass count, the safe tack arguments, the parking of
// a pending value, the tacks and overlap of a pass, and the approach feed
// and tacks of an offset.
//
// Invariant: a generator stores word 0 only when it succeeds (the offset
// arcs and circles also after each insertion); on an error it returns the
// status at once.  Only a negative result of a routine it calls is an
// error: a next index of 0 is a valid position.
#include "generate/generators.h"

#include "frame/host.h"
#include "generate/gen_pass.h"
#include "generate/geo_base.h"
#include "generate/geometry.h"
#include "generate/pitch.h"
#include "generate/tack.h"
#include "pattern/stitch.h"

uint8_t value_parked;

// A result of 0 or more is the next write position; a negative one is returned.
static int16_t store_write_position(int16_t next) {
    if (next < 0) return next;
    pw_set(PW_STITCH_COUNT, (uint16_t)next);
    return ST_OK;
}

int16_t gen_free_stitch(gen_args a) {
    int16_t dx = pt_x(1), dy = pt_y(1);
    float length = (float)geo_hypot_f(dx, dy);
    if (length > max_stitch_length) return ST_TOO_LONG;
    step_table[0] = {dx, dy};
    return store_write_position(step_write_stitches(pw(PW_STITCH_COUNT), 1, (int8_t)a.code_minus_1));
}

int16_t gen_feed(gen_args) {
    int16_t steps = step_split_move(SC_FEED, MAX_FEED_STEP, pt_x(1), pt_y(1));
    if (steps < 0) return steps;
    return store_write_position(step_write_feeds(pw(PW_STITCH_COUNT), steps));
}

int16_t gen_write_move(int16_t dx, int16_t dy, int8_t code, uint16_t pitch, uint16_t feed_pitch,
                       uint16_t code_minus_1, uint16_t at) {
    const uint16_t step = code == SC_FEED ? feed_pitch : pitch;
    int16_t n = step_split_move((uint8_t)code, step, dx, dy);
    if (n < 0) return n;
    if (code == SC_FEED) return step_write_feeds_after_trim(at, (int16_t)at, (uint16_t)n);
    return step_write_stitches(at, n, (int8_t)code_minus_1);
}

// ---- what the pass loops share ----------------------------------------------

int16_t gen_pass_count(const gen_args& a) { return gen_is_multi(a) ? a.passes : 1; }

// The walk hands the count byte on unsigned; it is a signed byte.
static void tack_pair(int16_t* count, int16_t* strokes) {
    *count = (int8_t)(uint8_t)*count;
    *strokes = tack_runs(*count, *strokes);
    if (*count < 0) *count = 0;
}

void gen_tack_args(gen_args* a) {
    tack_pair(&a->start_count, &a->start_strokes);
    tack_pair(&a->end_count, &a->end_strokes);
    tack_pair(&a->overlap_count, &a->overlap_strokes);
}

void gen_negate_width(gen_args* a) {
    if (a->zigzag_kind == 1 || a->zigzag_kind == 3) a->zigzag_width = gen_wrap(-a->zigzag_width);
}

static void park_value(bool park) {
    value_parked = 0;
    if (park && value_latched == 1) {
        value_parked = 1;
        value_latched = 0;
    }
}

void gen_park_value(const gen_args& a) { park_value(a.start_strokes != 0); }

int16_t gen_pass_tacks(const gen_args& a, int16_t first, int16_t* at, bool with_overlap, gen_shift* shift) {
    const int16_t limit = *at;
    *shift = gen_shift{0, 0};
    int16_t shape_first = first;
    int16_t r = tack_apply(a.flags, first, at, limit, a.start_count, a.end_count, a.start_strokes, a.end_strokes,
                           &shift->x, &shift->y, &shape_first);
    if (r < 0 || !with_overlap) return r;
    // The overlap's lengths count from first, its copies from the shape.
    return tack_apply_overlap(a.flags, first, at, limit, a.overlap_count, a.overlap_strokes, &shift->x, &shift->y,
                              shape_first);
}

int16_t gen_pass_connect(const gen_args& a, int16_t mx, int16_t my, gen_shift shift, int16_t* at) {
    const int16_t dx = gen_wrap(mx - shift.x), dy = gen_wrap(my - shift.y);
    if (dx == 0 && dy == 0) return ST_OK;
    const int8_t code = (a.flags & GF_SEWN_LINK) ? SC_STITCH : SC_FEED;
    int16_t r = gen_write_move(dx, dy, code, (uint16_t)a.pitch, MAX_FEED_STEP, (uint16_t)a.code_minus_1,
                               (uint16_t)*at);
    if (r < 0) return r;
    *at = r;
    return ST_OK;
}

int16_t gen_pass_advance(gen_args* a, int16_t mx, int16_t my, gen_shift shift, int16_t* at, int16_t* d) {
    int16_t r = gen_pass_connect(*a, mx, my, shift, at);
    if (r < 0) return r;
    *d = gen_wrap(*d + a->distance);
    if (gen_is_back(*a) && gen_has_zigzag(*a) && gen_is_one_sided_kind(a->zigzag_kind))
        a->zigzag_width = gen_wrap(-a->zigzag_width);
    return ST_OK;
}

int16_t gen_offset_approach(int16_t ox, int16_t oy, int16_t* at) {
    park_value(true);
    int16_t r = gen_feed_before(ox, oy, *at, *at, 0);
    if (r < 0) return r;
    *at = r;
    return ST_OK;
}

void gen_offset_hand_back(const gen_args& a) {
    if (a.start_strokes == 0 && value_parked == 1) {
        value_latched = 1;
        value_parked = 0;
    }
}

int16_t gen_offset_tacks(const gen_args& a, int16_t first, int16_t* at, bool with_overlap, bool store_each) {
    int16_t shape_first = first;
    if (a.flags & GF_TACK) {
        int16_t r = tack_insert(first, first, (int16_t)(*at - 1), a.start_count, a.end_count, a.start_strokes,
                                a.end_strokes, &shape_first);
        if (r < 0) return r;
        *at = r;
        if (store_each) pw_set(PW_STITCH_COUNT, (uint16_t)*at);
    }
    if (with_overlap && (a.flags & GF_OVERLAP)) {
        // The copies start where the shape itself now begins, after any
        // start tack; the count is not lowered to the pass's length.
        int16_t r = tack_insert_overlap(shape_first, (int16_t)(*at - 1), a.overlap_count, a.overlap_strokes);
        if (r < 0) return r;
        *at = r;
        if (store_each) pw_set(PW_STITCH_COUNT, (uint16_t)*at);
    }
    return ST_OK;
}

// ---- straight lines -------------------------------------------------------------

// The steps of one pass along e_1 into the step table: the count, or a
// negative status.  The width is already negated for kinds 1 and 3.
static int16_t line_steps(const gen_args& a, int16_t dx, int16_t dy) {
    if (!gen_has_zigzag(a)) return step_split_move(SC_STITCH, (uint16_t)a.pitch, dx, dy);
    uint16_t count = 0;
    int16_t r = gen_is_alternating(a.zigzag_kind)
                    ? step_zigzag_alt(a.zigzag_width, (uint16_t)a.zigzag_pitch, dx, dy, &count)
                    : step_zigzag_side(a.zigzag_width, (uint16_t)a.zigzag_pitch, dx, dy, &count);
    if (r != ST_OK) return r;
    return (int16_t)count;
}

static int16_t line_write(const gen_args& a, int16_t n, bool backward, int16_t* at) {
    const int8_t code = (int8_t)a.code_minus_1;
    int16_t r = backward ? step_write_stitches_reversed((uint16_t)*at, n, code)
                         : step_write_stitches((uint16_t)*at, n, code);
    if (r < 0) return r;
    *at = r;
    return ST_OK;
}

// Every pass sews the same steps; the passes move apart because every
// connecting move adds the same sideways offset.
int16_t gen_line(gen_args a) {
    gen_tack_args(&a);
    int16_t at = pw_i(PW_STITCH_COUNT);
    const int16_t passes = gen_pass_count(a);
    const int16_t ex = pt_x(1), ey = pt_y(1);
    if (ex == 0 && ey == 0) return ST_OK;
    gen_negate_width(&a);
    for (int k = 1; k <= passes; ++k) {
        gen_park_value(a);
        const int16_t first = at;
        int16_t n = line_steps(a, ex, ey);
        if (n < 0) return n;
        int16_t r = line_write(a, n, gen_is_back(a) && k % 2 == 0, &at);
        if (r < 0) return r;
        gen_shift shift;
        r = gen_pass_tacks(a, first, &at, false, &shift);
        if (r < 0) return r;
        if (k == passes) break;
        // Mode 't' goes back to the start shifted sideways, mode 's' straight
        // across to the shifted end (or, after an even pass, the start).
        r = gen_is_back(a) ? geo_perp_offset_end(a.distance, ex, ey) : geo_perp_offset(a.distance, ex, ey);
        if (r < 0) return r;
        r = gen_pass_connect(a, gen_wrap(offset_x - ex), gen_wrap(offset_y - ey), shift, &at);
        if (r < 0) return r;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    return ST_OK;
}

int16_t gen_line_offset(gen_args a) {
    gen_tack_args(&a);
    int16_t at = pw_i(PW_STITCH_COUNT);
    const int16_t ex = pt_x(1), ey = pt_y(1);
    if (ex == 0 && ey == 0) return ST_OK;
    int16_t r = geo_perp_offset(a.distance, ex, ey);
    if (r < 0) return r;
    r = gen_offset_approach(offset_x, offset_y, &at);
    if (r < 0) return r;
    gen_offset_hand_back(a);
    const int16_t first = at;
    gen_negate_width(&a);
    int16_t n = line_steps(a, ex, ey);
    if (n < 0) return n;
    r = line_write(a, n, false, &at);
    if (r < 0) return r;
    r = gen_offset_tacks(a, first, &at, false, false);
    if (r < 0) return r;
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    return ST_OK;
}

// ---- the generator table ----------------------------------------------------------

// Scanned in this order; each letter and mode occurs once.  There is no row
// for a free stitch in modes 's', 't', 'u', nor a feed of another letter.
const gen_row gen_table[] = {
    {'b', GEN_MODE_FEED, gen_feed},
    {'a', GEN_MODE_SINGLE, gen_free_stitch},
    {'b', GEN_MODE_SINGLE, gen_line},
    {'f', GEN_MODE_SINGLE, gen_polyline},
    {'g', GEN_MODE_SINGLE, gen_polyline_even},
    {'d', GEN_MODE_SINGLE, gen_circle},
    {'c', GEN_MODE_SINGLE, gen_arc},
    {'e', GEN_MODE_SINGLE, gen_spline},
    {'b', GEN_MODE_BACK, gen_line},
    {'f', GEN_MODE_BACK, gen_polyline},
    {'g', GEN_MODE_BACK, gen_polyline_even},
    {'d', GEN_MODE_BACK, gen_circle},
    {'c', GEN_MODE_BACK, gen_arc},
    {'e', GEN_MODE_BACK, gen_spline},
    {'b', GEN_MODE_SAME, gen_line},
    {'f', GEN_MODE_SAME, gen_polyline},
    {'g', GEN_MODE_SAME, gen_polyline_even},
    {'d', GEN_MODE_SAME, gen_circle},
    {'c', GEN_MODE_SAME, gen_arc},
    {'e', GEN_MODE_SAME, gen_spline},
    {'b', GEN_MODE_OFFSET, gen_line_offset},
    {'f', GEN_MODE_OFFSET, gen_polyline_offset},
    {'g', GEN_MODE_OFFSET, gen_polyline_even_offset},
    {'d', GEN_MODE_OFFSET, gen_circle_offset},
    {'c', GEN_MODE_OFFSET, gen_arc_offset},
    {'e', GEN_MODE_OFFSET, gen_spline_offset},
    {-1, -1, nullptr},
};
