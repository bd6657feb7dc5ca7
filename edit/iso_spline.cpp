// iso_spline.cpp -- isolation of splines.  Only the control segment that
// holds the edited stitch is rebuilt: its stitches before the stitch and
// after it become control points of their own at one, two and three thirds
// of each side, so the spline splits into two at the stitch (with zigzag,
// the stitch's pair becomes two free stitches between them).  What the new
// points miss of the old ones at the segment's two ends (the residues) is
// folded into the neighbouring points.
//
// Invariant: positions are sums of record moves from the element's first
// record, needle positions sums of stitch moves from its first body stitch;
// a residue is the difference of the two at a segment end.
#include "edit/iso_curves.h"
#include "edit/isolate.h"
#include "frame/host.h"
#include "generate/geo_base.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

static const uint16_t kNothing = 0xFFFF;

static bool read_record(int16_t slot, uint8_t rec[8]) { return slot > 0 && rec_read(slot, rec) == ST_OK; }
static int marker_of(const uint8_t rec[8]) { return rec[1] & EA_MARK_MASK; }
static bool is_spline_point(const uint8_t rec[8]) {
    return (rec[0] & (EK_POINT_BIT | EK_KIND_MASK)) == (EK_POINT_BIT | EK_SPLINE);
}
static bool is_spline_point_at(int16_t slot) {
    uint8_t rec[8];
    return read_record(slot, rec) && is_spline_point(rec);
}
static int16_t predecessor(uint16_t slot) { return slot == 0 ? ST_FAIL : link_find_prev((int16_t)slot, 0); }
static bool owns_stitches(uint16_t slot) {
    uint16_t first, last;
    return tag_find_run(slot, &first, &last) == ST_OK;
}


// The record a stitch starting at slot's point names once slot is gone:
// the element position before it.
static uint16_t previous_owner(uint16_t slot) {
    const int16_t p = predecessor(slot);
    const int16_t owner = p > 0 ? elem_at_or_before((uint16_t)p, 1) : 0;
    return owner > 0 ? (uint16_t)owner : 0;
}

// The record leaves the list; its stitches go to the previous record that has some.
static void drop_point(uint16_t slot) {
    const uint16_t owner = previous_owner(slot);
    link_delete(slot);
    tag_rename((int16_t)slot, owner);
}

// The run of end-tack stitches right after last takes the tag of last.
static void retag_end_tack_after(int16_t last) {
    const int count = pw_i(PW_STITCH_COUNT);
    if (last + 1 >= count || (uint16_t)tag_flags((int16_t)(last + 1)) != TAG_END_TACK) return;
    const int16_t run = tag_element((int16_t)(last + 1));
    const int16_t owner = tag_element(last);
    if (run < 0 || owner < 0) return;
    int end = last + 1;
    while (end + 1 < count && tag_element((int16_t)(end + 1)) == run) ++end;
    tag_set_range((uint16_t)owner, (int16_t)(last + 1), (int16_t)end);
}

static bool shorter_than_half_pitch(int16_t dx, int16_t dy, uint16_t pitch) {
    return geo_hypot_f((float)dx, (float)dy) < (double)pitch / 2.0;
}

// ---- record sums and point removal ----------------------------------------------------

int16_t restitch_sum_record_moves(uint16_t first, uint16_t last, int16_t* dx, int16_t* dy) {
    int sx = 0, sy = 0;
    int16_t s = (int16_t)first;
    for (int steps = 0; steps < LIM_ELEMENTS && s > 0; ++steps) {
        uint8_t rec[8];
        if (!read_record(s, rec)) break;
        if (rec[0] & EK_POINT_BIT) {
            sx += load_i16(rec + 4);
            sy += load_i16(rec + 6);
        }
        if (s == (int16_t)last) {
            *dx = (int16_t)sx;
            *dy = (int16_t)sy;
            return ST_OK;
        }
        s = link_next(s);
    }
    return ST_FAIL;
}

