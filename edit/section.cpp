// section.cpp -- section operations that keep the rest of the pattern in
// place: one stitch in or a run out with a feed absorbing the move, a
// section reversed, a section replaced by the host's records.
//
// Invariant: a failure anywhere after the checks leaves the host's records,
// stitch table, tags and words 0 and 1 as the entry left them.  The feed
// compensation rewrites a record in its slot, so its two executors keep a
// copy of the element records; everything else writes fresh slots, undone by
// the transaction.  The range deletions take the section's '*' records with
// them and pay their values into the next value record, so the running sum
// after the section stays what it was.
#include "edit/section.h"

#include "edit/codes.h"
#include "edit/isolate.h"
#include "edit/stitch_edit.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/geo_base.h"
#include "generate/regen.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"

static bool is_record_slot(int32_t s) { return s > 0 && s < LIM_ELEMENTS; }

static bool is_needle_drop(uint8_t code) {
    const int c = code & SC_CODE_MASK;
    return c == SC_STITCH || c == SC_FEED || c == SC_FEED_END;
}

static bool is_feed_code(uint8_t code) {
    const int c = code & SC_CODE_MASK;
    return c == SC_FEED || c == SC_FEED_END;
}

static int16_t read_move(int16_t i, uint8_t* code, int16_t* dx, int16_t* dy) {
    uint16_t a = 0, b = 0;
    const int16_t read = stitch_read(i, code, &a, &b);
    *dx = (int16_t)a;
    *dy = (int16_t)b;
    return read;
}

static int16_t decoded_kind(int16_t slot, decoded_element* d) {
    uint8_t rec[8] = {};
    if (rec_read(slot, rec) != ST_OK) return -1;
    rec_decode(rec, d);
    return d->kind;
}

static void feed_record(int16_t dx, int16_t dy, uint8_t rec[8]) {
    rec_make_point(EK_POINT_BIT | EK_LINE, 0, 0, MAX_FEED_STEP, (uint16_t)dx, (uint16_t)dy, rec);
}

// A slot from an insertion is success; *pos moves to it.
static int16_t insert_at(uint16_t* pos, const uint8_t rec[8]) {
    const int16_t fresh = link_insert_after(rec, *pos);
    if (fresh < 0) return fresh;
    *pos = (uint16_t)fresh;
    return 0;
}

static int16_t insert_seam_end(uint16_t* pos) {
    uint8_t rec[8];
    rec_make_function(SC_SEAM_END, 0, 0, rec);
    return insert_at(pos, rec);
}

// ---- helpers ------------------------------------------------------------------------

// (dx, dy) off the feed at slot, written back into the slot; true when the
// move became (0, 0).
static bool take_off(int16_t slot, decoded_element* feed, int16_t dx, int16_t dy) {
    feed->dx = (int16_t)(feed->dx - dx);
    feed->dy = (int16_t)(feed->dy - dy);
    uint8_t rec[8] = {};
    rec_encode(feed, rec);
    rec_write(slot, rec);
    return feed->dx == 0 && feed->dy == 0;
}

int16_t sect_feed_compensate(uint16_t from, int16_t mode_a, int16_t mode_b, int16_t dx, int16_t dy) {
    decoded_element d{};
    if (mode_a == 1) {
        int32_t s = from;
        for (int steps = 0; mode_b == 1 && is_record_slot(s) && steps <= LIM_ELEMENTS; ++steps) {
            if (decoded_kind((int16_t)s, &d) == SC_FEED) {
                take_off((int16_t)s, &d, dx, dy);  // kept even at (0, 0)
                return 0;
            }
            s = link_find_prev((int16_t)s, 0);
        }
        const int16_t first = link_next(0);
        if (is_record_slot(first) && decoded_kind(first, &d) == SC_FEED) {
            return take_off(first, &d, dx, dy) ? link_delete((uint16_t)first) : 0;
        }
        uint16_t head = 0;
        uint8_t rec[8];
        feed_record((int16_t)-dx, (int16_t)-dy, rec);
        return insert_at(&head, rec);
    }
    if (mode_b != 1) return 0;
    int32_t s = from;
    for (int steps = 0; is_record_slot(s) && steps <= LIM_ELEMENTS; ++steps) {
        if (decoded_kind((int16_t)s, &d) == SC_FEED)
            return take_off((int16_t)s, &d, dx, dy) ? link_delete((uint16_t)s) : 0;
        s = link_next((int16_t)s);
    }
    return 0;
}

