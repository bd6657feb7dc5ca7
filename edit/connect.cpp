// connect.cpp -- connections at an element boundary: everything from the
// boundary on moves by point-list entry 1.
//
// Invariant: the boundary's stitches and everything after them move by v,
// everything before stays.  So a move is merged only into a record whose
// end carries it on: never into a circle (it closes on its start), never
// into an arc to (0, 0) (half an arc is no arc); a new record never goes
// behind an end record.  A group deleted by a merge to (0, 0) pays its value
// record on, keeping the running value sum of every later stitch.
#include "edit/connect.h"

#include "edit/isolate.h"
#include "edit/section.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/status.h"
#include "generate/geo_base.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"

static bool is_record_slot(int32_t s) { return s > 0 && s < LIM_ELEMENTS; }

static int16_t decode_slot(int16_t slot, decoded_element* d, uint8_t rec[8]) {
    *d = decoded_element{};
    if (!is_record_slot(slot) || rec_read(slot, rec) != ST_OK) return ST_CORRUPT;
    rec_decode(rec, d);
    return 0;
}

static bool is_end_record(const uint8_t rec[8]) {
    return rec[0] == EK_CODE && ((rec[1] & SC_CODE_MASK) == SC_END || (rec[1] & SC_CODE_MASK) == SC_END_ALT);
}

// The isolation's failures as the connections report them.
static int16_t split_failure(int16_t r) {
    return r == ST_ELEMENTS_FULL || r == ST_NOT_FOUND || r == ST_CORRUPT ? r : ST_NOT_FOUND;
}

// A new sewing line or feed of move v after slot after (in front of it when
// it is an end record).  A sewing record takes the neighbour's code flags and,
// unless it is a free stitch, its pitch; else words 8 and 7 (pitch 200 with
// word 10 = 2).
static int16_t insert_new(uint16_t after, bool feed, const decoded_element* neighbour, int16_t dx, int16_t dy) {
    uint8_t rec[8] = {};
    if (rec_read((int16_t)after, rec) == ST_OK && after != 0 && is_end_record(rec)) {
        const int16_t before = link_find_prev((int16_t)after, 0);
        if (before < 0) return ST_CORRUPT;
        after = (uint16_t)before;
    }
    decoded_element d{};
    d.kind = feed ? SC_FEED : 1;
    d.type = EK_LINE;
    if (!feed) {
        d.code_flags = neighbour ? neighbour->code_flags : (int16_t)(pw(PW_CODE_FLAGS) & SC_SPEED_MASK);
        if (neighbour && neighbour->type != EK_FREE_STITCH)
            d.pitch = neighbour->pitch;
        else
            d.pitch = pw(PW_CODE_P1) == 2 ? (uint16_t)max_stitch_length : pw(PW_PITCH);
    }
    d.dx = dx;
    d.dy = dy;
    const int16_t r = rec_encode(&d, rec);
    if (r != ST_OK) return r;
    const int16_t fresh = link_insert_after(rec, after);
    return fresh < 0 ? fresh : 0;
}

// ---- the shared merge -------------------------------------------------------------------

int16_t connect_merge(uint16_t slot, int16_t dx, int16_t dy, uint16_t zero_first, uint16_t zero_last,
                      bool remark_before) {
    decoded_element d{};
    uint8_t rec[8];
    int16_t r = decode_slot((int16_t)slot, &d, rec);
    if (r != 0) return r;
    d.dx = (int16_t)(d.dx + dx);
    d.dy = (int16_t)(d.dy + dy);
    if (d.dx == 0 && d.dy == 0) {
        const int16_t before = link_find_prev((int16_t)zero_first, 0);
        if (before < 0) return ST_CORRUPT;
        bool valued = false;
        const int16_t value = sect_values_in(zero_first, zero_last, &valued);
        if ((r = sect_delete_after((uint16_t)before, zero_last)) != 0) return r;
        if (valued) sect_pay_later((uint16_t)before, value);
        uint16_t last = (uint16_t)before;
        return remark_before ? link_reslot_marker(&last, EA_MARK_LAST) : 0;
    }
    if (d.kind == 1 && pw(PW_CODE_P1) == 2) {
        d.pitch = (uint16_t)max_stitch_length;
        if (geo_hypot_f((float)d.dx, (float)d.dy) > max_stitch_length) return ST_TOO_LONG;
    }
    if ((r = rec_encode(&d, rec)) != ST_OK) return r;
    r = link_replace(rec, slot);
    return r < 0 ? r : 0;
}

