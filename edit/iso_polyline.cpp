// iso_polyline.cpp -- isolation of polylines and even-pitch polylines.
//
// A polyline's stitches end at its vertices, so its cut is a line cut of
// the segment that holds the edited stitch, the vertices before and after
// it staying as they are.  An even-pitch polyline's stitches do not end at
// its vertices: the segment is split at the needle point before the stitch
// into a record up to the cut and a record from it (after the zigzag pair,
// when the stitch is the second of one) to the segment's end.
//
// Invariant: a piece that goes on into further vertices has a marker other
// than 0 and no parameter record inside its chain; the piece before the
// cut ends with marker 0 and carries its own ' ' and '*' copies.
#include "edit/iso_curves.h"
#include "edit/isolate.h"
#include "frame/edit_shared.h"
#include "frame/host.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

static const uint16_t kNothing = 0xFFFF;

static bool read_record(int16_t slot, uint8_t rec[8]) { return slot >= 0 && rec_read(slot, rec) == ST_OK; }
static bool is_point(const uint8_t rec[8]) { return (rec[0] & EK_POINT_BIT) != 0; }
static int kind_of(const uint8_t rec[8]) { return rec[0] & EK_KIND_MASK; }
static int marker_of(const uint8_t rec[8]) { return rec[1] & EA_MARK_MASK; }
static bool is_param(const uint8_t rec[8]) { return rec[0] == EK_CODE && (rec[1] & 0xE0) == 0x20; }

static int16_t predecessor(uint16_t slot) { return slot == 0 ? ST_FAIL : link_find_prev((int16_t)slot, 0); }

// A copy of the record at from, linked right after *at; *at := the copy.
static int16_t insert_copy_after(uint16_t from, uint16_t* at) {
    uint8_t rec[8];
    if (rec_read((int16_t)from, rec) != ST_OK) return ST_CORRUPT;
    const int16_t fresh = link_insert_after(rec, *at);
    if (fresh < 0) return fresh;
    *at = (uint16_t)fresh;
    return ST_OK;
}

// ---- polylines -------------------------------------------------------------------------

// The ' ' and '*' copies that the segment's own line cut is to find after it.
static int16_t polyline_place_codes(uint16_t segment, uint16_t zigzag) {
    if (zigzag != 0 && pos_params != kNothing && link_next((int16_t)segment) != (int16_t)pos_params) {
        uint16_t at = segment;
        const int16_t r = insert_copy_after(pos_params, &at);
        if (r != ST_OK) return r;
    }
    if (elements_changed != 1 || pos_value == kNothing) return ST_OK;
    uint16_t at = segment;
    uint8_t rec[8];
    if (zigzag != 0 && read_record(link_next((int16_t)at), rec) && is_param(rec) && rec[1] == FC_PARAMS)
        at = (uint16_t)link_next((int16_t)at);
    if (read_record(link_next((int16_t)at), rec) && is_param(rec) && (rec[1] == FC_TACK_END || rec[1] == FC_OVERLAP))
        at = (uint16_t)link_next((int16_t)at);
    if (link_next((int16_t)at) == (int16_t)pos_value) return ST_OK;
    const int16_t r = insert_copy_after(pos_value, &at);
    if (r != ST_OK) return r;
    link_delete(pos_value);
    return ST_OK;
}