// True when a code-2 record stands after slot before the next point record.
static bool seam_end_follows(uint16_t slot) {
    int32_t s = link_next((int16_t)slot);
    for (int steps = 0; is_record_slot(s) && steps <= LIM_ELEMENTS; ++steps) {
        uint8_t rec[8] = {};
        rec_read((int16_t)s, rec);
        if (rec[0] & EK_POINT_BIT) return false;
        if (rec[0] == EK_CODE && rec[1] == SC_SEAM_END) return true;
        s = link_next((int16_t)s);
    }
    return false;
}

int16_t sect_code2_after_delete(uint16_t slot) {
    const int16_t next = elem_next(slot, 0);
    decoded_element d{};
    if (!is_record_slot(next) || decoded_kind(next, &d) != SC_FEED) return 0;
    if (elem_check_sewn_before(slot) != ST_OK) return 0;
    if (decoded_kind((int16_t)slot, &d) == 20 || seam_end_follows(slot)) return 0;
    return insert_seam_end(&slot);
}

int16_t sect_feed_insert(uint16_t* pos, int16_t dx, int16_t dy) {
    if (dx == 0 && dy == 0) return 0;
    if (elem_check_sewn_before(*pos) == ST_OK) {
        const int16_t r = insert_seam_end(pos);
        if (r != 0) return r;
    }
    uint8_t rec[8];
    feed_record(dx, dy, rec);
    return insert_at(pos, rec);
}

// ---- shared with the connections -------------------------------------------------------

int16_t sect_delete_after(uint16_t after, uint16_t last) {
    for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
        const int16_t n = link_next((int16_t)after);
        if (!is_record_slot(n) || link_delete((uint16_t)n) != ST_OK) return ST_CORRUPT;
        if (n == last) return 0;
    }
    return ST_CORRUPT;
}

int16_t sect_values_in(uint16_t first, uint16_t last, bool* found) {
    *found = false;
    int16_t sum = 0;
    int32_t s = first;
    for (int steps = 0; is_record_slot(s) && steps <= LIM_ELEMENTS; ++steps) {
        uint8_t rec[8] = {};
        rec_read((int16_t)s, rec);
        if (rec[0] == EK_CODE && rec[1] == FC_VALUE) {
            sum = (int16_t)(sum + (int8_t)rec[2]);
            *found = true;
        }
        if (s == last) break;
        s = link_next((int16_t)s);
    }
    return sum;
}

static struct {
    bool due;
    uint16_t after;
    int16_t value;
} payment;

void sect_pay_later(uint16_t after, int16_t value) {
    payment.due = true;
    payment.after = after;
    payment.value = value;
}

int16_t sect_exec(int16_t (*core)(), bool treat_open) {
    exec_a_enter(false);
    uint16_t closed = 0;
    core_open(&closed);
    if (treat_open) closed = 1;
    payment.due = false;
    int16_t status = core();
    // Found before the finish, which may take the record paid from out of
    // the list (a code 2 after a code 20).
    const int16_t target = status == 0 && payment.due ? dz_target(payment.after) : 0;
    status = edit_finish(status, closed);
    if (status == 0 && payment.due) status = dz_pay_back_to(target, payment.value, closed);
    payment.due = false;
    status = core_close(status, closed, false);
    if (status != 0) return exec_a_restore(status);
    exec_a_done();
    return 0;
}

// ---- one stitch in ----------------------------------------------------------------------