// ---- at the end of the previous element --------------------------------------------------

static int16_t new_after_group(uint16_t slot, bool feed, const decoded_element* neighbour, int16_t dx, int16_t dy) {
    uint16_t end = 0;
    if (elem_group_end(slot, &end) != 0) return API_FAILED;
    return insert_new(end, feed, neighbour, dx, dy);
}

// Word 10 not 0: v into the last point of p's element, unless the element
// ends in a tack or overlap, or the merge would break it.
static int16_t merge_into_previous(uint16_t p, const decoded_element& neighbour, int16_t dx, int16_t dy) {
    uint16_t first = 0, last_slot = 0, last_stitch = 0, found = 0;
    if (elem_group_first_point(p, &first) != 0) return ST_CORRUPT;
    codepos_reset(codepos_lead);
    codepos_scan_back((int16_t)first, codepos_lead, &found);
    if (elem_chain_end(first, &last_slot, &last_stitch) != 0) return ST_CORRUPT;
    codepos_reset(codepos_trail);
    codepos_scan_fwd((uint16_t)link_next((int16_t)last_slot), codepos_trail, &found);
    const bool tacked = codepos_get(codepos_trail, FC_TACK_END & SC_CODE_MASK, &found) == 0 ||
                        codepos_get(codepos_trail, FC_OVERLAP & SC_CODE_MASK, &found) == 0;
    uint16_t last = 0;
    if (elem_group_last_point(p, &last) != 0) return ST_CORRUPT;
    decoded_element d{};
    uint8_t rec[8];
    if (decode_slot((int16_t)last, &d, rec) != 0) return ST_CORRUPT;
    const bool to_zero = d.dx + dx == 0 && d.dy + dy == 0;
    if (tacked || d.type == EK_CIRCLE || (d.type == EK_ARC && to_zero))
        return new_after_group(p, false, &neighbour, dx, dy);
    if (!to_zero || last != first) return connect_merge(last, dx, dy, last, last, true);
    uint16_t start = 0, end = 0;
    if (elem_group_start(last, &start) != 0 || elem_group_end(start, &end) != 0) return ST_CORRUPT;
    return connect_merge(last, dx, dy, start, end, false);
}

int16_t core_connect_previous(int16_t dx, int16_t dy) {
    for (int16_t j = pw_i(PW_RANGE_START); j >= 0 && j < pw_i(PW_STITCH_COUNT); ++j) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        if (stitch_read(j, &code, &a, &b) != ST_OK) break;
        const int c = code & SC_CODE_MASK;
        if (c == SC_STITCH || c == SC_FEED || c == SC_FEED_END) break;
        if (c == SC_RETURN_MARK) {
            pw_set(PW_RANGE_START, (uint16_t)(j + 1));
            pw_set(PW_CODE, 3);
        }
    }
    const int16_t s = iso_for_split(pw(PW_RANGE_START));
    if (s < 0) return split_failure(s);
    const uint16_t code = pw(PW_CODE);
    if (code != 0) return new_after_group((uint16_t)s, code != 1, nullptr, dx, dy);
    const int16_t p = elem_at_or_before((uint16_t)s, 0);
    if (p < 0) return p;
    if (p == 0) return new_after_group(0, true, nullptr, dx, dy);
    decoded_element d{};
    uint8_t rec[8];
    if (decode_slot(p, &d, rec) != 0) return ST_CORRUPT;
    if (d.kind == SC_FEED) return connect_merge((uint16_t)p, dx, dy, (uint16_t)p, (uint16_t)p, false);
    if (d.kind != 1) return new_after_group((uint16_t)p, true, nullptr, dx, dy);
    if (pw(PW_CODE_P1) == 0) return new_after_group((uint16_t)p, false, &d, dx, dy);
    return merge_into_previous((uint16_t)p, d, dx, dy);
}

// ---- at the start of the element at the boundary --------------------------------------

