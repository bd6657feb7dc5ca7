// isolate.cpp -- stitch isolation: the entry points for an edit and for a
// split, the handler dispatch, the handlers of free stitches and lines, the
// record writers every handler uses, and the treatment of tacks and of
// zigzag kinds that cannot be cut.
//
// Invariant: after every isolation the records give the same stitches as
// before and each stitch's tag names the record at which its segment
// starts, so the next isolation of the same transaction finds its owners
// without a rebuild.  Nothing is written in place: new records take fresh
// slots, old ones are unlinked, and the transaction's rollback undoes all of
// it.  Each cut element keeps exactly one copy of its value record: every
// isolation starts with no copy pending and the '*' still to be placed.
#include "edit/isolate.h"

#include "edit/expand.h"
#include "edit/iso_curves.h"
#include "edit/transaction.h"
#include "frame/edit_shared.h"
#include "frame/host.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

uint16_t pos_tack_start_saved, pos_params_saved, pos_tack_end_saved, pos_overlap_saved;

const codepos_save_pair codepos_lead_save_list[] = {
    {&pos_tack_start, &pos_tack_start_saved},
    {nullptr, nullptr},
};
const codepos_save_pair codepos_trail_save_list[] = {
    {&pos_params, &pos_params_saved},
    {&pos_tack_end, &pos_tack_end_saved},
    {&pos_overlap, &pos_overlap_saved},
    {nullptr, nullptr},
};

const iso_handler_row iso_handler_table[] = {
    {EK_FREE_STITCH, iso_kind_free},
    {EK_LINE, iso_kind_line},
    {EK_CIRCLE, iso_kind_arc},
    {EK_ARC, iso_kind_arc},
    {EK_SPLINE, iso_kind_spline},
    {EK_POLYLINE, iso_kind_polyline},
    {EK_POLYLINE_EVEN, iso_kind_even_polyline},
    {0xFF, nullptr},
};

static const uint16_t kNothing = 0xFFFF;
static const int kMaxPasses = 20000;

// ---- small helpers ------------------------------------------------------------------

static int capacity() { return element_capacity < LIM_ELEMENTS ? element_capacity : LIM_ELEMENTS; }

static int16_t pred(int s) {
    if (s <= 0 || s >= capacity()) return -1;
    return link_find_prev((int16_t)s, 0);
}

// The record after s, or -1 at the end of the list or on a broken link.
static int16_t succ(int s) {
    if (s < 0 || s >= capacity()) return -1;
    const uint16_t v = link_table[s];
    return v >= 1 && v < capacity() ? (int16_t)v : -1;
}

static bool read_rec(int s, uint8_t rec[8]) { return s >= 0 && s < capacity() && rec_read((int16_t)s, rec) == ST_OK; }