int16_t restitch_spline_point_delete(uint16_t slot, uint16_t* pred) {
    int16_t result = ST_OK;
    uint8_t rec[8], before[8];
    const int16_t p = predecessor(slot);
    if (read_record((int16_t)slot, rec) && is_spline_point(rec) && marker_of(rec) == EA_MARK_CORNER &&
        read_record(p, before) && is_spline_point(before) && marker_of(before) == EA_MARK_NEXT) {
        before[1] = (uint8_t)((before[1] & ~EA_MARK_MASK) | EA_MARK_CORNER);
        const int16_t fresh = link_replace(before, (uint16_t)p);
        if (fresh < 0) return fresh;
        tag_rename(p, (uint16_t)fresh);
        *pred = (uint16_t)fresh;
        result = ST_FAIL;
    }
    link_delete(slot);
    return result;
}

int16_t restitch_spline_shift(uint16_t slot, const decoded_element* rec) {
    const int16_t p = predecessor(slot);
    uint16_t group_first;
    if (p <= 0 || elem_group_first_point(slot, &group_first) != ST_OK) return ST_CORRUPT;
    // p's position from its group's first point: a p that is not on the way
    // there has no position to fold into.
    int16_t x, y;
    if (restitch_sum_record_moves(group_first, (uint16_t)p, &x, &y) != ST_OK) return ST_CORRUPT;

    // p moves on to s's point, so every stitch of p's run now lies before p:
    // they name the element before p.  (All of them: a zigzag side point off
    // the line from p to s belongs there as much as the step ends on it.)
    uint16_t run_first, run_last;
    const int16_t before_p = elem_prev((uint16_t)p, 1);
    if (before_p >= 0 && tag_find_run((uint16_t)p, &run_first, &run_last) == ST_OK)
        tag_set_range((uint16_t)before_p, (int16_t)run_first, (int16_t)run_last);

    uint8_t prec[8];
    if (!read_record(p, prec)) return ST_CORRUPT;
    store_i16(prec + 4, (int16_t)(load_i16(prec + 4) + rec->dx));
    store_i16(prec + 6, (int16_t)(load_i16(prec + 6) + rec->dy));
    prec[1] = (uint8_t)((prec[1] & ~EA_MARK_MASK) | (rec->marker & EA_MARK_MASK));
    uint16_t folded = (uint16_t)p;
    const int16_t r = iso_rewrite_record(&folded, prec);
    if (r != ST_OK) return r;
    const uint16_t owner = previous_owner(slot);
    uint16_t pred;
    const int16_t d = restitch_spline_point_delete(slot, &pred);
    if (d != ST_OK && d != ST_FAIL) return d;
    tag_rename((int16_t)slot, owner);
    return ST_OK;
}

int16_t restitch_spline_merge(uint16_t* slot) {
    uint8_t rec[8];
    if (!read_record((int16_t)*slot, rec) || !is_spline_point(rec) || marker_of(rec) == EA_MARK_LAST) return ST_OK;
    // From the first of the preceding points that name no stitches to the
    // point after the given one: one record with the last one's fields.
    uint16_t start = *slot;
    for (int steps = 0; steps < LIM_POINTS; ++steps) {
        const int16_t p = predecessor(start);
        uint8_t prec[8];
        if (!read_record(p, prec) || !is_spline_point(prec) || marker_of(prec) == EA_MARK_LAST ||
            owns_stitches((uint16_t)p))
            break;
        start = (uint16_t)p;
    }
    const int16_t after = link_next((int16_t)*slot);
    uint8_t merged[8];
    if (!read_record(after, merged) || !is_spline_point(merged)) return ST_CORRUPT;
    int16_t x, y;
    if (restitch_sum_record_moves(start, (uint16_t)after, &x, &y) != ST_OK) return ST_CORRUPT;
    store_i16(merged + 4, x);
    store_i16(merged + 6, y);
    const int16_t before = predecessor(start);
    if (before < 0) return ST_CORRUPT;
    const int16_t fresh = link_insert_after(merged, (uint16_t)before);
    if (fresh < 0) return fresh;
    int16_t s = (int16_t)start;
    for (int steps = 0; steps < LIM_POINTS && s > 0; ++steps) {
        const int16_t next = link_next(s);
        link_delete((uint16_t)s);
        if (s == after) break;
        s = next;
    }
    uint16_t run_first, run_last;
    if (tag_find_run(*slot, &run_first, &run_last) == ST_OK && run_first > 0) {
        const int16_t t = tag_element((int16_t)(run_first - 1));
        if (t >= 0) tag_set_range((uint16_t)t, (int16_t)run_first, (int16_t)run_last);
    }
    if (tag_find_run((uint16_t)after, &run_first, &run_last) == ST_OK)
        tag_set_range((uint16_t)fresh, (int16_t)run_first, (int16_t)run_last);
    *slot = (uint16_t)fresh;
    return ST_OK;
}