static int16_t insert_keep_rest() {
    const int16_t vx = pt_x(1), vy = pt_y(1);
    if (geo_hypot_f((float)vx, (float)vy) > max_stitch_length) return ST_TOO_LONG;
    const int16_t slot = iso_for_edit(pw(PW_RANGE_START));
    if (slot < 0) return slot;
    uint8_t code = 0;
    int16_t mx = 0, my = 0;
    int16_t status = read_move(pw_i(PW_RANGE_START), &code, &mx, &my);
    if (status != 0) return status;
    const int16_t mode = pw_i(PW_ADD_MODE);
    const uint16_t anchor = mode == 1 ? (uint16_t)slot : (uint16_t)link_next(slot);
    const bool sewing = pw(PW_NEW_KIND) == 1;
    uint8_t rec[8];
    if (sewing)
        rec_make_point(0xC8, 0, (uint8_t)pw(PW_NEW_FLAGS), (uint8_t)max_stitch_length, (uint16_t)vx, (uint16_t)vy, rec);
    else
        feed_record(vx, vy, rec);
    uint16_t pos = (uint16_t)slot;
    status = insert_at(&pos, rec);
    if (status == 0 && sewing && is_feed_code(code)) status = insert_seam_end(&pos);
    if (status != 0) return status;
    return sect_feed_compensate(anchor, mode, pw_i(PW_COMPENSATE), vx, vy);
}

int16_t exec_stitch_insert_keep_rest() {
    exec_a_enter(true);
    uint16_t closed = 0;
    core_open(&closed);
    const int16_t status = core_close(insert_keep_rest(), closed, true);
    if (status != 0) return exec_a_restore(status);
    exec_a_done();
    return 0;
}

// ---- a run out --------------------------------------------------------------------------

// The run's records out, its move into the next feed (word 36 = 1), a seam
// end where sewing now meets a feed.  *pred := the record before the run.
static int16_t delete_keep_rest(uint16_t* pred) {
    const int16_t first = pw_i(PW_RANGE_START);
    const int16_t past = (int16_t)(first + pw_i(PW_STITCH_N));
    uint16_t sx = 0, sy = 0;
    stitch_sum_moves((uint16_t)first, (int16_t)(past - 1), &sx, &sy);
    int16_t a = iso_for_edit((uint16_t)first);
    if (a < 0) return a;
    const int16_t b = iso_for_edit((uint16_t)past);
    if (b < 0) return b;
    const int16_t nb = link_next(b);
    a = iso_for_edit((uint16_t)first);
    if (a < 0) return a;
    *pred = (uint16_t)a;
    // a = b leaves nothing between them, which is right only for the end stitch.
    int16_t status = a == b ? (is_end_stitch(first) ? 0 : ST_CORRUPT) : sect_delete_after((uint16_t)a, (uint16_t)b);
    if (status != 0) return status;
    pw_set(PW_ADD_MODE, 0);
    status = sect_feed_compensate((uint16_t)nb, 0, pw_i(PW_COMPENSATE), (int16_t)-sx, (int16_t)-sy);
    if (status != 0) return status;
    // On the record before the run: the feed at nb may just have gone.
    return sect_code2_after_delete(*pred);
}

int16_t core_stitches_delete_keep_rest() {
    const int16_t first = pw_i(PW_RANGE_START);
    const int16_t past = (int16_t)(first + pw_i(PW_STITCH_N));
    uint16_t closed = 0;
    core_open(&closed);
    if (closed == 0 && past >= pw_i(PW_STITCH_COUNT)) closed = 1;  // the return is cut off with the run
    uint16_t paid = 0;
    stitch_sum_values((uint16_t)first, (int16_t)(past - 1), &paid);
    uint16_t pred = 0;
    int16_t status = delete_keep_rest(&pred);
    const int16_t target = status == 0 ? dz_target(pred) : 0;
    status = edit_finish(status, closed);
    if (status == 0) status = dz_pay_back_to(target, (int16_t)paid, closed);
    return core_close(status, closed, false);
}

int16_t exec_stitches_delete_keep_rest() {
    backup_stitches_save();
    backup_elements_save();
    saved_end_x = end_x;
    saved_end_y = end_y;
    const int16_t status = core_stitches_delete_keep_rest();
    if (status != 0) {
        backup_elements_restore();
        backup_stitches_restore();
        end_x = saved_end_x;
        end_y = saved_end_y;
        return err_map(status);
    }
    port_status_show(0, 0);
    if (pw_i(PW_CURSOR) > pw_i(PW_STITCH_COUNT)) pw_set(PW_CURSOR, pw(PW_STITCH_COUNT));
    geo_points_add(0, 0);
    return 0;
}

