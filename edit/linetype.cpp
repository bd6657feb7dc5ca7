// linetype.cpp -- the line-type change of a section and the merge of short
// straight stitches into splines.
//
// The line-type change runs as an edit: it cuts the section out of its
// elements and regroups the section's point records (sewn and feed alike),
// summing moves so the path stays; other records stay and end an element.
// It rewrites some records in their slots, so its executor keeps the
// element records and puts them back with everything else on failure.
//
// The merge rewrites records in their slots, which no link-table restore
// undoes, so it keeps the element records and the stitch table and puts them
// back when its rebuild fails: a failed merge leaves the host's pattern as
// the frame's entry left it.  Either way the host's point list and the
// words an edit keeps are as the host passed them.
#include "edit/linetype.h"

#include <cstring>

#include "edit/isolate.h"
#include "edit/transaction.h"
#include "frame/edit_shared.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "generate/geo_base.h"
#include "generate/pitch.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

// ---- merge of short stitches -------------------------------------------------

static bool is_sewn_line(const decoded_element& d) { return d.kind == 1 && d.type == EK_LINE; }

static bool short_enough(const decoded_element& d, int16_t max_length) {
    return geo_hypot(d.dx, d.dy) <= max_length;
}

// A line continues a run when it repeats the run's first record in
// everything but marker and move.
static bool continues_run(const uint8_t head[8], const uint8_t rec[8]) {
    return rec[0] == head[0] && (rec[1] & 0xF8) == (head[1] & 0xF8) && rec[2] == head[2] && rec[3] == head[3];
}

// Record slot as a spline point with the given marker, re-encoded in place.
static void rewrite_as_spline(int16_t slot, decoded_element d, uint8_t marker) {
    d.type = EK_SPLINE;
    d.marker = marker;
    uint8_t rec[8];
    rec_read(slot, rec);
    if (rec_encode(&d, rec) == 0) rec_write(slot, rec);
}

// Slot order is list order right after the entry.  Only sewn lines start a
// run, and a line joins one only when it has the run's head; anything else
// (free stitches, curves, feeds, codes, other lines) ends it untouched.
static void merge_runs(int16_t max_length) {
    const int16_t count = pw_i(PW_ELEMENT_COUNT);
    uint8_t head[8] = {};
    bool joined = false;  // record s was joined to the run by the step before
    for (int16_t s = 0; s < count; ++s) {
        uint8_t rec[8];
        if (rec_read(s, rec) != 0) break;
        decoded_element d{};
        rec_decode(rec, &d);
        if (!(joined || is_sewn_line(d)) || !short_enough(d, max_length)) {
            joined = false;
            continue;
        }
        if (!joined) std::memcpy(head, rec, 8);
        rewrite_as_spline(s, d, EA_MARK_NEXT);

        uint8_t next[8];
        decoded_element n{};
        joined = s + 1 < count && rec_read((int16_t)(s + 1), next) == 0 && rec_decode(next, &n) == 0 &&
                 is_sewn_line(n) && short_enough(n, max_length) && continues_run(head, next);
        if (joined) rewrite_as_spline((int16_t)(s + 1), n, EA_MARK_LAST);
        else rewrite_as_spline(s, d, EA_MARK_LAST);
    }
}

int16_t ltype_merge_short_lines(int16_t max_length) {
    backup_elements_save();
    backup_stitches_save();
    // The rebuild uses the point list and words as scratch; no transaction
    // keeps them here, so the merge does.
    edit_params_save();
    merge_runs(max_length);
    // A run that nearly returns to its start is closed as every entry closes
    // such chains, so the records regenerate to the stitches returned here.
    uint16_t unterminated = 0;
    api_close_chains(pw_i(PW_ELEMENT_COUNT), &unterminated);
    // No closing is re-made; the rebuild starts from word 0 = 0, so the
    // stitch backup is not used as its scratch.
    const int16_t status = edit_finish(0, 1);
    edit_params_restore();
    if (status != 0) {
        backup_elements_restore();
        backup_stitches_restore();
    }
    return status;
}

// ---- the line-type change ------------------------------------------------------

#define LTYPE_ARCS 2500  // circles and arcs of one section, two records each

// One rebuild's walk over the section.  prev is the last record still
// linked before the walk's position: new records go in after it.
struct ltype_walk {
    int16_t target;
    decoded_element tmpl;
    uint16_t prev;
    bool open;                 // a stretch (or, for lines, a run) is open
    int16_t sum_x, sum_y;      // its summed move
    int16_t first_x, first_y;  // its first move
    int16_t run_count;         // records of the current element
    bool cut_pending;          // the element was cut at the run limit
};

