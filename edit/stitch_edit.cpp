// stitch_edit.cpp -- the one-stitch edits at the cursor stitch (word 14).
//
// Each export runs the frame's entry, makes its checks (a failed check's API
// code is the result, before anything changed), and hands over to an
// executor of shape (a), whose core isolates the stitch inside its own
// transaction and changes the records.  Invariant: a failure anywhere after
// the checks leaves the host's records, stitch table, tags and words 0 and 1
// as the entry left them.
#include "edit/stitch_edit.h"

#include "edit/codes.h"
#include "edit/isolate.h"
#include "edit/transaction.h"
#include "frame/edit_shared.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/geo_base.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

// A new stitch modelled on a stitch code: a feed for the feeds 3 and 27,
// else a free stitch with the model's speed bits.  0 or -55.
static int16_t new_stitch_record(uint8_t model, int16_t dx, int16_t dy, uint8_t rec[8]) {
    decoded_element d{};
    const int c = model & SC_CODE_MASK;
    if (c == SC_FEED || c == SC_FEED_END) {
        d.kind = SC_FEED;
    } else {
        d.kind = 1;
        d.type = EK_FREE_STITCH;
        d.code_flags = model & SC_SPEED_MASK;
    }
    d.dx = dx;
    d.dy = dy;
    return rec_encode(&d, rec);
}

int16_t core_stitch_add() {
    uint16_t closed = 0;
    core_open(&closed);
    int16_t status = ST_OK;
    const int16_t s = iso_for_edit(pw(PW_RANGE_START));
    if (s < 0) status = s;
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    if (status == ST_OK) status = stitch_read(pw_i(PW_RANGE_START), &code, &a, &b);
    uint8_t rec[8] = {};
    if (status == ST_OK) status = new_stitch_record(code, pt_x(1), pt_y(1), rec);
    if (status == ST_OK) {
        const int16_t fresh = link_insert_after(rec, (uint16_t)s);
        status = fresh < 0 ? fresh : ST_OK;
    }
    return core_close(status, closed, true);
}

int16_t exec_stitch_add() {
    exec_a_enter(false);
    int16_t status = core_stitch_add();
    if (status != 0) {
        move_dx = pt_x(1);
        move_dy = pt_y(1);
        return exec_a_restore(status);
    }
    status = port_after_edit_move(pt_x(1), pt_y(1), 0, 1, 0);
    geo_points_add(0, 0);
    exec_a_done();
    return status;
}

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

extern "C" int16_t VRN_CALL pdm1stadd(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    // Compared unsigned: a cursor of 0x8000 or more lies beyond the data too,
    // and must not reach a stitch read as a negative index.
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    r = check_cursor_needle_drop();
    if (r != 0) return r;
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    r = stitch_read(pw_i(PW_RANGE_START), &code, &a, &b);
    if (r != 0) return r;
    pw_set(PW_POINT_COUNT, 1);
    move_dx = pt_x(1);
    move_dy = pt_y(1);
    r = check_move_length_append((int8_t)(code & SC_CODE_MASK));
    if (r != 0) return r;
    return api_leave(exec_stitch_add());
}

// ---- the other one-stitch edits ---------------------------------------------------
//
// Each core is one transaction: every path after core_open passes through
// core_close, so a failure anywhere leaves the list as it came in.  Walks
// along the list stop at its end and after the table's capacity; a deletion
// walk that does not meet its last record fails rather than run on.

// A slot from an insertion is success.
static int16_t inserted(int16_t result) { return result < 0 ? result : 0; }

static int16_t read_move(int16_t i, uint8_t* code, int16_t* dx, int16_t* dy) {
    uint16_t a = 0, b = 0;
    const int16_t read = stitch_read(i, code, &a, &b);
    *dx = (int16_t)a;
    *dy = (int16_t)b;
    return read;
}

// ---- sewing a stitch twice ----------------------------------------------------------