static bool is_sewing_point(int s) {
    uint8_t r[8];
    return read_rec(s, r) && (r[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == (EK_POINT_BIT | EK_SEWN_BIT);
}
static bool is_feed_point(int s) {
    uint8_t r[8];
    return s > 0 && read_rec(s, r) && (r[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == EK_POINT_BIT;
}
static bool is_function(int s) {
    uint8_t r[8];
    return read_rec(s, r) && r[0] == EK_CODE && (r[1] & 0xE0) == 0;
}
static bool is_function_code(int s, uint8_t code) {
    uint8_t r[8];
    return is_function(s) && read_rec(s, r) && (r[1] & 0x1F) == code;
}
static bool is_param(int s, uint8_t code) {
    uint8_t r[8];
    return read_rec(s, r) && r[0] == EK_CODE && r[1] == code;
}

static bool is_feed_code(uint8_t code) {
    const int c = code & SC_CODE_MASK;
    return c == SC_FEED || c == SC_FEED_END;
}

static int16_t first_stitch_of(uint16_t slot, uint16_t* first) {
    uint16_t last = 0;
    return elem_stitch_range(slot, first, &last) == ST_OK ? ST_OK : ST_CORRUPT;
}

static int16_t owner(int i) {
    const int16_t o = elem_owner_of_stitch((uint16_t)i);
    return o < 0 ? ST_NOT_FOUND : o;
}

static int16_t stroke_code_of(uint16_t slot) {
    uint16_t record_class = 0;
    if (rec_state_load((int16_t)slot, &record_class) != ST_OK) return 0;
    uint8_t r[8];
    read_rec(slot, r);
    return (int8_t)r[2];
}

static void tag_one(uint16_t slot, int i) { tag_set_range(slot, (int16_t)i, (int16_t)i); }

static void tag_range_if(uint16_t slot, int first, int last) {
    if (first <= last) tag_set_range(slot, (int16_t)first, (int16_t)last);
}

// A slot from a link insertion is success.
static int16_t inserted(int16_t r) { return r < 0 ? r : ST_OK; }

int16_t iso_stroke_count(int16_t code) {
    switch (code) {
        case 2: return 1;
        case 4: return 2;
        case 6: return 3;
        case 8: return 4;
        default: return 0;
    }
}

void iso_globals_save(const codepos_save_pair* list) {
    for (; list->slot != nullptr; ++list) *list->save = *list->slot;
}

void iso_globals_restore(const codepos_save_pair* list) {
    for (; list->slot != nullptr; ++list) *list->slot = *list->save;
}

// ---- record writers ------------------------------------------------------------------

int16_t restitch_emit_point(uint16_t dx, uint16_t dy, int8_t marker, uint16_t* pos, uint16_t* out,
                            int16_t with_codes) {
    uint8_t rec[8] = {};
    rec_encode_head((int8_t)(element_state.kind & EK_SEWN_BIT), element_state.type, element_state.attribute,
                    element_state.joined, element_state.zigzag, marker, &rec[0], &rec[1]);
    rec_make_point(rec[0], rec[1], (uint8_t)element_state.code_flags, (uint8_t)element_state.pitch, dx, dy, rec);
    int16_t status = link_chain_after(pos, rec);
    if (status != ST_OK) return status;
    *out = *pos;
    if (marker != 0) return status;
    if (with_codes == 1 && element_state.zigzag) {
        status = codepos_reinsert(codepos_trail, FC_PARAMS & 0x1F, pos);
        if (status == ST_ELEMENTS_FULL) return status;
        status = ST_OK;
    }
    if (pos_value != kNothing && elements_changed == 1) {
        status = codepos_reinsert(codepos_trail, FC_VALUE & 0x1F, pos);
        if (status == ST_ELEMENTS_FULL) return status;
        status = ST_OK;
        elements_changed = 0;
    }
    return status;
}

int16_t iso_split_two_free(uint16_t j, uint16_t* pos, uint16_t* first, uint16_t* second, uint16_t* dx,
                           uint16_t* dy) {
    const uint8_t kind = element_state.kind, type = element_state.type, zigzag = element_state.zigzag;
    element_state.type = EK_FREE_STITCH;
    element_state.kind = EK_SEWN_BIT;
    element_state.zigzag = 0;

    int16_t status = ST_OK;
    uint8_t code = 0;
    uint16_t mx = 0, my = 0, rec1 = 0, rec2 = 0;
    status = stitch_read((int16_t)j, &code, dx, dy);
    if (status == ST_OK) status = restitch_emit_point(*dx, *dy, 0, pos, &rec1, 0);
    if (status == ST_OK) {
        tag_one(*first, j);
        *first = rec1;
        status = stitch_read((int16_t)(j + 1), &code, &mx, &my);
    }
    if (status == ST_OK) status = restitch_emit_point(mx, my, 0, pos, &rec2, 0);
    if (status == ST_OK) {
        *second = rec2;
        tag_one(*first, j + 1);
        *dx = (uint16_t)(*dx + mx);
        *dy = (uint16_t)(*dy + my);
    }
    element_state.kind = kind;
    element_state.type = type;
    element_state.zigzag = zigzag;
    return status;
}

// A stitch as a record of its own: a free stitch for code 1, a feed record
// for the feeds 3 and 27 (so the move is sewn again), a function record for
// any other code.
static int16_t stitch_as_record(uint8_t code, uint16_t a, uint16_t b, uint8_t rec[8]) {
    decoded_element d{};
    const uint8_t c = code & SC_CODE_MASK;
    if (c == SC_STITCH) {
        d.kind = 1;
        d.type = EK_FREE_STITCH;
        d.code_flags = code & SC_SPEED_MASK;
    } else {
        d.kind = is_feed_code(code) ? SC_FEED : c;
    }
    d.dx = (int16_t)a;
    d.dy = (int16_t)b;
    return rec_encode(&d, rec);
}

int16_t iso_stitches_to_free(uint16_t first, int16_t last, uint16_t* pos) {
    int16_t tagslot = elem_at_or_before(*pos, 1);
    if (tagslot < 0) return tagslot;
    for (int i = first; i <= last; ++i) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        int16_t status = stitch_read((int16_t)i, &code, &a, &b);
        if (status != ST_OK) return status;
        uint8_t rec[8] = {};
        status = stitch_as_record(code, a, b, rec);
        if (status != ST_OK) return status;
        const int16_t fresh = link_insert_after(rec, *pos);
        if (fresh < 0) return fresh;
        if (pos_value != kNothing && elements_changed == 1) {
            // The value record follows the first record written.
            *pos = (uint16_t)fresh;
            uint8_t value[8];
            if (!read_rec(pos_value, value)) return ST_CORRUPT;
            const int16_t copy = link_insert_after(value, *pos);
            if (copy < 0) return copy;
            elements_changed = 0;
        }
        tag_one((uint16_t)tagslot, i);
        tag_set_flags((int16_t)i, 0);
        const int16_t next = succ(*pos);
        if (next < 0) return ST_CORRUPT;
        *pos = (uint16_t)next;
        tagslot = (int16_t)*pos;
    }
    const int count = pw_i(PW_STITCH_COUNT);
    if (last + 1 < count) {
        const int16_t run = tag_element((int16_t)(last + 1));
        int k = last + 1;
        while (k < count && tag_element((int16_t)k) == run && (uint16_t)tag_flags((int16_t)k) == TAG_END_TACK) ++k;
        for (; k < count && tag_element((int16_t)k) == run; ++k) tag_one((uint16_t)tagslot, k);
    }
    return ST_OK;
}

// ---- tacks -----------------------------------------------------------------------------

// Stitches of code 1 in first..last, or a stitch-read status.
static int16_t count_sewing(int first, int last, int* count) {
    *count = 0;
    for (int k = first; k <= last; ++k) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        const int16_t status = stitch_read((int16_t)k, &code, &a, &b);
        if (status != ST_OK) return status;
        if ((code & SC_CODE_MASK) == SC_STITCH) ++*count;
    }
    return ST_OK;
}

static uint8_t marker_of(int s) {
    uint8_t r[8];
    if (!read_rec(s, r) || !(r[0] & EK_POINT_BIT)) return 0;
    return r[1] & EA_MARK_MASK;
}

// The sewing stitches of the run that stitch `beside` belongs to, less the
// tack's own: 1 with *d, *t, *f2, *l2 set; 0 when there is no such run;
// or a stitch-read status.
static int16_t stitches_beside_tack(int beside, int length, int* d, int16_t* t, uint16_t* f2, uint16_t* l2) {
    *t = tag_element((int16_t)beside);
    if (*t < 0) return 0;
    if (tag_find_run((uint16_t)*t, f2, l2) != ST_OK) return 0;
    int c = 0;
    const int16_t status = count_sewing(*f2, *l2, &c);
    if (status != ST_OK) return status;
    *d = c - length;
    return 1;
}

int16_t iso_tack_start_check(uint16_t e) {
    uint8_t r[8];
    if (read_rec(e, r) && (r[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == (EK_POINT_BIT | EK_SEWN_BIT) &&
        (r[0] & EK_KIND_MASK) == EK_FREE_STITCH)
        return ST_FAIL;
    uint16_t first = 0, last = 0;
    if (elem_start_tack_range(e, &first, &last) != ST_OK) return 0;
    const int length = last - first + 1;
    uint16_t tack = 0;
    if (codepos_get(codepos_lead, FC_TACK_START & 0x1F, &tack) != ST_OK) return 0;
    const int strokes = iso_stroke_count(stroke_code_of(tack));
    const int n = strokes ? length / strokes : 0;

    int d = 0;
    int16_t t = 0;
    uint16_t f2 = 0, l2 = 0;
    const int16_t found = stitches_beside_tack(last + 1, length, &d, &t, &f2, &l2);
    if (found != 1) return found;
    if (d >= n) return 0;

    int s = t, j = l2 + 1;
    const int count = pw_i(PW_STITCH_COUNT);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        s = succ(s);
        if (s < 0) return ST_FAIL;
        if (marker_of(s) == 0) return ST_FAIL;
        for (; j < count && tag_element((int16_t)j) == s; ++j)
            if (++d >= n) return 0;
    }
    return 0;
}

int16_t iso_tack_end_check(uint16_t e) {
    uint16_t first = 0, last = 0;
    if (elem_end_tack_range(e, &first, &last) != ST_OK) return 0;
    const int length = last - first + 1;
    uint16_t x = 0;
    if (codepos_get(codepos_trail, FC_TACK_END & 0x1F, &x) != ST_OK &&
        codepos_get(codepos_trail, FC_OVERLAP & 0x1F, &x) != ST_OK)
        return 0;
    int s = x;
    for (int budget = capacity(); budget > 0; --budget) {
        s = pred(s);
        if (s <= 0) return 0;
        if (is_sewing_point(s)) break;
    }
    uint8_t r[8];
    if (read_rec(s, r) && (r[0] & EK_KIND_MASK) == EK_FREE_STITCH) return ST_FAIL;
    const int strokes = iso_stroke_count(stroke_code_of(x));
    const int n = strokes ? length / strokes : 0;

    int d = 0;
    int16_t t = 0;
    uint16_t f2 = 0, l2 = 0;
    const int16_t found = stitches_beside_tack(first - 1, length, &d, &t, &f2, &l2);
    if (found != 1) return found;
    if (d > n) return 0;

    int slot = t, j = f2 - 1;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (d >= n) return 0;
        slot = pred(slot);
        if (slot < 0) return ST_FAIL;
        if (marker_of(slot) == 0) return ST_FAIL;
        for (; j >= 0 && tag_element((int16_t)j) == slot; --j)
            if (++d >= n) return 0;
    }
    return 0;
}

// Takes an odd-stroke start tack's forward shift back from the approach
// before the element.  *p follows what it stands for, so that the records
// written next come after the feed that carries the shift.
static int16_t shift_off_approach(uint16_t* p, int16_t dx, int16_t dy, bool seam_end, uint16_t f0, uint16_t sf) {
    uint8_t rec[8];
    if (is_feed_point(*p) && read_rec(*p, rec)) {
        const int16_t mx = (int16_t)(load_i16(rec + 4) - dx), my = (int16_t)(load_i16(rec + 6) - dy);
        if (mx == 0 && my == 0 && seam_end) {
            const int16_t before = pred(*p);
            if (before < 0 || link_delete(*p) != ST_OK) return ST_FAIL;
            *p = (uint16_t)before;
            return ST_OK;
        }
        store_i16(rec + 4, mx);
        store_i16(rec + 6, my);
        const int16_t fresh = link_replace(rec, *p);
        if (fresh < 0) return fresh;
        *p = (uint16_t)fresh;
        return ST_OK;
    }
    if (seam_end && elem_check_sewn_before(*p) == ST_OK && !is_function_code(*p, 20)) {
        uint8_t seam[8];
        rec_make_function_zeroed(SC_SEAM_END, 0, 0, seam);
        const int16_t fresh = link_insert_after(seam, *p);
        if (fresh < 0) return fresh;
        *p = (uint16_t)fresh;
        tag_range_if(*p, f0 + 1, sf - 1);
    }
    decoded_element feed{};
    feed.kind = SC_FEED;
    feed.dx = (int16_t)-dx;
    feed.dy = (int16_t)-dy;
    rec_encode(&feed, rec);
    const int16_t fresh = link_insert_after(rec, *p);
    if (fresh < 0) return fresh;
    *p = (uint16_t)fresh;
    return ST_OK;
}

// The shift of an odd-stroke start tack at stitch `at`, taken off the
// approach; *shifted tells whether there was one.  0 or a failure.
static int16_t start_shift_off_approach(uint16_t at, uint16_t* pos, bool seam_end, uint16_t f0, bool* shifted) {
    int16_t dx = 0, dy = 0;
    const int16_t shift = expand_start_tack_shift(at, &dx, &dy);
    *shifted = shift == ST_FAIL;
    if (shift == 0 || shift == ST_FAIL) return *shifted ? shift_off_approach(pos, dx, dy, seam_end, f0, at) : ST_OK;
    return shift;
}

// First stitch of code 1 in from..to, or -31.
static int16_t first_sewing_in(int from, int to) {
    for (int k = from; k <= to; ++k) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        if (stitch_read((int16_t)k, &code, &a, &b) != ST_OK) return ST_CORRUPT;
        if ((code & SC_CODE_MASK) == SC_STITCH) return (int16_t)k;
    }
    return ST_CORRUPT;
}

int16_t iso_explode(uint16_t e) {
    uint16_t gs = 0, f0 = 0, sf = 0, sl = 0;
    if (elem_group_start(e, &gs) != ST_OK) return ST_CORRUPT;
    if (first_stitch_of(e, &f0) != ST_OK) return ST_CORRUPT;
    if (elem_start_tack_range(e, &sf, &sl) != ST_OK) return 0;
    if (!is_param(gs, FC_TACK_START)) return ST_CORRUPT;
    int16_t p = pred(gs);
    if (p < 0) return ST_CORRUPT;
    uint16_t pos = (uint16_t)p;

    bool shifted = false;
    const int16_t status = start_shift_off_approach(sf, &pos, true, f0, &shifted);
    if (status != ST_OK) return status;
    if (shifted) {
        const int16_t moved = first_sewing_in(sf, sl);
        if (moved < 0) return moved;
        sf = (uint16_t)moved;
    }

    pos_value = kNothing;
    const int16_t body = succ(gs);
    uint16_t chain_last = 0, chain_stitch = 0, found = 0;
    if (body >= 0 && elem_chain_end((uint16_t)body, &chain_last, &chain_stitch) == ST_OK) {
        const int16_t after = succ(chain_last);
        if (after >= 0) codepos_find_fwd((uint16_t)after, codepos_trail, &found, FC_VALUE & 0x1F);
    }
    if (pos_value != kNothing) elements_changed = 1;  // the writer places the one copy
    const uint16_t star = pos_value;

    if (link_delete(gs) != ST_OK) return ST_FAIL;
    const int16_t r = iso_stitches_to_free(sf, (int16_t)sl, &pos);
    if (r != ST_OK) return r;
    codepos_forget(codepos_lead, FC_TACK_START & 0x1F);
    if (star != kNothing) link_delete(star);
    return 0;
}

int16_t iso_drop_trailing_codes(uint16_t e) {
    uint16_t ge = 0;
    if (elem_group_end(e, &ge) != ST_OK) return ST_CORRUPT;
    const bool star = is_param(ge, FC_VALUE);
    if (!star && !is_param(ge, FC_TACK_END) && !is_param(ge, FC_OVERLAP)) return 0;
    if (star) {
        const int16_t before = pred(ge);
        if (before < 0) return ST_CORRUPT;
        ge = (uint16_t)before;
    }
    const uint16_t x = ge;
    int16_t q = pred(x);
    if (q < 0) return ST_CORRUPT;
    uint16_t first = 0, last = 0;
    if (elem_end_tack_range(e, &first, &last) != ST_OK) return 0;
    // The trailing records may stand in any order; only a tack record may go.
    if (!is_param(x, FC_TACK_END) && !is_param(x, FC_OVERLAP)) return ST_CORRUPT;
    if (link_delete(x) != ST_OK) return ST_FAIL;
    if (star) q = succ(q);
    if (q < 0) return ST_CORRUPT;
    uint16_t pos = (uint16_t)q;
    const uint8_t kept = elements_changed;
    elements_changed = 0;
    const int16_t r = iso_stitches_to_free(first, (int16_t)last, &pos);
    if (r != ST_OK) return r;
    elements_changed = kept;
    codepos_forget(codepos_trail, FC_TACK_END & 0x1F);
    codepos_forget(codepos_trail, FC_OVERLAP & 0x1F);
    return 0;
}

int16_t iso_explode_zigzag(uint16_t e, uint16_t last_slot) {
    uint16_t gs = 0, ge = 0, f = 0, run_first = 0, l = 0;
    if (elem_group_start(e, &gs) != ST_OK || elem_group_end(e, &ge) != ST_OK) return ST_CORRUPT;
    if (first_stitch_of(e, &f) != ST_OK) return ST_CORRUPT;
    const int16_t carrier = elem_at_or_before(last_slot, 1);
    if (carrier < 0 || elem_stitch_run_before((uint16_t)carrier, &run_first, &l) != ST_OK) return ST_CORRUPT;
    int16_t p = pred(gs);
    if (p < 0) return ST_CORRUPT;
    uint16_t pos = (uint16_t)p;

    bool shifted = false;
    const int16_t status = start_shift_off_approach(f, &pos, false, f, &shifted);
    if (status != ST_OK) return status;
    const int16_t sewing = first_sewing_in(f, l);
    if (sewing < 0) return sewing;
    f = (uint16_t)sewing;

    int s = gs;
    for (int steps = 0; steps <= capacity(); ++steps) {
        const uint16_t next = link_table[s];
        if (link_delete((uint16_t)s) != ST_OK) return ST_CORRUPT;
        if (s == ge) break;
        if (next == LINK_FREE || next == LINK_UNLINKED || next == LINK_END || next >= capacity()) return ST_CORRUPT;
        s = next;
    }
    const int16_t r = iso_stitches_to_free(f, (int16_t)l, &pos);
    if (r != ST_OK) return r;
    codepos_forget(codepos_lead, FC_TACK_START & 0x1F);
    codepos_forget(codepos_trail, FC_TACK_END & 0x1F);
    codepos_forget(codepos_trail, FC_OVERLAP & 0x1F);
    codepos_forget(codepos_trail, FC_VALUE & 0x1F);
    return 0;
}

// ---- prologue ----------------------------------------------------------------------------

int16_t iso_explode_check(uint16_t slot, uint16_t* first, int16_t last, int16_t i) {
    uint16_t gs = 0;
    const int16_t p = elem_group_start(slot, &gs) == ST_OK ? pred(gs) : -1;
    int j = -1;
    for (int k = *first; k <= last; ++k) {
        const int16_t flags = tag_flags((int16_t)k);
        if (flags == ST_ELEMENTS_FULL) return flags;
        if ((uint16_t)flags == TAG_START_TACK) {
            j = k;
            break;
        }
    }
    if (j < 0) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        const int16_t read = stitch_read((int16_t)*first, &code, &a, &b);
        if (read != ST_OK) return read;
        if (i == *first) return ST_ISO_NONE;
        if ((code == SC_STITCH && a == 0 && b == 0) || code == SC_SEAM_END) ++*first;
        if (i < *first) {
            const int16_t r = iso_explode(slot);
            return r == 0 ? ST_ISO_EXPLODED : r;
        }
        return i == *first ? ST_ISO_NONE : 0;
    }
    while (j < pw_i(PW_STITCH_COUNT) && (uint16_t)tag_flags((int16_t)j) == TAG_START_TACK) ++j;
    *first = (uint16_t)j;
    if (i > *first) return 0;
    const int16_t r = iso_explode(slot);
    if (r != 0) return r;
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    if (stitch_read(i, &code, &a, &b) == ST_OK && is_feed_code(code) && p >= 0) {
        const int16_t next = succ(p);
        uint16_t ignored = 0;
        if (next >= 0) restitch_line(0, (uint16_t)next, i, &ignored);
    }
    return ST_ISO_EXPLODED;
}