// Word 10 not 0: v into the first point of n's group.
static int16_t merge_into_next(uint16_t s, uint16_t n, const decoded_element& neighbour, int16_t dx, int16_t dy) {
    uint16_t first = 0;
    if (elem_group_first_point(n, &first) != 0) return ST_CORRUPT;
    decoded_element d{};
    uint8_t rec[8];
    if (decode_slot((int16_t)first, &d, rec) != 0) return ST_CORRUPT;
    const bool to_zero = d.dx + dx == 0 && d.dy + dy == 0;
    if (d.type == EK_CIRCLE || (d.type == EK_ARC && to_zero)) return insert_new(s, false, &neighbour, dx, dy);
    if (!to_zero || d.marker != EA_MARK_LAST) return connect_merge(first, dx, dy, first, first, false);
    // The element's only point: the whole group goes, from its own '$'.
    uint16_t start = first, end = 0;
    const int16_t before = link_find_prev((int16_t)first, 0);
    uint8_t lead[8] = {};
    if (is_record_slot(before) && rec_read(before, lead) == ST_OK && lead[0] == EK_CODE && lead[1] == FC_TACK_START)
        start = (uint16_t)before;
    if (elem_group_end(first, &end) != 0) return ST_CORRUPT;
    return connect_merge(first, dx, dy, start, end, false);
}

int16_t core_connect_user(int16_t dx, int16_t dy, int16_t* made_feed) {
    *made_feed = 0;
    const int16_t s = iso_for_split(pw(PW_RANGE_END));
    if (s < 0) return split_failure(s);
    const uint16_t code = pw(PW_CODE);
    if (code == 1) return insert_new((uint16_t)s, false, nullptr, dx, dy);
    if (code != 0) {
        *made_feed = 1;
        return insert_new((uint16_t)s, true, nullptr, dx, dy);
    }
    const int16_t n = elem_next((uint16_t)s, 0);
    decoded_element d{};
    uint8_t rec[8];
    if (is_record_slot(n) && decode_slot(n, &d, rec) == 0 && (d.kind == SC_FEED || d.kind == 1)) {
        if (d.kind == SC_FEED) return connect_merge((uint16_t)n, dx, dy, (uint16_t)n, (uint16_t)n, false);
        if (pw(PW_CODE_P1) == 0) return insert_new((uint16_t)s, false, &d, dx, dy);
        return merge_into_next((uint16_t)s, (uint16_t)n, d, dx, dy);
    }
    const int16_t before = edit_prev_needle_drop(pw_i(PW_RANGE_END));
    uint8_t c = 0;
    uint16_t a = 0, b = 0;
    if (before >= 0 && stitch_read(before, &c, &a, &b) == ST_OK && (c & SC_CODE_MASK) == SC_STITCH) return 0;
    *made_feed = 1;
    return insert_new((uint16_t)s, true, nullptr, dx, dy);
}

// ---- executors and exports ----------------------------------------------------------------

static int16_t connect_dx, connect_dy;

static int16_t run_previous() { return core_connect_previous(connect_dx, connect_dy); }
static int16_t run_user() {
    int16_t made_feed = 0;
    return core_connect_user(connect_dx, connect_dy, &made_feed);
}

static int16_t run_connection(int16_t (*core)(), int16_t dx, int16_t dy) {
    connect_dx = dx;
    connect_dy = dy;
    const int16_t status = sect_exec(core, true);
    return status == 0 ? 0 : err_map(status);
}

int16_t exec_connect_previous(int16_t dx, int16_t dy) { return run_connection(run_previous, dx, dy); }
int16_t exec_connect_user(int16_t dx, int16_t dy) { return run_connection(run_user, dx, dy); }

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

// Word 4 := the boundary word; 127 beyond the data; a (0, 0) vector is 0 at
// once, without the exit.
static int16_t connection_export(int boundary_word, int16_t (*exec)(int16_t, int16_t)) {
    pw_set(PW_CURSOR, pw(boundary_word));
    if (pw(boundary_word) > pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if (pt_x(1) == 0 && pt_y(1) == 0) return 0;
    return api_leave(exec(pt_x(1), pt_y(1)));
}

extern "C" {

int16_t VRN_CALL pgx_maetunagi(void* stitches, void* tags, void* elements, void* points, void* params) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    return r != 0 ? r : connection_export(PW_RANGE_START, exec_connect_previous);
}

int16_t VRN_CALL pgx_usrtunagi(void* stitches, void* tags, void* elements, void* points, void* params) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    return r != 0 ? r : connection_export(PW_RANGE_END, exec_connect_user);
}
}