int16_t core_stitch_add_same() {
    uint16_t closed = 0;
    core_open(&closed);
    int16_t status = iso_for_edit(pw(PW_RANGE_START));
    if (status < 0) return core_close(status, closed, true);
    const uint16_t s = (uint16_t)status;
    pending_value = 0;
    uint8_t code = 0;
    int16_t dx = 0, dy = 0;
    uint8_t copy[8];
    status = read_move(pw_i(PW_RANGE_START), &code, &dx, &dy);
    if (status == 0) status = new_stitch_record(code, dx, dy, copy);
    if (status == 0 && pending_value == 0) status = inserted(link_insert_after(copy, s));
    if (status == 0 && pending_value != 0) {
        // The copy becomes the element's first stitch and takes its value
        // record; the stitch itself then carries none.
        const uint8_t value = pending_value;
        uint16_t e = 0, last = 0;
        status = elem_chain_end((uint16_t)link_next((int16_t)s), &e, &last);
        if (status == 0) {
            uint16_t found = 0;
            codepos_find_fwd((uint16_t)link_next((int16_t)e), codepos_trail, &found, FC_VALUE & SC_CODE_MASK);
            link_delete(pos_value);
            status = link_insert_after(copy, s);
        }
        if (status >= 0) {
            uint8_t rec[8];
            rec_make_function(FC_VALUE, value, 0, rec);
            status = inserted(link_insert_after(rec, (uint16_t)status));
        }
    }
    return core_close(status, closed, true);
}

int16_t exec_stitch_add_same() {
    exec_a_enter(false);
    const int16_t status = core_stitch_add_same();
    if (status != 0) return exec_a_restore(status);
    geo_points_add(0, 0);
    exec_a_done();
    return 0;
}

// ---- deleting stitches ----------------------------------------------------------------

bool is_end_stitch(int16_t i) {
    uint8_t code = 0;
    int16_t dx = 0, dy = 0;
    if (i != pw_i(PW_STITCH_COUNT) - 1 || read_move(i, &code, &dx, &dy) != ST_OK) return false;
    const int c = code & SC_CODE_MASK;
    return c == SC_END || c == SC_END_ALT;
}

// The records after a up to and including b.  a = b: nothing between them,
// which is right only for the end stitch.  *after := a.
static int16_t delete_after(int16_t a, int16_t b, uint16_t* after) {
    *after = (uint16_t)a;
    if (a == b) return is_end_stitch(pw_i(PW_RANGE_START)) ? 0 : ST_CORRUPT;
    for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
        const int16_t n = link_next(a);
        if (n <= 0 || n >= LIM_ELEMENTS) return ST_CORRUPT;  // the list ended before b
        const int16_t deleted = link_delete((uint16_t)n);
        if (deleted != 0 || n == b) return deleted;
    }
    return ST_CORRUPT;
}

int16_t core_stitches_delete() {
    const int16_t first = pw_i(PW_RANGE_START);
    const int16_t past = (int16_t)(first + pw_i(PW_STITCH_N));
    uint16_t closed = 0;
    core_open(&closed);
    uint16_t paid = 0;  // the values of the sewing stitches that go
    stitch_sum_values((uint16_t)first, (int16_t)(past - 1), &paid);
    uint16_t after = 0;
    int16_t a = iso_for_edit((uint16_t)first), b = 0;
    if (a >= 0) b = iso_for_edit((uint16_t)past);
    if (a >= 0 && b >= 0) a = iso_for_edit((uint16_t)first);
    int16_t status = a < 0 ? a : b < 0 ? b : delete_after(a, b, &after);
    const int16_t target = status == 0 ? dz_target(after) : 0;
    status = edit_finish(status, closed);
    if (status == 0) status = dz_pay_back_to(target, (int16_t)paid, closed);
    return core_close(status, closed, false);
}