// The vertex before the cut segment ends the first piece when the cut left
// it without a polyline record to go on into (or the cut is at it).
static int16_t polyline_end_first_piece(uint16_t before, int16_t outcome, uint16_t* out) {
    uint8_t rec[8];
    if (!read_record((int16_t)before, rec)) return ST_CORRUPT;
    if (!is_point(rec) || kind_of(rec) != EK_POLYLINE || marker_of(rec) == EA_MARK_LAST) return ST_OK;
    const int16_t follow = link_next((int16_t)before);
    if (outcome != ST_ISO_NONE) {
        uint8_t next_rec[8];
        if (!read_record(follow, next_rec)) return ST_CORRUPT;
        if (is_point(next_rec) && kind_of(next_rec) == EK_POLYLINE) return ST_OK;
    }
    uint16_t piece_end = before;
    int16_t r = link_reslot_marker(&piece_end, EA_MARK_LAST);
    if (r != ST_OK) return r;
    tag_rename((int16_t)before, piece_end);
    if (outcome == ST_ISO_NONE) *out = piece_end;
    r = codepos_reinsert(codepos_trail, 0, &piece_end);
    if (r == ST_ELEMENTS_FULL) return r;
    if (link_set_next((int16_t)piece_end, follow) != ST_OK) return ST_CORRUPT;

    // The '*' record goes with the piece that now begins the element.  Past a
    // line cut this point is reached only when the cut wrote no first line,
    // which is when the line re-stitcher leaves the value to be placed.
    value_record_pending = 0;
    uint16_t chain_last, chain_stitch = 0, found;
    r = elem_chain_end((uint16_t)follow, &chain_last, &chain_stitch);
    if (r != ST_OK) return r;
    codepos_find_fwd((uint16_t)link_next((int16_t)chain_last), codepos_trail, &found, 10);
    if (pos_value == kNothing) return ST_OK;
    const uint16_t value = pos_value;
    r = insert_copy_after(value, &piece_end);
    if (r != ST_OK) return r;
    link_delete(value);  // refused when no longer linked
    elements_changed = 0;
    return ST_OK;
}

// The first polyline record after out takes the cut segment's marker; when
// that continues the polyline, no parameter record may stay inside the
// chain before the ' ' record at its end.
static int16_t polyline_continue(uint16_t out, int8_t marker) {
    uint8_t rec[8];
    int16_t s = link_next((int16_t)out);
    bool found = false;
    for (int steps = 0; steps < element_capacity && !found; ++steps) {
        if (s <= 0 || !read_record(s, rec)) return ST_OK;
        found = is_point(rec) && kind_of(rec) == EK_POLYLINE;
        if (!found) s = link_next(s);
    }
    if (!found) return ST_OK;
    uint16_t piece = (uint16_t)s;
    const int16_t r = iso_rewrite_marker(&piece, marker);
    if (r != ST_OK) return r;
    if (marker == EA_MARK_LAST || pos_params == kNothing) return ST_OK;
    int16_t at = (int16_t)piece;
    for (int steps = 0; steps < element_capacity; ++steps) {
        const int16_t next = link_next(at);
        if (next <= 0 || next == (int16_t)pos_params || !read_record(next, rec)) break;
        if (is_param(rec)) {
            link_delete((uint16_t)next);
            continue;
        }
        if (!is_point(rec) || marker_of(rec) == EA_MARK_LAST) break;
        at = next;
    }
    return ST_OK;
}

int16_t iso_kind_polyline(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out) {
    iso_span span;
    int16_t r = iso_curve_begin(slot, stitch, &span);
    if (r != ST_OK) return r;
    const int16_t tag = tag_element(stitch);
    if (tag < 0) return ST_CORRUPT;
    const int16_t old_segment = elem_next((uint16_t)tag, 1);
    if (old_segment < 0 || !iso_in_chain(slot, span.last_slot, (uint16_t)old_segment)) return ST_CORRUPT;
    uint16_t klass;
    if (rec_state_load(old_segment, &klass) != ST_OK) return ST_CORRUPT;
    const int8_t marker = (int8_t)element_state.marker;

    uint16_t segment = (uint16_t)old_segment;
    if ((r = link_reslot_marker(&segment, EA_MARK_LAST)) != ST_OK) return r;
    tag_rename(old_segment, segment);
    const int16_t before = predecessor(segment);
    if (before < 0) return ST_CORRUPT;
    if ((r = polyline_place_codes(segment, zigzag)) != ST_OK) return r;

    value_record_pending = 0;
    iso_globals_save(codepos_lead_save_list);
    iso_globals_save(codepos_trail_save_list);
    const int16_t cut = restitch_line(zigzag, segment, stitch, out);
    iso_globals_restore(codepos_lead_save_list);
    iso_globals_restore(codepos_trail_save_list);

    switch (cut) {
    case ST_ISO_NONE:
        *out = (uint16_t)before;
        [[fallthrough]];
    case ST_ISO_LINE_CUT:
    case ST_ISO_LINE_PAIR:
    case ST_ISO_LINE_PAIR_LAST:
        if ((r = polyline_end_first_piece((uint16_t)before, cut, out)) != ST_OK) return r;
        break;
    case ST_ISO_CODE_IN_CHAIN:
        break;
    default:
        return cut;
    }
    if (cut != ST_ISO_LINE_PAIR_LAST && cut != ST_ISO_CODE_IN_CHAIN) {
        if ((r = polyline_continue(*out, marker)) != ST_OK) return r;
    }
    return iso_curve_close(span);
}

