// tack.cpp -- tack and overlap stitching over a section of stitch records.
//
// A run repeats n records of the section: forward with their moves, or
// backward in reverse order with negated moves; every copy keeps its source's
// code byte.  A start tack is written behind the section and then moved in
// front of it: the staged records wait in the step table's storage while the
// section moves up, and the approach feeds its feed replaces are dropped.
// End tacks and overlaps are simply appended.
//
// Invariant: nothing here touches a record or tag outside 0 .. capacity-1,
// the parking never outgrows the step table's 4096 entries, and a '*' value
// held back over a start tack goes to the tack's first sewing stitch; no
// copy or tack record carries any other value.
#include "generate/tack.h"

#include <algorithm>
#include <cstring>

#include "frame/host.h"
#include "generate/arc.h"
#include "generate/generators.h"
#include "generate/pitch.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

// ---- helpers --------------------------------------------------------------

// Tack and overlap counts are the signed byte 3 of their records.
static int signed_count(int16_t count) { return (int8_t)(uint8_t)(count & 0xFF); }

static bool is_feed(uint8_t code) {
    int c = code & SC_CODE_MASK;
    return c == SC_FEED || c == SC_FEED_END;
}

static int16_t read_move(int i, uint8_t* code, int16_t* dx, int16_t* dy) {
    uint16_t a, b;
    int16_t st = stitch_read((int16_t)i, code, &a, &b);
    *dx = (int16_t)a;
    *dy = (int16_t)b;
    return st;
}

static int16_t negate(int16_t v) { return (int16_t)(-(int)v); }

// One run over the n records from src on, written at *out and on; each
// record written is marked with `mark` and counted in *out.
static int16_t write_run(int src, int n, bool backward, int* out, uint16_t mark) {
    for (int k = 0; k < n; ++k) {
        uint8_t code;
        int16_t dx, dy;
        int16_t st = read_move(backward ? src + n - 1 - k : src + k, &code, &dx, &dy);
        if (st != ST_OK) return st;
        if (backward) {
            dx = negate(dx);
            dy = negate(dy);
        }
        st = stitch_write_unchecked((uint16_t)*out, code, (uint16_t)dx, (uint16_t)dy);
        if (st != ST_OK) return st;
        if (mark == TAG_START_TACK)
            tag_mark_start_tack((int16_t)*out);
        else
            tag_mark_end_tack((uint16_t)*out);
        ++*out;
    }
    return ST_OK;
}

// ---- parking --------------------------------------------------------------

// Two step entries per staged record: {code | value << 8, dx}, {dy, tag}.
static const int kParkRecords = LIM_STEPS / 2;

static void park(int k, int i) {
    const uint8_t* p = host_stitches + 6 * i;
    step_table[2 * k] = {(int16_t)(p[0] | p[1] << 8), load_i16(p + 2)};
    step_table[2 * k + 1] = {load_i16(p + 4), load_i16(host_tags + 2 * i)};
}

static void unpark(int k, int i) {
    uint8_t* p = host_stitches + 6 * i;
    const uint16_t head = (uint16_t)step_table[2 * k].dx;
    p[0] = (uint8_t)head;
    p[1] = (uint8_t)(head >> 8);
    store_i16(p + 2, step_table[2 * k].dy);
    store_i16(p + 4, step_table[2 * k + 1].dx);
    store_i16(host_tags + 2 * i, step_table[2 * k + 1].dy);
}

// The approach feeds before `first` that the start tack's feed replaced:
// feeds back from first-1 carrying the tag of record first-1.
static int merged_feeds_before(int first) {
    if (first <= 0) return 0;
    const int16_t run_tag = tag_get((int16_t)(first - 1));
    int back = 0;
    for (int i = first - 1; i >= 0; --i) {
        if (!is_feed(host_stitches[6 * i]) || tag_get((int16_t)i) != run_tag) break;
        ++back;
    }
    return back;
}

// ---- run writers ----------------------------------------------------------