// ---- direction change -------------------------------------------------------------------

// The moves of the feed stitches right before stitch i (a code 27 only
// directly before it).
static void feeds_before(int16_t i, int16_t* fx, int16_t* fy) {
    for (int16_t j = (int16_t)(i - 1); j >= 0; --j) {
        uint8_t code = 0;
        int16_t dx = 0, dy = 0;
        if (read_move(j, &code, &dx, &dy) != ST_OK) return;
        const int c = code & SC_CODE_MASK;
        if (!(c == SC_FEED || (c == SC_FEED_END && j == i - 1))) return;
        *fx = (int16_t)(*fx + dx);
        *fy = (int16_t)(*fy + dy);
    }
}

// The moves of the feed run from stitch i: code 3 up to the first code 27.
static void feeds_from(int16_t i, int16_t* fx, int16_t* fy) {
    for (int16_t j = i; j < pw_i(PW_STITCH_COUNT); ++j) {
        uint8_t code = 0;
        int16_t dx = 0, dy = 0;
        if (read_move(j, &code, &dx, &dy) != ST_OK) return;
        const int c = code & SC_CODE_MASK;
        if (c != SC_FEED && c != SC_FEED_END) return;
        *fx = (int16_t)(*fx + dx);
        *fy = (int16_t)(*fy + dy);
        if (c == SC_FEED_END) return;
    }
}

static bool stitch_has_code(int16_t i, int c) {
    uint8_t code = 0;
    int16_t dx = 0, dy = 0;
    return i >= 0 && i < pw_i(PW_STITCH_COUNT) && read_move(i, &code, &dx, &dy) == ST_OK &&
           (code & SC_CODE_MASK) == c;
}

// One stitch of the reverse walk.  state: 1 sewing, 3 feed, 7 a dropped code 7.
struct reverse_walk {
    uint16_t pos;
    int16_t acc_x = 0, acc_y = 0;
    int state = 3;
    int end_code = 0;
};

static int16_t flush_feed(reverse_walk* w) {
    const int16_t r = sect_feed_insert(&w->pos, (int16_t)-w->acc_x, (int16_t)-w->acc_y);
    w->acc_x = w->acc_y = 0;
    return r;
}

static int16_t reverse_stitch(reverse_walk* w, int16_t i) {
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    int16_t r = stitch_read(i, &code, &a, &b);
    if (r != ST_OK) return r;
    const int c = code & SC_CODE_MASK;
    if (c == SC_FEED_END && (r = flush_feed(w)) != 0) return r;
    if (c == SC_FEED || c == SC_FEED_END) {
        if (w->state != 3) {
            if (stitch_has_code((int16_t)(i + 1), 20)) {
                // In front of the code 20: a seam end right after it would be dropped.
                uint16_t before = (uint16_t)link_find_prev((int16_t)w->pos, 0);
                r = insert_seam_end(&before);
            } else {
                r = insert_seam_end(&w->pos);
            }
            if (r != 0) return r;
        }
        w->acc_x = (int16_t)(w->acc_x + (int16_t)a);
        w->acc_y = (int16_t)(w->acc_y + (int16_t)b);
        w->state = 3;
        return 0;
    }
    if ((r = flush_feed(w)) != 0) return r;
    uint8_t rec[8];
    switch (c) {
        case SC_STITCH:
            rec_make_point(0xC8, 0, (uint8_t)(code & SC_SPEED_MASK), 200, (uint16_t)-(int16_t)a, (uint16_t)-(int16_t)b,
                           rec);
            w->state = 1;
            return insert_at(&w->pos, rec);
        case SC_SEAM_END: {
            const int16_t next = edit_next_needle_drop(i);
            return next >= 0 && stitch_has_code(next, SC_STITCH) ? insert_seam_end(&w->pos) : 0;
        }
        case 7:
            w->state = 7;
            return 0;
        case SC_END:
        case SC_END_ALT:
            w->end_code = c;
            return 0;
        default:
            rec_make_function((uint8_t)c, (uint8_t)a, (uint8_t)b, rec);
            return insert_at(&w->pos, rec);
    }
}

