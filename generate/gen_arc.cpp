// gen_arc.cpp -- the generators of arcs and circles through three points:
// single stitching, multiple passes in the same direction or back and
// forth, and the offset copy, with the reversed zigzag of the backward
// passes.
//
// Invariant: every later pass is the element's own arc shifted radially by
// the accumulated distance about the centre of the first pass, and sewn
// with the first pass's turn (arc_keep_centre = 1 only while such a pass is
// set up and stitched).  A later pass whose shifted points change their
// order, and an offset shifted through the centre, are refused with -71
// before they are written.
#include "frame/host.h"
#include "generate/arc.h"
#include "generate/gen_pass.h"
#include "generate/generators.h"
#include "generate/geometry.h"
#include "generate/pitch.h"

namespace {

struct arc_centre {
    double x, y, radius;
};

}  // namespace

static int64_t negated(int64_t v) { return (int64_t)(0 - (uint64_t)v); }

// The zigzag of a backward pass: the three points laid out along the
// backward travel, sewn with the opposite turn about the kept centre.
static int16_t zigzag_reversed(bool circle, uint8_t code_minus_1, uint16_t zigzag_kind, int16_t zigzag_pitch,
                               uint16_t at, uint16_t zigzag_width) {
    const int16_t x0 = pt_x(0), y0 = pt_y(0);
    const int16_t x1 = gen_wrap(x0 + pt_x(1)), y1 = gen_wrap(y0 + pt_y(1));
    const int16_t x2 = gen_wrap(x1 + pt_x(2)), y2 = gen_wrap(y1 + pt_y(2));
    // The arc from its end back to its start; the circle from its start
    // round the other way, through the third point and then the second.
    const int16_t p[6] = {circle ? x0 : x2, circle ? y0 : y2, circle ? x2 : x1,
                          circle ? y2 : y1, circle ? x1 : x0, circle ? y1 : y0};
    for (int i = 0; i < 6; ++i) arc_points[i] = p[i];
    arc_turn = negated(arc_turn);
    int16_t r = circle ? arc_circle_stitch_zigzag(at, code_minus_1, p[0], p[1], p[2], p[3], p[4], p[5],
                                                  (int16_t)zigzag_kind, (double)zigzag_pitch, (int16_t)zigzag_width)
                       : arc_stitch_zigzag(at, code_minus_1, p[0], p[1], p[2], p[3], p[4], p[5], (int16_t)zigzag_kind,
                                           (double)zigzag_pitch, (int16_t)zigzag_width);
    arc_turn = negated(arc_turn);
    return r;
}

int16_t arc_zigzag_reversed(uint8_t code_minus_1, uint16_t zigzag_kind, int16_t zigzag_pitch, uint16_t at,
                            uint16_t zigzag_width) {
    return zigzag_reversed(false, code_minus_1, zigzag_kind, zigzag_pitch, at, zigzag_width);
}

int16_t arc_circle_zigzag_reversed(uint8_t code_minus_1, uint16_t zigzag_kind, int16_t zigzag_pitch, uint16_t at,
                                   uint16_t zigzag_width) {
    return zigzag_reversed(true, code_minus_1, zigzag_kind, zigzag_pitch, at, zigzag_width);
}

// One pass from the point list at *at; backward runs it from its end.
static int16_t arc_pass(const gen_args& a, bool circle, bool backward, int16_t* at) {
    const uint8_t code = (uint8_t)a.code_minus_1;
    if (gen_has_zigzag(a)) {
        const uint16_t kind = (uint16_t)a.zigzag_kind, width = (uint16_t)a.zigzag_width;
        int16_t written;
        if (backward)
            written = circle ? arc_circle_zigzag_reversed(code, kind, a.zigzag_pitch, (uint16_t)*at, width)
                             : arc_zigzag_reversed(code, kind, a.zigzag_pitch, (uint16_t)*at, width);
        else
            written = circle ? arc_circle_zigzag_from_points(code, kind, a.zigzag_pitch, (uint16_t)*at, width)
                             : arc_zigzag_from_points(code, kind, a.zigzag_pitch, (uint16_t)*at, width);
        if (written < 0) return written;
        *at = gen_wrap(*at + written);
        return ST_OK;
    }
    const int16_t n = circle ? arc_circle_steps_from_points(a.pitch) : arc_steps_from_points(a.pitch);
    if (n < 0) return n;
    const int16_t next = backward ? step_write_stitches_reversed((uint16_t)*at, n, (int8_t)code)
                                  : step_write_stitches((uint16_t)*at, n, (int8_t)code);
    if (next < 0) return next;
    *at = next;
    return ST_OK;
}

