// expand_pass.cpp -- the handlers that rewrite an element with multiple
// stitching or an offset as plain elements: one point-record chain per
// pass, explicit link records between the passes, copies of the element's
// parameter records around each pass.
//
// Invariant: the link moves are read from the stitches of the current
// regeneration, so the regenerated records put every needle point where the
// generator put it.  Old records are unlinked, never overwritten, except
// the ' ' copies and pass records this expansion wrote itself.
#include "edit/expand_pass.h"

#include <cstring>

#include "edit/attr.h"
#include "edit/expand.h"
#include "edit/pass_geom.h"
#include "frame/host.h"
#include "generate/geometry.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

int16_t pass_pitch;
uint8_t pass_is_offset;

// ---- stitch-level helpers ---------------------------------------------------

int16_t expand_start_tack_sum(uint16_t stitch, int16_t* dx, int16_t* dy) {
    *dx = 0;
    *dy = 0;
    for (int i = stitch; i < pw(PW_STITCH_COUNT) && i < LIM_STITCHES; ++i) {
        if ((load_u16(host_tags + 2 * i) & TAG_START_TACK) == 0) break;  // bit 15 not looked at
        uint8_t code;
        uint16_t a, b;
        const int16_t r = stitch_read_plain((int16_t)i, &code, &a, &b);
        if (r != ST_OK) return r;
        *dx = (int16_t)(*dx + (int16_t)a);
        *dy = (int16_t)(*dy + (int16_t)b);
    }
    return -1;
}

int16_t expand_code0_side_toggle(uint16_t slot) {
    int s = slot;
    for (int steps = 0; s > 0 && steps <= element_capacity; ++steps) {
        uint8_t rec[8];
        if (s >= element_capacity || rec_read((int16_t)s, rec) != ST_OK) break;
        const bool point = (rec[0] & EK_POINT_BIT) != 0;
        const bool function = rec[0] == EK_CODE && (rec[1] & 0xE0) == 0;
        if (point || function) break;
        if (rec[0] == EK_CODE && rec[1] == FC_PARAMS) {
            if (rec[5] == 0 || rec[5] == 1) {
                rec[5] ^= 1;
                rec_write((int16_t)s, rec);
            }
            break;
        }
        s = link_find_prev((int16_t)s, 0);
    }
    return -1;
}

// ---- what the handlers share ----------------------------------------------------

static bool is_point_rec(const uint8_t r[8]) { return (r[0] & EK_POINT_BIT) != 0; }
static bool is_function_rec(const uint8_t r[8]) { return r[0] == EK_CODE && (r[1] & 0xE0) == 0; }

static int16_t add16(int16_t a, int16_t b) { return (int16_t)(uint16_t)((uint16_t)a + (uint16_t)b); }

static int16_t stitch_code(int i, uint8_t* code) {
    uint16_t a, b;
    const int16_t r = stitch_read_plain((int16_t)i, code, &a, &b);
    *code &= SC_CODE_MASK;
    return r;
}

static bool is_feed_code(uint8_t code) { return code == SC_FEED || code == SC_FEED_END; }

static bool is_start_tack(int i) {
    return i >= 0 && i < pw(PW_STITCH_COUNT) && i < LIM_STITCHES &&
           (load_u16(host_tags + 2 * i) & (TAG_START_TACK | TAG_END_TACK)) == TAG_START_TACK;
}

// The element's own ' ' record: the record right after its final point when
// it is one, else -1.  A later element's ' ' record is never taken.
static int16_t own_params(uint16_t slot) {
    int s = slot;
    for (int k = 0; k < LIM_POINTS; ++k) {
        uint8_t r[8];
        if (s < 1 || s >= element_capacity || rec_read((int16_t)s, r) != ST_OK || !is_point_rec(r)) return -1;
        const int16_t next = link_next((int16_t)s);
        if ((r[1] & EA_MARK_MASK) == EA_MARK_LAST) {
            const int16_t found = attr_record_find_next((int16_t)slot);
            return found >= 0 && found == next ? found : -1;
        }
        if (next <= 0) return -1;
        s = next;
    }
    return -1;
}