// ---- re-stitching a side ---------------------------------------------------------------

int16_t restitch_spline_thirds(uint16_t first, int16_t last, int16_t step, uint16_t* pos, uint16_t* rep,
                               int8_t last_marker) {
    const int n = (last - first + 1) / step;
    const int ends[3] = {first + n / 3 * step - 1, first + 2 * n / 3 * step - 1, last};
    element_state.type = EK_SPLINE;
    bool wrote = false;
    int from = first;
    for (int i = 0; i < 3; ++i) {
        const int to = ends[i];
        if (to < from) continue;
        int16_t dx, dy;
        iso_sum_moves((uint16_t)from, (int16_t)to, &dx, &dy);
        tag_set_range(*rep, (int16_t)from, (int16_t)to);
        from = to + 1;
        if (dx == 0 && dy == 0) continue;
        uint16_t point;
        const int16_t r =
            restitch_emit_point((uint16_t)dx, (uint16_t)dy, i < 2 ? (int8_t)EA_MARK_NEXT : last_marker, pos, &point, 1);
        if (r != ST_OK) return r;
        *rep = point;
        wrote = true;
    }
    retag_end_tack_after(last);
    return wrote ? ST_OK : ST_FAIL;
}

int16_t restitch_spline_range(uint16_t first, int16_t last, uint16_t zigzag, uint16_t* pos, uint16_t* rep,
                              int8_t last_marker) {
    if (last < (int16_t)first) return ST_CORRUPT;
    const int16_t step = zigzag ? 2 : 1;
    if ((last - first + 1) / step >= 2) return restitch_spline_thirds(first, last, step, pos, rep, last_marker);
    if (!is_spline_point_at((int16_t)*pos)) {
        const int16_t r = iso_stitches_to_free(first, last, pos);
        if (r != ST_OK) return r;
        const int16_t last_free = elem_at_or_before(*pos, 1);  // past a '*' copy
        if (last_free < 0) return ST_CORRUPT;
        *rep = (uint16_t)last_free;
        return ST_OK;
    }
    const uint16_t old = *rep;
    tag_set_range(old, (int16_t)first, last);
    int16_t dx, dy;
    iso_sum_moves(first, last, &dx, &dy);
    element_state.type = EK_SPLINE;
    uint16_t point;
    const int16_t r = restitch_emit_point((uint16_t)dx, (uint16_t)dy, last_marker, pos, &point, 1);
    if (r != ST_OK) return r;
    retag_end_tack_after(last);
    const int count = pw_i(PW_STITCH_COUNT);
    int end = last;
    while (end + 1 < count && tag_element((int16_t)(end + 1)) == (int16_t)old) ++end;
    if (end > last) tag_set_range(point, (int16_t)(last + 1), (int16_t)end);
    *rep = point;
    return ST_OK;
}

// ---- the handler ------------------------------------------------------------------------

