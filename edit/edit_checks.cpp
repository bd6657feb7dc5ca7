// edit_checks.cpp -- the checks of the cursor stitch and of the move vector
// that many exports share, the deletion along the list, the needle-drop
// searches, keeping the rest of a pattern in place across a section edit,
// and the return-feed routines no export reaches.
//
// Invariant: a check changes nothing but the words its contract names; a
// failed stitch read is returned as it stands.
#include "frame/edit_shared.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "edit/transaction.h"
#include "generate/geo_base.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

static bool is_needle_drop(uint8_t code) {
    const int c = code & SC_CODE_MASK;
    return c == SC_STITCH || c == SC_FEED || c == SC_FEED_END;
}

static int16_t read_code(int16_t i, uint8_t* code) {
    uint16_t a = 0, b = 0;
    return stitch_read(i, code, &a, &b);
}

static int capacity() { return element_capacity < LIM_ELEMENTS ? element_capacity : LIM_ELEMENTS; }

// ---- checks -------------------------------------------------------------------------

int16_t check_cursor_needle_drop() {
    uint8_t code = 0;
    const int16_t read = read_code(pw_i(PW_CURSOR), &code);
    if (read != ST_OK) return read;
    if (!is_needle_drop(code)) return API_NOT_NEEDLE_DROP;
    pw_set(PW_RANGE_START, pw(PW_CURSOR));
    return 0;
}

int16_t check_cursor_sewing() {
    uint8_t code = 0;
    const int16_t read = read_code(pw_i(PW_CURSOR), &code);
    if (read != ST_OK) return read;
    if ((code & SC_CODE_MASK) != SC_STITCH) return API_NOT_STITCH;
    pw_set(PW_STITCH_N, 0);
    return 0;
}

int16_t check_needle_drop_before() {
    pw_set(PW_RANGE_START, pw(PW_CURSOR));
    for (int16_t j = (int16_t)(pw_i(PW_CURSOR) - 1); j >= 0; --j) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        const int16_t read = stitch_read_plain(j, &code, &a, &b);
        if (read != ST_OK) return read;
        if (is_needle_drop(code)) return 0;
    }
    return API_NO_DROP_BEFORE;
}

int16_t check_cursor_in_range() { return pw_i(PW_CURSOR) <= pw_i(PW_STITCH_COUNT) ? 0 : API_CURSOR_RANGE; }

