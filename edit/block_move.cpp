// block_move.cpp -- a block of stitches moved by the vector v of point-list
// entry 1 while everything after it keeps its place.
//
// The move into the block's first stitch grows by v and the move out of
// the block shrinks by v.  pbmblimov merges the change into the point
// records that stand there; pbmblikot always inserts a +v and a -v record.
// Invariant: every needle point after the -v (or after the record that
// took -v) lies where it lay, and no parameter or machine-code record is
// rewritten: v only ever lands in a point record's move or in a new record.
#include "edit/block_move.h"

#include "edit/isolate.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

uint16_t block_cursor;

static bool is_record_slot(int16_t s) { return s > 0 && s < LIM_ELEMENTS; }
static int16_t inserted(int16_t result) { return result < 0 ? result : 0; }

static bool is_needle_drop(uint8_t code) {
    const int c = code & SC_CODE_MASK;
    return c == SC_STITCH || c == SC_FEED || c == SC_FEED_END;
}

// Stitch i's code byte; false beyond the data or when it cannot be read.
static bool code_at(int16_t i, uint8_t* code) {
    uint16_t a = 0, b = 0;
    return i >= 0 && i < pw_i(PW_STITCH_COUNT) && stitch_read(i, code, &a, &b) == ST_OK;
}

static bool needle_drop_at(int16_t i) {
    uint8_t code = 0;
    return code_at(i, &code) && is_needle_drop(code);
}

// ---- records --------------------------------------------------------------------

static bool is_point(const uint8_t rec[8]) { return (rec[0] & EK_POINT_BIT) != 0; }
static bool is_function(const uint8_t rec[8], int code) { return rec[0] == EK_CODE && rec[1] == code; }
// A function record that moves nothing (every machine code but the feed
// end 27 and the end records 30, 31).
static bool is_still_function(const uint8_t rec[8]) {
    return rec[0] == EK_CODE && rec[1] >= 1 && rec[1] < FC_PARAMS && rec[1] != SC_FEED_END && rec[1] != SC_END &&
           rec[1] != SC_END_ALT;
}
static bool is_trailing_param(const uint8_t rec[8]) {
    return rec[0] == EK_CODE &&
           (rec[1] == FC_PARAMS || rec[1] == FC_TACK_END || rec[1] == FC_OVERLAP || rec[1] == FC_VALUE);
}

static void read_rec(int16_t s, uint8_t rec[8]) {
    for (int b = 0; b < 8; ++b) rec[b] = 0;
    if (s >= 0 && s < LIM_ELEMENTS) rec_read(s, rec);
}

// The record of move m standing for reference stitch ref: a sewn line with
// its speed bits and pitch word 7 after a sewing stitch, else a feed (also
// when there is no reference stitch).
static void move_record(int16_t ref, int16_t dx, int16_t dy, uint8_t rec[8]) {
    uint8_t code = 0;
    if (ref >= 0 && code_at(ref, &code) && (code & SC_CODE_MASK) == SC_STITCH)
        rec_make_point(EK_POINT_BIT | EK_SEWN_BIT | EK_LINE, 0, code & SC_SPEED_MASK, (uint8_t)pw(PW_PITCH),
                       (uint16_t)dx, (uint16_t)dy, rec);
    else
        rec_make_point(EK_POINT_BIT | EK_LINE, 0, 0, MAX_FEED_STEP, (uint16_t)dx, (uint16_t)dy, rec);
}

static int16_t insert_move(uint16_t at, int16_t ref, int16_t dx, int16_t dy) {
    uint8_t rec[8];
    move_record(ref, dx, dy, rec);
    return inserted(link_insert_after(rec, at));
}

// The +v record after slot at.  Right after a seam end the pattern feeds:
// the block then starts with the feed after a trim, and a sewn +v would
// sew where the pattern fed.
static int16_t insert_plus(uint16_t at, int16_t prev) {
    uint8_t rec[8];
    read_rec((int16_t)at, rec);
    return insert_move(at, is_function(rec, SC_SEAM_END) ? -1 : prev, pt_x(1), pt_y(1));
}

// Point record s with (dx, dy) added and pitch word 7, in a fresh slot.
static int16_t merge_into(uint16_t s, int16_t dx, int16_t dy, bool drop_zero) {
    uint8_t rec[8];
    read_rec((int16_t)s, rec);
    decoded_element d{};
    rec_decode(rec, &d);
    d.dx = (int16_t)(d.dx + dx);
    d.dy = (int16_t)(d.dy + dy);
    d.pitch = pw(PW_PITCH) & 0xFF;
    if (drop_zero && d.dx == 0 && d.dy == 0) return link_delete(s);
    const int16_t encoded = rec_encode(&d, rec);
    if (encoded != ST_OK) return encoded;
    return inserted(link_replace(rec, s));
}