int16_t iso_prologue(uint16_t slot, int16_t i, uint16_t* first, uint16_t* last_slot, uint16_t* last,
                     uint16_t* elem_first, uint16_t* elem_last) {
    if (first_stitch_of(slot, elem_first) != ST_OK) return ST_CORRUPT;
    *first = *elem_first;
    *last = *elem_first;
    uint16_t scan = 0;
    codepos_reset(codepos_lead);
    codepos_scan_back((int16_t)slot, codepos_lead, &scan);
    int16_t r = elem_chain_end(slot, last_slot, last);
    *elem_last = *last;
    if (r != 0) return r;
    r = iso_explode_check(slot, first, (int16_t)*last, i);
    if (r != 0) return r;
    codepos_reset(codepos_trail);
    const int16_t after = succ(*last_slot);
    if (after >= 0) codepos_scan_fwd((uint16_t)after, codepos_trail, &scan);
    while (*last > 0 && (uint16_t)tag_flags((int16_t)*last) == TAG_END_TACK) --*last;
    if (i > *last) {
        r = iso_drop_trailing_codes(slot);
        return r == 0 ? ST_ISO_EXPLODED : r;
    }
    uint8_t rec[8];
    if (read_rec(slot, rec) && (rec[0] & EK_SEWN_BIT) && (rec[0] & EK_ZIGZAG_BIT)) {
        uint16_t params = 0;
        if (codepos_get(codepos_trail, FC_PARAMS & 0x1F, &params) != ST_OK) return 0;
        uint16_t record_class = 0;
        if (rec_state_load((int16_t)params, &record_class) != ST_OK) return ST_CORRUPT;
        if (element_state.zz_kind == 2 || element_state.zz_kind == 3) {
            r = iso_explode_zigzag(slot, *last_slot);
            return r == 0 ? ST_ISO_ZIGZAG : r;
        }
    }
    return 0;
}