// (*x, *y) := the position of upto from the element's first record, every
// record on the way a spline point; else -31.
static int16_t spline_position(uint16_t first, uint16_t upto, int16_t* x, int16_t* y) {
    int16_t s = (int16_t)first;
    for (int steps = 0; steps < LIM_POINTS && s > 0; ++steps) {
        if (!is_spline_point_at(s)) return ST_CORRUPT;
        if (s == (int16_t)upto) return restitch_sum_record_moves(first, upto, x, y) == ST_OK ? ST_OK : ST_CORRUPT;
        s = link_next(s);
    }
    return ST_CORRUPT;
}

// Where the segment of g ends: the record named by the stitch after gb, or
// the next point that ends a spline; points on the way that name no stitches
// go, their moves added to (*kx, *ky).
static int16_t find_segment_end(uint16_t start, uint16_t group_last, uint16_t gb, uint16_t* h, int16_t* kx,
                                int16_t* ky) {
    const int count = pw_i(PW_STITCH_COUNT);
    *kx = *ky = 0;
    if (gb + 1 >= count) {
        *h = group_last;
        return ST_OK;
    }
    const int16_t next_owner = tag_element((int16_t)(gb + 1));
    int16_t s = (int16_t)start;
    for (int steps = 0; steps < element_capacity; ++steps) {
        if (s == (int16_t)LINK_END) {
            *h = group_last;
            return ST_OK;
        }
        const int16_t link = link_next(s);
        if (s <= 0 || link == 0 || link == (int16_t)LINK_UNLINKED || link == ST_ELEMENTS_FULL) return ST_CORRUPT;
        uint8_t rec[8];
        if (!read_record(s, rec)) return ST_CORRUPT;
        if (s == next_owner || (is_spline_point(rec) && marker_of(rec) == EA_MARK_LAST)) {
            *h = (uint16_t)s;
            return ST_OK;
        }
        if (is_spline_point(rec) && !owns_stitches((uint16_t)s)) {
            *kx = (int16_t)(*kx + load_i16(rec + 4));
            *ky = (int16_t)(*ky + load_i16(rec + 6));
            link_delete((uint16_t)s);
        }
        s = link;
    }
    return ST_CORRUPT;
}

static bool folds_into_predecessor(uint16_t slot) {
    uint8_t before[8];
    return read_record(predecessor(slot), before) && is_spline_point(before) && marker_of(before) == EA_MARK_NEXT;
}

static int16_t shift_into_predecessor(uint16_t slot, const uint8_t rec[8]) {
    decoded_element folded{};
    rec_decode(rec, &folded);
    return restitch_spline_shift(slot, &folded);
}

// A zero move removes the point.  One that ended a spline hands its marker
// to a spline point before it, which then ends the spline in its place.
static int16_t drop_zero_point(uint16_t slot, const uint8_t rec[8]) {
    uint8_t before[8];
    if (marker_of(rec) == EA_MARK_LAST && read_record(predecessor(slot), before) && is_spline_point(before) &&
        marker_of(before) != EA_MARK_LAST)
        return shift_into_predecessor(slot, rec);
    drop_point(slot);
    return ST_OK;
}

// The first rebuilt record s, its move less the start residue d.
static int16_t fold_start_residue(uint16_t s, int16_t dx, int16_t dy) {
    uint8_t rec[8];
    if (!read_record((int16_t)s, rec)) return ST_CORRUPT;
    const int16_t mx = (int16_t)(load_i16(rec + 4) - dx), my = (int16_t)(load_i16(rec + 6) - dy);
    store_i16(rec + 4, mx);
    store_i16(rec + 6, my);
    uint16_t slot = s;
    if (mx == 0 && my == 0) return drop_zero_point(s, rec);
    if (!shorter_than_half_pitch(mx, my, rec[3])) return iso_rewrite_record(&slot, rec);
    if (marker_of(rec) == EA_MARK_NEXT) {
        uint8_t next[8];
        uint16_t next_slot = (uint16_t)link_next((int16_t)s);
        if (!read_record((int16_t)next_slot, next)) return ST_CORRUPT;
        store_i16(next + 4, (int16_t)(load_i16(next + 4) + mx));
        store_i16(next + 6, (int16_t)(load_i16(next + 6) + my));
        const int16_t r = iso_rewrite_record(&next_slot, next);
        if (r != ST_OK) return r;
        drop_point(s);
        return ST_OK;
    }
    if (folds_into_predecessor(s)) return shift_into_predecessor(s, rec);
    return iso_rewrite_record(&slot, rec);
}