int16_t exec_stitches_delete() {
    uint16_t x0 = 0, y0 = 0;
    stitch_sum_moves(0, pw_i(PW_RANGE_START), &x0, &y0);
    exec_a_enter(false);
    const int16_t status = core_stitches_delete();
    if (status != 0) return err_map(exec_a_restore(status));
    port_status_show(1, 0xC078);
    if (pw_i(PW_CURSOR) > pw_i(PW_STITCH_COUNT)) {
        uint16_t ex = 0, ey = 0;
        stitch_sum_moves(0, (int16_t)(pw_i(PW_STITCH_COUNT) - 1), &ex, &ey);
        port_after_edit_move((int16_t)(x0 - ex), (int16_t)(y0 - ey), 0, 1, 0);
        pw_set(PW_CURSOR, pw(PW_STITCH_COUNT));
    }
    geo_points_add(0, 0);
    exec_a_done();
    return 0;
}

// No closing is re-made: the list ends in front of the cursor stitch, and
// the exit appends the end record.
int16_t core_tail_delete() {
    uint16_t closed = 0;
    core_open(&closed);
    int16_t status = iso_for_edit(pw(PW_RANGE_START));
    if (status >= 0) {
        const int16_t s = status;
        status = ST_CORRUPT;
        for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
            const int16_t n = link_next(s);
            if ((uint16_t)n == LINK_END) break;
            status = link_delete((uint16_t)n);
            if (status != 0) break;
        }
        if (status == 0) status = gen_rebuild_stitches();
    }
    return core_close(status, closed, false);
}

int16_t exec_tail_delete() {
    exec_a_enter(false);
    int16_t status = core_tail_delete();
    if (status == 0) status = dz_walk_check();
    if (status != 0) return err_map(exec_a_restore(status));
    geo_points_add(0, 0);
    exec_a_done();
    return 0;
}

// ---- moving a needle point ------------------------------------------------------------

// Stitches of the records from x up to, not including, until go to slot to.
static int16_t retag_until(uint16_t x, uint16_t until, uint16_t to) {
    uint16_t r = x;
    for (int count = 0; r != until; ++count) {
        if (count > LIM_STITCHES) return ST_CORRUPT;
        uint16_t f = 0, l = 0;
        if (tag_find_run(r, &f, &l) == ST_OK) tag_set_range(to, (int16_t)f, (int16_t)l);
        const int16_t n = link_next((int16_t)r);
        if ((uint16_t)n == LINK_END) return 0;
        if (n == LINK_FREE || (uint16_t)n == LINK_UNLINKED || n < 0 || n >= LIM_ELEMENTS) return ST_CORRUPT;
        r = (uint16_t)n;
    }
    return 0;
}

int16_t edit_point_move(uint16_t i, int16_t vx, int16_t vy) {
    uint8_t code = 0;
    int16_t a = 0, b = 0;
    int16_t status = read_move((int16_t)i, &code, &a, &b);
    if (status != ST_OK) return status;
    status = iso_for_edit(i);
    if (status < 0) return status;
    const int16_t p = edit_prev_needle_drop((int16_t)i);
    if (p < 0) return ST_NOT_FOUND;
    status = read_move(p, &code, &a, &b);
    if (status != ST_OK) return status;
    elements_changed = 1;
    const int16_t sp = iso_for_edit((uint16_t)p);
    if (sp < 0) return sp;
    const int16_t x = link_next(sp);
    const int16_t si = iso_for_edit(i);
    if (si < 0) return si;
    if (x <= 0 || x >= LIM_ELEMENTS) return ST_CORRUPT;
    status = retag_until((uint16_t)x, (uint16_t)si, (uint16_t)sp);
    if (status != 0) return status;
    uint16_t f = 0, l = 0;
    const bool has_run = tag_find_run((uint16_t)si, &f, &l) == ST_OK;
    if (edit_delete_range(x, si) != 0) return ST_NOT_FOUND;
    uint8_t rec[8];
    status = new_stitch_record(code, (int16_t)(a + vx), (int16_t)(b + vy), rec);
    if (status != ST_OK) return status;
    const int16_t fresh = link_insert_after(rec, (uint16_t)sp);
    if (fresh < 0) return fresh;
    if (has_run) tag_set_range((uint16_t)fresh, (int16_t)f, (int16_t)l);
    return 0;
}