// Runs end backward, so the needle comes back to the section's start.
int16_t tack_write_start(int16_t n, int16_t runs, int16_t first, int16_t dst, int16_t* written) {
    int out = dst;
    int16_t st = ST_OK;
    for (int left = n > 0 ? runs : 0; left > 0 && st == ST_OK; --left) {
        if (left % 2 == 0) {
            st = write_run(first, n, false, &out, TAG_START_TACK);
            --left;
        }
        if (st == ST_OK) st = write_run(first, n, true, &out, TAG_START_TACK);
    }
    *written = (int16_t)(out - dst);
    return st;
}

// Runs begin backward from the section's end, alternating.
int16_t tack_write_end(int16_t n, int16_t runs, int16_t last, int16_t dst, int16_t* written) {
    int out = dst;
    int16_t st = ST_OK;
    for (int k = 1; n > 0 && k <= runs && st == ST_OK; ++k)
        st = write_run(last - n + 1, n, k % 2 == 1, &out, TAG_END_TACK);
    *written = (int16_t)(out - dst);
    return st;
}

int16_t tack_sum_back(int16_t n, int16_t i, int16_t* dx, int16_t* dy) {
    int x = *dx, y = *dy;
    int16_t st = ST_OK;
    for (int k = 0; k < n; ++k) {
        uint8_t code;
        int16_t mx, my;
        st = read_move(i - k, &code, &mx, &my);
        if (st != ST_OK) break;
        x += mx;
        y += my;
    }
    *dx = (int16_t)x;
    *dy = (int16_t)y;
    return st;
}

// ---- tack insertion -------------------------------------------------------

int16_t tack_runs(int16_t count, int16_t runs) { return signed_count(count) > 0 && runs > 0 ? runs : 0; }

// Writes the start tack (and for odd runs the feed that carries the needle
// over the first n stitches) behind the section, then moves it in front.
// *shape receives where the section begins afterwards.
static int16_t insert_start(int16_t at, int first, int last, int n, int16_t runs, int* shape) {
    if (first < 0) return ST_FAIL;
    tag_set_current((uint16_t)tag_get((int16_t)first));
    int pos = last + 1;
    int feeds = 0;
    if (runs % 2 != 0) {
        uint16_t sx, sy;
        int16_t st = stitch_sum_moves((uint16_t)first, (int16_t)(first + n - 1), &sx, &sy);
        if (st != ST_OK) return st;
        int16_t r = gen_feed_before((int16_t)sx, (int16_t)sy, at, (int16_t)pos, 1);
        if (r < 0) return r;
        feeds = r;
        pos += feeds;
    }
    // The value held back over the pass goes to the tack's first sewing stitch.
    if (value_parked == 1) {
        value_latched = 1;
        value_parked = 0;
    }
    int16_t tack_written;
    int16_t st = tack_write_start((int16_t)n, runs, (int16_t)first, (int16_t)pos, &tack_written);
    if (st != ST_OK) return st;

    const int staged = feeds + tack_written;
    if (last + 1 < 0 || last + 1 + staged >= LIM_STITCHES || staged > kParkRecords) return ST_CORRUPT;
    for (int k = 0; k < staged; ++k) park(k, last + 1 + k);
    const int back = runs % 2 != 0 ? merged_feeds_before(first) : 0;
    const int moved_first = first - back + staged;
    if (moved_first < 0) return ST_FAIL;
    const int length = last - first + 1;
    std::memmove(host_stitches + 6 * moved_first, host_stitches + 6 * first, 6 * (size_t)length);
    tag_move_any((int16_t)first, (int16_t)moved_first, (int16_t)length);
    for (int k = 0; k < staged; ++k) unpark(k, first - back + k);
    *shape = moved_first;
    return ST_OK;
}

int16_t tack_insert(int16_t at, int16_t first, int16_t last, int16_t start_count, int16_t end_count,
                    int16_t start_runs, int16_t end_runs, int16_t* shape_first) {
    const uint16_t kept_tag = tag_current();
    const int length = last - first + 1;
    const int n_start = std::min(signed_count(start_count), length);
    const int n_end = std::min(signed_count(end_count), length);

    int shape = first;
    int16_t st = ST_OK;
    if (n_start > 0 && start_runs > 0) st = insert_start(at, first, last, n_start, start_runs, &shape);
    const int shape_last = shape + (last - first);
    int pos = shape_last + 1;
    if (st == ST_OK && n_end > 0 && end_runs > 0) {
        tag_set_current((uint16_t)tag_get((int16_t)shape_last));
        int16_t written;
        st = tack_write_end((int16_t)n_end, end_runs, (int16_t)shape_last, (int16_t)pos, &written);
        pos += written;
    }
    tag_set_current(kept_tag);
    if (st != ST_OK) return st;

    st = stitch_check_area((int16_t)pos);
    if (st == ST_OUT_OF_AREA) return st;
    if (shape_first != nullptr) *shape_first = (int16_t)shape;
    return (int16_t)pos;
}

