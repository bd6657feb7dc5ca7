// mirror.cpp -- mirroring of the whole pattern about its origin.
//
// A point record's absolute position (the running sum of the point moves
// from the origin) is mirrored, and its new move is the difference from the
// mirrored position of the point before it, so every move is mirrored
// exactly and the range check sees every position.  The mirrored records are
// written as fresh records after the pattern's last record; the replace
// modes then unlink the source records, the append modes keep them.
#include "edit/mirror.h"

#include "edit/transaction.h"
#include "edit/xform.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/status.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"

static bool is_copy_mode(int16_t mode) { return mode >= MIRROR_X_COPY && mode <= MIRROR_XY_COPY; }
static bool is_mode(int16_t mode) { return mode >= MIRROR_X && mode <= MIRROR_XY_COPY; }

static bool is_point(const uint8_t rec[8]) { return (rec[0] & EK_POINT_BIT) != 0; }
static bool is_sewn_point(const uint8_t rec[8]) {
    return (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == (EK_POINT_BIT | EK_SEWN_BIT);
}
static bool is_feed_point(const uint8_t rec[8]) { return (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == EK_POINT_BIT; }
static bool is_function(const uint8_t rec[8], int code) { return rec[0] == EK_CODE && rec[1] == code; }
static bool is_parameter(const uint8_t rec[8], uint8_t code) { return rec[0] == EK_CODE && rec[1] == code; }
static bool is_any_parameter(const uint8_t rec[8]) { return rec[0] == EK_CODE && (rec[1] & 0xE0) == 0x20; }

// The copy modes leave value records and code-25 records in the source part
// only: the copy would pay the values twice and repeat the code.
static bool copied(const uint8_t rec[8], int16_t mode) {
    if (!is_copy_mode(mode)) return true;
    return !is_parameter(rec, FC_VALUE) && !is_function(rec, 25);
}

static int16_t mirror_checked(int x, int y, int16_t* ox, int16_t* oy) {
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return ST_COORD_RANGE;
    *ox = (int16_t)x;
    *oy = (int16_t)y;
    return ST_OK;
}

int16_t mirror_point(int16_t x, int16_t y, int16_t* ox, int16_t* oy, int16_t mode) {
    switch (mode) {
        case MIRROR_X:
        case MIRROR_X_COPY: return mirror_checked(-x, y, ox, oy);
        case MIRROR_Y:
        case MIRROR_Y_COPY: return mirror_checked(x, -y, ox, oy);
        case MIRROR_XY:
        case MIRROR_XY_COPY: return mirror_checked(-x, -y, ox, oy);
        default: return ST_CORRUPT;
    }
}

int16_t mirror_point_reversed(int16_t x, int16_t y, int16_t* ox, int16_t* oy, int16_t mode) {
    switch (mode) {
        case MIRROR_X:
        case MIRROR_X_COPY: return mirror_checked(x, -y, ox, oy);
        case MIRROR_Y:
        case MIRROR_Y_COPY: return mirror_checked(-x, y, ox, oy);
        case MIRROR_XY:
        case MIRROR_XY_COPY: return mirror_checked(x, y, ox, oy);
        default: return ST_CORRUPT;
    }
}

void mirror_code0_record(uint8_t rec[8], int16_t mode) {
    if (mode == MIRROR_XY || mode == MIRROR_XY_COPY) return;
    const int16_t distance = load_i16(rec + 2);
    if (distance != 0) store_i16(rec + 2, (int16_t)-distance);
    if ((rec[6] != 0 || rec[7] != 0) && rec[5] <= 3) rec[5] = (uint8_t)(rec[5] ^ 1);
}

// A copied record with its new move: a ' ' record mirrored, a point record
// re-encoded with the move, any other code record re-encoded as it stands.
static int16_t copy_record(const uint8_t src[8], int16_t dx, int16_t dy, int16_t mode, uint8_t out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = src[i];
    if (is_parameter(src, FC_PARAMS)) {
        mirror_code0_record(out, mode);
        return ST_OK;
    }
    if (!is_point(src) && src[0] != EK_CODE) return ST_OK;  // not a record the codec knows: kept as it is
    decoded_element d{};
    rec_decode(src, &d);
    if (is_point(src)) {
        d.dx = dx;
        d.dy = dy;
    }
    return rec_encode(&d, out);
}

// Running positions of the source and of its mirror image.
struct mirror_walk {
    int16_t mode;
    int16_t x, y;    // absolute source position
    int16_t mx, my;  // mirrored position of the previous point
};

static int16_t mirrored_move(mirror_walk* w, int16_t dx, int16_t dy, bool reversed, int16_t* ox, int16_t* oy) {
    w->x = (int16_t)(w->x + dx);
    w->y = (int16_t)(w->y + dy);
    int16_t px, py;
    const int16_t r = reversed ? mirror_point_reversed(w->x, w->y, &px, &py, w->mode)
                               : mirror_point(w->x, w->y, &px, &py, w->mode);
    if (r != ST_OK) return r;
    *ox = (int16_t)(px - w->mx);
    *oy = (int16_t)(py - w->my);
    w->mx = px;
    w->my = py;
    return ST_OK;
}

static int16_t insert_after(const uint8_t rec[8], uint16_t* tail) {
    const int16_t fresh = link_insert_after(rec, *tail);
    if (fresh < 0) return fresh;
    *tail = (uint16_t)fresh;
    return ST_OK;
}

// Unlinks the source records, head's successor through last.
static int16_t unlink_source(int16_t last) {
    for (int steps = 0; steps < element_capacity; ++steps) {
        const int16_t first = link_next(0);
        if (first <= 0 || first >= element_capacity) return ST_CORRUPT;
        const int16_t r = link_delete((uint16_t)first);
        if (r != ST_OK) return r;
        if (first == last) return ST_OK;
    }
    return ST_CORRUPT;
}

// A copy mode's source part ends where the copy begins: a return feed to
// the origin, after a seam end when the source ends sewing.
static int16_t return_to_origin(int16_t last) {
    uint16_t sx = 0, sy = 0;
    const int16_t count = pw_i(PW_STITCH_COUNT);
    stitch_sum_moves(0, (int16_t)(count - 1), &sx, &sy);
    if (sx == 0 && sy == 0) return ST_OK;
    uint8_t feed[8];
    rec_make_point(EK_POINT_BIT | EK_LINE, 0, 0, MAX_FEED_STEP, (uint16_t)-sx, (uint16_t)-sy, feed);
    int16_t r = link_insert_after(feed, (uint16_t)last);
    if (r < 0) return r;
    uint8_t code = 0;
    uint16_t a, b;
    if (stitch_check_sewn_before((uint16_t)count) == ST_OK && count - 1 >= 1 &&
        stitch_read((int16_t)(count - 1), &code, &a, &b) == ST_OK && (code & SC_CODE_MASK) != 20) {
        uint8_t seam_end[8];
        rec_make_function_zeroed(SC_SEAM_END, 0, 0, seam_end);
        r = link_insert_after(seam_end, (uint16_t)last);
        if (r < 0) return r;
    }
    return ST_OK;
}

// The pattern's end taken off before it is mirrored: its end record and,
// when it is closed, the trailing record the closing is made again from (a
// feed, or for the reversed copy a code-2 record).
struct source_end {
    bool closed;
    int16_t had_end, had_trailing;
    int16_t last;  // the source pattern's last record after that
    uint8_t end_rec[8], trailing_rec[8];
};

static int16_t take_source_end(source_end* e, int8_t trailing_mode) {
    *e = source_end{};
    e->closed = retend_check(pw(PW_STITCH_COUNT)) == 0;
    e->had_end = xform_end_code_remove(e->end_rec);
    e->had_trailing = e->closed ? xform_trailing_feed_remove(e->trailing_rec, trailing_mode) : 0;
    const int16_t r = xform_regenerate();
    if (r != ST_OK) return r;
    e->last = elem_tail_refresh();
    return e->last < 0 ? ST_CORRUPT : ST_OK;
}

int16_t core_mirror_in_order(int16_t mode) {
    source_end src;
    int16_t r = take_source_end(&src, 1);
    if (r != ST_OK) return r;
    const int16_t last = src.last;

    uint16_t tail = (uint16_t)last;
    mirror_walk w{mode, 0, 0, 0, 0};
    int16_t slot = last > 0 ? link_next(0) : (int16_t)LINK_END;
    for (int steps = 0; steps < element_capacity && slot > 0 && slot < element_capacity; ++steps) {
        uint8_t rec[8];
        rec_read(slot, rec);
        const bool at_last = slot == last;
        if (!is_function(rec, SC_RETURN_MARK)) {
            int16_t dx = 0, dy = 0;
            if (is_point(rec)) {
                r = mirrored_move(&w, load_i16(rec + 4), load_i16(rec + 6), false, &dx, &dy);
                if (r != ST_OK) return r;
            }
            if (copied(rec, mode)) {
                uint8_t out[8];
                r = copy_record(rec, dx, dy, mode, out);
                if (r == ST_OK) r = insert_after(out, &tail);
                if (r != ST_OK) return r;
            }
        }
        if (at_last) break;
        slot = link_next(slot);
    }

    r = is_copy_mode(mode) ? return_to_origin(last) : (last > 0 ? unlink_source(last) : ST_OK);
    if (r != ST_OK) return r;
    if (!src.closed) return src.had_end ? xform_record_append(src.end_rec) : ST_OK;
    return xform_closing_feed_append(src.had_end, src.had_trailing, src.end_rec, src.trailing_rec);
}

// ---- the reversed copy (reached by no export) --------------------------------------

static bool same_element(const uint8_t a[8], const uint8_t b[8]) {
    return is_sewn_point(a) && is_sewn_point(b) && a[0] == b[0] && (a[1] & 0xF8) == (b[1] & 0xF8) && a[2] == b[2] &&
           a[3] == b[3];
}

static void set_marker(uint8_t rec[8], uint8_t marker) {
    rec[1] = (uint8_t)((rec[1] & ~EA_MARK_MASK) | (marker & EA_MARK_MASK));
}

// The record the backward walk emits for rec: the element turned round,
// with the source move (dx, dy) it stands for in the walk's order.  prev is
// rec's list predecessor, walked the record the walk came from (after rec).
static void turn_round(const uint8_t rec[8], const uint8_t prev[8], const uint8_t walked[8], uint8_t out[8],
                       int16_t* dx, int16_t* dy) {
    for (int i = 0; i < 8; ++i) out[i] = rec[i];
    *dx = load_i16(rec + 4);
    *dy = load_i16(rec + 6);
    if (!is_sewn_point(rec)) return;
    const int type = rec[0] & EK_KIND_MASK;
    const uint8_t marker = rec[1] & EA_MARK_MASK;
    if (type == EK_ARC) {
        set_marker(out, marker == 0 ? 1 : marker == 1 ? 0 : marker);
    } else if (type == EK_SPLINE || type == EK_POLYLINE || type == EK_POLYLINE_EVEN) {
        set_marker(out, same_element(rec, prev) ? (uint8_t)(prev[1] & EA_MARK_MASK) : 0);
    } else if (type == EK_CIRCLE && marker == 0 && same_element(rec, prev)) {
        // The end record comes first: the middle record's fields, leading
        // back to the circle's start.
        for (int i = 0; i < 8; ++i) out[i] = prev[i];
        *dx = (int16_t)-(load_i16(prev + 4) + load_i16(rec + 4));
        *dy = (int16_t)-(load_i16(prev + 6) + load_i16(rec + 6));
    } else if (type == EK_CIRCLE && marker != 0 && same_element(rec, walked)) {
        // Then the middle record: the end record's fields and move.
        for (int i = 0; i < 8; ++i) out[i] = walked[i];
        *dx = load_i16(walked + 4);
        *dy = load_i16(walked + 6);
    }
}

int16_t core_mirror_reverse_copy(int16_t mode) {
    source_end src;
    int16_t r = take_source_end(&src, 0);
    if (r != ST_OK) return r;
    const int16_t last = src.last;

    uint16_t tail = (uint16_t)last;
    mirror_walk w{mode, 0, 0, 0, 0};
    bool copy_ends_sewn = false, copy_ends_param = false;
    uint8_t walked[8] = {};  // the record the walk came from (later in the list)
    int16_t slot = last;
    for (int steps = 0; steps < element_capacity && slot > 0; ++steps) {
        uint8_t rec[8], prev[8] = {};
        rec_read(slot, rec);
        const int16_t before = link_find_prev(slot, 0);
        if (before > 0) rec_read(before, prev);
        const bool skipped = is_function(rec, SC_RETURN_MARK) || is_function(rec, SC_SEAM_END) || !copied(rec, mode);
        if (!skipped) {
            uint8_t out[8];
            int16_t dx, dy;
            turn_round(rec, prev, walked, out, &dx, &dy);
            if (is_point(rec)) {
                r = mirrored_move(&w, dx, dy, true, &dx, &dy);
                if (r != ST_OK) return r;
                store_i16(out + 4, dx);
                store_i16(out + 6, dy);
            } else if (is_parameter(rec, FC_PARAMS)) {
                mirror_code0_record(out, mode);
            }
            if (is_feed_point(rec) && (copy_ends_sewn || copy_ends_param)) {
                uint8_t seam_end[8];
                rec_make_function_zeroed(SC_SEAM_END, 0, 0, seam_end);
                r = insert_after(seam_end, &tail);
                if (r != ST_OK) return r;
            }
            r = insert_after(out, &tail);
            if (r != ST_OK) return r;
            copy_ends_sewn = is_sewn_point(rec);
            copy_ends_param = is_any_parameter(rec);
        }
        for (int i = 0; i < 8; ++i) walked[i] = rec[i];
        slot = before;
    }
    if (src.closed && src.had_trailing && copy_ends_sewn) {
        r = xform_record_append(src.trailing_rec);
        if (r != ST_OK) return r;
    }
    if (src.had_end) return xform_record_append(src.end_rec);
    return ST_OK;
}

// ---- executor and exports ----------------------------------------------------------

// What the executor hands its core through the shared transaction shape.
static int16_t request_mode, request_copy_order;

// The mirror image, regenerated, without code-2 records right after code 20.
static int16_t mirror_core() {
    int16_t status = request_copy_order == 1 && is_copy_mode(request_mode) ? core_mirror_reverse_copy(request_mode)
                                                                          : core_mirror_in_order(request_mode);
    if (status == ST_OK) status = xform_regenerate();
    if (status == ST_OK) edit_unlink_code2_after_code20();
    return status;
}

int16_t exec_mirror(int16_t mode, int16_t copy_order) {
    if (!is_mode(mode)) return err_map(ST_CORRUPT);
    request_mode = mode;
    request_copy_order = copy_order;
    return exec_shape_b(mirror_core, {true, true, false});
}

extern "C" {

int16_t VRN_CALL pdhtainno(void* stitches, void* tags, void* elements, void* points,
                                                 void* params) {
    const int16_t r = api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                                (uint8_t*)params);
    if (r != 0) return r;
    return api_leave(exec_mirror(pw_i(PW_OP_KIND), 0));
}

int16_t VRN_CALL pdhtaiari(void* stitches, void* tags, void* elements, void* points,
                                                 void* params) {
    const int16_t r = api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                                (uint8_t*)params);
    if (r != 0) return r;
    const int16_t word = pw_i(PW_OP_KIND);
    // Only the three replace modes have an append form; anything else is
    // handed on as a mode the executor refuses.
    const int16_t mode = word >= MIRROR_X && word <= MIRROR_XY ? (int16_t)(word + 3) : (int16_t)-1;
    return api_leave(exec_mirror(mode, 0));
}

}  // extern "C"