static int16_t arc_passes(gen_args a, bool circle) {
    gen_tack_args(&a);
    int16_t at = pw_i(PW_STITCH_COUNT);
    const int16_t passes = gen_pass_count(a);
    const bool back = gen_is_back(a);
    int16_t d = a.distance;
    geo_points_save(3);
    gen_point pos = {0, 0};  // where the current pass begins
    arc_keep_centre = 0;
    arc_centre first_centre = {0, 0, 0};

    for (int k = 1; k <= passes; ++k) {
        const bool backward = back && k % 2 == 0;
        gen_park_value(a);
        const int16_t first = at;
        if (k >= 2) arc_keep_centre = 1;
        int16_t r = arc_pass(a, circle, backward, &at);
        if (r < 0) return r;
        if (k == 1)
            first_centre = {arc_centre_x, arc_centre_y, arc_radius};
        else
            arc_keep_centre = 0;
        gen_shift shift;
        r = gen_pass_tacks(a, first, &at, circle, &shift);
        if (r < 0) return r;
        if (k == passes) break;

        // The next pass: the element's own points shifted by d about the
        // first pass's centre.
        const gen_point sewn = {gen_wrap(pt_x(1) + pt_x(2)), gen_wrap(pt_y(1) + pt_y(2))};
        geo_points_restore(3);
        arc_centre_x = first_centre.x;
        arc_centre_y = first_centre.y;
        arc_radius = first_centre.radius;
        uint16_t sx, sy, ex, ey;
        r = arc_offset_points_checked(d, &sx, &sy, &ex, &ey);
        if (r < 0) return r;
        gen_point target = {(int16_t)sx, (int16_t)sy};
        if (!circle) {
            if (backward) {  // this pass ended at its start
                pos = {gen_wrap(pos.x - sewn.x), gen_wrap(pos.y - sewn.y)};
            } else {
                pos = {gen_wrap(pos.x + sewn.x), gen_wrap(pos.y + sewn.y)};
                if (back) target = {(int16_t)ex, (int16_t)ey};  // the next pass runs from its end
            }
        }
        const gen_point move = {gen_wrap(target.x - pos.x), gen_wrap(target.y - pos.y)};
        pos = target;
        r = gen_pass_advance(&a, move.x, move.y, shift, &at, &d);
        if (r < 0) return r;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    return ST_OK;
}

int16_t gen_arc(gen_args a) { return arc_passes(a, false); }
int16_t gen_circle(gen_args a) { return arc_passes(a, true); }

// ---- offsets ------------------------------------------------------------------

// A shift toward the centre by more than the radius would turn the arc
// inside out.  The turn gives the side: a positive distance moves a
// clockwise arc toward its centre.
static bool shift_passes_centre(int16_t d) {
    const double toward_centre = arc_turn < 0 ? d : -(double)d;
    return toward_centre > arc_radius;
}

static int16_t arc_offset(gen_args a, bool circle) {
    gen_tack_args(&a);
    int16_t at = pw_i(PW_STITCH_COUNT);
    geo_points_save(3);
    const int16_t x0 = pt_x(0), y0 = pt_y(0), x1 = pt_x(1), y1 = pt_y(1);
    const int16_t x2 = gen_wrap(x1 + pt_x(2)), y2 = gen_wrap(y1 + pt_y(2));
    const int16_t p[6] = {x0, y0, x1, y1, x2, y2};
    for (int i = 0; i < 6; ++i) arc_points[i] = p[i];
    arc_keep_centre = 0;
    // The element's own arc, tested with its own pitch also under zigzag.
    int16_t r = arc_setup(x0, y0, x1, y1, x2, y2, (double)a.pitch);
    if (r < 0) return r;
    if (shift_passes_centre(a.distance)) return ST_ARC_OFFSET;
    uint16_t ox, oy;
    r = arc_offset_vector(a.distance, &ox, &oy);
    if (r < 0) return r;

    r = gen_offset_approach((int16_t)ox, (int16_t)oy, &at);
    if (r < 0) return r;
    r = arc_offset_points(a.distance);
    if (r < 0) return r;
    gen_offset_hand_back(a);

    const int16_t first = at;
    arc_keep_centre = 1;
    const uint8_t code = (uint8_t)a.code_minus_1;
    const uint16_t kind = (uint16_t)a.zigzag_kind, width = (uint16_t)a.zigzag_width;
    int16_t written;
    if (gen_has_zigzag(a))
        written = circle ? arc_circle_zigzag_from_points(code, kind, a.zigzag_pitch, (uint16_t)at, width)
                         : arc_zigzag_from_points(code, kind, a.zigzag_pitch, (uint16_t)at, width);
    else
        written = circle ? arc_circle_stitch_from_points(code, a.pitch, (uint16_t)at)
                         : arc_stitch_from_points(code, a.pitch, (uint16_t)at);
    if (written < 0) return written;
    at = gen_wrap(at + written);
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    arc_keep_centre = 0;

    r = gen_offset_tacks(a, first, &at, circle, true);
    if (r < 0) return r;
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    return ST_OK;
}

int16_t gen_arc_offset(gen_args a) { return arc_offset(a, false); }
int16_t gen_circle_offset(gen_args a) { return arc_offset(a, true); }