// ---- handlers ----------------------------------------------------------------------------

int16_t iso_kind_free(uint16_t, uint16_t, int16_t, uint16_t*) { return ST_ISO_NONE; }

int16_t iso_kind_line(uint16_t zigzag, uint16_t slot, int16_t i, uint16_t* out) {
    const int16_t r = restitch_line(zigzag, slot, i, out);
    return r == ST_ISO_LINE_CUT || r == ST_ISO_LINE_PAIR_LAST || r == ST_ISO_LINE_PAIR ? 0 : r;
}

// A line being cut: its state, where its pieces go, and the slots the tags
// of its stitches take.
struct line_cut {
    decoded_element cut;  // the line as it was loaded
    uint16_t pos;         // the record the next piece is chained after
    uint16_t tag0;        // the slot its first body stitch's segment starts at
    uint16_t first;       // the first body stitch
    uint16_t last_stitch; // the last stitch of the whole range, end tack included
    int16_t with;         // pieces carry a copy of the ' ' record
    uint16_t p2, p3;      // the record before the cut's second part, the last piece
};

// Writes one line piece from the cut line's state.
static int16_t emit_piece(line_cut& c, uint16_t dx, uint16_t dy, uint16_t* out) {
    element_state = c.cut;
    return restitch_emit_point(dx, dy, 0, &c.pos, out, c.with);
}