// pass_pitch from the element's first point record and its own ' ' record.
static void set_pass_pitch(const uint8_t first_rec[8], int16_t params) {
    uint8_t p[8];
    if (params >= 0 && (first_rec[0] & EK_ZIGZAG_BIT) && rec_read(params, p) == ST_OK)
        pass_pitch = p[7];
    else
        pass_pitch = first_rec[3];
}

static int16_t chain_record(uint16_t* pos, const uint8_t rec[8]) { return link_chain_after(pos, rec); }

static void make_feed_link(int16_t dx, int16_t dy, uint8_t rec[8]) {
    rec_make_point(0x88, 0x00, 0x00, MAX_FEED_STEP, (uint16_t)dx, (uint16_t)dy, rec);
}

static const uint8_t code2_record[8] = {EK_CODE, SC_SEAM_END, 0, 0, 0, 0, 0, 0};

// A pass writer's failure: -33 stays what it is, anything else is -1.
static int16_t pass_failure(int16_t r) { return r == ST_ELEMENTS_FULL ? r : ST_FAIL; }

// ---- multiple stitching ----------------------------------------------------------

struct multi_state {
    uint16_t first;     // F
    uint16_t last;      // L
    bool feed_linked;
    bool odd_tack;
    bool back;
    int s;              // the running stitch
};

// The shift an odd-stroke start tack leaves at stitch s, added to *m.
static void add_tack_shift(int s, int16_t* mx, int16_t* my) {
    int16_t tx = 0, ty = 0;
    if (s >= 0 && expand_start_tack_shift((uint16_t)s, &tx, &ty) == -1) {
        *mx = add16(*mx, tx);
        *my = add16(*my, ty);
    }
}

// The feed run at or after from and up to the element's last stitch:
// *f its first stitch, *after the first non-feed after it.  false: none.
static bool feed_run(const multi_state& m, int from, int* f, int* after) {
    const int16_t feed = stitch_find_feed_fwd((uint16_t)from);
    if (feed < 0 || feed > m.last) return false;
    int16_t past = stitch_find_nonfeed_fwd((uint16_t)feed);
    if (past < 0) past = (int16_t)pw(PW_STITCH_COUNT);
    *f = feed;
    *after = past;
    return true;
}

static int next_start_tack(int from, int before) {
    for (int k = from; k < before; ++k)
        if (is_start_tack(k)) return k;
    return -1;
}

// The move the generator made between pass j - 1 and pass j.
static int16_t link_move(multi_state* m, int j, int16_t* mx, int16_t* my) {
    *mx = *my = 0;
    if (m->feed_linked) {
        int f, past;
        if (feed_run(*m, m->s, &f, &past)) {
            if (j == 2) {
                uint8_t code = 0;
                const bool before_not_feed = m->first == 0 || (stitch_code(m->first - 1, &code) == ST_OK && !is_feed_code(code));
                int16_t tx, ty;
                int f2, past2;
                if (before_not_feed && expand_start_tack_shift((uint16_t)past, &tx, &ty) == -1 &&
                    feed_run(*m, past, &f2, &past2)) {
                    f = f2;  // that run belongs to the first pass's start tack
                    past = past2;
                }
            }
            uint16_t sx, sy;
            const int16_t r = stitch_sum_moves((uint16_t)f, (int16_t)(past - 1), &sx, &sy);
            if (r != ST_OK) return r;
            *mx = (int16_t)sx;
            *my = (int16_t)sy;
            m->s = past;
        }
    } else if (m->odd_tack && (m->back || j > 2)) {
        int s = m->s;
        if (m->back) {
            const int k = next_start_tack(s, m->last + 1);
            if (k >= 0) s = k;
        }
        int past = s;
        while (is_start_tack(past)) ++past;
        const int k = next_start_tack(past, m->last);
        if (k >= 0) m->s = k;
        else m->s = s;
    }
    add_tack_shift(m->s, mx, my);
    return ST_OK;
}

