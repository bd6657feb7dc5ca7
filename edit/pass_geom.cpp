// pass_geom.cpp -- collecting an element's points for expansion, the pass
// geometry by element kind, and the writers of a pass.
//
// Invariant: a collection reads at most the element's 300 point records and
// its own trailing ' ', '%', '&', '*' records; everything it refuses is
// found before a record moves.  Apart from the attribute OR of a pass just
// written, no record that stood in the list is rewritten in place: changed
// records go to fresh slots and the old ones are unlinked.
#include "edit/pass_geom.h"

#include <cstring>

#include "edit/expand_pass.h"
#include "frame/host.h"
#include "frame/le.h"
#include "generate/arc.h"
#include "generate/geo_base.h"
#include "generate/geometry.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"

static const int kMaxPoints = LIM_POINTS - 1;  // entries 1..300

static bool is_point(const uint8_t r[8]) { return (r[0] & EK_POINT_BIT) != 0; }
static bool is_param(const uint8_t r[8]) { return r[0] == EK_CODE && (r[1] & 0xE0) == 0x20; }

static int16_t wrap(int v) { return (int16_t)(uint16_t)(unsigned)v; }

// The record after s: a slot, -1 at the end of the list, -31 for a link that
// names no record.
static int next_of(int s) {
    const int16_t v = link_next((int16_t)s);
    if (v == -1) return -1;
    if (v < 1 || v >= element_capacity) return ST_CORRUPT;
    return v;
}

// ---- collection ---------------------------------------------------------------

// Rank of a trailing record in the only order the copying keeps.
static int trailing_rank(const uint8_t r[8]) {
    switch (r[1]) {
    case FC_PARAMS: return 0;
    case FC_TACK_END: return 1;
    case FC_OVERLAP: return 2;
    case FC_VALUE: return 3;
    default: return -1;
    }
}

struct trailing_run {
    int first;   // the record after the points (-1: end of list)
    int end;     // the first record after the run (-1: end of list)
    bool params; // the first one is the element's ' ' record
};

// The parameter records after the element's points, up to the next point
// record, '$' or function record.  -31 unless they stand as ' ', '%', '&',
// '*', each at most once.
static int16_t scan_trailing(int after, trailing_run* run) {
    run->first = after;
    run->params = false;
    int s = after, last_rank = -1;
    for (int k = 0; s >= 0; ++k) {
        uint8_t r[8];
        if (rec_read((int16_t)s, r) != ST_OK) return ST_CORRUPT;
        if (!is_param(r) || r[1] == FC_TACK_START) break;
        const int rank = trailing_rank(r);
        if (rank <= last_rank || k >= 4) return ST_CORRUPT;
        if (k == 0) run->params = rank == 0;
        last_rank = rank;
        s = next_of(s);
        if (s == ST_CORRUPT) return ST_CORRUPT;
    }
    run->end = s;
    return ST_OK;
}

static bool in_run(const trailing_run& run, uint16_t slot) {
    for (int s = run.first; s >= 0 && s != run.end; s = next_of(s))
        if (s == slot) return true;
    return false;
}

// Reads the element's point chain into entries 1..n and point_markers, and
// finds the record after it; nothing in the list changes.
static int16_t read_chain(uint16_t slot, int16_t* n, int* after) {
    pt_set(0, 0, 0);
    point_markers[0] = 0;
    int s = slot, count = 0;
    for (;;) {
        uint8_t r[8];
        if (s < 1 || s >= element_capacity || rec_read((int16_t)s, r) != ST_OK || !is_point(r)) return ST_CORRUPT;
        if (count == kMaxPoints) return ST_POINTS_FULL;
        ++count;
        pt_set(count, load_i16(r + 4), load_i16(r + 6));
        point_markers[count] = (uint8_t)(r[1] & EA_MARK_MASK);
        const int next = next_of(s);
        if ((r[1] & EA_MARK_MASK) == EA_MARK_LAST) {
            if (next == ST_CORRUPT) return ST_CORRUPT;
            *after = next;
            break;
        }
        if (next < 0) return ST_CORRUPT;  // a chain that does not end
        s = next;
    }
    *n = (int16_t)count;
    return ST_OK;
}