int16_t core_point_move() {
    uint16_t closed = 0;
    core_open(&closed);
    keep_value_records = 255;
    return core_close(edit_point_move(pw(PW_RANGE_START), pt_x(1), pt_y(1)), closed, true);
}

int16_t core_point_move_keep_rest() {
    uint16_t closed = 0;
    core_open(&closed);
    keep_value_records = 255;
    const int16_t next = edit_next_needle_drop((int16_t)(pw_i(PW_RANGE_START) - 1));
    int16_t status = next < 0 ? ST_NOT_FOUND : edit_point_move((uint16_t)(next + 1), (int16_t)-pt_x(1), (int16_t)-pt_y(1));
    if (status == 0) {
        keep_value_records = 255;
        status = edit_point_move(pw(PW_RANGE_START), pt_x(1), pt_y(1));
    }
    return core_close(status, closed, true);
}

static int16_t exec_moving(int16_t (*core)()) {
    exec_a_enter(false);
    const int16_t status = core();
    if (status != 0) {
        move_dx = pt_x(1);
        move_dy = pt_y(1);
        return err_map(exec_a_restore(status));
    }
    geo_points_add(0, 0);
    exec_a_done();
    return 0;
}

int16_t exec_point_move() { return exec_moving(core_point_move); }
int16_t exec_point_move_keep_rest() { return exec_moving(core_point_move_keep_rest); }

// ---- moving the sewing start ----------------------------------------------------------

int16_t stitch_goto_sewing_start() {
    int16_t i = stitch_first_sewing_index();
    while (i < pw_i(PW_STITCH_COUNT) && ((uint16_t)tag_raw(i) & 0xC000) == TAG_START_TACK) ++i;
    pw_set(PW_RANGE_START, (uint16_t)i);
    pw_set(PW_CURSOR, (uint16_t)i);
    return i < pw_i(PW_STITCH_COUNT) ? 0 : err_map(API_FAILED);
}

int16_t core_sew_start_change() {
    uint16_t closed = 0;
    core_open(&closed);
    int16_t status = ST_CORRUPT;
    uint16_t group = 0;
    const int16_t owner = elem_owner_of_stitch(pw(PW_RANGE_START));
    if (owner > 0 && elem_group_start((uint16_t)owner, &group) == ST_OK) {
        int16_t sx = 0, sy = 0;
        const int16_t before = link_find_prev((int16_t)group, 0);
        uint8_t rec[8];
        if (before > 0 && rec_read(before, rec) == ST_OK) {
            decoded_element d{};
            rec_decode(rec, &d);
            if (d.kind == SC_FEED || d.kind == SC_FEED_END) {
                // A function record of code 3 or 27 was sewn with no move.
                if (rec[0] & EK_POINT_BIT) {
                    sx = d.dx;
                    sy = d.dy;
                }
                link_delete((uint16_t)before);
            }
        }
        const int16_t dx = (int16_t)(pt_x(1) + sx), dy = (int16_t)(pt_y(1) + sy);
        status = 0;
        if (dx != 0 || dy != 0) {
            const int16_t front = link_find_prev((int16_t)group, 0);
            status = front < 0 ? ST_CORRUPT : new_stitch_record(SC_FEED, dx, dy, rec);
            if (status == 0) status = inserted(link_insert_after(rec, (uint16_t)front));
        }
    }
    return core_close(status, closed, true);
}