// ---- overlap insertion ----------------------------------------------------

// The copies carry their source's code byte and move and no value: a value
// belongs to the first stitch sewn, never to a re-sewn one, and a copy may
// land on a record left behind by a start tack that dropped merged feeds.
// A shape without records has nothing to re-sew.
int16_t tack_insert_overlap(int16_t shape_first, int16_t last, int16_t n, int16_t mode) {
    const int count = signed_count(n);
    const int end = last + 1;
    if (mode <= 0 || count <= 0 || last < shape_first) return (int16_t)end;
    uint8_t code;
    int16_t dx, dy;
    int16_t st = read_move(shape_first, &code, &dx, &dy);
    if (st != ST_OK) return st;
    // One record at a time, ascending: a count beyond the shape repeats it
    // from the copies already made.
    st = stitch_copy_block(shape_first, (int16_t)end, (int16_t)count);
    if (st != ST_OK) return st;
    for (int k = 0; k < count; ++k) host_stitches[6 * (end + k) + 1] = 0;
    if (tag_inactive() != ST_OK) return ST_FAIL;
    const uint16_t shape_tag = (uint16_t)tag_get(last);
    for (int k = 0; k < count; ++k) tag_put((int16_t)(end + k), shape_tag);
    st = tag_or_range((int16_t)end, (int16_t)count, TAG_END_TACK);
    if (st != ST_OK) return st;

    int new_end = end + count;
    if (mode >= 2 && mode <= 4) {
        int16_t written;
        st = tack_write_end((int16_t)count, (int16_t)(mode - 1), (int16_t)(new_end - 1), (int16_t)new_end, &written);
        if (st != ST_OK) return st;
        new_end += written;
    }
    return (int16_t)new_end;
}

// ---- entries for the pass loop --------------------------------------------

int16_t tack_apply(int16_t flags, int16_t first, int16_t* end, int16_t limit, int16_t start_count,
                   int16_t end_count, int16_t start_runs, int16_t end_runs, int16_t* shift_dx, int16_t* shift_dy,
                   int16_t* shape_first) {
    int16_t shape = first;
    if (flags & GF_TACK) {
        int16_t r = tack_insert(first, first, (int16_t)(*end - 1), start_count, end_count, start_runs, end_runs,
                                &shape);
        if (r < 0) return r;
        *end = r;
    }
    if (shape_first != nullptr) *shape_first = shape;
    // An odd end tack stops its last backward run n stitches short of the end.
    if (tack_runs(end_count, end_runs) % 2 != 0) {
        const int n = std::min(signed_count(end_count), limit - first);
        return tack_sum_back((int16_t)n, (int16_t)(*end - 1), shift_dx, shift_dy);
    }
    return ST_OK;
}

int16_t tack_apply_overlap(int16_t flags, int16_t first, int16_t* end, int16_t limit, int16_t count, int16_t mode,
                           int16_t* shift_dx, int16_t* shift_dy, int16_t shape_first) {
    if (!(flags & GF_OVERLAP) || tack_runs(count, mode) == 0) return ST_OK;
    int n = signed_count(count);
    const int length = *end - first;
    if (length > 0 && n > length) n = length;
    int16_t r = tack_insert_overlap(shape_first, (int16_t)(*end - 1), (int16_t)n, mode);
    if (r <= 0) return r;
    *end = r;
    // Modes 1 and 3 leave the needle past the end by the copies.
    if (mode == 1 || mode == 3) {
        n = std::min(n, limit - first);
        return tack_sum_back((int16_t)n, (int16_t)(*end - 1), shift_dx, shift_dy);
    }
    return ST_OK;
}
