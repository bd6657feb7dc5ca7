// codes.cpp -- machine codes, speed, length and value records.
//
// The running value sum: every value record is an increment, so a change at
// one place is paid into the next value record and every later stitch keeps
// its sum.  A pay-back that cannot be made fails the whole edit; no caller
// may report success with the value left unpaid.  The range walks change
// only sewn point records and must meet the range's last record: a walk
// that runs off the list changes nothing that survives the rollback.
#include "edit/codes.h"

#include "edit/codechk.h"
#include "edit/isolate.h"
#include "edit/stitch_edit.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/regen.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"

static int16_t code_to_insert;   // word 9 of pdmcdeadd, for its executor
static int16_t dz_old_value;     // the cursor stitch's value, sign-extended

static bool is_value_record(const uint8_t rec[8]) { return rec[0] == EK_CODE && rec[1] == FC_VALUE; }
static bool is_sewn_point(const uint8_t rec[8]) { return (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == 0xC0; }
static bool is_record_slot(int16_t s) { return s > 0 && s < LIM_ELEMENTS; }

// ---- the pay-back ------------------------------------------------------------------

// The first value record after slot after, LINK_END when none; a broken link
// or a list longer than the table ends the walk with ST_CORRUPT.
static int32_t next_value_record(uint16_t after) {
    int32_t s = after;
    for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
        const int16_t n = link_next((int16_t)s);
        if ((uint16_t)n == LINK_END) return LINK_END;
        if (!is_record_slot(n)) return ST_CORRUPT;
        uint8_t rec[8];
        if (rec_read(n, rec) != ST_OK) return ST_CORRUPT;
        if (is_value_record(rec)) return n;
        s = n;
    }
    return ST_CORRUPT;
}

int16_t dz_adjust_next(uint16_t after, int16_t delta) {
    const int32_t slot = next_value_record(after);
    if (slot == LINK_END) return 3;
    if (slot < 0) return (int16_t)slot;
    uint8_t rec[8];
    rec_read((int16_t)slot, rec);
    const int16_t sum = (int16_t)((int8_t)rec[2] + delta);
    if (sum < -126) return 2;
    if (sum > 126) return 1;
    rec[2] = (uint8_t)sum;
    const int16_t fresh = link_insert_after(rec, (uint16_t)slot);
    if (fresh < 0) return fresh;
    return link_delete((uint16_t)slot);
}

int16_t dz_pay_back(uint16_t after, int16_t delta, uint16_t closed) {
    switch (dz_adjust_next(after, delta)) {
        case 3: return 0;
        case 0: return edit_finish(0, closed);
        default: return API_VALUE_RANGE;
    }
}

int16_t dz_target(uint16_t after) {
    const int32_t slot = next_value_record(after);
    if (slot == LINK_END) return 0;
    return (int16_t)slot;
}

int16_t dz_pay_back_to(int16_t target, int16_t delta, uint16_t closed) {
    if (target == 0) return 0;
    const int16_t before = target > 0 ? link_find_prev(target, 0) : (int16_t)ST_FAIL;
    if (before < 0) return API_VALUE_RANGE;
    return dz_pay_back((uint16_t)before, delta, closed);
}

int16_t dz_walk_check() {
    uint16_t s = 0;
    for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
        const uint16_t n = link_table[s];
        if (n == LINK_END) return 0;
        if (n >= LIM_ELEMENTS) return -1;
        s = n;
    }
    return -1;  // a cycle: the list never ends
}

// ---- range change ------------------------------------------------------------------

static void set_pitch(decoded_element* d) { d->pitch = pw(PW_PITCH) & 0xFF; }
static void set_speed(decoded_element* d) { d->code_flags = (int8_t)(pw(PW_CODE_FLAGS) & 0xFF); }

// Every sewn point record after a up to and including b gets the change in a
// fresh slot.  a = b: nothing lies between them.
static int16_t change_records(int16_t a, int16_t b, void (*change)(decoded_element*)) {
    if (a == b) return 0;
    int16_t s = link_next(a);
    for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
        if (!is_record_slot(s)) return ST_CORRUPT;  // the list ended before b
        const int16_t next = link_next(s);
        uint8_t rec[8];
        rec_read(s, rec);
        if (is_sewn_point(rec)) {
            decoded_element d;
            rec_decode(rec, &d);
            change(&d);
            uint8_t changed[8] = {};
            const int16_t encoded = rec_encode(&d, changed);
            if (encoded != ST_OK) return encoded;
            const int16_t fresh = link_replace(changed, (uint16_t)s);
            if (fresh < 0) return fresh;
        }
        if (s == b) return 0;
        s = next;
    }
    return ST_CORRUPT;
}