int16_t exec_sew_start_change() {
    exec_a_enter(false);
    int16_t status = core_sew_start_change();
    if (status != 0) {
        move_dx = pt_x(1);
        move_dy = pt_y(1);
        return err_map(exec_a_restore(status));
    }
    port_status_show(1, 0xC078);
    uint16_t mx = 0, my = 0;
    port_machine_position(&mx, &my);
    const int16_t after_move = port_after_edit_move((int16_t)mx, (int16_t)my, 0, 1, 0);
    pw_set(PW_CURSOR, 0);
    geo_points_add(0, 0);
    if (after_move == -50) return err_map(-50);  // the changes stand
    exec_a_done();
    return 0;
}

// ---- exports ---------------------------------------------------------------------------

// A refused check: its API code, or a stitch-read status mapped by the exit.
static int16_t refused(int16_t r) { return r < 0 ? api_leave(r) : r; }

// Word 4 := word 14; 127 beyond the data, 125 off a needle drop.
static int16_t check_drop_at_cursor() {
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;  // unsigned: no negative index
    return check_cursor_needle_drop();
}

static int16_t drop_limit(uint8_t code) {
    return (code & SC_CODE_MASK) == SC_STITCH ? max_stitch_length : MAX_STITCH_DEFAULT;
}

// 59 when needle drop i with its move changed by sign * entry 1 is longer
// than its code allows; the length is compared unrounded.
static int16_t check_changed_drop(int16_t i, int sign) {
    uint8_t code = 0;
    int16_t dx = 0, dy = 0;
    const int16_t read = read_move(i, &code, &dx, &dy);
    if (read != ST_OK) return read;
    const int16_t x = (int16_t)(dx + sign * pt_x(1)), y = (int16_t)(dy + sign * pt_y(1));
    return (float)geo_hypot_f((float)x, (float)y) > (float)drop_limit(code) ? API_TOO_LONG : 0;
}

static int16_t check_point_move() {
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pt_x(1) == 0 && pt_y(1) == 0) return API_NO_MOVE;
    int16_t r = check_needle_drop_before();
    if (r != 0) return r;
    const int16_t before = edit_prev_needle_drop(pw_i(PW_RANGE_START));
    return before < 0 ? API_NO_DROP_BEFORE : check_changed_drop(before, 1);
}

extern "C" {

int16_t VRN_CALL pdmsamadd(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    r = check_drop_at_cursor();
    if (r != 0) return refused(r);
    return api_leave(exec_stitch_add_same());
}

int16_t VRN_CALL pdm1stdel(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if (pw_i(PW_STITCH_N) > (int16_t)(pw_i(PW_STITCH_COUNT) - pw_i(PW_RANGE_START))) return API_ABOVE_RANGE;
    if (pw_i(PW_STITCH_N) < 1) return API_BELOW_RANGE;
    return api_leave(exec_stitches_delete());
}

int16_t VRN_CALL pdmsitdel(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    r = check_drop_at_cursor();
    if (r != 0) return refused(r);
    return api_leave(exec_tail_delete());
}

int16_t VRN_CALL pdm1stmov(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    r = check_point_move();
    if (r != 0) return refused(r);
    pw_set(PW_POINT_COUNT, 1);
    return api_leave(exec_point_move());
}

int16_t VRN_CALL pdm1stkot(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    r = check_point_move();
    if (r == 0) {
        const int16_t next = edit_next_needle_drop((int16_t)(pw_i(PW_RANGE_START) - 1));
        r = next == -1 ? API_NO_DROP_AFTER : next < 0 ? next : check_changed_drop(next, -1);
    }
    if (r != 0) return refused(r);
    pw_set(PW_POINT_COUNT, 1);
    return api_leave(exec_point_move_keep_rest());
}

int16_t VRN_CALL pdmnuistt(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    r = stitch_goto_sewing_start();
    if (r != 0) return r;
    pw_set(PW_POINT_COUNT, 1);
    return api_leave(exec_sew_start_change());
}
}