int16_t core_direction_change() {
    const int16_t first = pw_i(PW_RANGE_START), past = pw_i(PW_RANGE_END);
    uint16_t sx = 0, sy = 0, values = 0;
    stitch_sum_moves((uint16_t)first, (int16_t)(past - 1), &sx, &sy);
    stitch_sum_values((uint16_t)first, (int16_t)(past - 1), &values);
    uint16_t a = 0, b = 0;
    int16_t r = edit_split_pair((uint16_t)first, (uint16_t)past, &a, &b);
    if (r != 0) return r;
    if (a == b) return ST_CORRUPT;  // no record of the section's own to take out
    const int16_t n = link_next((int16_t)b);
    int16_t fx = (int16_t)sx, fy = (int16_t)sy;
    feeds_before(first, &fx, &fy);
    decoded_element d{};
    if (first > 0 && decoded_kind((int16_t)a, &d) == SC_FEED) {
        const int16_t p = link_find_prev((int16_t)a, 0);
        if (p < 0 || link_delete(a) != ST_OK) return ST_CORRUPT;
        a = (uint16_t)p;
    }
    sect_pay_later(a, (int16_t)values);
    if ((r = sect_feed_insert(&a, fx, fy)) != 0) return r;
    if ((r = sect_delete_after(a, b)) != 0) return r;
    reverse_walk w;
    w.pos = a;
    for (int16_t i = (int16_t)(past - 1); i >= first; --i)
        if ((r = reverse_stitch(&w, i)) != 0) return r;
    if ((r = flush_feed(&w)) != 0) return r;
    int16_t gx = (int16_t)sx, gy = (int16_t)sy;
    feeds_from(past, &gx, &gy);
    if (past < pw_i(PW_STITCH_COUNT) && is_record_slot(n) && decoded_kind(n, &d) == SC_FEED &&
        link_delete((uint16_t)n) != ST_OK)
        return ST_CORRUPT;
    if ((r = sect_feed_insert(&w.pos, gx, gy)) != 0) return r;
    if (w.end_code == 0) return 0;
    uint8_t rec[8];
    rec_make_function((uint8_t)w.end_code, 0, 0, rec);
    return insert_at(&w.pos, rec);
}

int16_t exec_direction_change() { return sect_exec(core_direction_change, false); }

// ---- section replace --------------------------------------------------------------------

static const uint8_t* replacement;  // the host's records, for the core

static void host_record(int k, uint8_t rec[8]) {
    for (int i = 0; i < 8; ++i) rec[i] = replacement[8 * k + i];
}

static bool is_sewn_point(const decoded_element& d, const uint8_t rec[8]) {
    return (rec[0] & EK_POINT_BIT) && d.kind == 1;
}

// Whether correcting the last new move keeps the rest in place: no
// attribute, no tack that ends away from its start, moves summing to the
// section's (a circle counting as none).
static bool adjustable(int16_t sx, int16_t sy) {
    int16_t rx = 0, ry = 0;
    for (int k = 1; k < pw_i(PW_POINT_COUNT); ++k) {
        uint8_t rec[8];
        host_record(k, rec);
        decoded_element d{};
        rec_decode(rec, &d);
        const bool sewn = is_sewn_point(d, rec);
        if (sewn && d.type == EK_CIRCLE) sx = sy = 0;
        if (sewn && d.attribute != 0) return false;
        if (sewn || ((rec[0] & EK_POINT_BIT) && d.kind == SC_FEED)) {
            rx = (int16_t)(rx + d.dx);
            ry = (int16_t)(ry + d.dy);
        }
        if (d.kind == FC_TACK_END && (d.end_mode == 2 || d.end_mode == 6)) return false;
        if (d.kind == FC_OVERLAP && (d.overlap_mode == 2 || d.overlap_mode == 6)) return false;
    }
    return rx == sx && ry == sy;
}

