// attr.cpp -- section attributes and tacks: offset, multiple stitching,
// zigzag and tack settings of an element, and their read-back.
//
// The settings live in the element's point records (attribute and sewn-link
// bits, zigzag bit) and in its parameter records: its own ' ' record, the
// record right after its final point, and the '$', '%', '&' records around
// it.  Invariant: a change writes or removes a ' ' record only when the
// record it names really is the element's own ' ' record, and the attribute
// byte it writes never reaches the marker bits; any other layout is refused
// (-31) before a byte is written.
#include "edit/attr.h"

#include <initializer_list>

#include "edit/transaction.h"
#include "edit/xform.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

uint16_t section_element;
int16_t tack_type;

// ---- small record helpers -----------------------------------------------------

static bool read_rec(int16_t slot, uint8_t rec[8]) {
    return slot > 0 && slot < element_capacity && rec_read(slot, rec) == ST_OK;
}
static bool is_point(const uint8_t rec[8]) { return (rec[0] & EK_POINT_BIT) != 0; }
static bool is_sewing_point(const uint8_t rec[8]) {
    return (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == (EK_POINT_BIT | EK_SEWN_BIT);
}
static bool is_param(const uint8_t rec[8], uint8_t code) { return rec[0] == EK_CODE && rec[1] == code; }
static bool slot_is_param(int16_t slot, uint8_t code) {
    uint8_t rec[8];
    return read_rec(slot, rec) && is_param(rec, code);
}
static uint8_t marker_of(const uint8_t rec[8]) { return rec[1] & EA_MARK_MASK; }
static uint8_t attribute_of(const uint8_t rec[8]) { return rec[1] & EA_MASK; }

// The attribute byte of a point: its marker, the attribute and, for the two
// multiple-stitching kinds only, the sewn-link bit of flag.
static uint8_t attr_byte(uint8_t marker, uint16_t kind, uint16_t flag) {
    const uint8_t attribute = (uint8_t)(kind & EA_MASK);
    const bool multi = attribute == EA_MULTI_SAME || attribute == EA_MULTI_BACK;
    return (uint8_t)(marker | attribute | (multi ? (flag & EA_SEWN_LINK) : 0));
}

static void store_distance(uint8_t rec[8], int16_t distance, int16_t side) {
    store_i16(rec + 2, side == 2 ? (int16_t)-distance : distance);
}

// The point records of the element from first to its final point (marker
// 0): the final one and the record after it (-1 at the end of the list).
struct element_points {
    uint16_t first, last;
    int16_t after;
};

static int16_t walk_points(uint16_t first, element_points* out) {
    int16_t s = (int16_t)first;
    for (int steps = 0; steps < LIM_ELEMENTS; ++steps) {
        uint8_t rec[8];
        if (!read_rec(s, rec) || !is_point(rec)) return ST_CORRUPT;
        if (marker_of(rec) == EA_MARK_LAST) {
            out->first = first;
            out->last = (uint16_t)s;
            const int16_t n = link_next(s);
            out->after = n > 0 && n < element_capacity ? n : (int16_t)ST_FAIL;
            return ST_OK;
        }
        s = link_next(s);
    }
    return ST_CORRUPT;
}

int16_t attr_record_find_next(int16_t slot) {
    int16_t s = slot;
    for (int steps = 0; steps <= element_capacity; ++steps) {
        if (s < 0 || s >= element_capacity) return -1;
        uint8_t rec[8];
        if (rec_read(s, rec) != ST_OK) return -1;
        decoded_element d{};
        rec_decode(rec, &d);
        if (d.kind == FC_PARAMS) return s;
        const int16_t next = link_next(s);
        if (next <= 0) return -1;  // end, free, unlinked or out of range
        s = next;
    }
    return -1;
}

int16_t attr_distance_get(int16_t record, uint16_t* distance, uint16_t* side) {
    uint8_t rec[8];
    if (record < 0 || rec_read(record, rec) != ST_OK) return ST_FAIL;
    const int16_t d = load_i16(rec + 2);
    if (d > 0) {
        *distance = (uint16_t)d;
        *side = 1;
    } else {
        *distance = (uint16_t)(-d);
        *side = 2;
    }
    return ST_OK;
}

int16_t attr_own_params(uint16_t first) {
    element_points pts{};
    if (walk_points(first, &pts) != ST_OK) return ST_FAIL;
    return slot_is_param(pts.after, FC_PARAMS) ? pts.after : (int16_t)ST_FAIL;
}

// ---- offset and multiple stitching by ' ' record --------------------------------

static int16_t params_write(uint16_t record, int16_t distance, int16_t side, bool set_count, uint8_t count) {
    uint8_t rec[8];
    if (rec_read((int16_t)record, rec) != ST_OK) return ST_CORRUPT;
    store_distance(rec, distance, side);
    if (set_count) rec[4] = count;
    const int16_t fresh = link_replace(rec, record);
    return fresh < 0 ? ST_ELEMENTS_FULL : fresh;
}

int16_t attr_offset_write(uint16_t record, int16_t distance, int16_t side) {
    return params_write(record, distance, side, true, 0);
}

int16_t attr_multi_write(uint16_t record, int16_t distance, int16_t side, uint8_t count) {
    return params_write(record, distance, side, true, count);
}

// Back from the record before the ' ' record over the element's points; the
// final point of the element before ends the walk too.
int16_t attr_multi_bits_set(uint16_t record, int16_t kind, int16_t flag) {
    int16_t s = link_find_prev((int16_t)record, 0);
    bool first_met = false;
    for (int steps = 0; steps < element_capacity && s > 0; ++steps) {
        uint8_t rec[8];
        if (rec_read(s, rec) != ST_OK || !is_point(rec)) break;
        const uint8_t a = attribute_of(rec);
        if (a != EA_MULTI_SAME && a != EA_MULTI_BACK) break;
        if (first_met && marker_of(rec) == EA_MARK_LAST) break;
        first_met = true;
        rec[1] = attr_byte(marker_of(rec), (uint16_t)kind, (uint16_t)flag);
        const int16_t fresh = link_replace(rec, (uint16_t)s);
        if (fresh < 0) return ST_ELEMENTS_FULL;
        s = link_find_prev(fresh, 0);
    }
    return ST_OK;
}

int16_t attr_regenerate_keep_end(int16_t slot) {
    int16_t x0, y0, x1, y1;
    xform_end_position(&x0, &y0);
    int16_t r = xform_regenerate_busy();
    if (r != ST_OK) return r;
    xform_end_position(&x1, &y1);
    const int16_t dx = (int16_t)(x1 - x0), dy = (int16_t)(y1 - y0);
    const int16_t f = xform_skip_param_codes(slot);
    uint8_t rec[8];
    if (f > 0 && read_rec(f, rec) && (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == EK_POINT_BIT) {
        const int16_t mx = load_i16(rec + 4), my = load_i16(rec + 6);
        if (mx == dx && my == dy) {
            r = link_delete((uint16_t)f);
        } else {
            store_i16(rec + 4, (int16_t)(mx - dx));
            store_i16(rec + 6, (int16_t)(my - dy));
            r = link_replace(rec, (uint16_t)f);
        }
        if (r < 0) return r;
    }
    return xform_regenerate_busy();
}

// What the executors hand their cores through the shared transaction shape.
static struct {
    uint16_t record, distance, count;
    int16_t side, kind, flag;
    uint16_t tail_x, tail_y, tail_n;
    bool at_end;
} request;

static int16_t offset_core() {
    const int16_t fresh = attr_offset_write(request.record, (int16_t)request.distance, request.side);
    if (fresh < 0) return fresh;
    return attr_regenerate_keep_end(fresh);
}

static int16_t multi_core() {
    int16_t r = attr_multi_bits_set(request.record, request.kind, request.flag);
    if (r != ST_OK) return r;
    const int16_t fresh =
        attr_multi_write(request.record, (int16_t)request.distance, request.side, (uint8_t)request.count);
    if (fresh < 0) return fresh;
    return attr_regenerate_keep_end(fresh);
}

int16_t exec_offset_change(uint16_t record, uint16_t distance, int16_t side) {
    request.record = record;
    request.distance = distance;
    request.side = side;
    return exec_shape_b(offset_core, {true, false, true});
}

int16_t exec_multi_change(uint16_t record, int16_t kind, int16_t flag, uint16_t distance, int16_t side,
                          uint16_t count) {
    request.record = record;
    request.kind = kind;
    request.flag = flag;
    request.distance = distance;
    request.side = side;
    request.count = count;
    return exec_shape_b(multi_core, {true, false, true});
}

// ---- attribute switch ---------------------------------------------------------

// The element of the cursor: its points, and the ' ' record after them when
// the caller rewrites or removes one (-31 otherwise, before anything is
// written).
static int16_t element_of_section(element_points* pts) { return walk_points(section_element, pts); }
static int16_t require_params(const element_points& pts) {
    return slot_is_param(pts.after, FC_PARAMS) ? ST_OK : ST_CORRUPT;
}

// Every point of the element from its first to its final record, in place.
template <typename Change>
static void change_points(const element_points& pts, Change change) {
    int16_t s = (int16_t)pts.first;
    for (int steps = 0; steps < LIM_ELEMENTS; ++steps) {
        uint8_t rec[8];
        rec_read(s, rec);
        change(rec);
        rec_write(s, rec);
        if (s == (int16_t)pts.last) return;
        s = link_next(s);
    }
}

static bool has_zigzag(const element_points& pts) {
    uint8_t rec[8];
    rec_read((int16_t)pts.first, rec);
    return (rec[0] & EK_ZIGZAG_BIT) != 0;
}
static bool has_attribute(const element_points& pts) {
    uint8_t rec[8];
    rec_read((int16_t)pts.first, rec);
    return attribute_of(rec) != 0;
}

// Distance and (except for an offset) pass count of the ' ' record, in place.
static void write_pass_fields(int16_t slot) {
    uint8_t rec[8];
    rec_read(slot, rec);
    store_distance(rec, (int16_t)pw(PW_DISTANCE), pw_i(PW_SIDE));
    if (pw(PW_OP_KIND) != EA_OFFSET) rec[4] = (uint8_t)pw(PW_MULTI_COUNT);
    rec_write(slot, rec);
}

static void set_attribute_bits(const element_points& pts) {
    change_points(pts, [](uint8_t rec[8]) { rec[1] = attr_byte(marker_of(rec), pw(PW_OP_KIND), pw(PW_TACK_MODE_END)); });
}

int16_t core_attr_update() {
    element_points pts{};
    int16_t r = element_of_section(&pts);
    if (r == ST_OK) r = require_params(pts);
    if (r != ST_OK) return r;
    set_attribute_bits(pts);
    write_pass_fields(pts.after);
    return ST_OK;
}

// Unlinks a ' ' record and frees its slot at once: the executor's element
// backup covers the slot if the edit fails later.
static int16_t drop_params(int16_t slot) {
    const int16_t r = link_delete((uint16_t)slot);
    if (r != ST_OK) return ST_CORRUPT;
    link_free_unlinked();
    return ST_OK;
}

int16_t core_attr_remove() {
    element_points pts{};
    int16_t r = element_of_section(&pts);
    if (r == ST_OK) r = require_params(pts);
    if (r != ST_OK) return r;
    change_points(pts, [](uint8_t rec[8]) { rec[1] = marker_of(rec); });
    if (!has_zigzag(pts)) return drop_params(pts.after);
    uint8_t rec[8];
    rec_read(pts.after, rec);
    rec[2] = rec[3] = rec[4] = 0;
    rec_write(pts.after, rec);
    return ST_OK;
}

int16_t core_attr_add() {
    element_points pts{};
    int16_t r = element_of_section(&pts);
    if (r != ST_OK) return r;
    const bool zigzag_params = has_zigzag(pts);
    if (zigzag_params && (r = require_params(pts)) != ST_OK) return r;
    int16_t params = pts.after;
    if (!zigzag_params) {
        uint8_t fresh_rec[8] = {EK_CODE, FC_PARAMS, 0, 0, 0, 0, 0, 0};
        params = link_insert_after(fresh_rec, pts.last);
        if (params < 0) return ST_ELEMENTS_FULL;
    }
    set_attribute_bits(pts);
    write_pass_fields(params);
    return ST_OK;
}

// ---- zigzag ---------------------------------------------------------------------

static void write_zigzag_fields(int16_t slot) {
    uint8_t rec[8];
    rec_read(slot, rec);
    rec[5] = (uint8_t)pw(PW_ZIGZAG_KIND);
    rec[6] = (uint8_t)pw(PW_ZIGZAG_WIDTH);
    rec[7] = (uint8_t)pw(PW_PITCH);
    rec_write(slot, rec);
}

int16_t core_zigzag_update() {
    element_points pts{};
    int16_t r = element_of_section(&pts);
    if (r == ST_OK) r = require_params(pts);
    if (r != ST_OK) return r;
    write_zigzag_fields(pts.after);
    return ST_OK;
}

int16_t core_zigzag_remove() {
    element_points pts{};
    int16_t r = element_of_section(&pts);
    if (r == ST_OK) r = require_params(pts);
    if (r != ST_OK) return r;
    change_points(pts, [](uint8_t rec[8]) { rec[0] = (uint8_t)(rec[0] & ~EK_ZIGZAG_BIT); });
    if (!has_attribute(pts)) return drop_params(pts.after);
    uint8_t rec[8];
    rec_read(pts.after, rec);
    rec[5] = rec[6] = rec[7] = 0;
    rec_write(pts.after, rec);
    return ST_OK;
}

int16_t core_zigzag_add() {
    element_points pts{};
    int16_t r = element_of_section(&pts);
    if (r != ST_OK) return r;
    const bool attribute_params = has_attribute(pts);
    if (attribute_params && (r = require_params(pts)) != ST_OK) return r;
    int16_t params = pts.after;
    if (!attribute_params) {
        uint8_t fresh_rec[8] = {EK_CODE, FC_PARAMS, 0, 0, 0, 0, 0, 0};
        params = link_insert_after(fresh_rec, pts.last);
        if (params < 0) return ST_ELEMENTS_FULL;
    }
    change_points(pts, [](uint8_t rec[8]) { rec[0] = (uint8_t)(rec[0] | EK_ZIGZAG_BIT); });
    write_zigzag_fields(params);
    return ST_OK;
}

static int16_t attr_switch_core() {
    uint8_t first[8];
    if (!read_rec((int16_t)section_element, first)) return ST_CORRUPT;
    const uint16_t kind = pw(PW_OP_KIND);
    const bool to_attribute = kind == EA_MULTI_SAME || kind == EA_MULTI_BACK || kind == EA_OFFSET;
    if (attribute_of(first) != 0) return to_attribute ? core_attr_update() : core_attr_remove();
    return to_attribute ? core_attr_add() : ST_OK;
}

int16_t exec_attr_switch() { return exec_shape_b(attr_switch_core, {true, true, true}); }

// The rest of the pattern goes back to where it lay before the section
// changed (tails of zigzag and tack changes).
static int16_t rebuild_keep_tail() {
    int16_t r = gen_rebuild_stitches();
    if (r == ST_OK && !request.at_end)
        r = edit_tail_restore((int16_t)request.tail_x, (int16_t)request.tail_y, (int16_t)request.tail_n);
    return r;
}

static int16_t zigzag_core() {
    element_points pts{};
    const int16_t r = walk_points(section_element, &pts);
    if (r != ST_OK) return r;
    int16_t status;
    if (has_zigzag(pts))
        status = pw(PW_STITCH_N) == 2 ? core_zigzag_update() : core_zigzag_remove();
    else
        status = pw(PW_STITCH_N) == 2 ? core_zigzag_add() : ST_OK;
    return status != ST_OK ? status : rebuild_keep_tail();
}

// Remembers where the rest of the pattern after stitch `last` lies.
static int16_t remember_tail(uint16_t last) {
    request.at_end = last == (uint16_t)(pw(PW_STITCH_COUNT) - 1);
    return edit_tail_remember((int16_t)last, &request.tail_x, &request.tail_y, &request.tail_n);
}

int16_t exec_zigzag_change() {
    uint16_t g = 0;
    if (elem_group_last_point(section_element, &g) != ST_OK) return err_map(ST_CORRUPT);
    uint8_t rec[8];
    if (read_rec((int16_t)g, rec) && is_point(rec)) {
        // An arc or circle carries its stitches on its first record.
        const int type = rec[0] & EK_KIND_MASK;
        if (type == EK_ARC || type == EK_CIRCLE) elem_prev_with_stitches(&g);
    }
    uint16_t first = 0, last = 0;
    elem_stitch_run_before(g, &first, &last);
    pw_set(PW_RANGE_END, last);
    const int16_t r = remember_tail(last);
    if (r != ST_OK) return err_map(r);
    return exec_shape_b(zigzag_core, {true, true, true});
}

// ---- tacks ----------------------------------------------------------------------

static int16_t owner_of(uint16_t stitch) { return elem_owner_of_stitch(stitch); }

static bool owner_is(int16_t owner, bool (*test)(const uint8_t rec[8])) {
    uint8_t rec[8];
    return owner > 0 && read_rec(owner, rec) && test(rec);
}
static bool is_multi_sewing(const uint8_t rec[8]) {
    return is_sewing_point(rec) && (attribute_of(rec) == EA_MULTI_SAME || attribute_of(rec) == EA_MULTI_BACK);
}
static bool is_free_sewing(const uint8_t rec[8]) {
    return is_sewing_point(rec) && (rec[0] & EK_KIND_MASK) == EK_FREE_STITCH;
}

static bool is_code1(int i) {
    uint8_t code;
    uint16_t a, b;
    return stitch_read_plain((int16_t)i, &code, &a, &b) == ST_OK && (code & SC_CODE_MASK) == SC_STITCH;
}
// The first code-1 stitch at or after i below word 0 (word 0 when none).
static int first_code1_from(int i) {
    const int count = pw_i(PW_STITCH_COUNT);
    while (i < count && !is_code1(i)) ++i;
    return i;
}
// The last code-1 stitch at or before i, stopping at stitch 0.
static int last_code1_to(int i) {
    while (i > 0 && !is_code1(i)) --i;
    return i;
}

static int16_t run_of(int16_t slot, uint16_t* first, uint16_t* last) {
    return elem_stitch_run_before((uint16_t)slot, first, last);
}

int16_t tack_section_range(uint16_t* from, uint16_t* to) {
    const int count = pw_i(PW_STITCH_COUNT);
    const int cursor = pw_i(PW_CURSOR);
        if (cursor >= count - 1) return API_NOT_STITCH;
    section_element = (uint16_t)owner_of((uint16_t)cursor);
    if (owner_is((int16_t)section_element, is_multi_sewing)) {
        run_of((int16_t)section_element, from, to);
        return 0;
    }
    run_of((int16_t)section_element, from, to);
    *from = (uint16_t)first_code1_from(*from);

    for (int rounds = 0; rounds < count; ++rounds) {
        const int16_t e = owner_of(*from);
        uint16_t f, l;
        if (owner_is(e, is_multi_sewing) && run_of(e, &f, &l) == ST_OK) {
            const int n = first_code1_from(l + 1);
            if (n < count && n <= cursor) {
                *from = (uint16_t)n;
                continue;
            }
        }
        if (owner_is(e, is_free_sewing)) {
            *from = (uint16_t)(*from + 1);
            return API_TACK_START_FREE;
        }
        break;
    }
    *from = (uint16_t)first_code1_from(*from);

    const int16_t feed = stitch_find_feed_fwd(*to);
    if (feed == (int16_t)*to) return API_NOT_STITCH;
    *to = feed >= 0 ? (uint16_t)(feed - 1) : (uint16_t)(count - 1);
    *to = (uint16_t)last_code1_to(*to);

    for (int rounds = 0; rounds < count; ++rounds) {
        const int16_t e = owner_of(*to);
        uint16_t f, l;
        if (owner_is(e, is_multi_sewing) && run_of(e, &f, &l) == ST_OK && f > 0) {
            const int p = last_code1_to(f - 1);
            if (is_code1(p) && p >= cursor) {
                *to = (uint16_t)p;
                continue;
            }
        }
        if (owner_is(e, is_free_sewing)) {
            *to = (uint16_t)(*to - 1);
            return API_TACK_END_FREE;
        }
        break;
    }
    *to = (uint16_t)last_code1_to(*to);
    return *from > cursor || cursor > *to ? API_NOT_STITCH : 0;
}

int16_t tack_overlap_check(uint16_t from, uint16_t to) {
    const int count = pw_i(PW_STITCH_COUNT);
    int a = from, b = to;
    while (a < count && ((uint16_t)tag_raw((int16_t)a) & TAG_START_TACK)) ++a;
    while (b > 0 && ((uint16_t)tag_raw((int16_t)b) & TAG_END_TACK)) --b;
    uint16_t ax = 0, ay = 0, bx = 0, by = 0;
    stitch_sum_moves(0, (int16_t)(a - 1), &ax, &ay);
    stitch_sum_moves(0, (int16_t)b, &bx, &by);
    if (ax != bx || ay != by) return ST_FAIL;
    uint16_t first_from = 0, first_to = 0;
    if (elem_group_first_point((uint16_t)owner_of(from), &first_from) != ST_OK) return ST_FAIL;
    if (elem_group_first_point((uint16_t)owner_of(to), &first_to) != ST_OK) return ST_FAIL;
    uint8_t rec[8];
    if (!read_rec((int16_t)first_from, rec)) return ST_FAIL;
    const int type = rec[0] & EK_KIND_MASK;
    const bool closed_kind = type == EK_CIRCLE || type == EK_SPLINE || type == EK_POLYLINE || type == EK_POLYLINE_EVEN;
    return closed_kind && first_from == first_to ? ST_OK : ST_FAIL;
}

// The group end of the section with a trailing '*' stepped over, as the tack
// change and its query both read it: a '*' stays last in a group.
static int16_t group_end_before_value(int16_t owner, uint16_t* e) {
    if (owner < 0 || elem_group_end((uint16_t)owner, e) != ST_OK) return ST_CORRUPT;
    if (slot_is_param((int16_t)*e, FC_VALUE)) {
        const int16_t p = link_find_prev((int16_t)*e, 0);
        if (p <= 0) return ST_CORRUPT;
        *e = (uint16_t)p;
    }
    return ST_OK;
}

static int16_t insert_param(uint8_t code, uint16_t stroke, uint16_t count, uint16_t after) {
    uint8_t rec[8];
    rec_zero(rec);
    rec_make_param((uint8_t)(code & 0x1F), (uint8_t)stroke, (uint8_t)count, rec);
    return link_insert_after(rec, after) < 0 ? ST_ELEMENTS_FULL : ST_OK;
}

static int16_t tack_core() {
    uint16_t g = 0, e = 0;
    const int16_t start_owner = owner_of(pw(PW_RANGE_START));
    if (start_owner < 0 || elem_group_start((uint16_t)start_owner, &g) != ST_OK) return ST_CORRUPT;
    if (slot_is_param((int16_t)g, FC_TACK_START)) {
        const int16_t next = link_next((int16_t)g);
        if (link_delete(g) != ST_OK || next <= 0) return ST_CORRUPT;
        g = (uint16_t)next;
    }
    if (group_end_before_value(owner_of(pw(PW_RANGE_END)), &e) != ST_OK) return ST_CORRUPT;
    if (slot_is_param((int16_t)e, FC_TACK_END) || slot_is_param((int16_t)e, FC_OVERLAP)) {
        const int16_t p = link_find_prev((int16_t)e, 0);
        if (link_delete(e) != ST_OK || p <= 0) return ST_CORRUPT;
        e = (uint16_t)p;
    }
    if (slot_is_param((int16_t)e, FC_VALUE)) {
        const int16_t p = link_find_prev((int16_t)e, 0);
        if (p <= 0) return ST_CORRUPT;
        e = (uint16_t)p;
    }
    int16_t r = ST_OK;
    if (tack_type == 2) {
        if (pw(PW_TACK_MODE_START) != 0 && pw(PW_TACK_COUNT_START) != 0) {
            const int16_t before = link_find_prev((int16_t)g, 0);
            if (before < 0) return ST_CORRUPT;
            r = insert_param(FC_TACK_START, pw(PW_TACK_MODE_START), pw(PW_TACK_COUNT_START), (uint16_t)before);
        }
        if (r == ST_OK && pw(PW_TACK_MODE_END) != 0 && pw(PW_TACK_COUNT_END) != 0)
            r = insert_param(FC_TACK_END, pw(PW_TACK_MODE_END), pw(PW_TACK_COUNT_END), e);
    } else if (tack_type == 3) {
        if (pw(PW_TACK_MODE_OVERLAP) != 0 && pw(PW_TACK_COUNT_OVERLAP) != 0)
            r = insert_param(FC_OVERLAP, pw(PW_TACK_MODE_OVERLAP), pw(PW_TACK_COUNT_OVERLAP), e);
    }
    return r != ST_OK ? r : rebuild_keep_tail();
}

int16_t exec_tack_change() {
    const int16_t r = remember_tail(pw(PW_RANGE_END));
    if (r != ST_OK) return err_map(r);
    return exec_shape_b(tack_core, {true, true, true});
}

// ---- searching attribute elements ---------------------------------------------

static uint16_t kind_number(uint8_t attribute) {
    return attribute == EA_MULTI_SAME ? 1 : attribute == EA_MULTI_BACK ? 2 : attribute == EA_OFFSET ? 3 : 0;
}

int16_t attr_section_find(int16_t start, int16_t kind_a, int16_t kind_b, uint16_t* kind, int16_t mode) {
    if (start < 0 || start >= LIM_ELEMENTS) return ST_FAIL;
    bool pass_first = mode == 2;
    int16_t s = start;
    for (int steps = 0; steps <= element_capacity; ++steps) {
        s = mode == 0 ? link_next(s) : link_find_prev(s, 0);
        if (s <= 0 || s >= element_capacity) return ST_FAIL;
        uint8_t rec[8];
        if (rec_read(s, rec) != ST_OK) return ST_FAIL;
        decoded_element d{};
        rec_decode(rec, &d);
        if (d.attribute != kind_a && d.attribute != kind_b) continue;
        if (pass_first) {
            pass_first = false;
            continue;
        }
        *kind = kind_number(d.attribute);
        return s;
    }
    return ST_FAIL;
}

int16_t attr_values_get(int16_t record, uint16_t* kind, uint16_t* distance, uint16_t* side, uint16_t* count,
                        uint16_t* flag) {
    uint8_t rec[8], before[8];
    if (!read_rec(record, rec)) return ST_FAIL;
    attr_distance_get(record, distance, side);
    *count = rec[4];
    const int16_t p = link_find_prev(record, 0);
    if (!read_rec(p, before)) return ST_FAIL;
    *kind = attribute_of(before);
    *flag = before[1] & EA_SEWN_LINK;
    return ST_OK;
}

int16_t attr_section_find_prev(int16_t slot, uint16_t* kind) {
    *kind = 0;
    int16_t s = slot;
    for (int steps = 0; steps <= element_capacity; ++steps) {
        s = link_find_prev(s, 0);
        if (s <= 0) return ST_FAIL;
        if (!slot_is_param(s, FC_PARAMS)) continue;
        uint8_t before[8];
        if (read_rec(link_find_prev(s, 0), before)) *kind = kind_number(attribute_of(before));
        return s;
    }
    return ST_FAIL;
}

int16_t attr_values_get_defaults(uint16_t element, uint16_t* kind, uint16_t* flag, uint16_t* side,
                                 uint16_t* distance, uint16_t* count) {
    *kind = 0;
    *flag = 0;
    *side = 1;
    *distance = 10;
    *count = 2;
    uint8_t rec[8];
    if (!read_rec((int16_t)element, rec) || attribute_of(rec) == 0) return ST_OK;
    *kind = attribute_of(rec);
    *flag = rec[1] & EA_SEWN_LINK;
    const int16_t params = attr_own_params(element);
    if (params < 0) return ST_OK;
    attr_distance_get(params, distance, side);
    uint8_t p[8];
    rec_read(params, p);
    if (*kind != EA_OFFSET) *count = p[4];
    return ST_OK;
}

// ---- exports ----------------------------------------------------------------------

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

// Signed range checks in order; the first that fails gives its code.
struct range_check {
    int word, low, high;
};
static int16_t check_ranges(std::initializer_list<range_check> checks) {
    for (const range_check& c : checks) {
        if (pw_i(c.word) < c.low) return API_BELOW_RANGE;
        if (pw_i(c.word) > c.high) return API_ABOVE_RANGE;
    }
    return 0;
}

// Word 17 must name a ' ' record of the pattern: it is rewritten in place of
// whatever stands there.
static bool names_params_record(uint16_t slot) {
    return slot >= 1 && slot <= (uint16_t)(pw(PW_ELEMENT_COUNT) - 1) && slot_is_param((int16_t)slot, FC_PARAMS);
}

// The cursor's sewing element, set as section_element: 0, 127, 124 or 144.
static int16_t check_section_element() {
    if (pw_i(PW_CURSOR) >= pw_i(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    // A negative cursor passes the signed test and fails the stitch read,
    // whose status the host must get mapped.
    const int16_t r = check_cursor_sewing();
    if (r != 0) return err_map(r);
    section_element = (uint16_t)owner_of(pw(PW_CURSOR));
    return owner_is((int16_t)section_element, is_free_sewing) ? API_FREE_STITCH : 0;
}

// Steps to the next element with one of the attributes that has its own
// ' ' record; words 17, 14, 15 answer, or word 17 := 0 and `none`.
static int16_t step_attribute_elements(int16_t kind_a, int16_t kind_b, int16_t none) {
    int16_t start = pw_i(PW_ATTR_ELEMENT);
    for (int rounds = 0; rounds <= element_capacity; ++rounds) {
        uint16_t kind = 0;
        const int16_t e = attr_section_find(start, kind_a, kind_b, &kind, 0);
        if (e < 0) break;
        const int16_t own = attr_own_params((uint16_t)e);
        if (own < 0) {
            element_points pts{};
            if (walk_points((uint16_t)e, &pts) != ST_OK) break;
            start = (int16_t)pts.last;
            continue;
        }
        pw_set(PW_ATTR_ELEMENT, (uint16_t)own);
        uint16_t first = 0, last = 0;
        elem_stitch_range((uint16_t)e, &first, &last);
        pw_set(PW_RANGE_START, first);
        uint16_t last_slot = 0, last_stitch = 0;
        const int16_t r = elem_chain_end((uint16_t)e, &last_slot, &last_stitch);
        if (r != ST_OK) return err_map(r);
        pw_set(PW_RANGE_END, last_stitch);
        return 0;
    }
    pw_set(PW_ATTR_ELEMENT, 0);
    return none;
}

extern "C" {

int16_t VRN_CALL pdhoffset(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if ((r = check_ranges({{PW_DISTANCE, 0, 200}})) != 0) return r;
    if (!names_params_record(pw(PW_ATTR_ELEMENT))) return API_FAILED;
    return api_leave(exec_offset_change(pw(PW_ATTR_ELEMENT), pw(PW_DISTANCE), pw_i(PW_SIDE)));
}

int16_t VRN_CALL pdh_tajyu(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if ((r = check_ranges({{PW_DISTANCE, 0, 200}, {PW_MULTI_COUNT, 2, 9}})) != 0) return r;
    // Only the two multiple-stitching kinds have passes to count.
    const int16_t kind = pw_i(PW_OP_KIND);
    if (kind != EA_MULTI_SAME && kind != EA_MULTI_BACK) return kind < EA_MULTI_SAME ? API_BELOW_RANGE : API_ABOVE_RANGE;
    if (!names_params_record(pw(PW_ATTR_ELEMENT))) return API_FAILED;
    return api_leave(exec_multi_change(pw(PW_ATTR_ELEMENT), kind, pw_i(PW_TACK_MODE_END), pw(PW_DISTANCE),
                                       pw_i(PW_SIDE), pw(PW_MULTI_COUNT)));
}

int16_t VRN_CALL pdh_tjyarns(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if ((r = check_section_element()) != 0) return r;
    if (pw(PW_OP_KIND) != 0 && (r = check_ranges({{PW_DISTANCE, 0, 200}, {PW_MULTI_COUNT, 2, 9}})) != 0) return r;
    return api_leave(exec_attr_switch());
}

int16_t VRN_CALL pdhzigzag(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if ((r = check_section_element()) != 0) return r;
    if (pw(PW_OP_KIND) != 0) {
        if (pw_i(PW_ZIGZAG_WIDTH) < 2 || pw_i(PW_PITCH) < 2) return API_BELOW_RANGE;
        if (pw_i(PW_ZIGZAG_WIDTH) > 190 || pw_i(PW_PITCH) > 100) return API_ABOVE_RANGE;
    }
    pw_set(PW_STITCH_N, pw(PW_OP_KIND));
    return api_leave(exec_zigzag_change());
}

int16_t VRN_CALL pdhtomeni(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    tack_type = pw_i(PW_OP_KIND);
    if (pw_i(PW_CURSOR) >= pw_i(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if ((r = check_cursor_sewing()) != 0) return err_map(r);
    // The section's ends go to words 14 and 15 as far as they were found.
    uint16_t from = pw(PW_RANGE_START), to = pw(PW_RANGE_END);
    r = tack_section_range(&from, &to);
    pw_set(PW_RANGE_START, from);
    pw_set(PW_RANGE_END, to);
    if (r != 0) return r;
    if (tack_type == 2) {
        if (pw_i(PW_TACK_COUNT_START) < 0 || pw_i(PW_TACK_COUNT_END) < 0) return API_BELOW_RANGE;
        if (pw_i(PW_TACK_COUNT_START) > 99 || pw_i(PW_TACK_COUNT_END) > 99) return API_ABOVE_RANGE;
    }
    if ((tack_type == 2 || tack_type == 3) && (r = check_ranges({{PW_TACK_COUNT_OVERLAP, 0, 99}})) != 0) return r;
    if (pw(PW_TACK_COUNT_START) == 0) pw_set(PW_TACK_MODE_START, 0);
    if (pw(PW_TACK_COUNT_END) == 0) pw_set(PW_TACK_MODE_END, 0);
    if (pw(PW_TACK_COUNT_OVERLAP) == 0) pw_set(PW_TACK_MODE_OVERLAP, 0);
    return api_leave(exec_tack_change());
}

int16_t VRN_CALL pdhoffnogt(void* stitches, void* tags, void* elements, void* points, void* params) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    return step_attribute_elements(EA_OFFSET, EA_OFFSET, API_NO_OFFSET);
}

int16_t VRN_CALL pdhtjynogt(void* stitches, void* tags, void* elements, void* points, void* params) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    return step_attribute_elements(EA_MULTI_SAME, EA_MULTI_BACK, API_NO_MULTI);
}

int16_t VRN_CALL pdh_zgichi(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    uint8_t code = 0;
    uint16_t a, b;
    r = stitch_read(pw_i(PW_CURSOR), &code, &a, &b);
    if (r != ST_OK) return err_map(r);
    if ((code & SC_CODE_MASK) != SC_STITCH) return API_NOT_STITCH;
    section_element = (uint16_t)owner_of(pw(PW_CURSOR));
    uint16_t first = 0, last = 0, last_point = 0;
    if (run_of((int16_t)section_element, &first, &last) != ST_OK) return err_map(ST_CORRUPT);
    pw_set(PW_RANGE_START, first);
    pw_set(PW_RANGE_END, last);
    if (elem_group_last_point(section_element, &last_point) != ST_OK) return err_map(ST_CORRUPT);
    const int16_t element = elem_at_or_before(last_point, 1);
    if (element < 0 || run_of(element, &first, &last) != ST_OK) return err_map(ST_CORRUPT);
    pw_set(PW_RANGE_END, last);

    uint8_t rec[8];
    if (!read_rec((int16_t)section_element, rec)) return err_map(ST_CORRUPT);
    if (!(rec[0] & EK_ZIGZAG_BIT)) {
        pw_set(PW_OP_KIND, 0);
        pw_set(PW_ZIGZAG_KIND, 0);
        pw_set(PW_ZIGZAG_WIDTH, 10);
        pw_set(PW_PITCH, 30);
        return 0;
    }
    pw_set(PW_OP_KIND, 2);
    uint16_t chain_last = 0, chain_stitch = 0;
    r = elem_chain_end(section_element, &chain_last, &chain_stitch);
    if (r != ST_OK) return err_map(r);
    const int16_t params_slot = link_next((int16_t)chain_last);
    if (!read_rec(params_slot, rec) || !is_param(rec, FC_PARAMS)) return err_map(ST_CORRUPT);
    pw_set(PW_ZIGZAG_KIND, rec[5]);
    pw_set(PW_ZIGZAG_WIDTH, rec[6]);
    pw_set(PW_PITCH, rec[7]);
    return 0;
}

int16_t VRN_CALL pdh_tmichi(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    uint16_t from = 0, to = 0;
    if ((r = tack_section_range(&from, &to)) != 0) return r;
    pw_set(PW_RANGE_START, from);
    pw_set(PW_RANGE_END, to);
    const int16_t overlap = tack_overlap_check(from, to);
    uint16_t g = 0, e = 0;
    const int16_t start_owner = owner_of(from);
    if (start_owner < 0 || elem_group_start((uint16_t)start_owner, &g) != ST_OK) return err_map(ST_CORRUPT);
    uint8_t rec[8];
    if (read_rec((int16_t)g, rec) && is_param(rec, FC_TACK_START)) {
        pw_set(PW_OP_KIND, 2);
        pw_set(PW_TACK_MODE_START, rec[2]);
        pw_set(PW_TACK_COUNT_START, rec[3]);
    } else {
        pw_set(PW_OP_KIND, 1);
        pw_set(PW_TACK_MODE_START, 2);
        pw_set(PW_TACK_COUNT_START, 0);
    }
    if (group_end_before_value(owner_of(to), &e) != ST_OK) return err_map(ST_CORRUPT);
    const bool end_read = read_rec((int16_t)e, rec);
    if (end_read && is_param(rec, FC_TACK_END)) {
        pw_set(PW_OP_KIND, 2);
        pw_set(PW_TACK_MODE_END, rec[2]);
        pw_set(PW_TACK_COUNT_END, rec[3]);
    } else {
        pw_set(PW_TACK_MODE_END, 2);
        pw_set(PW_TACK_COUNT_END, 0);
    }
    pw_set(PW_TACK_COUNT_OVERLAP, 0);
    pw_set(PW_TACK_MODE_OVERLAP, 2);
    if (overlap == ST_OK && end_read && is_param(rec, FC_OVERLAP) && pw(PW_OP_KIND) == 1) {
        pw_set(PW_OP_KIND, 3);
        pw_set(PW_TACK_MODE_OVERLAP, rec[2]);
        pw_set(PW_TACK_COUNT_OVERLAP, rec[3]);
    }
    return 0;
}

}  // extern "C"