// The first part of the line, stitches f .. up_to: a piece of its own, or
// nothing when it does not move (the '*' then waits for the next writer).
static int16_t emit_first_part(line_cut& c, int up_to, uint16_t* bx, uint16_t* by) {
    stitch_sum_moves(c.first, (int16_t)up_to, bx, by);
    if (*bx != 0 || *by != 0) return emit_piece(c, *bx, *by, &c.p2);
    elements_changed = 0;
    value_record_pending = 1;
    return ST_OK;
}

// Case A: the line is cut in two right before stitch i.
static int16_t cut_before(line_cut& c, int16_t i, uint16_t elem_first, uint16_t* out) {
    uint16_t bx = 0, by = 0;
    int16_t status = emit_first_part(c, i - 1, &bx, &by);
    if (status != ST_OK) return status;
    *out = c.pos;
    tag_range_if(c.tag0, elem_first, i - 1);
    c.p3 = c.p2;
    const int16_t rx = (int16_t)(c.cut.dx - (int16_t)bx), ry = (int16_t)(c.cut.dy - (int16_t)by);
    if (rx != 0 || ry != 0) status = emit_piece(c, (uint16_t)rx, (uint16_t)ry, &c.p3);
    if (status == ST_OK) tag_range_if(c.p2, i, c.last_stitch);
    return status == ST_OK ? ST_ISO_LINE_CUT : status;
}