// Remembers the element's own trailing records for copying.  The scan goes
// on over later code records; what it finds beyond the run belongs to
// other groups and is forgotten ('*' is settled by the caller).
static void remember_trailing(const trailing_run& run) {
    codepos_reset(codepos_trail);
    if (run.first < 0) return;
    uint16_t out;
    codepos_scan_fwd((uint16_t)run.first, codepos_trail, &out);
    const int8_t codes[] = {0, 5, 6};
    for (int8_t code : codes) {
        uint16_t s;
        if (codepos_get(codepos_trail, code, &s) == ST_OK && !in_run(run, s)) codepos_forget(codepos_trail, code);
    }
}

static int16_t collect(uint16_t slot, bool copies, int16_t* step, uint16_t* count, int16_t* n, uint16_t* after) {
    uint8_t tmpl[8];
    if (slot < 1 || slot >= element_capacity || rec_read((int16_t)slot, tmpl) != ST_OK) return ST_CORRUPT;
    const bool zigzag = (tmpl[0] & EK_ZIGZAG_BIT) != 0;
    int points_after;
    int16_t r = read_chain(slot, n, &points_after);
    if (r != ST_OK) return r;
    trailing_run run;
    if ((r = scan_trailing(points_after, &run)) != ST_OK) return r;
    const int16_t before = link_find_prev((int16_t)slot, 0);
    if (before < 0) return ST_FAIL;

    // The point records leave the list; with copies they come back in fresh
    // slots, without attribute and sewn-link bit.
    uint16_t p = (uint16_t)before;
    int s = slot;
    for (int k = 1; k <= *n; ++k) {
        uint8_t rec[8];
        rec_read((int16_t)s, rec);
        rec[1] &= EA_MARK_MASK;
        uint16_t prev, next;
        if (link_unlink((int16_t)s, &prev, &next) != ST_OK) return ST_FAIL;
        if (copies) {
            if ((r = link_chain_after(&p, rec)) != ST_OK) return r;
            link_set_next((int16_t)p, (int16_t)next);
        }
        s = (int16_t)next;
    }

    remember_trailing(run);
    int following = points_after;  // what now follows p
    *step = 0;
    *count = 1;
    if (run.params) {
        uint8_t params[8];
        rec_read((int16_t)points_after, params);
        *step = load_i16(params + 2);
        *count = params[4];
        uint16_t prev, next;
        if (link_unlink((int16_t)points_after, &prev, &next) != ST_OK) return ST_FAIL;
        following = next == LINK_END ? -1 : next;
        if (zigzag) {
            rec_make_pass_params(0, 0, 0, params);  // pass fields cleared, zigzag bytes kept
            if ((r = link_chain_after(&p, params)) != ST_OK) return r;
            link_set_next((int16_t)p, (int16_t)following);
            pos_params = p;
            if (!copies) following = p;
        } else {
            pos_params = 0xFFFF;
        }
    } else {
        pos_params = 0xFFFF;
    }
    *after = (uint16_t)following;
    geo_points_save((int16_t)(*n + 1));

    // A '%' and a '&' record stay behind the group.
    for (int t = next_of(p); t > 0; t = next_of(p)) {
        uint8_t rec[8];
        rec_read((int16_t)t, rec);
        if (!is_param(rec) || (rec[1] != FC_TACK_END && rec[1] != FC_OVERLAP)) break;
        p = (uint16_t)t;
    }
    if (!copies) return (int16_t)p;

    // The element's '*' record moves to a fresh slot at its place.
    if (pos_value != 0xFFFF && next_of(p) == pos_value) {
        uint8_t rec[8];
        rec_read((int16_t)pos_value, rec);
        uint16_t prev, next;
        if (link_unlink((int16_t)pos_value, &prev, &next) != ST_OK) return ST_FAIL;
        if ((r = link_chain_after(&p, rec)) != ST_OK) return r;
        link_set_next((int16_t)p, (int16_t)next);
    }
    pos_value = 0xFFFF;
    const int t = next_of(p);
    if (t == ST_CORRUPT) return ST_CORRUPT;
    *after = (uint16_t)t;
    return (int16_t)p;
}

int16_t expand_points_collect(uint16_t slot, int16_t* step, uint16_t* count, int16_t* n, uint16_t* after) {
    return collect(slot, true, step, count, n, after);
}