// ---- even-pitch polylines ----------------------------------------------------------------

// (*x, *y) := the summed moves of the element's records from first up to
// and including upto; every one an even-pitch polyline record, else -31.
static int16_t even_vertex(uint16_t first, uint16_t upto, int16_t* x, int16_t* y) {
    int sx = 0, sy = 0;
    int16_t s = (int16_t)first;
    uint8_t rec[8];
    for (int steps = 0; steps < LIM_POINTS && s > 0; ++steps) {
        if (!read_record(s, rec) || !is_point(rec) || kind_of(rec) != EK_POLYLINE_EVEN) return ST_CORRUPT;
        sx += load_i16(rec + 4);
        sy += load_i16(rec + 6);
        if (s == (int16_t)upto) {
            *x = (int16_t)sx;
            *y = (int16_t)sy;
            return ST_OK;
        }
        if (marker_of(rec) == EA_MARK_LAST) break;
        s = link_next(s);
    }
    return ST_CORRUPT;
}


// The cut vertex: the record whose segment holds the needle point before k.
static int16_t even_cut_vertex(uint16_t slot, uint16_t first, int16_t k) {
    if (k == (int16_t)first) return tag_element(k);
    const int16_t before = tag_element(k > 0 ? (int16_t)(k - 1) : 0);
    const int16_t at = tag_element(k);
    if (before < 0 || at < 0 || at == before) return before;
    int16_t cx, cy, vx, vy;
    iso_sum_moves(first, (int16_t)(k - 1), &cx, &cy);
    if (even_vertex(slot, (uint16_t)at, &vx, &vy) != ST_OK) return ST_CORRUPT;
    return cx == vx && cy == vy ? at : before;
}

static void point_record(const uint8_t like[8], int8_t marker, int16_t dx, int16_t dy, uint8_t rec[8]) {
    for (int b = 0; b < 4; ++b) rec[b] = like[b];
    rec[1] = (uint8_t)((rec[1] & ~EA_MARK_MASK) | (uint8_t)marker);
    store_i16(rec + 4, dx);
    store_i16(rec + 6, dy);
}