// Case B: stitch i is the second of its zigzag pair; the pair becomes two
// free stitches, the rest of the line a piece after them.
static int16_t cut_pair(line_cut& c, int16_t i, uint16_t elem_first, uint16_t* out) {
    uint16_t bx = 0, by = 0;
    int16_t status = emit_first_part(c, i - 2, &bx, &by);
    if (status != ST_OK) return status;
    if (bx != 0 || by != 0) tag_range_if(c.tag0, elem_first, i - 2);
    uint16_t px = 0, py = 0;
    *out = c.p2;
    element_state = c.cut;
    status = iso_split_two_free((uint16_t)(i - 1), &c.pos, out, &c.p2, &px, &py);
    if (status != ST_OK) return status;
    if (value_record_pending == 1 && pos_value != kNothing) {
        uint8_t value[8];
        if (!read_rec(pos_value, value)) return ST_CORRUPT;
        status = inserted(link_insert_after(value, *out));  // between the two free stitches
        if (status != ST_OK) return status;
    }
    c.p3 = c.p2;
    const int16_t rx = (int16_t)(c.cut.dx - (int16_t)bx - (int16_t)px);
    const int16_t ry = (int16_t)(c.cut.dy - (int16_t)by - (int16_t)py);
    if (rx == 0 && ry == 0) return ST_ISO_LINE_PAIR_LAST;
    status = emit_piece(c, (uint16_t)rx, (uint16_t)ry, &c.p3);
    if (status != ST_OK) return status;
    tag_range_if(c.p2, i + 1, c.last_stitch);
    return ST_ISO_LINE_PAIR;
}

