// create.cpp -- a run of stitches becomes one new element: a line, a zigzag
// line, an arc, a spline, a polyline or a feed; and the two point checks
// without the call frame (closure of a point list, an arc through three
// points).
//
// One algorithm serves all six: the run's records are cut out between two
// isolations, the new records go in their place, the last of them taking
// whatever is left of the run's total move, and the run's values are paid
// into the next value record.  So every needle point after the run and the
// running value sum there stay as they were; a failure anywhere rolls the
// list back and the executor puts the stitch table back.
#include "edit/create.h"

#include "edit/codes.h"
#include "edit/isolate.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/arc.h"
#include "generate/geo_base.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"

// A slot from an insertion is success.
static int16_t inserted(int16_t result) { return result < 0 ? result : 0; }

static bool is_record_slot(int16_t s) { return s > 0 && s < LIM_ELEMENTS; }

// ---- the cut and the point records ----------------------------------------------

static int16_t iso_failure(int16_t r) {
    return r == ST_ELEMENTS_FULL || r == ST_NOT_FOUND || r == ST_CORRUPT ? r : ST_NOT_FOUND;
}

int16_t edit_range_clear(uint16_t stitch_a, uint16_t stitch_b, uint16_t* slot) {
    int16_t b = iso_for_edit(stitch_b);
    if (b < 0) return iso_failure(b);
    const int16_t a = iso_for_edit(stitch_a);
    if (a < 0) return iso_failure(a);
    b = iso_for_edit(stitch_b);  // cutting at a can move b's records
    if (b < 0) return iso_failure(b);
    *slot = (uint16_t)a;
    keep_value_records = 0;
    // The run has records of its own between the two: a cut that left none
    // would delete along the list up to its end.
    const int16_t first = link_next(a);
    if (a == b || !is_record_slot(first)) return ST_NOT_FOUND;
    return edit_delete_range(first, b) == 0 ? 0 : ST_NOT_FOUND;
}

int16_t edit_points_insert(uint16_t* pos, int16_t n, decoded_element* d, uint16_t* sx, uint16_t* sy) {
    *sx = *sy = 0;
    if (n < 2) return ST_CORRUPT;
    int16_t status = 0;
    for (int i = 1; i <= n - 1 && i < LIM_POINTS; ++i) {
        d->marker = EA_MARK_NEXT;
        d->dx = pt_x(i);
        d->dy = pt_y(i);
        uint8_t rec[8] = {};
        status = rec_encode(d, rec);
        if (status != ST_OK) return status;
        const int16_t fresh = link_insert_after(rec, *pos);
        if (fresh < 0) return fresh;
        *pos = (uint16_t)fresh;
        *sx = (uint16_t)(*sx + pt_x(i));
        *sy = (uint16_t)(*sy + pt_y(i));
    }
    return status;
}

// ---- the creation core --------------------------------------------------------------

enum class made { line, zigzag, arc, spline, polyline, feed };

static const uint8_t kind_of[] = {EK_LINE, EK_LINE, EK_ARC, EK_SPLINE, EK_POLYLINE, 0};

// The element's last record (marker 0) after *pos, which stays: it carries
// what is left of the run's move.
static int16_t insert_last(decoded_element* d, int16_t dx, int16_t dy, uint16_t pos) {
    d->marker = EA_MARK_LAST;
    d->dx = dx;
    d->dy = dy;
    uint8_t rec[8] = {};
    const int16_t encoded = rec_encode(d, rec);
    if (encoded != ST_OK) return encoded;
    return inserted(link_insert_after(rec, pos));
}

// A feed after sewing begins with a seam end, unless a code 20 stands there.
static int16_t seam_end_first(uint16_t* pos) {
    uint8_t at[8] = {};
    rec_read((int16_t)*pos, at);
    if (elem_check_sewn_before(*pos) != ST_OK || (at[0] == EK_CODE && at[1] == 20)) return 0;
    uint8_t rec[8];
    rec_make_function_zeroed(SC_SEAM_END, 0, 0, rec);
    const int16_t fresh = link_insert_after(rec, *pos);
    if (fresh < 0) return fresh;
    *pos = (uint16_t)fresh;
    return 0;
}