// A record that is its element's whole chain: a line, a feed, a free
// stitch, a one-record curve.  The end of a longer element keeps a zero
// move, or the element before the block would lose its last record.
static bool only_record(uint16_t s) {
    uint16_t n = 0;
    return elem_point_count(s, &n) == ST_OK && n == 1;
}

// ---- the two sides of the block ----------------------------------------------------

struct block_ends {
    int16_t prev;   // last needle drop before the block, -1 when none
    int16_t after;  // first needle drop from word 15 on, -1 when none
    bool seam;      // stitch word 15 is a bare seam end
};

static block_ends find_ends() {
    block_ends e{-1, -1, false};
    const int16_t prev = edit_prev_needle_drop(pw_i(PW_RANGE_START));
    e.prev = prev < 0 ? -1 : prev;
    const int16_t past = pw_i(PW_RANGE_END);
    uint8_t code = 0;
    if (past == pw_i(PW_STITCH_COUNT) || !code_at(past, &code)) return e;
    e.seam = code == SC_SEAM_END;
    const int16_t after = is_needle_drop(code) ? past : edit_next_needle_drop(past);
    e.after = after < 0 ? -1 : after;
    return e;
}

// The -v record after the block when no point record takes it: after the
// first seam end met before the next needle drop's record, else right
// after the block.
static int16_t insert_minus(uint16_t slot_b, int16_t after) {
    uint16_t at = slot_b;
    int16_t t = link_next((int16_t)slot_b);
    for (int steps = 0; steps <= LIM_ELEMENTS && is_record_slot(t); ++steps) {
        uint8_t rec[8];
        read_rec(t, rec);
        if (is_point(rec) || is_function(rec, SC_FEED_END)) break;
        if (is_function(rec, SC_SEAM_END)) {
            at = (uint16_t)t;
            break;
        }
        t = link_next(t);
    }
    return insert_move(at, after, (int16_t)-pt_x(1), (int16_t)-pt_y(1));
}

// After a seam end the move out of the block is the one after the trim: the
// first record past the machine codes.  Only a point record's move takes
// -v; any other record gets a new -v record in front of it.
static int16_t minus_after_seam(uint16_t slot_b, int16_t after) {
    uint16_t last_code = slot_b;
    int16_t t = link_next((int16_t)slot_b);
    uint8_t rec[8] = {};
    for (int steps = 0; steps <= LIM_ELEMENTS && is_record_slot(t); ++steps) {
        read_rec(t, rec);
        if (!is_still_function(rec)) break;
        last_code = (uint16_t)t;
        t = link_next(t);
    }
    if (!is_record_slot(t) || !is_point(rec))
        return insert_move(last_code, after, (int16_t)-pt_x(1), (int16_t)-pt_y(1));
    store_u16(rec + 4, (uint16_t)(load_u16(rec + 4) - (uint16_t)pt_x(1)));
    store_u16(rec + 6, (uint16_t)(load_u16(rec + 6) - (uint16_t)pt_y(1)));
    return inserted(link_replace(rec, (uint16_t)t));
}