int16_t restitch_line(uint16_t zz, uint16_t slot, int16_t i, uint16_t* out) {
    uint16_t f = 0, ls = 0, l = 0, ef = 0, el = 0;
    int16_t r = iso_prologue(slot, i, &f, &ls, &l, &ef, &el);
    if (r != 0) return r;

    uint16_t record_class = 0;
    if (rec_state_load((int16_t)slot, &record_class) != ST_OK) return ST_CORRUPT;
    line_cut c{};
    c.cut = element_state;
    uint16_t nxt = 0;
    if (link_unlink((int16_t)slot, &c.pos, &nxt) != ST_OK) return ST_CORRUPT;
    const int16_t t0 = tag_element((int16_t)f);
    c.tag0 = c.p2 = c.p3 = t0 < 0 ? 0 : (uint16_t)t0;
    c.first = f;
    c.last_stitch = el;
    c.with = zz != 0 ? 1 : 0;

    const bool first_of_pair = zz == 0 || (zz == 2 && ((f ^ (uint16_t)i) & 1) == 0);
    r = first_of_pair ? cut_before(c, i, ef, out) : cut_pair(c, i, ef, out);
    const bool cut = r == ST_ISO_LINE_CUT || r == ST_ISO_LINE_PAIR_LAST || r == ST_ISO_LINE_PAIR;

    // The list stays whole whatever happened: the rollback relies on links only.
    if (cut) {
        uint16_t run_first = 0, run_last = 0;
        for (int guard = 0; guard < kMaxPasses && tag_find_run(slot, &run_first, &run_last) == ST_OK; ++guard)
            tag_set_range(c.p3, (int16_t)run_first, (int16_t)run_last);
    }
    link_set_next((int16_t)c.pos, (int16_t)nxt);
    if (!cut) return r;
    if (pos_params != kNothing) link_delete(pos_params);
    if (pos_value != kNothing) link_delete(pos_value);
    if (f != ef) {
        const int16_t t = tag_element((int16_t)f);
        if (t >= 0) tag_range_if((uint16_t)t, ef, f - 1);
    }
    if (l != el) {
        const int16_t t = tag_element((int16_t)l);
        if (t >= 0) tag_range_if((uint16_t)t, l + 1, el);
    }
    return r;
}

// ---- dispatch and entry points ----------------------------------------------------------

int16_t iso_dispatch(const iso_handler_row* table, uint16_t o, int16_t i) {
    uint8_t rec[8];
    if (!read_rec(o, rec)) return ST_CORRUPT;
    const uint8_t kind = rec[0] & EK_KIND_MASK;
    const iso_handler_row* row = table;
    while (row->kind != 0xFF && row->kind != kind) ++row;
    if (row->kind == 0xFF) return ST_NOT_FOUND;
    const int16_t p = pred(o);
    uint16_t out = (uint16_t)p;  // a handler may return before it sets the slot
    const int16_t r = row->handler((uint16_t)(rec[0] & EK_ZIGZAG_BIT), o, i, &out);
    if (r == ST_ISO_EXPLODED || r == ST_ISO_ZIGZAG) {
        const int16_t now = owner(i);
        return now < 0 ? now : pred(now);
    }
    if (r == ST_ISO_CODE_IN_CHAIN || r == 0) return (int16_t)out;
    if (r == ST_ISO_NONE) return p;
    return r;
}

// The record before the group of a stitch that already starts its element,
// or 0 when the split must cut (a positive value is that slot + 1).
static int16_t split_shortcut(uint16_t o, uint16_t i, int16_t* result) {
    uint16_t g1 = 0, f = 0, gs = 0;
    if (elem_group_first_point(o, &g1) != ST_OK || first_stitch_of(g1, &f) != ST_OK) return 0;
    const int count = pw_i(PW_STITCH_COUNT);
    if (is_sewing_point(o)) {
        for (; f < count; ++f) {
            uint8_t code = 0;
            uint16_t a = 0, b = 0;
            const int16_t read = stitch_read((int16_t)f, &code, &a, &b);
            if (read != ST_OK) {
                *result = read;
                return 1;
            }
            if ((code & SC_CODE_MASK) == SC_STITCH) break;
        }
    }
    if (elem_group_start(o, &gs) != ST_OK) return 0;
    const int16_t q = pred(gs);
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    if (!is_feed_point(q) && stitch_read((int16_t)i, &code, &a, &b) == ST_OK && is_feed_code(code)) {
        const uint8_t flags = tagging_flags;
        tagging_flags |= TAGGING_ACTIVE;
        const bool same = tag_element((int16_t)f) == tag_element((int16_t)i);
        tagging_flags = flags;
        uint8_t first_rec[8];
        if (same && is_param(gs, FC_TACK_START)) f = i;
        if (same && read_rec(g1, first_rec) && is_sewing_point(g1) && (first_rec[1] & EA_MASK) == EA_OFFSET) f = i;
    }
    if (i != f) return 0;

    uint16_t start = 0;
    if (elem_group_start(o, &start) == ST_OK) {
        const int16_t before = pred(start);
        uint8_t feed[8];
        uint16_t ff = 0, fl = 0, sx = 0, sy = 0;
        if (is_feed_point(before) && read_rec(before, feed) && elem_stitch_range((uint16_t)before, &ff, &fl) == ST_OK) {
            stitch_sum_moves(ff, (int16_t)fl, &sx, &sy);
            if ((int16_t)sx != load_i16(feed + 4) || (int16_t)sy != load_i16(feed + 6)) return 0;
        }
    }
    const int16_t now = owner(i);
    if (now < 0 || elem_group_first_point((uint16_t)now, &g1) != ST_OK) return 0;
    uint8_t first_rec[8];
    uint16_t g1_first = 0;
    if (read_rec(g1, first_rec) && (first_rec[0] & EK_POINT_BIT) && (first_rec[1] & EA_MASK) == EA_OFFSET &&
        first_stitch_of(g1, &g1_first) == ST_OK && g1_first != i)
        return 0;
    const int16_t before_g1 = pred(g1);
    if (before_g1 >= 0 && is_param(before_g1, FC_TACK_START)) {
        const int16_t stroke = stroke_code_of((uint16_t)before_g1);
        if (stroke == 2 || stroke == 6) return 0;
    }
    if (elem_group_start(o, &start) != ST_OK) {
        *result = ST_CORRUPT;
        return 1;
    }
    *result = pred(start);
    if (*result < 0) *result = ST_CORRUPT;
    return 1;
}