static int16_t build(made what, int16_t speed, int16_t sx, int16_t sy, uint16_t* pos) {
    decoded_element d{};
    d.kind = 1;
    d.type = kind_of[(int)what];
    d.pitch = pw(PW_PITCH) & 0xFF;
    d.code_flags = speed;
    uint16_t ex = 0, ey = 0;  // the inner vectors' sum, E
    int16_t status = 0;
    switch (what) {
        case made::line: return insert_last(&d, sx, sy, *pos);
        case made::zigzag: {
            d.zigzag = EK_ZIGZAG_BIT;
            d.marker = EA_MARK_LAST;
            d.dx = sx;
            d.dy = sy;
            uint8_t rec[8] = {};
            rec_encode(&d, rec);
            const int16_t fresh = link_insert_after(rec, *pos);
            if (fresh < 0) return fresh;
            *pos = (uint16_t)fresh;
            decoded_element params{};
            params.kind = FC_PARAMS;
            params.zigzag = EK_ZIGZAG_BIT;
            params.zz_kind = pw(PW_ZIGZAG_KIND) & 0xFF;
            params.zz_width = pw(PW_ZIGZAG_WIDTH) & 0xFF;
            params.zz_pitch = pw(PW_PITCH) & 0xFF;
            rec_encode(&params, rec);
            return inserted(link_insert_after(rec, *pos));
        }
        case made::arc: status = edit_points_insert(pos, 2, &d, &ex, &ey); break;
        case made::feed:
            status = seam_end_first(pos);
            d = decoded_element{};
            d.kind = SC_FEED;
            [[fallthrough]];
        case made::spline:
        case made::polyline:
            // Word 5 counts the increased fill; 1 or less leaves no vectors.
            if (status == 0 && pw_i(PW_POINT_COUNT) >= 2)
                status = edit_points_insert(pos, pw_i(PW_POINT_COUNT), &d, &ex, &ey);
            break;
    }
    if (status != 0) return status;
    return insert_last(&d, (int16_t)(sx - ex), (int16_t)(sy - ey), *pos);
}

static int16_t core_make(made what) {
    uint16_t closed = 0;
    core_open(&closed);
    const uint16_t first = pw(PW_RANGE_START);
    const int16_t last = (int16_t)(pw_i(PW_RANGE_END) - 1);
    uint16_t paid = 0;
    stitch_sum_values(first, last, &paid);
    int16_t speed = 0;
    if (what != made::feed) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        stitch_read((int16_t)first, &code, &a, &b);
        speed = code & SC_SPEED_MASK;
    }
    uint16_t sx = 0, sy = 0;
    stitch_sum_moves(first, last, &sx, &sy);
    uint16_t pos = 0;
    int16_t status = edit_range_clear(first, pw(PW_RANGE_END), &pos);
    if (status == 0) status = build(what, speed, (int16_t)sx, (int16_t)sy, &pos);
    const int16_t paid_to = status == 0 ? dz_target(pos) : 0;
    status = edit_finish(status, closed);
    if (status == 0) status = dz_pay_back_to(paid_to, (int16_t)paid, closed);
    return core_close(status, closed, false);
}

int16_t core_make_line() { return core_make(made::line); }
int16_t core_make_zigzag() { return core_make(made::zigzag); }
int16_t core_make_arc() { return core_make(made::arc); }
int16_t core_make_spline() { return core_make(made::spline); }
int16_t core_make_polyline() { return core_make(made::polyline); }
int16_t core_make_feed() { return core_make(made::feed); }

// ---- executors ------------------------------------------------------------------------

// The core inside shape (a); a line or zigzag line over a run that returns to
// its start is refused before it.  0 or the mapped failure.
static int16_t run_core(int16_t (*core)(), bool needs_move) {
    exec_a_enter(false);
    int16_t status;
    uint16_t sx = 0, sy = 0;
    stitch_sum_moves(pw(PW_RANGE_START), (int16_t)(pw_i(PW_RANGE_END) - 1), &sx, &sy);
    if (needs_move && sx == 0 && sy == 0)
        status = ST_NOT_FOUND;
    else
        status = core();
    return status == 0 ? 0 : err_map(exec_a_restore(status));
}

// Only a machine service's -50 counts; the changes stand.
static int16_t after_service(int16_t r) {
    geo_points_add(0, 0);
    if (r == -50) return err_map(r);
    exec_a_done();
    return 0;
}