// The end residue w goes into the last rebuilt point, so the points after
// the segment keep their positions.  After free stitches a spline point of
// its own carries it, going on into the points that follow.
static int16_t fold_end_residue(uint16_t last_built, uint16_t successor, const uint8_t h[8], int16_t wx, int16_t wy,
                                uint16_t* gb) {
    uint8_t rec[8];
    uint16_t r = last_built;
    if (read_record((int16_t)r, rec) && rec[0] == EK_CODE) {
        const int16_t p = elem_at_or_before(r, 0);
        if (p > 0) r = (uint16_t)p;
    }
    if (!read_record((int16_t)r, rec)) return ST_CORRUPT;
    if (!is_spline_point(rec)) {
        uint8_t like[8], point[8];
        const bool goes_on = read_record((int16_t)successor, like) && is_spline_point(like);
        for (int b = 0; b < 4; ++b) point[b] = goes_on ? like[b] : h[b];
        point[1] = (uint8_t)((point[1] & ~EA_MARK_MASK) | (goes_on ? EA_MARK_NEXT : EA_MARK_LAST));
        store_i16(point + 4, wx);
        store_i16(point + 6, wy);
        const int16_t fresh = link_insert_after(point, last_built);
        if (fresh < 0) return fresh;
        iso_retag_run_after((int16_t)*gb, (uint16_t)fresh);  // the segment after it starts at the new point
        ++*gb;
        return ST_OK;
    }
    const int16_t mx = (int16_t)(load_i16(rec + 4) + wx), my = (int16_t)(load_i16(rec + 6) + wy);
    store_i16(rec + 4, mx);
    store_i16(rec + 6, my);
    if (mx == 0 && my == 0) return drop_zero_point(r, rec);
    if (shorter_than_half_pitch(mx, my, rec[3]) && folds_into_predecessor(r)) return shift_into_predecessor(r, rec);
    const int16_t fresh = link_replace(rec, r);
    if (fresh < 0) return fresh;
    tag_rename((int16_t)r, (uint16_t)fresh);
    return ST_OK;
}

// Two ' ' records in a row, left by the rebuilt pieces, become one.
static void drop_doubled_params(uint16_t from, int16_t until) {
    int16_t s = (int16_t)from;
    for (int steps = 0; steps < element_capacity && s > 0 && s != until; ++steps) {
        const int16_t next = link_next(s);
        uint8_t a[8], b[8];
        if (next <= 0 || !read_record(next, b)) return;
        if (read_record(s, a) && a[0] == EK_CODE && a[1] == FC_PARAMS && b[0] == EK_CODE && b[1] == FC_PARAMS) {
            link_delete((uint16_t)next);
            continue;
        }
        s = next;
    }
}

// Both rebuilt splines must have an owner and fewer than 301 points.
static int16_t check_rebuilt(uint16_t ga, uint16_t gb) {
    const uint16_t stitches[2] = {ga, gb};
    for (uint16_t stitch : stitches) {
        const int16_t owner = elem_owner_of_stitch(stitch);
        if (owner < 0) return ST_NOT_FOUND;
        uint16_t n;
        const int16_t r = elem_point_count((uint16_t)owner, &n);
        if (r != ST_OK) return r;
    }
    return ST_OK;
}