// Stitches word 14 .. word 14 + word 6 - 1: isolate both ends (the start
// again, since cutting the far end can move its records), then change.
static int16_t range_change(int16_t (*isolate_start)(uint16_t), void (*change)(decoded_element*)) {
    const uint16_t first = pw(PW_RANGE_START);
    const uint16_t past = (uint16_t)(first + pw(PW_STITCH_N));
    int16_t a = isolate_start(first);
    if (a < 0) return a;
    const int16_t b = iso_for_edit(past);
    if (b < 0) return b;
    a = isolate_start(first);
    if (a < 0) return a;
    return change_records(a, b, change);
}

int16_t core_length_set() {
    const bool at_end = pw_i(PW_RANGE_START) + pw_i(PW_STITCH_N) == pw_i(PW_STITCH_COUNT);
    uint16_t x = 0, y = 0, n = 0;
    const int16_t kept = edit_tail_remember((int16_t)(pw_i(PW_RANGE_START) + pw_i(PW_STITCH_N) - 1), &x, &y, &n);
    if (kept != 0) return kept;
    uint16_t closed = 0;
    core_open(&closed);
    uint16_t token = 0;
    port_busy_begin(&token);
    int16_t status = range_change(iso_for_split, set_pitch);
    if (status == 0) status = gen_rebuild_stitches();
    if (status == 0 && !at_end) status = edit_tail_restore((int16_t)x, (int16_t)y, (int16_t)n);
    status = core_close(status, closed, true);
    return port_busy_end(token, (uint16_t)status);
}

int16_t core_speed_set() {
    uint16_t closed = 0;
    core_open(&closed);
    return core_close(range_change(iso_for_edit, set_speed), closed, true);
}

int16_t core_length_set_to_end() {
    pw_set(PW_STITCH_N, (uint16_t)(pw(PW_STITCH_COUNT) - pw(PW_RANGE_START)));
    return core_length_set();
}

int16_t core_speed_set_to_end() {
    pw_set(PW_STITCH_N, (uint16_t)(pw(PW_STITCH_COUNT) - pw(PW_RANGE_START)));
    return core_speed_set();
}

// ---- machine codes -----------------------------------------------------------------

int16_t core_code_add() {
    uint16_t closed = 0;
    core_open(&closed);
    int16_t status = iso_for_edit(pw(PW_RANGE_START));
    if (status >= 0) {
        const uint8_t code = (uint8_t)pw(PW_CODE);
        uint8_t p1 = 0, p2 = 0;
        if (code == 25 || code == 28 || code == 29) p1 = (uint8_t)pw(PW_CODE_P1);
        if (code == 25 || code == 28) p2 = (uint8_t)pw(PW_CODE_P2);
        uint8_t rec[8];
        rec_make_function(code, p1, p2, rec);
        const int16_t fresh = link_insert_after(rec, (uint16_t)status);
        status = fresh < 0 ? fresh : 0;
    }
    return core_close(status, closed, true);
}

int16_t core_code_delete() {
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    const int16_t read = stitch_read(pw_i(PW_RANGE_START), &code, &a, &b);
    if (read != ST_OK) return read;
    if (elem_owner_of_stitch(pw(PW_RANGE_START)) <= 0) return ST_NOT_FOUND;
    pw_set(PW_STITCH_N, 1);
    return core_stitches_delete();
}

static int16_t stitch_code(int16_t i, uint8_t* code) {
    uint16_t a = 0, b = 0;
    const int16_t read = stitch_read(i, code, &a, &b);
    *code &= SC_CODE_MASK;
    return read;
}

// The rules a new code must keep where it stands, as internal statuses.
static int16_t code_add_checks(uint8_t code) {
    const int16_t at = pw_i(PW_CURSOR);
    uint8_t there = 0;
    if (code == SC_SEAM_END && at > 0) {
        const int16_t read = stitch_code((int16_t)(at - 1), &there);
        if (read != ST_OK) return read;
        if (there == 20) return ST_SEAM_END_AFTER_20;
    } else if (code == SC_RETURN_MARK) {
        const int16_t present = codechk_code6_present();
        if (present == -1) return ST_MARK_EXISTS;
        if (present != 0) return present;
        const int16_t drop = edit_prev_needle_drop(at);
        if (drop >= 0) {
            const int16_t read = stitch_code(drop, &there);
            if (read != ST_OK) return read;
            if (there != SC_FEED && there != SC_FEED_END) return ST_MARK_NOT_AFTER_FEED;
        }
    } else if (code == 20 && at < pw_i(PW_STITCH_COUNT)) {
        const int16_t read = stitch_code(at, &there);
        if (read != ST_OK) return read;
        if (there == SC_SEAM_END) return ST_20_BEFORE_SEAM_END;
    }
    return 0;
}