static bool first_host_record_is_feed() {
    const int count = pw_i(PW_POINT_COUNT);
    if (count < 2) return false;
    uint8_t rec[8];
    host_record(1, rec);
    if (rec[0] == EK_CODE && rec[1] == FC_TACK_START) {
        if (count < 3) return false;
        host_record(2, rec);
    }
    decoded_element d{};
    rec_decode(rec, &d);
    return (rec[0] & EK_POINT_BIT) && d.kind == SC_FEED;
}

static int16_t chain_seam_end(uint16_t* pos) {
    uint8_t rec[8];
    rec_make_function(SC_SEAM_END, 0, 0, rec);
    return link_chain_after(pos, rec);
}

static void end_position(int16_t* x, int16_t* y) {
    uint16_t ex = 0, ey = 0;
    stitch_sum_moves(0, (int16_t)(pw_i(PW_STITCH_COUNT) - 1), &ex, &ey);
    *x = (int16_t)ex;
    *y = (int16_t)ey;
}

// T - U into the last point record among the count records ending at p.
static void correct_last_move(uint16_t p, int count, int16_t dx, int16_t dy) {
    int32_t s = p;
    for (int k = 0; k < count && is_record_slot(s); ++k) {
        uint8_t rec[8] = {};
        rec_read((int16_t)s, rec);
        decoded_element d{};
        rec_decode(rec, &d);
        if ((rec[0] & EK_POINT_BIT) && (d.kind == 1 || d.kind == SC_FEED)) {
            store_i16(rec + 4, (int16_t)(load_i16(rec + 4) + dx));
            store_i16(rec + 6, (int16_t)(load_i16(rec + 6) + dy));
            rec_write((int16_t)s, rec);
            return;
        }
        s = link_find_prev((int16_t)s, 0);
    }
}

static int16_t section_replace() {
    const int16_t first = pw_i(PW_RANGE_START), past = pw_i(PW_RANGE_END);
    const int count = pw_i(PW_POINT_COUNT);
    int16_t tx = 0, ty = 0;
    end_position(&tx, &ty);
    uint16_t sx = 0, sy = 0, values = 0;
    stitch_sum_moves((uint16_t)first, (int16_t)(past - 1), &sx, &sy);
    stitch_sum_values((uint16_t)first, (int16_t)(past - 1), &values);
    const bool keeps_end = adjustable((int16_t)sx, (int16_t)sy);
    uint16_t a = 0, b = 0;
    int16_t r = edit_split_pair((uint16_t)first, (uint16_t)past, &a, &b);
    if (r != 0) return r;
    if (a == b) return ST_CORRUPT;
    const int16_t n = link_next((int16_t)b);
    if ((r = sect_delete_after(a, b)) != 0) return r;
    if (first_host_record_is_feed() && elem_check_sewn_before(a) == ST_OK && (r = chain_seam_end(&a)) != 0) return r;
    uint16_t p = a;
    for (int k = 1; k < count; ++k) {
        uint8_t rec[8];
        host_record(k, rec);
        if ((r = link_chain_after(&p, rec)) != 0) return r;
    }
    link_set_next((int16_t)p, n);
    if ((r = gen_rebuild_stitches()) != 0) return r;
    int16_t ux = 0, uy = 0;
    end_position(&ux, &uy);
    decoded_element d{};
    if (ux == tx && uy == ty) {
        const int16_t next_point = (uint16_t)n == LINK_END ? -1 : elem_at_or_after((uint16_t)n, 0);
        const bool feed_next = is_record_slot(next_point) && decoded_kind(next_point, &d) == SC_FEED;
        if (elem_check_sewn_before(p) == ST_OK && feed_next) {
            if ((r = chain_seam_end(&p)) != 0) return r;
            link_set_next((int16_t)p, n);
        }
    } else if (keeps_end) {
        correct_last_move(p, count - 1, (int16_t)(tx - ux), (int16_t)(ty - uy));
    } else {
        if (elem_check_sewn_before(p) == ST_OK && (r = chain_seam_end(&p)) != 0) return r;
        uint8_t rec[8];
        feed_record((int16_t)(tx - ux), (int16_t)(ty - uy), rec);
        if ((r = link_chain_after(&p, rec)) != 0) return r;
        link_set_next((int16_t)p, n);
    }
    sect_pay_later(p, (int16_t)values);
    return 0;
}