int16_t exec_make_line() {
    const int16_t status = run_core(core_make_line, true);
    if (status != 0) return status;
    geo_points_add(0, 0);
    exec_a_done();
    return 0;
}

int16_t exec_make_zigzag() {
    const int16_t status = run_core(core_make_zigzag, true);
    if (status != 0) return status;
    exec_a_done();
    return 0;
}

static int16_t exec_curve(int16_t (*core)(), bool alt) {
    const int16_t status = run_core(core, false);
    if (status != 0) return status;
    const int16_t r = alt ? port_after_create_move_alt() : port_after_create_move();
    if (alt) pw_set(PW_CURSOR, pw(PW_RANGE_START));
    return after_service(r);
}

int16_t exec_make_arc() { return exec_curve(core_make_arc, false); }
int16_t exec_make_spline() { return exec_curve(core_make_spline, false); }
int16_t exec_make_polyline() { return exec_curve(core_make_polyline, false); }
int16_t exec_make_arc_alt() { return exec_curve(core_make_arc, true); }
int16_t exec_make_spline_alt() { return exec_curve(core_make_spline, true); }
int16_t exec_make_polyline_alt() { return exec_curve(core_make_polyline, true); }

static int16_t exec_feed(bool alt) {
    uint16_t px = 0, py = 0;  // the needle position at stitch word 14 before the edit
    stitch_sum_moves(0, pw_i(PW_RANGE_START), &px, &py);
    const int16_t status = run_core(core_make_feed, false);
    if (status != 0) return status;
    const int16_t r = alt ? port_after_create_move_alt() : port_after_create_move();
    if (pw_i(PW_CURSOR) > pw_i(PW_STITCH_COUNT)) {
        uint16_t ex = 0, ey = 0;
        stitch_sum_moves(0, (int16_t)(pw_i(PW_STITCH_COUNT) - 1), &ex, &ey);
        port_after_edit_move((int16_t)(px - ex), (int16_t)(py - ey), 0, 1, 0);
        pw_set(PW_CURSOR, pw(PW_STITCH_COUNT));
    }
    if (alt) pw_set(PW_CURSOR, pw(PW_RANGE_START));
    return after_service(r);
}

int16_t exec_make_feed() { return exec_feed(false); }
int16_t exec_make_feed_alt() { return exec_feed(true); }

// ---- checks and exports ---------------------------------------------------------------

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

// A sewing stitch within the data; a stitch that cannot be read is none.
static bool sewing_at(uint16_t i) {
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    return i < pw(PW_STITCH_COUNT) && stitch_read((int16_t)i, &code, &a, &b) == ST_OK &&
           (code & SC_CODE_MASK) == SC_STITCH;
}

// The run begins and ends on sewing stitches: 124, 122, 124.  Word 14 is
// compared unsigned, so no negative index reaches a stitch read.
static int16_t check_run_sewn() {
    if (!sewing_at(pw(PW_RANGE_START))) return API_NOT_STITCH;
    if (pw_i(PW_RANGE_END) <= pw_i(PW_RANGE_START)) return API_RANGE_ORDER;
    if (pw(PW_RANGE_END) > pw(PW_STITCH_COUNT) || !sewing_at((uint16_t)(pw(PW_RANGE_END) - 1))) return API_NOT_STITCH;
    return 0;
}

static int16_t check_pitch() {
    if (pw_i(PW_PITCH) < 1) return API_PITCH_LOW;
    if (pw_i(PW_PITCH) > max_stitch_length) return API_TOO_LONG;
    return 0;
}

// Word 5 := word 5 + 1 (it stays, whatever follows); above 301: 108.
static int16_t count_points() {
    pw_set(PW_POINT_COUNT, (uint16_t)(pw(PW_POINT_COUNT) + 1));
    return pw_i(PW_POINT_COUNT) > LIM_POINTS ? API_POINTS_FULL : 0;
}

// Entries 1 .. word 5 - 1 (word 5 at most 301 here) are moves: 123 for (0, 0).
static int16_t check_vectors() {
    for (int i = 1; i < pw_i(PW_POINT_COUNT); ++i)
        if (pt_x(i) == 0 && pt_y(i) == 0) return API_NO_MOVE;
    return 0;
}