// The link record(s) before a pass: one sewn link, or a code 2 after a
// sewing point and a feed link.
static int16_t write_link(uint16_t* pos, uint8_t variant, const uint8_t first_rec[8], int16_t mx, int16_t my) {
    uint8_t rec[8];
    if (variant == EA_SEWN_LINK) {
        rec_make_point(0xC8, 0x00, first_rec[2], first_rec[3], (uint16_t)mx, (uint16_t)my, rec);
        return chain_record(pos, rec);
    }
    if (elem_check_sewn_before(*pos) == ST_OK) {
        const int16_t r = chain_record(pos, code2_record);
        if (r != ST_OK) return r;
    }
    make_feed_link(mx, my, rec);
    return chain_record(pos, rec);
}

static int16_t multi_passes(uint16_t slot, uint16_t first, uint8_t variant, bool back) {
    multi_state m{first, 0, false, false, back, first};
    uint16_t last_slot = 0;
    int16_t r = elem_chain_end(slot, &last_slot, &m.last);
    if (r != ST_OK) return r;

    // Feed-linked: a feed follows the element's leading feeds and code 2.
    int i = first;
    for (uint8_t code; i <= m.last; ++i) {
        if ((r = stitch_code(i, &code)) != ST_OK) return r;
        if (!is_feed_code(code) && code != SC_SEAM_END) break;
    }
    for (uint8_t code; i <= m.last && !m.feed_linked; ++i) {
        if ((r = stitch_code(i, &code)) != ST_OK) return r;
        m.feed_linked = is_feed_code(code);
    }

    codepos_reset(codepos_lead);
    codepos_reset(codepos_trail);
    uint16_t out;
    codepos_scan_back((int16_t)slot, codepos_lead, &out);
    uint16_t tack;
    uint8_t t[8];
    if (codepos_get(codepos_lead, FC_TACK_START & 0x1F, &tack) == ST_OK && rec_read((int16_t)tack, t) == ST_OK)
        m.odd_tack = t[0] == EK_CODE && t[1] == FC_TACK_START && (t[2] == 2 || t[2] == 6);

    uint8_t first_rec[8], tmpl[8];
    if (rec_read((int16_t)slot, first_rec) != ST_OK) return ST_CORRUPT;
    std::memcpy(tmpl, first_rec, 8);
    tmpl[1] &= (uint8_t)(EA_SEWN_LINK | EA_MARK_MASK);
    set_pass_pitch(first_rec, own_params(slot));
    pass_is_offset = 0;

    int16_t step, n;
    uint16_t count, after;
    r = expand_points_collect(slot, &step, &count, &n, &after);
    if (r < 0) return r;
    uint16_t pos = (uint16_t)r;

    for (int j = 2; j <= count; ++j) {
        int16_t mx = 0, my = 0;
        if (m.feed_linked || m.odd_tack) {
            if ((r = link_move(&m, j, &mx, &my)) != ST_OK) return r;
        }
        if ((mx != 0 || my != 0) && (r = write_link(&pos, variant, first_rec, mx, my)) != ST_OK) return r;
        if ((r = codepos_reinsert_all(&pos, codepos_lead)) != ST_OK) return r;
        const int16_t distance = (int16_t)(uint16_t)((j - 1) * step);
        const bool reversed = back && j % 2 == 0;
        r = reversed ? expand_pass_reverse(&pos, tmpl, distance, n) : expand_pass_forward(&pos, tmpl, distance, n);
        if (r != 0) return pass_failure(r);
        if ((r = codepos_reinsert_all(&pos, codepos_trail)) != ST_OK) return r;
        if (reversed) expand_code0_side_toggle(pos);
        geo_points_restore((int16_t)(n + 1));
    }
    link_set_next((int16_t)pos, (int16_t)after);
    return ST_OK;
}

int16_t expand_multi_same(uint16_t slot, uint16_t first, uint8_t variant) {
    return multi_passes(slot, first, variant, false);
}

int16_t expand_multi_back_forth(uint16_t slot, uint16_t first, uint8_t variant) {
    return multi_passes(slot, first, variant, true);
}

