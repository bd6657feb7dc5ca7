// iso_arc.cpp -- isolation of arcs and circles: the element is cut at the
// needle point before the edited stitch, and each side is fitted anew as an
// arc through the halves of its stitches (a line record per step when they
// make no arc, free-stitch records for a single step).  Also the helpers
// that every curve handler shares.
//
// Invariant: the tags name the representative of each rebuilt part (an
// arc's first record, a line's own record, the last free record), so that
// a later isolation of the same edit finds owners without a rebuild.
#include <cstring>

#include "edit/iso_curves.h"
#include "edit/isolate.h"
#include "frame/host.h"
#include "generate/arc.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

static const uint16_t kNothing = 0xFFFF;

// ---- shared by the curve handlers ----------------------------------------------------

static uint16_t links_at_mark[5000];

void iso_fresh_mark() { std::memcpy(links_at_mark, link_table, sizeof links_at_mark); }

bool iso_slot_is_fresh(uint16_t slot) { return slot < 5000 && links_at_mark[slot] == LINK_FREE; }

int16_t iso_rewrite_record(uint16_t* slot, const uint8_t rec[8]) {
    if (iso_slot_is_fresh(*slot)) return rec_write((int16_t)*slot, rec);
    const int16_t fresh = link_replace(rec, *slot);
    if (fresh < 0) return fresh;
    tag_rename((int16_t)*slot, (uint16_t)fresh);
    *slot = (uint16_t)fresh;
    return ST_OK;
}

int16_t iso_rewrite_marker(uint16_t* slot, int8_t marker) {
    uint8_t rec[8];
    const int16_t read = rec_read((int16_t)*slot, rec);
    if (read != ST_OK) return read;
    rec[1] = (uint8_t)((rec[1] & ~EA_MARK_MASK) | ((uint8_t)marker & EA_MARK_MASK));
    return iso_rewrite_record(slot, rec);
}

static bool is_param_record(int16_t slot) {
    uint8_t rec[8];
    return rec_read(slot, rec) == ST_OK && rec[0] == EK_CODE && (rec[1] & 0xE0) == 0x20;
}

static bool is_linked(uint16_t slot) {
    return slot < 5000 && link_table[slot] != LINK_FREE && link_table[slot] != LINK_UNLINKED;
}

// The point record before the trailing parameter records that hold slot.
static int16_t point_before_params(uint16_t slot) {
    int16_t s = (int16_t)slot;
    for (int steps = 0; steps < element_capacity && s > 0 && is_param_record(s); ++steps)
        s = link_find_prev(s, 0);
    return s;
}

int16_t iso_curve_close(const iso_span& span) {
    // The end-tack (or overlap) stitches name the part that now ends the
    // element first, so that the drop below finds them as its tack.
    if (span.last < span.elem_last) {
        const int16_t t = tag_element((int16_t)span.last);
        if (t >= 0) tag_set_range((uint16_t)t, (int16_t)(span.last + 1), (int16_t)span.elem_last);
    }
    if (pos_overlap != kNothing) {
        const uint16_t overlap = pos_overlap, tack_end = pos_tack_end;
        const int16_t owner = point_before_params(overlap);
        if (owner <= 0) return ST_CORRUPT;
        const int16_t r = iso_drop_trailing_codes((uint16_t)owner);
        if (r != ST_OK) return r;
        // Behind a '%' the drop takes the '%' and every flagged stitch, the
        // overlap's among them; the '&' then stands for nothing and would
        // refuse the open piece.
        if (tack_end != kNothing && !is_linked(tack_end) && is_linked(overlap)) link_delete(overlap);
    }
    if (span.first > span.elem_first) {
        const int16_t t = tag_element((int16_t)span.first);
        if (t >= 0) tag_set_range((uint16_t)t, (int16_t)span.elem_first, (int16_t)(span.first - 1));
    }
    return ST_OK;
}