int16_t expand_points_collect_unlink(uint16_t slot, int16_t* step, uint16_t* count, int16_t* n,
                                     uint16_t* after) {
    return collect(slot, false, step, count, n, after);
}

int16_t expand_mark_numbering(int16_t n) {
    for (int k = 0; k < LIM_POINTS; ++k) corner_marks[k] = 0;
    uint16_t number = 0;
    for (int i = 0; i < n && i < LIM_POINTS; ++i)
        if (point_markers[i] == EA_MARK_CORNER) corner_marks[i] = ++number;
    return 0;
}

// ---- writers --------------------------------------------------------------------

static int16_t chain_point(uint16_t* pos, const uint8_t tmpl[8], uint8_t marker, int16_t dx, int16_t dy) {
    uint8_t rec[8];
    std::memcpy(rec, tmpl, 8);
    rec[1] = (uint8_t)((tmpl[1] & ~EA_MARK_MASK) | (marker & EA_MARK_MASK));
    store_i16(rec + 4, dx);
    store_i16(rec + 6, dy);
    return link_chain_after(pos, rec);
}

int16_t expand_pass_write(uint16_t* pos, const uint8_t tmpl[8], int16_t n) {
    if (n < 1 || n > kMaxPoints) return ST_POINTS_FULL;
    for (int v = 1; v < n; ++v) {
        const int16_t r = chain_point(pos, tmpl, point_markers[v], pt_x(v), pt_y(v));
        if (r != ST_OK) return r;
    }
    return chain_point(pos, tmpl, EA_MARK_LAST, pt_x(n), pt_y(n));
}

// Each record ends where the forward one began, so the markers move with
// their points; a circle runs through its three points the other way.
int16_t expand_pass_write_reversed(uint16_t* pos, const uint8_t tmpl[8], int16_t n) {
    if (n < 1 || n > kMaxPoints) return ST_POINTS_FULL;
    if ((tmpl[0] & EK_KIND_MASK) == EK_CIRCLE && n >= 2) {
        const int16_t r = chain_point(pos, tmpl, EA_MARK_NEXT, wrap(pt_x(n) + pt_x(n - 1)), wrap(pt_y(n) + pt_y(n - 1)));
        if (r != ST_OK) return r;
        return chain_point(pos, tmpl, EA_MARK_LAST, wrap(-pt_x(n)), wrap(-pt_y(n)));
    }
    for (int v = n; v >= 2; --v) {
        const int16_t r = chain_point(pos, tmpl, point_markers[v - 1], wrap(-pt_x(v)), wrap(-pt_y(v)));
        if (r != ST_OK) return r;
    }
    return chain_point(pos, tmpl, EA_MARK_LAST, wrap(-pt_x(1)), wrap(-pt_y(1)));
}

// ---- geometry ---------------------------------------------------------------------

typedef int16_t (*geom_routine)(int16_t distance, int16_t points);

struct geom_row {
    uint8_t kind;
    uint8_t kind_again;
    geom_routine geometry;
};

static const geom_row geom_table[] = {
    {EK_LINE, EK_LINE, expand_geom_line},
    {EK_CIRCLE, EK_CIRCLE, expand_geom_arc},
    {EK_ARC, EK_ARC, expand_geom_arc},
    {EK_SPLINE, EK_SPLINE, expand_geom_spline},
    {EK_POLYLINE, EK_POLYLINE, expand_geom_polyline},
    {EK_POLYLINE_EVEN, EK_POLYLINE_EVEN, expand_geom_polyline},
    {0xFF, 0xFF, nullptr},
};

// The kind of the pass being built: the open polylines choose their offset
// routine by it.
static uint8_t geom_kind;

int16_t expand_geom_line(int16_t, int16_t) { return 0; }

int16_t expand_geom_arc(int16_t distance, int16_t points) {
    if (points < 3) return ST_FAIL;
    const int16_t x1 = pt_x(1), y1 = pt_y(1);
    const int16_t x2 = wrap(x1 + pt_x(2)), y2 = wrap(y1 + pt_y(2));
    arc_keep_centre = 0;  // the element's own circle, never a stale kept one
    int16_t r = arc_setup(pt_x(0), pt_y(0), x1, y1, x2, y2, (double)pass_pitch);
    if (r != ST_OK) return r;
    r = arc_offset_points(distance);
    return r < 0 ? r : 0;
}