// An element with an attribute is rewritten as plain passes and the stitches
// regenerated before the cut; one whose attribute has no expansion row is
// refused before anything changes.  0 or a status.
static int16_t expand_attribute(uint16_t o) {
    uint8_t rec[8];
    if (!read_rec(o, rec) || !(rec[0] & EK_POINT_BIT) || (rec[1] & EA_MASK) == 0) return 0;
    const expand_handler_row* row = expand_row_find(expand_handler_table, rec[1] & EA_MASK, rec[1] & EA_SEWN_LINK);
    if (row == nullptr) return ST_CORRUPT;
    uint16_t first = 0;
    if (first_stitch_of(o, &first) != ST_OK) return ST_CORRUPT;
    int16_t r = row->handler(o, first, row->sewn_link);
    if (r == 0) r = gen_rebuild_stitches();
    return r;
}

// After the cut: a start tack that no longer fits the element's first piece,
// or an end tack that no longer fits its last, becomes free stitches.  0 or a
// status; *at_once for the failed lookups that skip the parameter restore.
static int16_t refit_tacks(uint16_t first, uint16_t last, bool* at_once) {
    uint16_t tack = 0;
    *at_once = true;
    if (codepos_get(codepos_lead, FC_TACK_START & 0x1F, &tack) == ST_OK) {
        const int16_t o2 = owner(first);
        if (o2 < 0) return ST_NOT_FOUND;
        int16_t t = iso_tack_start_check((uint16_t)o2);
        if (t == ST_FAIL) t = iso_explode((uint16_t)o2);
        if (t != 0) {
            *at_once = false;
            return t;
        }
    }
    if (codepos_get(codepos_trail, FC_TACK_END & 0x1F, &tack) == ST_OK) {
        const int16_t o3 = owner(last);
        if (o3 < 0) return ST_NOT_FOUND;
        uint16_t g = 0;
        if (elem_group_last_point((uint16_t)o3, &g) != ST_OK) return ST_CORRUPT;
        int16_t t = iso_tack_end_check(g);
        if (t == ST_FAIL) t = iso_drop_trailing_codes(g);
        *at_once = false;
        return t;
    }
    *at_once = false;
    return 0;
}

static int16_t isolate(uint16_t i, bool for_split) {
    value_record_pending = 0;
    elements_changed = 1;
    codepos_reset(codepos_lead);
    codepos_reset(codepos_trail);
    const int count = pw_i(PW_STITCH_COUNT);
    if (i > count) return ST_NOT_FOUND;
    if (i == count) {
        int16_t t = elem_tail_refresh();
        uint8_t rec[8];
        if (!for_split && read_rec(t, rec)) {
            decoded_element d{};
            rec_decode(rec, &d);
            if (d.kind == SC_END || d.kind == SC_END_ALT) t = pred(t);
        }
        return t;
    }
    int16_t o = owner(i);
    if (o < 0) return ST_NOT_FOUND;
    if (is_function(o)) return pred(o);
    if (for_split) {
        int16_t shortcut = 0;
        if (split_shortcut((uint16_t)o, i, &shortcut)) return shortcut;
    }

    const int16_t expanded = expand_attribute((uint16_t)o);
    if (expanded != 0) return expanded;

    o = owner(i);
    if (o < 0) return ST_NOT_FOUND;
    if (is_function(o)) {
        edit_params_restore();
        return pred(o);
    }
    uint16_t lp = 0, run_first = 0, last = 0, first = 0;
    if (elem_group_last_point((uint16_t)o, &lp) != ST_OK) return ST_CORRUPT;
    const int16_t e = elem_at_or_before(lp, 1);
    if (e < 0 || elem_stitch_run_before((uint16_t)e, &run_first, &last) != ST_OK) return ST_CORRUPT;
    if (first_stitch_of((uint16_t)o, &first) != ST_OK) return ST_CORRUPT;

    int16_t result = iso_dispatch(iso_handler_table, (uint16_t)o, (int16_t)i);
    if (result >= 0) {
        bool at_once = false;
        const int16_t t = refit_tacks(first, last, &at_once);
        if (at_once) return t;
        if (t != 0) result = t;
    }
    if (result >= 0) {
        const int16_t now = owner(i);
        if (now < 0) return ST_NOT_FOUND;
        result = pred(now);
        if (result < 0) result = ST_NOT_FOUND;
    }
    edit_params_restore();
    return result;
}

int16_t iso_for_edit(uint16_t i) { return isolate(i, false); }

int16_t iso_for_split(uint16_t i) { return isolate(i, true); }

int16_t edit_split_pair(uint16_t a, uint16_t b, uint16_t* slot_a, uint16_t* slot_b) {
    int16_t r = iso_for_split(b);
    if (r < 0) return r;
    *slot_b = (uint16_t)r;
    elements_changed = 1;
    r = iso_for_split(a);
    if (r < 0) return r;
    *slot_a = (uint16_t)r;
    r = iso_for_split(b);
    if (r < 0) return r;
    *slot_b = (uint16_t)r;
    return 0;
}
