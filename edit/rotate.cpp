// rotate.cpp -- rotation and scaling of the whole pattern about a centre,
// and the centres of the pattern and of a stitch range.
//
// Every point record's absolute position (the running sum of the moves from
// the origin) is transformed, and its new move is the difference from the
// transformed position of the point before it, so rounding never
// accumulates along the pattern.  Every rewritten record goes to a fresh
// slot; the executors' element backup covers the slots a regeneration frees
// on the way.
#include "edit/rotate.h"

#include <cmath>

#include "edit/expand.h"
#include "edit/transaction.h"
#include "edit/xform.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/transform.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

static bool is_point(const uint8_t rec[8]) { return (rec[0] & EK_POINT_BIT) != 0; }
static bool is_feed_point(const uint8_t rec[8]) { return (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == EK_POINT_BIT; }
static bool is_function(const uint8_t rec[8], int code) { return rec[0] == EK_CODE && (rec[1] & 0x1F) == code; }

static void make_feed(int16_t dx, int16_t dy, uint8_t rec[8]) {
    rec_make_point(EK_POINT_BIT | EK_LINE, 0, 0, MAX_FEED_STEP, (uint16_t)dx, (uint16_t)dy, rec);
}

// A record slot the walks may follow; anything else ends them.
static bool is_slot(int16_t s) { return s > 0 && s < element_capacity; }

// ---- rotation ---------------------------------------------------------------

int16_t xform_leading_feed_scan(int16_t* mark_x, int16_t* mark_y, int16_t* before_x, int16_t* before_y,
                                int16_t* total_x, int16_t* total_y) {
    int16_t tx = 0, ty = 0, bx = 0, by = 0;
    bool ends_in_feed = false;
    *mark_x = *mark_y = 0;
    int16_t slot = link_next(0);
    for (int steps = 0; steps < element_capacity && is_slot(slot); ++steps) {
        uint8_t rec[8];
        rec_read(slot, rec);
        if (is_feed_point(rec)) {
            bx = tx;
            by = ty;
            tx = (int16_t)(tx + load_i16(rec + 4));
            ty = (int16_t)(ty + load_i16(rec + 6));
            ends_in_feed = true;
        } else if (is_function(rec, SC_RETURN_MARK)) {
            *mark_x = tx;
            *mark_y = ty;
            ends_in_feed = false;
        } else {
            break;
        }
        slot = link_next(slot);
    }
    *total_x = tx;
    *total_y = ty;
    *before_x = ends_in_feed ? bx : tx;
    *before_y = ends_in_feed ? by : ty;
    return is_slot(slot) ? slot : ST_FAIL;
}

int16_t xform_rotate_start(int16_t angle, int16_t direction, int16_t cx, int16_t cy, int16_t before_x,
                           int16_t before_y, int16_t total_x, int16_t total_y, int16_t* rot_x, int16_t* rot_y,
                           int16_t* slot) {
    uint16_t rx, ry;
    int16_t r = geo_rotate_point(total_x, total_y, &rx, &ry, angle, direction, cx, cy);
    if (r != ST_OK) return r;
    *rot_x = (int16_t)rx;
    *rot_y = (int16_t)ry;
    const int16_t mx = (int16_t)(rx - before_x), my = (int16_t)(ry - before_y);
    const bool ends_in_feed = before_x != total_x || before_y != total_y;
    const int16_t before_start = link_find_prev(*slot, 0);
    if (before_start < 0) return ST_CORRUPT;
    if (mx == 0 && my == 0) return ends_in_feed ? link_delete((uint16_t)before_start) : ST_OK;
    uint8_t feed[8];
    make_feed(mx, my, feed);
    r = ends_in_feed ? link_replace(feed, (uint16_t)before_start) : link_insert_after(feed, (uint16_t)before_start);
    return r < 0 ? r : ST_OK;
}

int16_t xform_rotate_records(int16_t angle, int16_t direction, int16_t cx, int16_t cy, int16_t* x, int16_t* y,
                             int16_t* px, int16_t* py, int16_t* slot) {
    for (int steps = 0; steps < element_capacity && is_slot(*slot); ++steps) {
        uint8_t rec[8];
        rec_read(*slot, rec);
        if (is_point(rec)) {
            *x = (int16_t)(*x + load_i16(rec + 4));
            *y = (int16_t)(*y + load_i16(rec + 6));
            uint16_t rx, ry;
            const int16_t r = geo_rotate_point(*x, *y, &rx, &ry, angle, direction, cx, cy);
            if (r != ST_OK) return r;
            store_i16(rec + 4, (int16_t)(rx - *px));
            store_i16(rec + 6, (int16_t)(ry - *py));
            *px = (int16_t)rx;
            *py = (int16_t)ry;
        }
        const int16_t fresh = link_replace(rec, (uint16_t)*slot);
        if (fresh < 0) return fresh;
        *slot = link_next(fresh);
    }
    return ST_OK;
}

// Closed before the rotation: its end is made again around the new moves.
static int16_t regenerate_or_remake(bool closed) { return closed ? xform_end_remake() : xform_regenerate(); }

int16_t core_rotate_keep_origin(int16_t angle, int16_t direction, int16_t cx, int16_t cy) {
    uint16_t token = 0;
    port_busy_begin(&token);
    const bool closed = retend_check(pw(PW_STITCH_COUNT)) == 0;
    int16_t mark_x, mark_y, before_x, before_y, total_x, total_y;
    int16_t slot = xform_leading_feed_scan(&mark_x, &mark_y, &before_x, &before_y, &total_x, &total_y);
    int16_t r = ST_OK;
    if (slot >= 0) {
        int16_t rot_x = 0, rot_y = 0;
        r = xform_rotate_start(angle, direction, cx, cy, before_x, before_y, total_x, total_y, &rot_x, &rot_y,
                               &slot);
        if (r == ST_OK) r = xform_rotate_records(angle, direction, cx, cy, &total_x, &total_y, &rot_x, &rot_y, &slot);
        if (r == ST_OK) r = regenerate_or_remake(closed);
    }
    port_busy_end(token, (uint16_t)r);
    return r;
}

int16_t core_rotate_with_origin(int16_t angle, int16_t direction, int16_t cx, int16_t cy) {
    uint16_t token = 0;
    port_busy_begin(&token);
    uint16_t ox, oy;
    int16_t r = geo_rotate_point(0, 0, &ox, &oy, angle, direction, cx, cy);
    if (r == ST_OK) {
        int16_t x = 0, y = 0, px = (int16_t)ox, py = (int16_t)oy;
        int16_t slot = link_next(0);
        r = xform_rotate_records(angle, direction, cx, cy, &x, &y, &px, &py, &slot);
    }
    if (r == ST_OK) r = xform_regenerate();
    port_busy_end(token, (uint16_t)r);
    return r;
}

// ---- scaling ----------------------------------------------------------------

// The stitch a feed correction measures from or to: the first stitch of the
// record before `slot` (of the one before that when it has none).
static int16_t first_stitch_before(int16_t slot, uint16_t* first) {
    int16_t prev = link_find_prev(slot, 0);
    uint16_t last;
    for (int tries = 0; tries < 2 && prev > 0; ++tries) {
        if (tag_find_run((uint16_t)prev, first, &last) == ST_OK) return ST_OK;
        prev = link_find_prev(prev, 0);
    }
    *first = 0;
    return ST_FAIL;
}

// The first record after the code-2 record that is neither a parameter-like
// record nor any other code record; -1 when none follows.
static int16_t record_after_codes(int16_t code2) {
    int16_t slot = link_next(code2);
    for (int steps = 0; steps <= element_capacity; ++steps) {
        const int16_t past_params = xform_skip_param_codes(slot);
        if (past_params < 0) return ST_FAIL;
        const int16_t past_codes = xform_skip_code_records(past_params);
        if (past_codes < 0 || past_codes == past_params) return past_codes;
        slot = past_codes;
    }
    return ST_FAIL;
}

int16_t xform_fix_feed(int16_t code2, int16_t prev_code2, int16_t last_element, int16_t sx, int16_t sy, int16_t cx,
                       int16_t cy, int16_t ox, int16_t oy) {
    uint16_t b = 0, e = 0, last = 0;
    if (prev_code2 != 0) first_stitch_before(prev_code2, &b);
    if (tag_find_run((uint16_t)last_element, &e, &last) != ST_OK) {
        uint16_t lower_first = 0, lower_last = 0;
        e = tag_find_run((uint16_t)(last_element - 1), &lower_first, &lower_last) == ST_OK ? (uint16_t)(lower_last + 1)
                                                                                          : 0;
    }
    uint16_t ux, uy;
    stitch_sum_moves(b, (int16_t)(e - 1), &ux, &uy);
    int16_t r = xform_regenerate_busy();
    if (r != ST_OK) return r;

    uint16_t e2 = 0;
    first_stitch_before(code2, &e2);
    uint16_t nx, ny;
    stitch_sum_moves(b, (int16_t)(e2 - 1), &nx, &ny);
    const int16_t n_x = (int16_t)(nx + ox), n_y = (int16_t)(ny + oy);

    const int16_t f = record_after_codes(code2);
    if (f < 0) return ST_FAIL;
    uint8_t rec[8];
    rec_read(f, rec);
    if (!is_feed_point(rec)) return ST_OK;

    const double fx = sx / 1000.0, fy = sy / 1000.0;
    const double qx = n_x - ((int16_t)ux * fx + cx * (1 - fx));
    const double qy = n_y - ((int16_t)uy * fy + cy * (1 - fy));
    const int16_t mx = (int16_t)(int32_t)std::trunc(load_i16(rec + 4) - qx / fx);
    const int16_t my = (int16_t)(int32_t)std::trunc(load_i16(rec + 6) - qy / fy);
    if (mx == 0 && my == 0) {
        r = link_delete((uint16_t)f);
    } else {
        store_i16(rec + 4, mx);
        store_i16(rec + 6, my);
        r = link_replace(rec, (uint16_t)f);
    }
    if (r < 0) return r;
    return xform_regenerate_busy();
}

// One record of the scaling walk: its move (p1, p2 for a code-27 function
// record) and, in pitch mode, the pitch of its element.
struct scale_walk {
    int16_t sx, sy, cx, cy, mode;
    int16_t x, y;    // absolute unscaled position
    int16_t qx, qy;  // previous scaled position
    bool continues;  // the previous record was a non-final point of this element
    int16_t pitch;   // the element's rescaled pitch
    int16_t last_element;
};

static int16_t scale_record(scale_walk* w, int16_t slot, int16_t* fresh) {
    uint8_t rec[8];
    rec_read(slot, rec);
    decoded_element d{};
    rec_decode(rec, &d);
    if (d.kind == 1 && w->mode == 2) {
        if (!w->continues && d.type != EK_FREE_STITCH) {
            int16_t pitch = (int16_t)d.pitch;
            const int16_t r = gen_rescale_pitch(d.dx, d.dy, w->sx, w->sy, &pitch);
            if (r != ST_OK) return r;
            w->pitch = pitch;
        }
        if (d.type != EK_FREE_STITCH) d.pitch = (uint16_t)w->pitch;
    }
    w->continues = is_point(rec) && d.marker != EA_MARK_LAST;
    w->x = (int16_t)(w->x + d.dx);
    w->y = (int16_t)(w->y + d.dy);
    uint16_t px, py;
    int16_t r = geo_scale_point(w->x, w->y, &px, &py, w->sx, w->sy, w->cx, w->cy);
    if (r != ST_OK) return r;
    d.dx = (int16_t)(px - w->qx);
    d.dy = (int16_t)(py - w->qy);
    w->qx = (int16_t)px;
    w->qy = (int16_t)py;
    // The end of an arc or circle is found from its first record.
    const bool curve_end = (d.type == EK_ARC || d.type == EK_CIRCLE) && is_point(rec) && d.marker == EA_MARK_LAST;
    if (!curve_end) w->last_element = slot;
    r = rec_encode(&d, rec);
    if (r != ST_OK) return r;
    *fresh = link_replace(rec, (uint16_t)slot);
    return *fresh < 0 ? *fresh : ST_OK;
}

int16_t xform_scale_records(int16_t sx, int16_t sy, int16_t cx, int16_t cy, int16_t x0, int16_t y0, int16_t ox,
                            int16_t oy, int16_t start, int16_t mode) {
    scale_walk w{sx, sy, cx, cy, mode, x0, y0, ox, oy, false, 0, 0};
    int16_t prev_code2 = 0;
    bool seen_point = false;
    int16_t slot = start;
    for (int steps = 0; steps < element_capacity && is_slot(slot); ++steps) {
        uint8_t rec[8];
        rec_read(slot, rec);
        if (is_point(rec) || is_function(rec, SC_FEED_END)) {
            int16_t fresh = slot;
            const int16_t r = scale_record(&w, slot, &fresh);
            if (r != ST_OK) return r;
            seen_point = seen_point || is_point(rec);
            slot = link_next(fresh);
            continue;
        }
        w.continues = false;
        if (is_function(rec, SC_SEAM_END) && seen_point) {
            const int16_t r = xform_fix_feed(slot, prev_code2, w.last_element, sx, sy, cx, cy, ox, oy);
            if (r == ST_FAIL) return ST_OK;
            if (r != ST_OK) return r;
            prev_code2 = slot;
        }
        slot = link_next(slot);
    }
    return ST_OK;
}

int16_t core_scale(uint16_t sx, uint16_t sy, uint16_t cx, uint16_t cy, uint16_t mode) {
    uint16_t token = 0;
    port_busy_begin(&token);
    int16_t r = expand_all(1);
    uint16_t ox = 0, oy = 0;
    if (r == ST_OK) r = geo_scale_point(0, 0, &ox, &oy, (int16_t)sx, (int16_t)sy, (int16_t)cx, (int16_t)cy);
    if (r == ST_OK) {
        int16_t start = link_next(0);
        if (!is_slot(start)) start = 1;
        r = xform_scale_records((int16_t)sx, (int16_t)sy, (int16_t)cx, (int16_t)cy, 0, 0, (int16_t)ox, (int16_t)oy,
                                start, (int16_t)mode);
    }
    if (r == ST_OK) r = xform_regenerate();
    port_busy_end(token, (uint16_t)r);
    return r;
}

int16_t xform_scale_point_feed(int16_t x, int16_t y, int16_t fx, int16_t fy, int16_t sx, int16_t sy, int16_t cx,
                               int16_t cy, int16_t slot) {
    uint16_t px, py;
    int16_t r = geo_scale_point(x, y, &px, &py, sx, sy, cx, cy);
    if (r != ST_OK) return r;
    const int16_t before = link_find_prev(slot, 0);
    if (before < 0) return ST_CORRUPT;
    uint8_t rec[8];
    rec_read(before, rec);
    const int16_t mx = (int16_t)(px - fx), my = (int16_t)(py - fy);
    const bool replace = before > 0 && is_feed_point(rec);
    if (replace && mx == 0 && my == 0) return link_delete((uint16_t)before);
    make_feed(mx, my, rec);
    r = replace ? link_replace(rec, (uint16_t)before) : link_insert_after(rec, (uint16_t)before);
    return r < 0 ? r : ST_OK;
}

// ---- centres ----------------------------------------------------------------

struct bounding_box {
    int min_x, min_y, max_x, max_y;
    bool empty;
    void add(int x, int y) {
        if (empty) {
            min_x = max_x = x;
            min_y = max_y = y;
            empty = false;
            return;
        }
        min_x = x < min_x ? x : min_x;
        max_x = x > max_x ? x : max_x;
        min_y = y < min_y ? y : min_y;
        max_y = y > max_y ? y : max_y;
    }
};

// The spans are taken without 16-bit wrap-around.
static int16_t centre_of(int min, int max) {
    if (max == min) return (int16_t)max;
    return (int16_t)(max - (int)std::trunc((max - min) / 2.0 + 0.5));
}

static void box_out(const bounding_box& box, int16_t* min_x, int16_t* min_y, int16_t* max_x, int16_t* max_y,
                    int16_t* centre_x, int16_t* centre_y) {
    *min_x = (int16_t)box.min_x;
    *min_y = (int16_t)box.min_y;
    *max_x = (int16_t)box.max_x;
    *max_y = (int16_t)box.max_y;
    *centre_x = centre_of(box.min_x, box.max_x);
    *centre_y = centre_of(box.min_y, box.max_y);
}

static bool is_drop(uint8_t code) {
    const int c = code & SC_CODE_MASK;
    return c == SC_STITCH || c == SC_FEED || c == SC_FEED_END;
}

int16_t core_sewing_centre(int16_t* min_x, int16_t* min_y, int16_t* max_x, int16_t* max_y, int16_t* centre_x,
                           int16_t* centre_y) {
    *min_x = *min_y = *max_x = *max_y = *centre_x = *centre_y = 0;
    bounding_box box{0, 0, 0, 0, true};
    int16_t x = 0, y = 0;
    const int16_t count = pw_i(PW_STITCH_COUNT);
    for (int16_t i = 0; i < count; ++i) {
        uint8_t code;
        uint16_t a, b;
        const int16_t r = stitch_read(i, &code, &a, &b);
        if (r != ST_OK) return r;
        if (!is_drop(code)) continue;
        const bool sewing = (code & SC_CODE_MASK) == SC_STITCH;
        if (sewing) box.add(x, y);
        x = (int16_t)(x + a);
        y = (int16_t)(y + b);
        if (sewing) box.add(x, y);
    }
    if (box.empty) return API_NO_STITCH;
    box_out(box, min_x, min_y, max_x, max_y, centre_x, centre_y);
    return ST_OK;
}

int16_t core_range_centre(uint16_t from, uint16_t to, int16_t* min_x, int16_t* min_y, int16_t* max_x, int16_t* max_y,
                          int16_t* centre_x, int16_t* centre_y) {
    *min_x = *min_y = *max_x = *max_y = *centre_x = *centre_y = 0;
    bounding_box box{0, 0, 0, 0, true};
    box.add(0, 0);
    int16_t x = 0, y = 0;
    for (int i = from; i < (int)to; ++i) {
        uint8_t code;
        uint16_t a, b;
        const int16_t r = stitch_read((int16_t)i, &code, &a, &b);
        if (r != ST_OK) return r;
        if (!is_drop(code)) continue;
        x = (int16_t)(x + a);
        y = (int16_t)(y + b);
        box.add(x, y);
    }
    box_out(box, min_x, min_y, max_x, max_y, centre_x, centre_y);
    return ST_OK;
}

// ---- executors ----------------------------------------------------------------

// The words a failed transform puts back (words 16 and 20, or 24 and 25 for
// the scaling) and the rotation centre.
struct kept_words {
    uint16_t op_kind, side, centre_x, centre_y;
    int16_t copy_x, copy_y;
};

static kept_words keep_words() {
    return {pw(PW_OP_KIND), pw(PW_SIDE), pw(PW_CENTRE_X), pw(PW_CENTRE_Y), centre_copy_x, centre_copy_y};
}

static void put_back(const kept_words& k, bool scaling) {
    pw_set(PW_OP_KIND, k.op_kind);
    if (scaling) {
        pw_set(PW_CENTRE_X, k.centre_x);
        pw_set(PW_CENTRE_Y, k.centre_y);
    } else {
        pw_set(PW_SIDE, k.side);
    }
    centre_copy_x = k.copy_x;
    centre_copy_y = k.copy_y;
}

static void clear_after_success(bool scaling) {
    if (scaling) {
        pw_set(PW_CENTRE_X, 0);
        pw_set(PW_CENTRE_Y, 0);
    }
    centre_copy_x = centre_copy_y = 0;
    move_dx = move_dy = 0;
}

static int16_t run_transform(int16_t (*core)(), bool scaling) {
    const kept_words kept = keep_words();
    if (!scaling) pw_set(PW_OP_KIND, 3);
    // The rotations make their own closing; the scaling leaves it to the
    // transaction.
    const int16_t status = exec_shape_b(core, {true, false, scaling});
    if (status != 0)
        put_back(kept, scaling);
    else
        clear_after_success(scaling);
    return status;
}

static int16_t rotate_keep_origin_core() {
    return core_rotate_keep_origin(pw_i(PW_ANGLE), pw_i(PW_SIDE), centre_copy_x, centre_copy_y);
}
static int16_t rotate_with_origin_core() {
    return core_rotate_with_origin(pw_i(PW_ANGLE), pw_i(PW_SIDE), centre_copy_x, centre_copy_y);
}
static int16_t scale_core() {
    return core_scale(pw(PW_SCALE_X), pw(PW_SCALE_Y), pw(PW_CENTRE_X), pw(PW_CENTRE_Y), pw(PW_OP_KIND));
}

int16_t exec_rotate_keep_origin() { return run_transform(rotate_keep_origin_core, false); }
int16_t exec_rotate_with_origin() { return run_transform(rotate_with_origin_core, false); }
int16_t exec_scale() { return run_transform(scale_core, true); }

// ---- exports --------------------------------------------------------------------

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

static int16_t check_angle() {
    if (pw_i(PW_ANGLE) < 1) return API_BELOW_RANGE;
    if (pw_i(PW_ANGLE) > 1800) return API_ABOVE_RANGE;
    return 0;
}

static int16_t scale_export(void* stitches, void* tags, void* elements, void* points, void* params, uint16_t mode) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    pw_set(PW_OP_KIND, mode);
    if (mode == 2) pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pw_i(PW_SCALE_X) < 100 || pw_i(PW_SCALE_Y) < 100) return API_BELOW_RANGE;
    if (pw_i(PW_SCALE_X) > 10000 || pw_i(PW_SCALE_Y) > 10000) return API_ABOVE_RANGE;
    const int16_t sx = pw_i(PW_SCALE_X), sy = pw_i(PW_SCALE_Y), cx = pw_i(PW_CENTRE_X), cy = pw_i(PW_CENTRE_Y);
    int16_t ex, ey;
    xform_end_position(&ex, &ey);
    r = api_leave(exec_scale());
    if (r != 0) return r;
    // The new end N is read from the stitches handed back: the exit's
    // compaction resets the running end position.
    uint16_t ox, oy;
    geo_scale_point(0, 0, &ox, &oy, sx, sy, cx, cy);
    int16_t nx, ny;
    xform_end_position(&nx, &ny);
    pt_set(1, (int16_t)ox, (int16_t)oy);
    pt_set(2, (int16_t)(nx - ex + (int16_t)ox), (int16_t)(ny - ey + (int16_t)oy));
    return 0;
}