// One side of the cut: 0, -1 when nothing was written (an empty side
// included), or a failure.
static int16_t rebuild_side(uint16_t from, int16_t to, uint16_t zigzag, uint16_t* pos, uint16_t* rep,
                            int8_t last_marker) {
    if (to < (int16_t)from) return ST_FAIL;
    return restitch_spline_range(from, to, zigzag, pos, rep, last_marker);
}

// A free stitch, or a point without attribute or zigzag, ends with no ' ' record.
static void drop_needless_params(uint16_t last_built, uint16_t* successor) {
    uint8_t piece[8], next[8];
    if (!read_record((int16_t)last_built, piece) ||
        (piece[0] & (EK_POINT_BIT | EK_SEWN_BIT)) != (EK_POINT_BIT | EK_SEWN_BIT))
        return;
    if (!read_record((int16_t)*successor, next) || next[0] != EK_CODE || next[1] != FC_PARAMS) return;
    const bool free_stitch = (piece[0] & EK_KIND_MASK) == EK_FREE_STITCH;
    if (!free_stitch && ((piece[1] & EA_MASK) != 0 || (piece[0] & EK_ZIGZAG_BIT) != 0)) return;
    const uint16_t after = (uint16_t)link_next((int16_t)*successor);
    if (link_delete(*successor) == ST_OK) *successor = after;
}