static int16_t checks_line() {
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    const int16_t r = check_pitch();
    return r != 0 ? r : check_run_sewn();
}

static int16_t checks_zigzag() {
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pw_i(PW_ZIGZAG_WIDTH) < 2 || pw_i(PW_PITCH) < 2) return API_BELOW_RANGE;
    if (pw_i(PW_ZIGZAG_WIDTH) > 190 || pw_i(PW_PITCH) > 100) return API_ABOVE_RANGE;
    return check_run_sewn();
}

static int16_t checks_arc() {
    int16_t r = checks_line();
    if (r != 0) return r;
    pw_set(PW_POINT_COUNT, 1);
    return pt_x(1) == 0 && pt_y(1) == 0 ? API_NO_MOVE : 0;
}

static int16_t checks_curve() {
    int16_t r = count_points();
    if (r == 0) r = checks_line();
    return r != 0 ? r : check_vectors();
}

// Any stitch codes may stand in the run of a feed; no pitch is asked for.
static int16_t checks_feed() {
    int16_t r = count_points();
    if (r != 0) return r;
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if (pw_i(PW_RANGE_END) <= pw_i(PW_RANGE_START)) return API_RANGE_ORDER;
    if (pw(PW_RANGE_END) > pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    return check_vectors();
}

static int16_t create(void* stitches, void* tags, void* elements, void* points, void* params, int16_t (*checks)(),
                      int16_t (*executor)()) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    const int16_t refused = checks();
    if (refused != 0) return refused;
    return api_leave(executor());
}

// Entries 0 .. n - 1 of a point list the host sized at 301.
static const int kListEntries = LIM_POINTS;

extern "C" {

int16_t VRN_CALL pbmblmp_p(void* stitches, void* tags, void* elements, void* points, void* params) {
    return create(stitches, tags, elements, points, params, checks_line, exec_make_line);
}

int16_t VRN_CALL pbmblmzig(void* stitches, void* tags, void* elements, void* points, void* params) {
    return create(stitches, tags, elements, points, params, checks_zigzag, exec_make_zigzag);
}

int16_t VRN_CALL pbmblmarc(void* stitches, void* tags, void* elements, void* points, void* params) {
    return create(stitches, tags, elements, points, params, checks_arc, exec_make_arc);
}

int16_t VRN_CALL pbmblmspl(void* stitches, void* tags, void* elements, void* points, void* params) {
    return create(stitches, tags, elements, points, params, checks_curve, exec_make_spline);
}

int16_t VRN_CALL pbmblmbat(void* stitches, void* tags, void* elements, void* points, void* params) {
    return create(stitches, tags, elements, points, params, checks_curve, exec_make_polyline);
}

int16_t VRN_CALL pbmblmfed(void* stitches, void* tags, void* elements, void* points, void* params) {
    return create(stitches, tags, elements, points, params, checks_feed, exec_make_feed);
}

// A list beyond its 301 entries, or a missing buffer, is refused before any
// entry is read.
int16_t VRN_CALL pdh_ksnchk(int16_t n, void* points, uint16_t* sum_dx, uint16_t* sum_dy) {
    uint8_t* const out_x = (uint8_t*)sum_dx;
    uint8_t* const out_y = (uint8_t*)sum_dy;
    if (out_x != nullptr) store_u16(out_x, 0);
    if (out_y != nullptr) store_u16(out_y, 0);
    uint8_t* const list = (uint8_t*)points;
    if (list == nullptr || out_x == nullptr || out_y == nullptr || n > kListEntries || n < 1) return -1;
    uint16_t sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx = (uint16_t)(sx + load_u16(list + 4 * i));
        sy = (uint16_t)(sy + load_u16(list + 4 * i + 2));
    }
    store_u16(out_x, sx);
    store_u16(out_y, sy);
    if (geo_is_closed((int16_t)sx, (int16_t)sy, (int16_t)(n - 1)) != 0) return -1;
    uint8_t* const last = list + 4 * (n - 1);
    store_u16(last, (uint16_t)(load_u16(last) - sx));
    store_u16(last + 2, (uint16_t)(load_u16(last + 2) - sy));
    return 0;
}

int16_t VRN_CALL pdarcrck(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t r) {
    return err_map(arc_circumcentre(0, 0, x1, y1, x2, y2, (double)r));
}
}