static decoded_element decode_at(uint16_t slot) {
    uint8_t rec[8] = {};
    decoded_element d{};
    rec_read((int16_t)slot, rec);
    rec_decode(rec, &d);
    return d;
}

static bool is_point(const decoded_element& d) { return d.kind == 1 || d.kind == 3; }
static bool is_sewn_arc(const decoded_element& d) {
    return d.kind == 1 && (d.type == EK_CIRCLE || d.type == EK_ARC);
}

void ltype_run_flag_set(uint16_t slot, uint8_t marker) {
    decoded_element d = decode_at(slot);
    if (d.kind != 1 || d.marker == marker) return;
    d.marker = marker;
    uint8_t rec[8];
    rec_read((int16_t)slot, rec);
    if (rec_encode(&d, rec) == 0) rec_write((int16_t)slot, rec);
}

// The marker of a record that continues the element: 1, or 0 at the run
// limit, after which the next record starts a new element.
static uint8_t continuing_marker(ltype_walk& w) {
    if (w.cut_pending) {
        run_cut = 1;
        w.cut_pending = false;
    }
    if (++w.run_count < LTYPE_RUN_LIMIT) return EA_MARK_NEXT;
    w.run_count = 0;
    w.cut_pending = true;
    return EA_MARK_LAST;
}

static uint8_t closing_marker(ltype_walk& w) {
    if (w.cut_pending) run_cut = 1;
    w.run_count = 0;
    w.cut_pending = false;
    return EA_MARK_LAST;
}

static void encode_move(const ltype_walk& w, int16_t dx, int16_t dy, uint8_t marker, uint8_t rec[8]) {
    decoded_element d = w.tmpl;
    d.dx = dx;
    d.dy = dy;
    d.marker = marker;
    rec_zero(rec);
    rec_encode(&d, rec);
}

static int16_t insert_move(ltype_walk& w, int16_t dx, int16_t dy, uint8_t marker) {
    uint8_t rec[8];
    encode_move(w, dx, dy, marker, rec);
    const int16_t fresh = link_insert_after(rec, w.prev);
    if (fresh < 0) return fresh;
    w.prev = (uint16_t)fresh;
    return 0;
}

static void rewrite_move(ltype_walk& w, uint16_t slot, int16_t dx, int16_t dy, uint8_t marker) {
    uint8_t rec[8];
    encode_move(w, dx, dy, marker, rec);
    rec_write((int16_t)slot, rec);
    w.prev = slot;
}

static int16_t drop(uint16_t slot) { return link_delete(slot) == 0 ? 0 : ST_CORRUPT; }

static void open_stretch(ltype_walk& w, int16_t dx, int16_t dy) {
    w.open = true;
    w.sum_x = w.first_x = dx;
    w.sum_y = w.first_y = dy;
}

// One point record with a non-zero move.
static int16_t take_point(ltype_walk& w, uint16_t slot, int16_t dx, int16_t dy) {
    switch (w.target) {
        case EK_LINE:
            w.open = true;
            w.sum_x = (int16_t)(w.sum_x + dx);
            w.sum_y = (int16_t)(w.sum_y + dy);
            return drop(slot);
        case EK_SPLINE:
            rewrite_move(w, slot, dx, dy, continuing_marker(w));
            return 0;
        default:  // feeds and polylines: one record per straight stretch
            if (!w.open) {
                open_stretch(w, dx, dy);
                return drop(slot);
            }
            if (geo_turn_is_corner(w.first_x, w.first_y, dx, dy) != 0) {
                w.sum_x = (int16_t)(w.sum_x + dx);
                w.sum_y = (int16_t)(w.sum_y + dy);
                return drop(slot);
            }
            rewrite_move(w, slot, w.sum_x, w.sum_y, w.target == 0 ? EA_MARK_LAST : continuing_marker(w));
            open_stretch(w, dx, dy);
            return 0;
    }
}