// ---- value records -----------------------------------------------------------------

// The value record in the run of code records from q: 0 and *at, else -32.
static int16_t value_record_from(uint16_t q, uint16_t* at) {
    uint16_t found = 0;
    codepos_find_fwd(q, codepos_trail, &found, FC_VALUE & SC_CODE_MASK);
    uint8_t rec[8];
    if (rec_read((int16_t)found, rec) != ST_OK || !is_value_record(rec)) return ST_NOT_FOUND;
    *at = found;
    return 0;
}

static void new_value_record(uint8_t rec[8]) { rec_make_function(FC_VALUE, (uint8_t)pw(PW_VALUE), 0, rec); }

static int16_t dz_replace(uint16_t q, uint16_t, uint16_t* after) {
    uint16_t old = 0;
    const int16_t found = value_record_from(q, &old);
    if (found != 0) return found;
    uint8_t rec[8];
    new_value_record(rec);
    const int16_t fresh = link_insert_after(rec, old);
    if (fresh < 0) return fresh;
    *after = (uint16_t)fresh;
    return link_delete(old);
}

static int16_t dz_delete(uint16_t q, uint16_t, uint16_t* after) {
    uint16_t old = 0;
    const int16_t found = value_record_from(q, &old);
    if (found != 0) return found;
    const int16_t prev = link_find_prev((int16_t)old, 0);
    if (prev < 0) return ST_CORRUPT;
    *after = (uint16_t)prev;
    return link_delete(old);
}

// The new record goes behind the element's trailing parameter records, in
// front of the next point, function or '$' record.
static int16_t dz_insert(uint16_t q, uint16_t e, uint16_t* after) {
    uint16_t last = e;
    int16_t s = (int16_t)q;
    for (int steps = 0; is_record_slot(s) && steps <= LIM_ELEMENTS; ++steps) {
        uint8_t rec[8];
        rec_read(s, rec);
        const bool parameter = rec[0] == EK_CODE && (rec[1] & 0xE0) == 0x20;
        if (!parameter || rec[1] == FC_TACK_START) break;
        last = (uint16_t)s;
        s = link_next(s);
    }
    uint8_t rec[8];
    new_value_record(rec);
    const int16_t fresh = link_insert_after(rec, last);
    if (fresh < 0) return fresh;
    *after = (uint16_t)fresh;
    return 0;
}

static int16_t dz_core(int16_t (*change)(uint16_t q, uint16_t e, uint16_t* after)) {
    uint16_t closed = 0;
    core_open(&closed);
    uint16_t after = 0;
    int16_t status = iso_for_edit(pw(PW_RANGE_START));
    if (status >= 0) {
        uint16_t e = 0, last = 0;
        status = elem_chain_end((uint16_t)link_next(status), &e, &last);
        if (status == 0) status = change((uint16_t)link_next((int16_t)e), e, &after);
    }
    const int16_t target = status == 0 ? dz_target(after) : 0;
    status = edit_finish(status, closed);
    if (status == 0) status = dz_pay_back_to(target, (int16_t)(dz_old_value - pw_i(PW_VALUE)), closed);
    return core_close(status, closed, false);
}

int16_t core_dz_replace() { return dz_core(dz_replace); }
int16_t core_dz_insert() { return dz_core(dz_insert); }
int16_t core_dz_delete() { return dz_core(dz_delete); }

// ---- executors ---------------------------------------------------------------------

// Shape (a) with the failure mapped here.
static int16_t run_mapped(int16_t (*core)(), bool element_backup) {
    exec_a_enter(element_backup);
    if (element_backup) backup_links_save();
    const int16_t status = core();
    if (status != 0) return err_map(exec_a_restore(status));
    exec_a_done();
    return 0;
}

int16_t exec_length_set() { return run_mapped(core_length_set, true); }
int16_t exec_length_set_to_end() { return run_mapped(core_length_set_to_end, false); }
int16_t exec_speed_set() { return run_mapped(core_speed_set, false); }
int16_t exec_speed_set_to_end() { return run_mapped(core_speed_set_to_end, false); }
int16_t exec_code_delete() { return run_mapped(core_code_delete, false); }

int16_t exec_code_add() {
    const uint8_t code = (uint8_t)code_to_insert;
    const int16_t refused = code_add_checks(code);
    if (refused != 0) return err_map(refused);
    pw_set(PW_CODE, (uint16_t)code_to_insert);
    pw_set(PW_RANGE_START, pw(PW_CURSOR));
    return run_mapped(core_code_add, false);
}