int16_t expand_sewn_flag_clear(uint16_t* slot, uint16_t* first) {
    int s = *slot;
    for (int k = 0;; ++k) {
        uint8_t rec[8];
        if (k >= LIM_POINTS - 1 || s < 1 || s >= element_capacity || rec_read((int16_t)s, rec) != ST_OK ||
            !is_point_rec(rec))
            return ST_CORRUPT;
        const int16_t next = link_next((int16_t)s);
        rec[1] &= (uint8_t)~EA_SEWN_LINK;
        const int16_t fresh = link_replace(rec, (uint16_t)s);
        if (fresh < 0) return fresh;
        if (k == 0) *slot = (uint16_t)fresh;
        if ((rec[1] & EA_MARK_MASK) == EA_MARK_LAST) break;
        if (next <= 0) return ST_CORRUPT;
        s = next;
    }
    int16_t r = gen_rebuild_stitches();
    if (r != ST_OK) return r;
    uint16_t f, l;
    if ((r = elem_stitch_range(*slot, &f, &l)) != ST_OK) return r;
    *first = f;
    return ST_OK;
}

int16_t expand_multi_same_sewn(uint16_t slot, uint16_t first, uint8_t) {
    const int16_t r = expand_sewn_flag_clear(&slot, &first);
    if (r != ST_OK) return r;
    return expand_multi_same(slot, first, EA_SEWN_LINK);
}

int16_t expand_multi_back_forth_sewn(uint16_t slot, uint16_t first, uint8_t) {
    const int16_t r = expand_sewn_flag_clear(&slot, &first);
    if (r != ST_OK) return r;
    return expand_multi_back_forth(slot, first, EA_SEWN_LINK);
}

// ---- offset -----------------------------------------------------------------------

static int16_t predecessor(int16_t s) {
    if (s <= 1) return 0;
    const int16_t p = link_find_prev(s, 0);
    return p < 0 ? 0 : p;
}

// A function record stands between the record from and the record to.
static bool function_between(int16_t from, int16_t to) {
    int s = link_next(from);
    for (int k = 0; s > 0 && s < element_capacity && s != to && k <= element_capacity; ++k) {
        uint8_t r[8];
        if (rec_read((int16_t)s, r) != ST_OK) return true;
        if (is_function_rec(r)) return true;
        s = link_next((int16_t)s);
    }
    return false;
}

// The lead-in from a previous element that is no feed: the approach feed's
// moves (and an odd start tack's shift) as a feed link after *q.
static int16_t lead_in_new(uint16_t slot, uint16_t first, int16_t* q) {
    const int16_t f = stitch_find_feed_fwd(first);
    uint16_t own_first, own_last;
    if (f < 0 || elem_stitch_range(slot, &own_first, &own_last) != ST_OK || f > own_last) return ST_OK;  // not its own
    int16_t past = stitch_find_nonfeed_fwd((uint16_t)f);
    if (past < 0) past = (int16_t)pw(PW_STITCH_COUNT);
    uint16_t sx, sy;
    int16_t r = stitch_sum_moves((uint16_t)f, (int16_t)(past - 1), &sx, &sy);
    if (r != ST_OK) return r;
    int16_t mx = (int16_t)sx, my = (int16_t)sy;
    add_tack_shift(past, &mx, &my);
    if (mx == 0 && my == 0) return ST_OK;
    uint8_t qr[8];
    const bool after_code20 = rec_read(*q, qr) == ST_OK && is_function_rec(qr) && (qr[1] & SC_CODE_MASK) == 20;
    if (elem_check_sewn_before((uint16_t)*q) == ST_OK && !after_code20) {
        if ((r = link_insert_after(code2_record, (uint16_t)*q)) < 0) return r;
        *q = r;
    }
    uint8_t feed[8];
    make_feed_link(mx, my, feed);
    if ((r = link_insert_after(feed, (uint16_t)*q)) < 0) return r;
    *q = r;
    return ST_OK;
}