static int16_t merge_before(uint16_t slot_a, int16_t prev) {
    if (prev < 0) return insert_plus(slot_a, prev);
    int16_t s = (int16_t)slot_a;
    uint8_t rec[8];
    read_rec(s, rec);
    for (int steps = 0; steps <= LIM_ELEMENTS && s > 0 && is_trailing_param(rec); ++steps) {
        const int16_t p = link_find_prev(s, 0);
        if (p < 0) break;
        s = p;
        read_rec(s, rec);
    }
    const bool sewn = (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == (EK_POINT_BIT | EK_SEWN_BIT);
    const bool attributed = sewn && (rec[1] & EA_MASK) != 0;
    if (is_point(rec) && (rec[1] & EA_MASK) == 0)
        return merge_into((uint16_t)s, pt_x(1), pt_y(1), only_record((uint16_t)s));
    return insert_plus(attributed ? slot_a : (uint16_t)s, prev);
}

static int16_t merge_after(uint16_t slot_b, const block_ends& e) {
    if (e.seam) return minus_after_seam(slot_b, e.after);
    const int16_t t = link_next((int16_t)slot_b);
    uint8_t rec[8] = {};
    if (is_record_slot(t)) read_rec(t, rec);
    if (is_record_slot(t) && is_point(rec) && (rec[1] & EA_MASK) == 0)
        return merge_into((uint16_t)t, (int16_t)-pt_x(1), (int16_t)-pt_y(1), false);
    return insert_minus(slot_b, e.after);
}

// ---- cores -------------------------------------------------------------------------

// The first stitch of the element before the block; the block's own first
// stitch when that element has no stitches.
static uint16_t cursor_before_block() {
    const int16_t w14 = pw_i(PW_RANGE_START);
    const int16_t owner = w14 > 0 ? elem_owner_of_stitch((uint16_t)(w14 - 1)) : ST_FAIL;
    uint16_t first = 0, last = 0;
    if (elem_stitch_run_before((uint16_t)(owner > 0 ? owner : 1), &first, &last) != ST_OK) return (uint16_t)w14;
    return first;
}

int16_t core_block_move_merge() {
    uint16_t closed = 0;
    core_open(&closed);
    block_cursor = cursor_before_block();
    const block_ends e = find_ends();
    uint16_t slot_a = 0, slot_b = 0;
    int16_t status = edit_split_pair(pw(PW_RANGE_START), pw(PW_RANGE_END), &slot_a, &slot_b);
    if (status == 0) status = merge_before(slot_a, e.prev);
    if (status == 0 && e.after != -1) status = merge_after(slot_b, e);
    return core_close(status, closed, true);
}

int16_t core_block_move_insert() {
    uint16_t closed = 0;
    core_open(&closed);
    const block_ends e = find_ends();
    uint16_t slot_a = 0, slot_b = 0;
    int16_t status = edit_split_pair(pw(PW_RANGE_START), pw(PW_RANGE_END), &slot_a, &slot_b);
    if (status == 0) status = insert_plus(slot_a, e.prev);
    if (status == 0 && e.after != -1) status = insert_minus(slot_b, e.after);
    status = edit_finish(status, closed);
    if (status == 0) block_cursor = pw(PW_RANGE_START) > 0 ? (uint16_t)(pw(PW_RANGE_START) - 1) : 0;
    return core_close(status, closed, false);
}

// ---- executors and exports ---------------------------------------------------------

static int16_t exec_block(int16_t (*core)()) {
    exec_a_enter(false);
    const int16_t status = core();
    if (status != 0) return err_map(exec_a_restore(status));
    port_after_edit_move(pt_x(1), pt_y(1), 0, 1, 0);
    pw_set(PW_CURSOR, block_cursor);
    geo_points_add(0, 0);
    exec_a_done();
    return 0;
}

int16_t exec_block_move_merge() { return exec_block(core_block_move_merge); }
int16_t exec_block_move_insert() { return exec_block(core_block_move_insert); }

// The block starts and ends on needle drops (so on no code, and word 15 =
// word 0 is refused: stitch word 0 - 1 is the end code).
static int16_t checks() {
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (!needle_drop_at(pw_i(PW_RANGE_START))) return API_NOT_NEEDLE_DROP;
    if (pw_i(PW_RANGE_END) <= pw_i(PW_RANGE_START)) return API_RANGE_ORDER;
    if (!needle_drop_at((int16_t)(pw_i(PW_RANGE_END) - 1))) return API_NO_DROP_BEFORE;
    if (pw_i(PW_PITCH) < 1) return API_PITCH_LOW;
    if (pw_i(PW_PITCH) > max_stitch_length) return API_TOO_LONG;
    pw_set(PW_POINT_COUNT, 1);
    return pt_x(1) == 0 && pt_y(1) == 0 ? API_NO_MOVE : 0;
}

static int16_t block_move(void* stitches, void* tags, void* elements, void* points, void* params,
                          int16_t (*executor)()) {
    const int16_t r =
        api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
    if (r != 0) return r;
    const int16_t refused = checks();
    if (refused != 0) return refused;
    return api_leave(executor());
}

extern "C" {

int16_t VRN_CALL pbmblimov(void* stitches, void* tags, void* elements, void* points, void* params) {
    return block_move(stitches, tags, elements, points, params, exec_block_move_merge);
}

int16_t VRN_CALL pbmblikot(void* stitches, void* tags, void* elements, void* points, void* params) {
    return block_move(stitches, tags, elements, points, params, exec_block_move_insert);
}
}