int16_t iso_kind_spline(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out) {
    iso_span span;
    int16_t r = iso_curve_begin(slot, stitch, &span);
    if (r != ST_OK) return r;
    const uint16_t &first = span.first, &last_slot = span.last_slot;
    const bool second_of_pair = zigzag != 0 && ((stitch - first) & 1) != 0;
    int16_t g = tag_element(stitch);
    uint16_t ga, gb;
    if (g < 0 || elem_body_range((uint16_t)g, &ga, &gb) != ST_OK) return ST_CORRUPT;

    // A stitch that starts its control segment: the point there goes first.
    if (ga == (uint16_t)stitch || (second_of_pair && ga == (uint16_t)(stitch - 1))) {
        uint16_t merged = (uint16_t)g;
        if ((r = restitch_spline_merge(&merged)) != ST_OK) return r;
        const int16_t owner = elem_owner_of_stitch((uint16_t)stitch);
        if (owner < 0) return ST_NOT_FOUND;
        slot = (uint16_t)owner;
        r = iso_prologue(slot, stitch, &span.first, &span.last_slot, &span.last, &span.elem_first, &span.elem_last);
        if (r != ST_OK) return r;
        g = tag_element(stitch);
        if (g < 0 || elem_body_range((uint16_t)g, &ga, &gb) != ST_OK) return ST_CORRUPT;
    }

    // The start residue d: the position of g less the needle point before ga.
    const bool inside = g != 0 && iso_in_chain(slot, last_slot, (uint16_t)g);
    int16_t vx = 0, vy = 0, cx = 0, cy = 0;
    if (inside) {
        if (spline_position(slot, (uint16_t)g, &vx, &vy) != ST_OK) return ST_CORRUPT;
        if (ga > first) iso_sum_moves(first, (int16_t)(ga - 1), &cx, &cy);
    }
    const int16_t dx = (int16_t)(vx - cx), dy = (int16_t)(vy - cy);

    // The point h that ends the segment, and the end residue w.
    uint16_t group_last, h;
    int16_t kx, ky;
    if (elem_group_last_point(slot, &group_last) != ST_OK) return ST_CORRUPT;
    const int16_t after_g = inside ? link_next(g) : (int16_t)slot;
    if ((r = find_segment_end((uint16_t)after_g, group_last, gb, &h, &kx, &ky)) != ST_OK) return r;
    uint8_t hrec[8];
    if (!read_record((int16_t)h, hrec)) return ST_CORRUPT;
    int16_t nx, ny;
    iso_sum_moves(first, (int16_t)gb, &nx, &ny);
    const int16_t wx = (int16_t)(vx + kx + load_i16(hrec + 4) - nx), wy = (int16_t)(vy + ky + load_i16(hrec + 6) - ny);
    const int8_t h_marker = is_spline_point(hrec) ? (int8_t)marker_of(hrec) : (int8_t)EA_MARK_LAST;

    uint16_t pos, successor, klass;
    if (link_unlink((int16_t)h, &pos, &successor) != ST_OK) return ST_CORRUPT;
    const uint16_t start_pos = pos;
    if (rec_state_load((int16_t)h, &klass) != ST_OK) return ST_CORRUPT;

    // The segment's two sides: a spline ending before the stitch, one starting at it.
    uint16_t rep = (uint16_t)g;
    int16_t before_side, after_side;
    if (!second_of_pair) {
        before_side = rebuild_side(ga, (int16_t)(stitch - 1), zigzag, &pos, &rep, EA_MARK_LAST);
        if (before_side != ST_OK && before_side != ST_FAIL) return before_side;
        *out = pos;
        if (rec_state_load((int16_t)h, &klass) != ST_OK) return ST_CORRUPT;
        after_side = rebuild_side((uint16_t)stitch, (int16_t)gb, zigzag, &pos, &rep, h_marker);
    } else {
        before_side = rebuild_side(ga, (int16_t)(stitch - 2), zigzag, &pos, &rep, EA_MARK_LAST);
        if (before_side != ST_OK && before_side != ST_FAIL) return before_side;
        *out = rep;
        uint16_t pair_first = rep, pair_second, px, py;  // the pair's first stitch starts after the first side
        if ((r = iso_split_two_free((uint16_t)(stitch - 1), &pos, &pair_first, &pair_second, &px, &py)) != ST_OK)
            return r;
        *out = pair_first;
        rep = pair_second;
        if (rec_state_load((int16_t)h, &klass) != ST_OK) return ST_CORRUPT;
        after_side = rebuild_side((uint16_t)(stitch + 1), (int16_t)gb, zigzag, &pos, &rep, h_marker);
    }
    if (after_side != ST_OK && after_side != ST_FAIL) return after_side;
    if (link_set_next((int16_t)pos, (int16_t)successor) != ST_OK) return ST_CORRUPT;

    if (before_side == ST_OK || after_side == ST_OK) {
        const int16_t rebuilt = link_next((int16_t)start_pos);
        if (rebuilt > 0 && rebuilt != (int16_t)successor && (r = fold_start_residue((uint16_t)rebuilt, dx, dy)) != ST_OK)
            return r;
    }
    int16_t last_built = link_find_prev((int16_t)successor, 0);
    if (last_built <= 0) return ST_CORRUPT;
    drop_needless_params((uint16_t)last_built, &successor);
    if (wx != 0 || wy != 0) {
        last_built = link_find_prev((int16_t)successor, 0);
        if (last_built <= 0) return ST_CORRUPT;
        if ((r = fold_end_residue((uint16_t)last_built, successor, hrec, wx, wy, &gb)) != ST_OK) return r;
    }
    // The record before N, or the point before its ' ' copy: a tag names no parameter record.
    const int16_t now_before = link_find_prev((int16_t)successor, 0);
    const int16_t point_before = now_before > 0 ? elem_at_or_before((uint16_t)now_before, 1) : -1;
    if (point_before > 0) rep = (uint16_t)point_before;
    tag_rename((int16_t)h, rep);

    if (pos_params != kNothing) {
        const int count = pw_i(PW_STITCH_COUNT);
        const int16_t until = span.elem_last + 1 < count ? elem_owner_of_stitch((uint16_t)(span.elem_last + 1)) : -1;
        drop_doubled_params(*out, until);
    }
    if (pos_value != kNothing) {
        link_delete(pos_value);
        pos_value = kNothing;
    }
    const int16_t checked = check_rebuilt(ga, gb);
    r = iso_curve_close(span);
    return r != ST_OK ? r : checked;
}