// The open stretch or run goes in before a break or after the section's
// last record, and the element ends there.
static int16_t close_element(ltype_walk& w) {
    int16_t r = 0;
    if (w.target == EK_LINE) {
        if (w.sum_x != 0 || w.sum_y != 0) r = insert_move(w, w.sum_x, w.sum_y, EA_MARK_LAST);
    } else if (w.open && w.target != EK_SPLINE) {
        r = insert_move(w, w.sum_x, w.sum_y, w.target == 0 ? EA_MARK_LAST : closing_marker(w));
    }
    w.open = false;
    w.sum_x = w.sum_y = 0;
    if (r != 0) return r;
    if (w.target != EK_LINE) ltype_run_flag_set(w.prev, EA_MARK_LAST);
    w.run_count = 0;
    w.cut_pending = false;
    return 0;
}

// The circles and arcs of the even-pitch rebuild, found before anything of
// the section changes: their group and the stitches that replace it.
struct ltype_arc {
    uint16_t at, group_last;
    uint16_t first_stitch, last_stitch;
    bool reaches_last;  // the group holds the section's last record
};
static ltype_arc ltype_arcs[LTYPE_ARCS];
static int16_t ltype_arc_count;

// The successor of slot, or -1 when the list does not go on.
static int16_t successor(uint16_t slot) {
    const int16_t next = link_next((int16_t)slot);
    return next > 0 && next < element_capacity ? next : ST_FAIL;
}

static int16_t list_arc(uint16_t slot, uint16_t last) {
    if (ltype_arc_count >= LTYPE_ARCS) return ST_CORRUPT;
    ltype_arc& a = ltype_arcs[ltype_arc_count];
    uint16_t group_first = 0, tack_first = 0, tack_last = 0;
    if (elem_group_start(slot, &group_first) != 0 || elem_group_end(slot, &a.group_last) != 0) return ST_CORRUPT;
    if (elem_stitch_range(slot, &a.first_stitch, &a.last_stitch) != 0) return ST_CORRUPT;
    if (elem_start_tack_range(slot, &tack_first, &tack_last) == 0) a.first_stitch = (uint16_t)(tack_last + 1);
    for (;;) {
        uint16_t tag_slot = 0, flags = 0;
        if (a.last_stitch < a.first_stitch || tag_split((int16_t)a.last_stitch, &tag_slot, &flags) != 0) break;
        if (flags != TAG_END_TACK) break;
        --a.last_stitch;
    }
    a.at = slot;
    a.reaches_last = false;
    ++ltype_arc_count;
    for (uint16_t s = slot, steps = 0; steps <= (uint16_t)element_capacity; ++steps) {
        if (s == last) a.reaches_last = true;
        if (s == a.group_last) return 0;
        const int16_t next = successor(s);
        if (next < 0) return ST_CORRUPT;
        s = (uint16_t)next;
    }
    return ST_CORRUPT;
}

static int16_t list_arcs(uint16_t first, uint16_t last) {
    ltype_arc_count = 0;
    uint16_t s = first;
    for (uint16_t steps = 0; steps <= (uint16_t)element_capacity; ++steps) {
        if (is_sewn_arc(decode_at(s))) {
            const int16_t r = list_arc(s, last);
            if (r != 0) return r;
            const ltype_arc& a = ltype_arcs[ltype_arc_count - 1];
            if (a.reaches_last) return 0;
            s = a.group_last;
        }
        if (s == last) return 0;
        const int16_t next = successor(s);
        if (next < 0) return ST_CORRUPT;
        s = (uint16_t)next;
    }
    return 0;
}

// A listed circle or arc: its records go, the open stretch and then every
// stitch it made come in as polyline points.
static int16_t take_arc(ltype_walk& w, const ltype_arc& a) {
    int16_t r = 0;
    if (w.open) r = insert_move(w, w.sum_x, w.sum_y, continuing_marker(w));
    w.open = false;
    for (uint16_t s = a.at, steps = 0; r == 0; ++steps) {
        const int16_t next = link_next((int16_t)s);
        r = drop(s);
        if (s == a.group_last) break;
        if (next <= 0 || steps > (uint16_t)element_capacity) r = ST_CORRUPT;
        s = (uint16_t)next;
    }
    for (uint16_t i = a.first_stitch; r == 0 && i <= a.last_stitch; ++i) {
        uint8_t code;
        uint16_t dx, dy;
        if (stitch_read((int16_t)i, &code, &dx, &dy) != 0) return ST_CORRUPT;
        if ((code & SC_CODE_MASK) != SC_STITCH || (dx == 0 && dy == 0)) continue;
        r = insert_move(w, (int16_t)dx, (int16_t)dy, continuing_marker(w));
    }
    return r;
}