// The lead-in merged with the feed before the element: the feed carries the
// whole approach, or goes (with a code 2 right before it) when that is
// nothing.
static int16_t lead_in_merged(int16_t feed_slot, uint16_t first, bool tack_sum) {
    int16_t mx = 0, my = 0;
    uint16_t ff, fl, sx, sy;
    if (elem_stitch_range((uint16_t)feed_slot, &ff, &fl) == ST_OK &&
        stitch_sum_moves(ff, (int16_t)fl, &sx, &sy) == ST_OK) {
        mx = (int16_t)sx;
        my = (int16_t)sy;
    }
    if (tack_sum) {
        int16_t tx, ty;
        const int16_t r = expand_start_tack_sum(first, &tx, &ty);
        if (r != -1) return r;
        mx = add16(mx, tx);
        my = add16(my, ty);
    } else {
        const int16_t body = stitch_find_nonfeed_fwd(first);
        add_tack_shift(body, &mx, &my);
    }
    if (mx != 0 || my != 0) {
        uint8_t feed[8];
        make_feed_link(mx, my, feed);
        const int16_t r = link_replace(feed, (uint16_t)feed_slot);
        return r < 0 ? r : ST_OK;
    }
    const int16_t before = predecessor(feed_slot);
    if (link_delete((uint16_t)feed_slot) != ST_OK) return ST_FAIL;
    uint8_t b[8];
    if (before > 0 && rec_read(before, b) == ST_OK && is_function_rec(b) && (b[1] & SC_CODE_MASK) == SC_SEAM_END &&
        link_delete((uint16_t)before) != ST_OK)
        return ST_FAIL;
    return ST_OK;
}

static int16_t offset_pass(uint16_t slot, uint16_t first, bool keep_attribute) {
    const int16_t prev = elem_prev(slot, 0);
    if (prev < 0) return ST_CORRUPT;
    bool prev_is_feed = false;
    if (prev > 0) {
        uint8_t p[8];
        if (rec_read(prev, p) != ST_OK) return ST_CORRUPT;
        prev_is_feed = is_point_rec(p) && (p[0] & EK_SEWN_BIT) == 0 && !function_between(prev, (int16_t)slot);
    }

    codepos_reset(codepos_lead);
    uint16_t out;
    codepos_scan_back((int16_t)slot, codepos_lead, &out);
    int16_t q = predecessor((int16_t)slot);
    uint8_t qr[8];
    if (q > 0 && rec_read(q, qr) == ST_OK && qr[0] == EK_CODE && qr[1] == FC_TACK_START) q = predecessor(q);

    uint8_t first_rec[8], tmpl[8];
    if (rec_read((int16_t)slot, first_rec) != ST_OK) return ST_CORRUPT;
    std::memcpy(tmpl, first_rec, 8);
    tmpl[1] &= (uint8_t)(EA_SEWN_LINK | EA_MARK_MASK);
    const int16_t params = own_params(slot);
    uint16_t distance = 0, side = 0;
    if (params >= 0) attr_distance_get(params, &distance, &side);
    set_pass_pitch(first_rec, params);
    pass_is_offset = 1;

    int16_t r;
    if (distance != 0) {
        r = prev_is_feed ? lead_in_merged(prev, first, keep_attribute) : lead_in_new(slot, first, &q);
        if (r != ST_OK) return r;
    }

    // The pass goes after the '$' record, else after whatever now stands
    // right before the element; nothing between is relinked.
    const int16_t write_after = link_find_prev((int16_t)slot, 0);
    if (write_after < 0) return ST_FAIL;
    int16_t signed_distance, n;
    uint16_t count, after;
    r = expand_points_collect_unlink(slot, &signed_distance, &count, &n, &after);
    if (r < 0) return r;
    uint16_t pos = (uint16_t)write_after;
    r = keep_attribute ? expand_pass_with_attr(&pos, tmpl, signed_distance, n, EA_OFFSET)
                       : expand_pass_forward(&pos, tmpl, signed_distance, n);
    if (r != 0) return pass_failure(r);
    link_set_next((int16_t)pos, (int16_t)after);
    if (!keep_attribute) return ST_OK;

    uint8_t a[8];
    const bool params_follow = after != LINK_END && rec_read((int16_t)after, a) == ST_OK && a[0] == EK_CODE &&
                               a[1] == FC_PARAMS;
    if (!params_follow) {
        const uint8_t empty_params[8] = {EK_CODE, FC_PARAMS, 0, 0, 0, 0, 0, 0};
        if ((r = link_insert_after(empty_params, pos)) < 0) return r;
    }
    return after == LINK_END ? EXPAND_END : (int16_t)after;
}

int16_t expand_offset(uint16_t slot, uint16_t first) { return offset_pass(slot, first, false); }

int16_t expand_offset_code0(uint16_t slot, uint16_t first) { return offset_pass(slot, first, true); }