int16_t iso_kind_even_polyline(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out) {
    iso_span span;
    int16_t r = iso_curve_begin(slot, stitch, &span);
    if (r != ST_OK) return r;
    const uint16_t first = span.first, last_slot = span.last_slot;
    uint16_t klass;
    if (rec_state_load((int16_t)slot, &klass) != ST_OK) return ST_CORRUPT;  // the free stitches' fields
    const bool second_of_pair = zigzag != 0 && ((stitch - first) & 1) != 0;
    const int16_t k = second_of_pair ? (int16_t)(stitch - 1) : stitch;

    int16_t vertex = even_cut_vertex(slot, first, k);
    if (vertex < 0) return ST_CORRUPT;
    uint16_t run_first, run_last, body_first, body_last;
    if (elem_body_range((uint16_t)vertex, &body_first, &body_last) != ST_OK) return ST_CORRUPT;
    tag_find_run((uint16_t)vertex, &run_first, &run_last);  // the cut vertex's run, before any re-tag
    int16_t cut_x, cut_y;
    iso_sum_moves(first, (int16_t)(k - 1), &cut_x, &cut_y);

    const bool inside = vertex != 0 && iso_in_chain(slot, last_slot, (uint16_t)vertex);
    int16_t vx = 0, vy = 0;
    uint16_t segment = slot;
    if (inside) {
        if (even_vertex(slot, (uint16_t)vertex, &vx, &vy) != ST_OK) return ST_CORRUPT;
        segment = (uint16_t)link_next(vertex);
    }
    uint8_t seg_rec[8], first_rec[8];
    if (!read_record((int16_t)segment, seg_rec) || !read_record((int16_t)slot, first_rec)) return ST_CORRUPT;
    int16_t end_x = (int16_t)(vx + load_i16(seg_rec + 4)), end_y = (int16_t)(vy + load_i16(seg_rec + 6));

    // A zigzag pair whose second stitch ends past the segment's end vertex
    // (its tag names a later vertex): the rest runs from there to the end of
    // the segment that holds that needle point, and the vertices it passes go.
    uint16_t rest_segment = segment, passed_from = 0;
    const int16_t pair_end_vertex = second_of_pair ? tag_element(stitch) : vertex;
    if (pair_end_vertex >= 0 && pair_end_vertex != vertex && iso_in_chain(slot, last_slot, (uint16_t)pair_end_vertex) &&
        pair_end_vertex != (int16_t)last_slot) {
        int16_t px, py;
        uint8_t rest_rec[8];
        rest_segment = (uint16_t)link_next(pair_end_vertex);
        if (even_vertex(slot, (uint16_t)pair_end_vertex, &px, &py) != ST_OK || !read_record((int16_t)rest_segment, rest_rec))
            return ST_CORRUPT;
        end_x = (int16_t)(px + load_i16(rest_rec + 4));
        end_y = (int16_t)(py + load_i16(rest_rec + 6));
        passed_from = (uint16_t)link_next((int16_t)segment);
        tag_find_run((uint16_t)pair_end_vertex, &run_first, &run_last);
    }
    // Vertices follow the rest unless its segment is the element's last; asked
    // of the segment itself, since the records after it may have gone by then.
    const bool vertices_follow = rest_segment != last_slot;
    uint16_t seg_run_first, seg_run_last;
    const bool seg_has_run = tag_find_run(rest_segment, &seg_run_first, &seg_run_last) == ST_OK;

    // First part: up to the cut, ending on the vertex itself or on a new record.
    uint16_t pos;
    bool ends_inside = true;
    const int16_t dx = (int16_t)(cut_x - vx), dy = (int16_t)(cut_y - vy);
    if (dx == 0 && dy == 0) {
        pos = (uint16_t)vertex;
        if (inside) {
            if ((r = iso_rewrite_marker(&pos, EA_MARK_LAST)) != ST_OK) return r;
            vertex = (int16_t)pos;
            // A stitch of T's run before the cut ends on T itself: it lies in
            // the segment that T now ends, which starts at the point before T.
            const int16_t before_vertex = elem_prev((uint16_t)vertex, 1);
            if (before_vertex >= 0 && (int16_t)run_first < k)
                tag_set_range((uint16_t)before_vertex, (int16_t)run_first, (int16_t)(k - 1));
        } else {
            // Nothing of the element comes first: what follows starts where the
            // element did, behind any record of the group before it (a feed's
            // '*' would otherwise fall inside the rebuilt chain).
            const int16_t before_element = predecessor(segment);
            if (before_element < 0) return ST_CORRUPT;
            pos = (uint16_t)before_element;
            ends_inside = false;
        }
        link_delete(segment);
    } else {
        uint8_t rec[8];
        point_record(seg_rec, EA_MARK_LAST, dx, dy, rec);
        const int16_t fresh = link_insert_after(rec, segment);
        if (fresh < 0) return fresh;
        pos = (uint16_t)fresh;
    }
    if (ends_inside) {
        if (zigzag != 0 && pos_params != kNothing && (r = insert_copy_after(pos_params, &pos)) != ST_OK) return r;
        if (pos_value != kNothing) {
            if ((r = insert_copy_after(pos_value, &pos)) != ST_OK) return r;
            link_delete(pos_value);
            elements_changed = 0;  // placed: the pair's free records take no second copy
        }
    }

    // The zigzag pair of the stitch as two free stitches.
    uint16_t before_stitch = pos;
    int16_t pair_x = 0, pair_y = 0;
    int16_t through_x, through_y;
    iso_sum_moves(first, (int16_t)(stitch - 1), &through_x, &through_y);
    const bool pair = through_x != cut_x || through_y != cut_y;
    if (pair) {
        const int16_t follow = link_next((int16_t)pos);
        const bool value_waits = elements_changed == 1 && pos_value != kNothing;
        const int16_t pair_tag = elem_at_or_before(pos, 1);
        if (pair_tag < 0) return ST_CORRUPT;
        uint16_t pair_first = (uint16_t)pair_tag, pair_second, pdx, pdy;
        if ((r = iso_split_two_free((uint16_t)(stitch - 1), &pos, &pair_first, &pair_second, &pdx, &pdy)) != ST_OK)
            return r;
        if (link_set_next((int16_t)pos, follow) != ST_OK) return ST_CORRUPT;
        if (value_waits && elements_changed == 0) link_delete(pos_value);  // moved between the pair
        pos = pair_second;
        pair_x = (int16_t)pdx;
        pair_y = (int16_t)pdy;
        const int16_t just_before = predecessor(pair_second);
        if (just_before < 0) return ST_CORRUPT;
        before_stitch = (uint16_t)just_before;
        for (int16_t passed = (int16_t)passed_from; passed > 0 && passed_from != 0;) {
            const int16_t next = link_next(passed);
            link_delete((uint16_t)passed);
            if (passed == (int16_t)rest_segment) break;
            passed = next;
        }
    }

    // The rest of the segment, from the cut (after the pair) to its end vertex.
    const int16_t rest_x = (int16_t)(end_x - (cut_x + pair_x)), rest_y = (int16_t)(end_y - (cut_y + pair_y));
    int16_t rest = -1;
    if (rest_x == 0 && rest_y == 0) {
        if (!vertices_follow && zigzag != 0 && pos_params != kNothing) link_delete(pos_params);
    } else {
        uint8_t rec[8];
        const int8_t marker = vertices_follow ? EA_MARK_NEXT : EA_MARK_LAST;
        point_record(first_rec, marker, rest_x, rest_y, rec);
        rest = link_insert_after(rec, pos);
        if (rest < 0) return rest;
    }
    *out = before_stitch;

    // Tags: the stitches after the cut name the record that ends there, those
    // of the next segment the record that now ends at its start.
    const int16_t resumed = pair ? (int16_t)(stitch + 1) : stitch;
    const int16_t cut_owner = elem_at_or_before(pos, 1);
    if (cut_owner >= 0 && resumed <= (int16_t)run_last) tag_set_range((uint16_t)cut_owner, resumed, (int16_t)run_last);
    const int16_t seg_owner = rest >= 0 ? rest : cut_owner;
    const int16_t seg_from = seg_run_first > resumed ? (int16_t)seg_run_first : resumed;
    if (seg_has_run && seg_owner >= 0 && seg_from <= (int16_t)seg_run_last)
        tag_set_range((uint16_t)seg_owner, seg_from, (int16_t)seg_run_last);
    link_delete(segment);
    return ST_OK;  // the pieces keep the element's trailing records, an overlap among them
}