// The walk from first to last in list order, each successor read before its
// record changes.  Point records (sewn or feed) are regrouped; every other
// record is a break that stays and ends the element.
static int16_t ltype_rebuild(int16_t target, uint16_t first, uint16_t last, const decoded_element* tmpl) {
    ltype_walk w{};
    w.target = target;
    w.tmpl = *tmpl;
    const int16_t before = link_find_prev((int16_t)first, 0);
    if (before < 0) return ST_CORRUPT;
    w.prev = (uint16_t)before;
    int16_t next_arc = 0;
    uint16_t s = first;
    for (uint16_t steps = 0; steps <= (uint16_t)element_capacity; ++steps) {
        int16_t next = link_next((int16_t)s);
        const decoded_element d = decode_at(s);
        bool done = s == last;
        int16_t r = 0;
        if (next_arc < ltype_arc_count && ltype_arcs[next_arc].at == s) {
            const ltype_arc& a = ltype_arcs[next_arc++];
            done = a.reaches_last;
            next = link_next((int16_t)a.group_last);
            r = take_arc(w, a);
        } else if (!is_point(d)) {
            r = close_element(w);
            w.prev = s;
        } else if (d.dx == 0 && d.dy == 0) {
            r = drop(s);
        } else {
            r = take_point(w, s, d.dx, d.dy);
        }
        if (r != 0) return r;
        if (done) return close_element(w);
        if (next <= 0 || next >= element_capacity) return ST_CORRUPT;
        s = (uint16_t)next;
    }
    return close_element(w);
}

int16_t ltype_to_feed(uint16_t first, uint16_t last, const decoded_element* tmpl) {
    decoded_element feed = *tmpl;
    feed.kind = 3;
    feed.code_flags = 0;
    feed.pitch = (uint16_t)feed_pitch;
    feed.marker = EA_MARK_LAST;
    ltype_arc_count = 0;
    return ltype_rebuild(0, first, last, &feed);
}
int16_t ltype_to_line(uint16_t first, uint16_t last, const decoded_element* tmpl) {
    ltype_arc_count = 0;
    return ltype_rebuild(EK_LINE, first, last, tmpl);
}
int16_t ltype_to_spline(uint16_t first, uint16_t last, const decoded_element* tmpl) {
    ltype_arc_count = 0;
    return ltype_rebuild(EK_SPLINE, first, last, tmpl);
}
int16_t ltype_to_polyline(uint16_t first, uint16_t last, const decoded_element* tmpl) {
    ltype_arc_count = 0;
    return ltype_rebuild(EK_POLYLINE, first, last, tmpl);
}
int16_t ltype_to_even_polyline(uint16_t first, uint16_t last, const decoded_element* tmpl) {
    const int16_t r = list_arcs(first, last);
    if (r != 0) return r;
    return ltype_rebuild(EK_POLYLINE_EVEN, first, last, tmpl);
}

static bool is_param_record(const uint8_t rec[8], uint8_t code) { return rec[0] == EK_CODE && rec[1] == code; }

static bool record_is(uint16_t slot, uint8_t code) {
    uint8_t rec[8];
    return rec_read((int16_t)slot, rec) == 0 && is_param_record(rec, code);
}

// A section with tack stitching or an overlap is refused: its first group
// may not open with '$', its last may not end with '%' or '&' (a '*' after
// them stepped over).
static int16_t check_group_ends(uint16_t a, uint16_t b) {
    uint16_t start = 0, end = 0;
    if (elem_group_start(a, &start) != 0 || record_is(start, FC_TACK_START)) return ST_CORRUPT;
    if (elem_group_end(b, &end) != 0) return ST_CORRUPT;
    if (record_is(end, FC_VALUE)) {
        const int16_t before = link_find_prev((int16_t)end, 0);
        if (before < 0) return ST_CORRUPT;
        end = (uint16_t)before;
    }
    if (record_is(end, FC_TACK_END) || record_is(end, FC_OVERLAP)) return ST_CORRUPT;
    return 0;
}