// The offset of the shape in entries 0..points-1, closed or open.
static int16_t offset_shape(int16_t distance, int16_t points, bool marked_when_open) {
    const int16_t sx = geo_points_sum_x(points), sy = geo_points_sum_y(points);
    const int16_t last = (int16_t)(points - 1);
    if (geo_is_closed(sx, sy, last) == 0) {
        pt_set(last, wrap(pt_x(last) - sx), wrap(pt_y(last) - sy));  // closes exactly
        if (geo_offset_closing_corner(distance, points) < 0) return ST_FAIL;
        if (geo_offset_polyline(distance, points, offset_x, offset_y) < 0) return ST_FAIL;
        const int16_t cx = geo_points_sum_x(last), cy = geo_points_sum_y(last);
        pt_set(last, wrap(-cx), wrap(-cy));
        return 0;
    }
    if (geo_perp_offset(distance, pt_x(1), pt_y(1)) < 0) return ST_FAIL;
    if (marked_when_open) return geo_offset_polyline_marked(distance, points) < 0 ? ST_FAIL : 0;
    return geo_offset_polyline(distance, points, offset_x, offset_y) < 0 ? ST_FAIL : 0;
}

int16_t expand_geom_spline(int16_t distance, int16_t points) {
    if (points < 2 || points > LIM_POINTS) return ST_FAIL;
    if (offset_shape(distance, points, true) != 0) return ST_FAIL;
    return geo_check_first_vector() < 0 ? ST_FAIL : 0;
}

// Open polylines are offset as the generator offset them: kind 24 plainly in
// every pass, kind 28 plainly between passes and marked for an offset.
int16_t expand_geom_polyline(int16_t distance, int16_t points) {
    if (points < 2 || points > LIM_POINTS) return ST_FAIL;
    const bool marked = geom_kind == EK_POLYLINE_EVEN && pass_is_offset != 0;
    return offset_shape(distance, points, marked);
}

static const geom_row* geom_row_of(uint8_t kind) {
    for (const geom_row* row = geom_table; row->kind != 0xFF; ++row)
        if (row->kind == kind) return row;
    return nullptr;
}

static int16_t pass_shape(const uint8_t tmpl[8], int16_t distance, int16_t n) {
    const geom_row* row = geom_row_of((uint8_t)(tmpl[0] & EK_KIND_MASK));
    if (row == nullptr || n < 1 || n > kMaxPoints) return ST_FAIL;
    expand_mark_numbering(n);
    geom_kind = row->kind;
    if (geom_kind != EK_SPLINE && corner_marks[1] != 0) {
        // The walk numbers the first point's marker for splines only: the
        // first vertex of a polyline is never a marked corner.
        corner_marks[1] = 0;
        for (int k = 2; k <= n && k < LIM_POINTS; ++k)
            if (corner_marks[k] != 0) --corner_marks[k];
    }
    return row->geometry(distance, (int16_t)(n + 1));
}

int16_t expand_pass_forward(uint16_t* pos, const uint8_t tmpl[8], int16_t distance, int16_t n) {
    const int16_t r = pass_shape(tmpl, distance, n);
    if (r != 0) return r;
    return expand_pass_write(pos, tmpl, n);
}

int16_t expand_pass_reverse(uint16_t* pos, const uint8_t tmpl[8], int16_t distance, int16_t n) {
    const int16_t r = pass_shape(tmpl, distance, n);
    if (r != 0) return r;
    return expand_pass_write_reversed(pos, tmpl, n);
}

int16_t expand_pass_with_attr(uint16_t* pos, const uint8_t tmpl[8], int16_t distance, int16_t n, uint8_t attr) {
    const uint16_t start = *pos;
    const int16_t r = expand_pass_forward(pos, tmpl, distance, n);
    if (r != 0) return r;
    int s = start;
    for (int k = 0; k < n; ++k) {
        s = next_of(s);
        if (s < 0) return ST_CORRUPT;
        uint8_t rec[8];
        rec_read((int16_t)s, rec);
        rec[1] |= attr;
        rec_write((int16_t)s, rec);  // a record this pass wrote
    }
    return 0;
}