int16_t exec_section_replace(const uint8_t* host_records) {
    replacement = host_records;
    const int16_t status = sect_exec(section_replace, false);
    replacement = nullptr;
    return status;
}

// ---- exports ----------------------------------------------------------------------------

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

// Word 14 for the insertion.  Mode 1: right after the last needle drop at
// or before the cursor, entry 1 negated; false (word 14 := 0, nothing to
// insert) when there is none but needle drops follow.  Otherwise a code
// cursor moves on to the next needle drop.
static bool place_cursor_for_insert() {
    const int16_t cursor = pw_i(PW_RANGE_START);
    if (pw_i(PW_ADD_MODE) == 1) {
        if (stitch_find_feed_fwd((uint16_t)cursor) >= 0 || stitch_find_code_fwd((uint16_t)cursor, SC_STITCH) >= 0) {
            const int16_t p = edit_prev_needle_drop((int16_t)(cursor + 1));
            if (p < 0) {
                pw_set(PW_RANGE_START, 0);
                return false;
            }
            if (p < cursor) pw_set(PW_RANGE_START, (uint16_t)(p + 1));
        }
        pt_set(1, (int16_t)-pt_x(1), (int16_t)-pt_y(1));
        return true;
    }
    uint8_t code = 0;
    int16_t dx = 0, dy = 0;
    if (read_move(cursor, &code, &dx, &dy) == ST_OK && !is_needle_drop(code)) {
        const int16_t next = edit_next_needle_drop(cursor);
        if (next >= 0) pw_set(PW_RANGE_START, (uint16_t)next);
    }
    return true;
}

extern "C" {

int16_t VRN_CALL pgx_1stadd(void* stitches, void* tags, void* elements, void* points, void* params) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;  // unsigned: no negative index
    const int16_t kind = pw_i(PW_NEW_KIND);
    if (kind != 1 && kind != SC_FEED) return kind < 1 ? API_BELOW_RANGE : API_ABOVE_RANGE;
    if (!place_cursor_for_insert()) return api_leave(0);
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    pw_set(PW_POINT_COUNT, 1);
    return api_leave(exec_stitch_insert_keep_rest());
}

int16_t VRN_CALL pgx_stdel(void* stitches, void* tags, void* elements, void* points, void* params) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if (pw_i(PW_STITCH_N) > (int16_t)(pw_i(PW_STITCH_COUNT) - pw_i(PW_RANGE_START))) return API_ABOVE_RANGE;
    if (pw_i(PW_STITCH_N) < 1) return API_BELOW_RANGE;
    return api_leave(exec_stitches_delete_keep_rest());
}

int16_t VRN_CALL pgx_direcchng(void* stitches, void* tags, void* elements, void* points, void* params) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if (pw(PW_RANGE_END) == pw(PW_STITCH_COUNT)) pw_set(PW_RANGE_END, (uint16_t)(pw(PW_STITCH_COUNT) - 1));
    if (pw_i(PW_RANGE_END) <= pw_i(PW_RANGE_START)) return API_RANGE_ORDER;
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if (pw(PW_RANGE_END) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    return api_leave(exec_direction_change());
}

int16_t VRN_CALL pgx_kukan_mod(void* stitches, void* tags, void* elements, void* points, void* params,
                               const void* records) {
    const int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    if (pw(PW_RANGE_START) > pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if (pw(PW_RANGE_END) > pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    if (pw_i(PW_RANGE_END) <= pw_i(PW_RANGE_START)) return API_RANGE_ORDER;
    // Word 5 counts the host's records (record 0 unused): at most a full table.
    if (pw_i(PW_POINT_COUNT) < 1) return API_BELOW_RANGE;
    if (pw_i(PW_POINT_COUNT) > LIM_ELEMENTS) return API_ABOVE_RANGE;
    if (records == nullptr && pw_i(PW_POINT_COUNT) > 1) return API_FAILED;
    return api_leave(exec_section_replace((const uint8_t*)records));
}
}