extern "C" {

int16_t VRN_CALL pdhrotate(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if ((r = check_angle()) != 0) return r;
    const uint16_t angle = pw(PW_ANGLE), side = pw(PW_SIDE);
    centre_copy_x = pw_i(PW_CENTRE_X);
    centre_copy_y = pw_i(PW_CENTRE_Y);
    r = exec_rotate_keep_origin();
    pw_set(PW_ANGLE, angle);
    pw_set(PW_SIDE, side);
    return api_leave(r);
}

int16_t VRN_CALL pgx_rotate(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if ((r = check_angle()) != 0) return r;
    centre_copy_x = pw_i(PW_CENTRE_X);
    centre_copy_y = pw_i(PW_CENTRE_Y);
    const int16_t angle = pw_i(PW_ANGLE), side = pw_i(PW_SIDE), cx = centre_copy_x, cy = centre_copy_y;
    int16_t ex, ey;
    xform_end_position(&ex, &ey);
    r = api_leave(exec_rotate_with_origin());
    if (r != 0) return r;
    // Where the origin and the end went, in the coordinates of the pattern
    // before the call.
    uint16_t ox, oy;
    r = geo_rotate_point(0, 0, &ox, &oy, angle, side, cx, cy);
    if (r != ST_OK) return r;
    pt_set(1, (int16_t)ox, (int16_t)oy);
    uint16_t nx, ny;
    r = geo_rotate_point(ex, ey, &nx, &ny, angle, side, cx, cy);
    if (r != ST_OK) return r;
    pt_set(2, (int16_t)(nx - ex), (int16_t)(ny - ey));
    return 0;
}

int16_t VRN_CALL pgx_expcnt(void* stitches, void* tags, void* elements, void* points, void* params) {
    return scale_export(stitches, tags, elements, points, params, 2);
}

int16_t VRN_CALL pgx_exppitch(void* stitches, void* tags, void* elements, void* points, void* params) {
    return scale_export(stitches, tags, elements, points, params, 1);
}

int16_t VRN_CALL pdh_nuicen(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    int16_t min_x, min_y, max_x, max_y, cx, cy;
    r = core_sewing_centre(&min_x, &min_y, &max_x, &max_y, &cx, &cy);
    pw_set(PW_CENTRE_X, (uint16_t)cx);
    pw_set(PW_CENTRE_Y, (uint16_t)cy);
    return r;
}

int16_t VRN_CALL pgx_sectioncen(void* stitches, void* tags, void* elements, void* points, void* params,
                                uint16_t from, uint16_t to) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    int16_t min_x, min_y, max_x, max_y, cx, cy;
    r = core_range_centre(from, to, &min_x, &min_y, &max_x, &max_y, &cx, &cy);
    pw_set(PW_CENTRE_X, (uint16_t)cx);
    pw_set(PW_CENTRE_Y, (uint16_t)cy);
    return r == 0 ? 0 : err_map(r);
}

}  // extern "C"