int16_t iso_curve_begin(uint16_t slot, int16_t stitch, iso_span* span) {
    const int16_t r =
        iso_prologue(slot, stitch, &span->first, &span->last_slot, &span->last, &span->elem_first, &span->elem_last);
    if (r == ST_OK) iso_fresh_mark();
    return r;
}

bool iso_in_chain(uint16_t first, uint16_t last_slot, uint16_t slot) {
    int16_t s = (int16_t)first;
    for (int steps = 0; steps < LIM_POINTS && s > 0; ++steps) {
        if (s == (int16_t)slot) return true;
        if (s == (int16_t)last_slot) break;
        s = link_next(s);
    }
    return false;
}

void iso_sum_moves(uint16_t from, int16_t to, int16_t* x, int16_t* y) {
    uint16_t dx, dy;
    stitch_sum_moves(from, to, &dx, &dy);
    *x = (int16_t)dx;
    *y = (int16_t)dy;
}

// ---- arcs ------------------------------------------------------------------------------

void iso_retag_run_after(int16_t last, uint16_t rep) {
    const int count = pw_i(PW_STITCH_COUNT);
    const int next = last + 1;
    if (next >= count) return;
    const int16_t t = tag_element((int16_t)next);
    if (t < 0) return;
    int end = next;
    while (end + 1 < count && tag_element((int16_t)(end + 1)) == t) ++end;
    tag_set_range(rep, (int16_t)next, (int16_t)end);
}

int16_t restitch_arc_halves(uint16_t first, int16_t last, int16_t step, uint16_t* pos, uint16_t* rep) {
    const int half = ((last - first + 1) / step / 2) * step;
    uint16_t ax, ay, bx, by;
    stitch_sum_moves(first, (int16_t)(first + half - 1), &ax, &ay);
    stitch_sum_moves((uint16_t)(first + half), last, &bx, &by);
    const int16_t end_x = (int16_t)(ax + bx), end_y = (int16_t)(ay + by);
    if (arc_setup(0, 0, (int16_t)ax, (int16_t)ay, end_x, end_y, (double)element_state.pitch) != ST_OK)
        return ST_FAIL;
    element_state.type = EK_ARC;  // a piece of a circle is an arc
    uint16_t middle, end;
    int16_t r = restitch_emit_point(ax, ay, EA_MARK_NEXT, pos, &middle, 1);
    if (r != ST_OK) return r;
    r = restitch_emit_point(bx, by, EA_MARK_LAST, pos, &end, 1);
    if (r != ST_OK) return r;
    *rep = middle;
    return ST_OK;
}

// One line record per step; the stitches of each step after the first name
// the line before them.
static int16_t restitch_arc_lines(uint16_t first, int16_t last, int step, uint16_t* pos, uint16_t* rep) {
    const int steps = (last - first + 1) / step;
    element_state.type = EK_LINE;
    uint16_t before = *rep;
    for (int k = 0; k < steps; ++k) {
        const int16_t from = (int16_t)(first + k * step);
        const int16_t to = k == steps - 1 ? last : (int16_t)(from + step - 1);
        uint16_t dx, dy, line;
        stitch_sum_moves((uint16_t)from, to, &dx, &dy);
        const int16_t r = restitch_emit_point(dx, dy, EA_MARK_LAST, pos, &line, 1);
        if (r != ST_OK) return r;
        if (k > 0) tag_set_range(before, from, to);
        before = line;
    }
    *rep = before;
    return ST_OK;
}