// Records a .. b: no zigzag, attribute, circle (but for target 28) or
// tack, overlap and value records; ' ' records are dropped.
static int16_t check_section(uint16_t a, uint16_t b, uint16_t target) {
    uint16_t s = a;
    for (uint16_t steps = 0; steps <= (uint16_t)element_capacity; ++steps) {
        uint8_t rec[8];
        if (rec_read((int16_t)s, rec) != 0) return ST_CORRUPT;
        const int16_t next = link_next((int16_t)s);
        decoded_element d{};
        rec_decode(rec, &d);
        if (d.kind == 1 && (d.zigzag != 0 || d.attribute != 0)) return ST_CORRUPT;
        if (d.kind == 1 && d.type == EK_CIRCLE && target != EK_POLYLINE_EVEN) return ST_CORRUPT;
        if (is_param_record(rec, FC_TACK_START) || is_param_record(rec, FC_TACK_END) ||
            is_param_record(rec, FC_OVERLAP) || is_param_record(rec, FC_VALUE))
            return ST_CORRUPT;
        if (is_param_record(rec, FC_PARAMS) && link_delete(s) != 0) return ST_CORRUPT;
        if (s == b) return 0;
        if (next <= 0 || next >= element_capacity) return ST_CORRUPT;
        s = (uint16_t)next;
    }
    return ST_CORRUPT;
}

static decoded_element linetype_template(uint16_t target) {
    decoded_element t{};
    t.kind = 1;
    t.type = (uint8_t)target;
    t.marker = EA_MARK_LAST;
    t.pitch = pw(PW_PITCH);
    t.code_flags = (int16_t)(pw(PW_CODE_FLAGS) & SC_SPEED_MASK);
    return t;
}

int16_t core_linetype_change() {
    const int16_t a = elem_owner_of_stitch(pw(PW_RANGE_START));
    const int16_t b = elem_owner_of_stitch(pw(PW_RANGE_END));
    if (a < 0 || b < 0) return ST_NOT_FOUND;
    int16_t r = check_group_ends((uint16_t)a, (uint16_t)b);
    if (r != 0) return r;
    const uint16_t target = pw(PW_NEW_KIND);
    r = check_section((uint16_t)a, (uint16_t)b, target);
    if (r != 0) return r;

    const uint16_t cut_end = (uint16_t)(pw(PW_RANGE_END) + (target == EK_POLYLINE_EVEN ? 0 : 1));
    uint16_t slot_a = 0, slot_b = 0;
    r = edit_split_pair(pw(PW_RANGE_START), cut_end, &slot_a, &slot_b);
    if (r != 0) return r;
    if (slot_a == slot_b) return 0;  // an empty section: the cut is all there is
    const int16_t first = successor(slot_a);
    if (first < 0) return ST_CORRUPT;

    const decoded_element tmpl = linetype_template(target);
    switch (target) {
        case 0: return ltype_to_feed((uint16_t)first, slot_b, &tmpl);
        case EK_LINE: return ltype_to_line((uint16_t)first, slot_b, &tmpl);
        case EK_SPLINE: return ltype_to_spline((uint16_t)first, slot_b, &tmpl);
        case EK_POLYLINE: return ltype_to_polyline((uint16_t)first, slot_b, &tmpl);
        case EK_POLYLINE_EVEN: return ltype_to_even_polyline((uint16_t)first, slot_b, &tmpl);
        default: return 0;  // only the cut and the dropped ' ' records
    }
}

int16_t exec_linetype_change() {
    const exec_b_options options{true, false, true};
    return exec_shape_b(core_linetype_change, options);
}

extern "C" int16_t VRN_CALL pgx_linetypechng(void* stitches, void* tags, void* elements, void* points,
                                             void* params) {
    int16_t r = api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                          (uint8_t*)params);
    if (r != 0) return r;
    run_cut = 0;
    const int16_t count = pw_i(PW_STITCH_COUNT);
    if (pw_i(PW_RANGE_END) == count) pw_set(PW_RANGE_END, (uint16_t)(count - 1));
    const int16_t from = pw_i(PW_RANGE_START), to = pw_i(PW_RANGE_END);
    if (to < from) return api_leave(API_RANGE_ORDER);
    if (from >= count || to >= count) return api_leave(API_CURSOR_RANGE);
    if (pw_i(PW_PITCH) > max_stitch_length) return API_ABOVE_RANGE;
    if (pw_i(PW_PITCH) < 1) return API_BELOW_RANGE;
    r = api_leave(exec_linetype_change());
    return r == 0 && run_cut == 1 ? ST_POINTS_FULL : r;
}

extern "C" int16_t VRN_CALL pgx_gdate_merge(void* stitches, void* tags, void* elements, void* points, void* params,
                                            int16_t max_length) {
    const int16_t r = api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                                (uint8_t*)params);
    if (r != 0) return r;
    return ltype_merge_short_lines(max_length);
}