int16_t exec_dz_change() {
    exec_a_enter(true);
    int16_t (*core)() = dz_old_value == 0 ? core_dz_insert : pw(PW_VALUE) == 0 ? core_dz_delete : core_dz_replace;
    const int16_t status = core();
    if (status != 0) return exec_a_restore(status);
    dz_old_value = 0;
    exec_a_done();
    return 0;
}

// ---- exports -----------------------------------------------------------------------

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

// A refused check: its API code, or a stitch-read status mapped by the exit.
static int16_t refuse(int16_t r) { return r < 0 ? api_leave(r) : r; }

static int16_t check_pitch_word() {
    if (pw_i(PW_PITCH) > max_stitch_length) return API_ABOVE_RANGE;
    if (pw_i(PW_PITCH) < 1) return API_BELOW_RANGE;
    return 0;
}

static int16_t check_stitch_count() {
    if (pw_i(PW_STITCH_N) > (int16_t)(pw_i(PW_STITCH_COUNT) - pw_i(PW_CURSOR))) return API_ABOVE_RANGE;
    if (pw_i(PW_STITCH_N) < 1) return API_BELOW_RANGE;
    return 0;
}

// Anything beyond the speed bits would become part of the stitch code.
static int16_t check_speed_word() { return (pw(PW_CODE_FLAGS) & 0xFF & ~SC_SPEED_MASK) ? API_ABOVE_RANGE : 0; }

static bool range_reaches_end() {
    return pw_i(PW_STITCH_N) == (int16_t)(pw_i(PW_STITCH_COUNT) - pw_i(PW_RANGE_START));
}

static void cursor_from_range_start() { pw_set(PW_CURSOR, pw(PW_RANGE_START)); }

extern "C" {

int16_t VRN_CALL pdmalllen(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    cursor_from_range_start();
    r = check_cursor_sewing();
    if (r == 0) r = check_pitch_word();
    if (r != 0) return refuse(r);
    return api_leave(exec_length_set_to_end());
}

int16_t VRN_CALL pdmnstlen(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    cursor_from_range_start();
    r = check_pitch_word();
    if (r == 0) r = check_stitch_count();
    if (r != 0) return refuse(r);
    return api_leave(range_reaches_end() ? exec_length_set_to_end() : exec_length_set());
}

int16_t VRN_CALL pdmallspd(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    cursor_from_range_start();
    r = check_cursor_sewing();
    if (r == 0) r = check_speed_word();
    if (r != 0) return refuse(r);
    return api_leave(exec_speed_set_to_end());
}

int16_t VRN_CALL pdmnstspd(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    cursor_from_range_start();
    r = check_stitch_count();
    if (r == 0) r = check_speed_word();
    if (r != 0) return refuse(r);
    return api_leave(range_reaches_end() ? exec_speed_set_to_end() : exec_speed_set());
}

int16_t VRN_CALL pdmcdeadd(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    cursor_from_range_start();
    r = check_cursor_in_range();
    if (r == 0 && (pw(PW_CODE) & 0xFF) > SC_CODE_MASK) r = API_ABOVE_RANGE;  // would be a parameter record
    if (r != 0) return refuse(r);
    code_to_insert = pw_i(PW_CODE);
    return api_leave(exec_code_add());
}

int16_t VRN_CALL pdmcdedel(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    cursor_from_range_start();
    r = check_cursor_code();
    if (r != 0) return refuse(r);
    pw_set(PW_RANGE_START, pw(PW_CURSOR));
    if (elem_owner_of_stitch(pw(PW_RANGE_START)) <= 0) return ST_NOT_FOUND;  // as hosts know it, unmapped
    return api_leave(exec_code_delete());
}

int16_t VRN_CALL pdmdzdata(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    cursor_from_range_start();
    r = pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT) ? API_CURSOR_RANGE : check_cursor_sewing();
    // The record keeps one signed byte, and the pay-back must use the same value.
    if (r == 0 && (pw_i(PW_VALUE) < -126 || pw_i(PW_VALUE) > 126)) r = API_VALUE_RANGE;
    if (r != 0) return refuse(r);
    uint8_t code = 0, value = 0;
    uint16_t a = 0, b = 0;
    stitch_read_full(pw_i(PW_RANGE_START), &code, &value, &a, &b);
    if (value == 0 && pw(PW_VALUE) == 0) return 0;  // nothing to do; the exit is not run
    dz_old_value = (int8_t)value;
    return api_leave(exec_dz_change());
}
}