int16_t check_cursor_code() {
    if (pw_i(PW_CURSOR) >= pw_i(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    uint8_t code = 0;
    const int16_t read = read_code(pw_i(PW_CURSOR), &code);
    if (read != ST_OK) return read;
    return is_needle_drop(code) ? API_NOT_CODE : 0;
}

// The length is truncated before the comparison, so (200, 1) passes for a
// sewing stitch although the encoder later refuses it.
int16_t check_move_length_append(int8_t code) {
    if (move_dx == 0 && move_dy == 0) return API_NO_MOVE;
    const int length = (int)geo_hypot_f((float)move_dx, (float)move_dy);
    const int limit = (code & SC_CODE_MASK) == SC_STITCH ? max_stitch_length : MAX_STITCH_DEFAULT;
    if (length > limit) return API_TOO_LONG;
    const int16_t dx = move_dx, dy = move_dy;
    pw_set(PW_POINT_COUNT, 1);
    geo_points_add(dx, dy);
    pw_set(PW_POINT_COUNT, 1);
    return 0;
}

// ---- list and stitch helpers -----------------------------------------------------------

int16_t edit_delete_range(int16_t from, int16_t to) {
    if (from == -1 || to == -1) {
        const int16_t last = link_find_prev((int16_t)LINK_END, 0);
        if (last < 0) return ST_FAIL;
        if (from == -1) from = last;
        if (to == -1) to = last;
    }
    int16_t s = from;
    for (int steps = 0; steps <= capacity(); ++steps) {
        if (s <= 0 || s >= capacity()) return ST_FAIL;
        const uint16_t nxt = link_table[s];
        uint8_t rec[8] = {};
        const bool kept = rec_read(s, rec) == ST_OK && rec[1] == FC_VALUE && keep_value_records != 0;
        if (!kept && link_delete((uint16_t)s) != ST_OK) return ST_FAIL;
        if (s == to) return 0;
        if (nxt == LINK_END || nxt == LINK_FREE || nxt == LINK_UNLINKED || nxt >= capacity()) return ST_FAIL;
        s = (int16_t)nxt;
    }
    return ST_FAIL;
}

int16_t edit_prev_needle_drop(int16_t i) {
    for (int16_t j = (int16_t)(i - 1); j >= 0; --j) {
        uint8_t code = 0;
        if (read_code(j, &code) != ST_OK) return ST_FAIL;
        if (is_needle_drop(code)) return j;
    }
    return ST_FAIL;
}

int16_t edit_next_needle_drop(int16_t i) {
    for (int j = i + 1; j < pw_i(PW_STITCH_COUNT); ++j) {
        uint8_t code = 0;
        const int16_t read = read_code((int16_t)j, &code);
        if (read != ST_OK) return read;
        if (is_needle_drop(code)) return (int16_t)j;
    }
    return ST_FAIL;
}

int16_t edit_tail_remember(int16_t i, uint16_t* x, uint16_t* y, uint16_t* n) {
    if (i >= pw_i(PW_STITCH_COUNT)) return 0;
    const int16_t owner = elem_owner_of_stitch((uint16_t)i);
    if (owner < 0) return ST_CORRUPT;
    if (elem_group_last_point((uint16_t)owner, n) != ST_OK) return ST_CORRUPT;
    elem_prev_with_stitches(n);
    elem_prev_with_stitches(n);
    uint16_t first = 0, last = 0;
    if (elem_stitch_range(*n, &first, &last) != ST_OK) return ST_CORRUPT;
    stitch_sum_moves(0, (int16_t)last, x, y);
    *n = (uint16_t)(pw_i(PW_STITCH_COUNT) - last);
    return 0;
}

int16_t edit_tail_restore(int16_t x, int16_t y, int16_t n) {
    const int16_t count = pw_i(PW_STITCH_COUNT);
    const int16_t k = (int16_t)(count - n);
    if (k >= count - 1) return 0;
    uint16_t cx = 0, cy = 0;
    stitch_sum_moves(0, k, &cx, &cy);
    if ((int16_t)cx == x && (int16_t)cy == y) return 0;
    uint8_t code = 0;
    const int16_t read = read_code((int16_t)(k + 1), &code);
    if (read != ST_OK) return read;
    const int16_t j = is_needle_drop(code) ? (int16_t)(k + 1) : edit_next_needle_drop((int16_t)(k + 1));
    if (j < 0) return 0;
    const int16_t owner = elem_owner_of_stitch((uint16_t)j);
    if (owner <= 0) return 0;
    uint8_t rec[8];
    if (rec_read(owner, rec) != ST_OK) return ST_CORRUPT;
    decoded_element d{};
    rec_decode(rec, &d);
    d.dx = (int16_t)(d.dx + (int16_t)(x - (int16_t)cx));
    d.dy = (int16_t)(d.dy + (int16_t)(y - (int16_t)cy));
    const int16_t encoded = rec_encode(&d, rec);
    if (encoded != ST_OK) return encoded;
    const int16_t fresh = link_replace(rec, (uint16_t)owner);
    return fresh < 0 ? fresh : 0;
}

// ---- reached by no export ----------------------------------------------------------------

// A feed run back to the last return mark, in steps of at most the feed
// step per axis, after a code 2 when the last movement was a sewing stitch.
int16_t retend_append_feed() {
    uint16_t vx = 0, vy = 0;
    int16_t status = stitch_vector_to_mark(pw(PW_STITCH_COUNT), &vx, &vy);
    if (status != ST_OK) return status;
    int16_t at = pw_i(PW_STITCH_COUNT);
    const int16_t dx = (int16_t)vx, dy = (int16_t)vy;
    if (stitch_check_sewn_before((uint16_t)at) == ST_OK || (dx == 0 && dy == 0)) {
        status = stitch_write(at, SC_SEAM_END, 0, 0);
        if (status != ST_OK) return status;
        ++at;
    }
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int longest = ax > ay ? ax : ay;
    const int steps = (longest + MAX_FEED_STEP - 1) / MAX_FEED_STEP;
    int done_x = 0, done_y = 0;
    for (int k = 1; k <= steps; ++k) {
        const int to_x = dx * k / steps, to_y = dy * k / steps;
        status = stitch_write(at, SC_FEED, (uint16_t)(to_x - done_x), (uint16_t)(to_y - done_y));
        if (status != ST_OK) break;
        done_x = to_x;
        done_y = to_y;
        ++at;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)at);
    return status;
}

int16_t retend_append_feed_keep_end() {
    int16_t count = pw_i(PW_STITCH_COUNT);
    uint8_t end_code = 0;
    if (count > 0 && read_code((int16_t)(count - 1), &end_code) == ST_OK &&
        ((end_code & SC_CODE_MASK) == SC_END || (end_code & SC_CODE_MASK) == SC_END_ALT)) {
        --count;
        if (edit_word2_copy == 1) {
            uint8_t code = 0;
            while (count > 0 && read_code((int16_t)(count - 1), &code) == ST_OK && (code & SC_CODE_MASK) == SC_FEED)
                --count;
        }
        pw_set(PW_STITCH_COUNT, (uint16_t)count);
        const int16_t status = retend_append_feed();
        if (status != ST_OK) return status;
        const int16_t at = pw_i(PW_STITCH_COUNT);
        const int16_t written = stitch_write(at, (int8_t)(end_code & SC_CODE_MASK), 0, 0);
        if (written != ST_OK) return written;
        pw_set(PW_STITCH_COUNT, (uint16_t)(at + 1));
        return 0;
    }
    return retend_append_feed();
}

int16_t retend_is_move(int16_t i) {
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    if (stitch_read(i, &code, &a, &b) != ST_OK) return ST_CORRUPT;
    const int c = code & SC_CODE_MASK;
    if (c == SC_FEED || c == SC_FEED_END) return 0;
    if (c == SC_STITCH && (a != 0 || b != 0)) return 0;
    return ST_CORRUPT;
}

int16_t check_move_length_reset() {
    const int length = (int)geo_hypot_f((float)move_dx, (float)move_dy);
    if (length < 1) return API_PITCH_LOW;
    if (length > max_stitch_length) return API_TOO_LONG;
    move_dx = move_dy = 0;
    geo_points_add(0, 0);
    return 0;
}

int16_t check_move_append() {
    if (move_dx == 0 && move_dy == 0) return API_NO_MOVE;
    pw_set(PW_POINT_COUNT, 1);
    geo_points_add(move_dx, move_dy);
    return 0;
}

int16_t panel_stub_calls() { return 0; }
int16_t panel_flag_set() { return 0; }