int16_t restitch_arc_range(uint16_t first, int16_t last, uint16_t zigzag, uint16_t* pos, uint16_t* rep,
                           uint16_t tag_first, int16_t tag_last) {
    if (last < (int16_t)first) return ST_FAIL;
    const int step = zigzag ? 2 : 1;
    if ((last - first + 1) / step <= 1) {
        const int16_t r = iso_stitches_to_free(first, last, pos);
        if (r != ST_OK) return r;
        const int16_t last_free = elem_at_or_before(*pos, 1);  // past a '*' copy
        if (last_free < 0) return ST_CORRUPT;
        *rep = (uint16_t)last_free;
        return ST_OK;
    }
    const uint8_t kind = element_state.type;
    const uint16_t before = *rep;
    tag_set_range(before, (int16_t)tag_first, tag_last);
    int16_t r = restitch_arc_halves(first, last, (int16_t)step, pos, rep);
    if (r == ST_FAIL) r = restitch_arc_lines(first, last, step, pos, rep);
    element_state.type = kind;
    if (r != ST_OK) return r;
    iso_retag_run_after(tag_last, *rep);
    return ST_OK;
}

// The arc's second record leaves the list; *pos then leads to what followed it.
static int16_t take_out_second(uint16_t second, uint16_t pos, uint16_t* after) {
    uint16_t klass, before;
    if (rec_state_load((int16_t)second, &klass) != ST_OK) return ST_CORRUPT;
    if (link_set_next((int16_t)pos, (int16_t)second) != ST_OK) return ST_CORRUPT;
    if (link_unlink((int16_t)second, &before, after) != ST_OK) return ST_CORRUPT;
    return ST_OK;
}

int16_t iso_kind_arc(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out) {
    iso_span span;
    int16_t r = iso_curve_begin(slot, stitch, &span);
    if (r != ST_OK) return r;
    const uint16_t first = span.first, last = span.last, elem_first = span.elem_first, elem_last = span.elem_last;
    uint16_t klass, pos, second, after = 0;
    if (rec_state_load((int16_t)slot, &klass) != ST_OK) return ST_CORRUPT;
    if (link_unlink((int16_t)slot, &pos, &second) != ST_OK) return ST_CORRUPT;
    const int16_t t = tag_element((int16_t)first);
    if (t < 0) return ST_CORRUPT;
    uint16_t rep = (uint16_t)t;

    if (zigzag == 0 || ((stitch - first) & 1) == 0) {
        // The arc is cut at the needle point before the stitch, which starts the second part.
        r = restitch_arc_range(first, (int16_t)(stitch - 1), zigzag, &pos, &rep, elem_first, (int16_t)(stitch - 1));
        if (r != ST_OK && r != ST_FAIL) return r;
        *out = pos;
        if ((r = take_out_second(second, pos, &after)) != ST_OK) return r;
        r = restitch_arc_range((uint16_t)stitch, (int16_t)last, zigzag, &pos, &rep, (uint16_t)stitch,
                               (int16_t)elem_last);
    } else {
        // The pair holding the stitch becomes two free stitches between the parts.
        *out = (uint16_t)t;
        r = restitch_arc_range(first, (int16_t)(stitch - 2), zigzag, &pos, &rep, elem_first, (int16_t)(stitch - 2));
        if (r != ST_OK && r != ST_FAIL) return r;
        if (r == ST_OK) *out = rep;
        uint16_t pair_first = rep, pair_second, dx, dy;  // the pair's first stitch starts after the first part
        r = iso_split_two_free((uint16_t)(stitch - 1), &pos, &pair_first, &pair_second, &dx, &dy);
        if (r != ST_OK) return r;
        *out = pair_first;
        rep = pair_second;
        if ((r = take_out_second(second, pos, &after)) != ST_OK) return r;
        r = restitch_arc_range((uint16_t)(stitch + 1), (int16_t)last, zigzag, &pos, &rep, (uint16_t)(stitch + 1),
                               (int16_t)elem_last);
    }
    if (r != ST_OK && r != ST_FAIL) return r;

    tag_rename((int16_t)slot, rep);
    if (link_set_next((int16_t)pos, (int16_t)after) != ST_OK) return ST_CORRUPT;
    // Each part carries its own ' ' copy, and the first part the '*' copy.
    if (pos_params != kNothing) link_delete(pos_params);
    if (pos_value != kNothing) {
        link_delete(pos_value);
        pos_value = kNothing;
    }
    return iso_curve_close(span);
}
