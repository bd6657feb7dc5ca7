// norm.cpp -- normalisation of the stitch table after a rebuild.
//
// Pass 1 walks the table through a two-state machine (outside / inside a
// feed run) and marks the last feed of every run, and the feed before every
// turn of 15 degrees or more, with code 27.  Pass 2 compacts the table: it
// drops sewing stitches that neither move nor carry a value, and everything
// after the first end code.  A run that dropped and rewrote nothing reports
// the table settled: a second run over it would change nothing.
//
// Invariant: record 0 is never rewritten by pass 1, and pass 2 never reads
// or writes a tag at or beyond the host's 20000 tags.
#include "generate/norm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/host.h"
#include "generate/pitch.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

// Handler results besides "go to the row's next state" (0).
#define NORM_STAY (-1)
#define NORM_END 1

#define NORM_ANY 0xFF       // default row
#define NORM_NO_CODE 0xFE   // row 0: end of data, never matched by a search

enum norm_state { NORM_OUTSIDE = 0, NORM_INSIDE = 1 };

typedef int16_t (*norm_handler)(int16_t i, int16_t dx, int16_t dy);

struct norm_row {
    uint8_t code;
    norm_handler handler;
    uint8_t next;
};

static int16_t prev_feed_x, prev_feed_y;  // the previous feed vector of the run

// Record i - 1 closes a feed run; record 0 is left as it is.  A record that
// already is the code 27 without a value that the write would make is left
// as it stands while tagging is off: the write would put back its own bytes
// and stamp no tag.
static void mark_feed_end(int16_t i) {
    if (i - 1 < 1) return;
    uint8_t code;
    uint16_t dx, dy;
    if (stitch_read(i - 1, &code, &dx, &dy) != 0) return;
    if (code == SC_FEED_END && host_stitches[6 * (i - 1) + 1] == 0 && tag_inactive() != 0) return;
    stitch_put((uint16_t)(i - 1), SC_FEED_END, dx, dy);
}

static bool is_short(int16_t x, int16_t y) { return std::abs((int)x) < 4 && std::abs((int)y) < 4; }

static int16_t norm_pass(int16_t, int16_t, int16_t) { return 0; }
static int16_t norm_stop(int16_t, int16_t, int16_t) { return NORM_END; }

static int16_t norm_feed_begin(int16_t, int16_t dx, int16_t dy) {
    prev_feed_x = dx;
    prev_feed_y = dy;
    return 0;
}

static int16_t norm_feed_continue(int16_t i, int16_t dx, int16_t dy) {
    if (is_short(prev_feed_x, prev_feed_y)) {
        prev_feed_x = dx;
        prev_feed_y = dy;
        return NORM_STAY;
    }
    if (is_short(dx, dy)) return NORM_STAY;
    if (geo_turn_is_corner(prev_feed_x, prev_feed_y, dx, dy) == 0) {
        norm_feed_begin(i, dx, dy);
        mark_feed_end(i);
        return 0;
    }
    prev_feed_x = dx;
    prev_feed_y = dy;
    return NORM_STAY;
}

static int16_t norm_feed_end(int16_t i, int16_t, int16_t) {
    mark_feed_end(i);
    return 0;
}

static int16_t norm_feed_end_stop(int16_t i, int16_t, int16_t) {
    mark_feed_end(i);
    return NORM_END;
}

static const norm_row norm_outside[] = {
    {NORM_NO_CODE, norm_stop, NORM_OUTSIDE},
    {SC_FEED, norm_feed_begin, NORM_INSIDE},
    {SC_FEED_END, norm_feed_begin, NORM_INSIDE},
    {SC_END, norm_stop, NORM_OUTSIDE},
    {SC_END_ALT, norm_stop, NORM_OUTSIDE},
    {8, norm_stop, NORM_OUTSIDE},
    {NORM_ANY, norm_pass, NORM_OUTSIDE},
};

static const norm_row norm_inside[] = {
    {NORM_NO_CODE, norm_feed_end_stop, NORM_OUTSIDE},
    {SC_FEED, norm_feed_continue, NORM_INSIDE},
    {SC_FEED_END, norm_feed_continue, NORM_INSIDE},
    {SC_END, norm_feed_end_stop, NORM_OUTSIDE},
    {SC_END_ALT, norm_feed_end_stop, NORM_OUTSIDE},
    {8, norm_feed_end_stop, NORM_OUTSIDE},
    {NORM_ANY, norm_feed_end, NORM_OUTSIDE},
};

static const norm_row* const norm_tables[2] = {norm_outside, norm_inside};

static const norm_row* norm_find(const norm_row* table, uint8_t code) {
    const norm_row* row = table + 1;
    while (row->code != code && row->code != NORM_ANY) ++row;
    return row;
}

// The row of every code (code byte & 0x1F) in both states, found once, and
// per state the codes whose row only passes on to the same state.
struct norm_lookup {
    const norm_row* row[2][32];
    uint32_t passing[2];
};

static const norm_lookup& norm_rows() {
    static const norm_lookup lookup = [] {
        norm_lookup l{};
        for (int state = 0; state < 2; ++state)
            for (int code = 0; code < 32; ++code) {
                const norm_row* row = norm_find(norm_tables[state], (uint8_t)code);
                l.row[state][code] = row;
                if (row->handler == norm_pass && row->next == state) l.passing[state] |= 1u << code;
            }
        return l;
    }();
    return lookup;
}

// The records the stitch readers may reach.
static int table_capacity() { return stitch_capacity < LIM_STITCHES ? stitch_capacity : LIM_STITCHES; }

struct norm_rec {
    uint8_t code, value;
    uint16_t a, b;
    bool latches;  // the readers latch the value byte into pending_value
};

// Record p as stitch_read reads it: the two words by code, and a non-zero
// value byte of any code but 25, 28 and 29 latched into pending_value.
// Every pass reads every record, so reading the bytes here instead of
// through the reader saves most of a pass.
static bool carries_p1(int c) { return c == 25 || c == 28 || c == 29; }

static inline norm_rec read_latching(const uint8_t* p) {
    norm_rec r{p[0], p[1], 0, 0, false};
    const int c = p[0] & SC_CODE_MASK;
    if (carries_p1(c)) {
        r.a = (uint16_t)(int8_t)p[1];
        if (c != 29) r.b = load_u16(p + 2);
        return r;
    }
    r.a = load_u16(p + 2);
    r.b = load_u16(p + 4);
    r.latches = p[1] != 0;
    if (r.latches) pending_value = p[1];
    return r;
}

// Whether stitch_write would write record p back as it stands: the bytes
// its code keeps zero are zero, and the value byte is what the latch gives.
static bool rewrite_is_same(const uint8_t* p, const norm_rec& r) {
    const int c = r.code & SC_CODE_MASK;
    if (c == SC_STITCH) return p[1] == (value_latched == 1 ? pending_value : 0);
    if (c == SC_SEAM_END) return p[1] == 0 && load_u16(p + 2) == 0 && load_u16(p + 4) == 0;
    if (c == 29) return load_u16(p + 2) == 0 && load_u16(p + 4) == 0;
    if (c == 25 || c == 28) return load_u16(p + 4) == 0;
    return p[1] == 0;
}

static bool ends_data(uint8_t code) { return code == SC_END || code == SC_END_ALT || code == 8; }

// First record from i on (below limit) whose code the state does not pass
// by.  Most records are sewing stitches outside any feed run, so four code
// bytes are tested at a time.
static int norm_skip_passing(const uint8_t* table, int i, int limit, uint32_t passing) {
    auto passes = [&](int j) { return passing >> (table[6 * j] & SC_CODE_MASK); };
    while (i + 4 <= limit && (passes(i) & passes(i + 1) & passes(i + 2) & passes(i + 3) & 1) != 0) i += 4;
    while (i < limit && (passes(i) & 1) != 0) ++i;
    return i;
}

// 0 when the pass reached the end of the data, -1 when a handler ended it;
// a read error is returned as it is.
//
// The reads latch value bytes as the reader does, but the compaction clears
// the latch before it reads anything, so the latch matters only when the
// pass ends in the reader's error past the capacity; otherwise the records
// no handler looks at (most of them) are passed on their code byte alone.
static int16_t norm_mark_feeds(int16_t count) {
    const norm_lookup& rows = norm_rows();
    const int16_t limit = count < table_capacity() ? count : (int16_t)std::max(table_capacity(), 0);
    const bool latch_seen = limit < count;
    const uint8_t* const table = host_stitches;
    int state = NORM_OUTSIDE;
    for (int16_t i = 0; i < limit; ++i) {
        if (!latch_seen) {
            i = (int16_t)norm_skip_passing(table, i, limit, rows.passing[state]);
            if (i == limit) break;
        }
        const uint8_t* p = table + 6 * i;
        const norm_row* row = rows.row[state][p[0] & SC_CODE_MASK];
        if (row->handler == norm_pass && !latch_seen) {
            state = row->next;
            continue;
        }
        const norm_rec rec = read_latching(p);
        if (row->handler == norm_pass) {  // nothing to do, the state stays
            state = row->next;
            continue;
        }
        int16_t r = row->handler(i, (int16_t)rec.a, (int16_t)rec.b);
        if (r == 0)
            state = row->next;
        else if (r != NORM_STAY)
            return -1;
    }
    if (limit < count) return ST_STITCHES_FULL;  // the reader's answer past the capacity
    norm_tables[state][0].handler(count, 0, 0);
    return 0;
}

// Whether the compaction of the current run dropped or rewrote a record,
// and whether the last run left a settled table (see norm_settled).
static bool run_changed;
static bool settled;

// Tags from k + 1 on move down onto k; the last tag of the table takes what
// stood just past it, which exists only below the host's 20000 tags.
static void norm_drop_tag(int16_t k, int16_t count) {
    tag_move_any((int16_t)(k + 1), k, (int16_t)(count - k - 1));
    uint16_t past_end = count < LIM_STITCHES ? load_u16(host_tags + 2 * count) : 0;
    tag_put((int16_t)(count - 1), past_end);
}

// A record that has not moved and that stitch_write would write back
// unchanged is left as it stands; with tagging off the write would stamp no
// tag either, so only the latch it consumes is consumed.
static int16_t norm_rewrite(int16_t k, int16_t i, bool tags_idle, const norm_rec& rec) {
    uint8_t* p = host_stitches + 6 * i;
    if (!(k == i && tags_idle && rewrite_is_same(p, rec))) {
        run_changed = true;
        return stitch_write(k, (int8_t)rec.code, rec.a, rec.b);
    }
    int c = rec.code & SC_CODE_MASK;
    if (c == SC_STITCH || c == SC_FEED || c == SC_FEED_END) {
        int16_t st = stitch_move_check((int16_t)rec.a, (int16_t)rec.b);
        if (st != 0) return st;
    }
    if (c == SC_STITCH) value_latched = 0;
    return 0;
}

// While nothing has been dropped and tagging is off, sewing stitches that
// move or carry a value and feeds without a value byte stay as they are:
// written back they would be the same bytes.  Only the latch moves as their
// reads and writes would move it (a stitch's own value is latched and taken
// again, a feed's zero byte clears the pending value).  *i goes past them,
// up to end; a failed move check is returned.
static int16_t norm_keep_in_place(int16_t* i, int16_t end) {
    const uint8_t* const table = host_stitches;
    uint8_t pending = pending_value, latched = value_latched;
    int16_t st = 0;
    int16_t j = *i;
    for (; j < end; ++j) {
        const uint8_t* p = table + 6 * j;
        const int c = p[0] & SC_CODE_MASK;
        const uint16_t a = load_u16(p + 2), b = load_u16(p + 4);
        if (c == SC_STITCH) {
            if ((p[1] | a | b) == 0) break;  // an empty stitch goes
            pending = p[1];
            if (pending != 0) latched = 1;
            if ((st = stitch_move_check((int16_t)a, (int16_t)b)) != 0) break;
            latched = 0;
        } else if ((c == SC_FEED || c == SC_FEED_END) && p[1] == 0) {
            pending = 0;
            if ((st = stitch_move_check((int16_t)a, (int16_t)b)) != 0) break;
        } else {
            break;
        }
    }
    pending_value = pending;
    value_latched = latched;
    *i = j;
    return st;
}

static int16_t norm_compact(int16_t count) {
    const bool tags_idle = tag_inactive() != 0;
    value_latched = 0;
    pending_value = 0;
    const int cap = table_capacity();
    const int16_t readable = (int16_t)std::min<int>(count, cap);
    int16_t k = 0;
    for (int16_t i = 0; i < count; ++i) {
        if (k == i && tags_idle) {
            int16_t st = norm_keep_in_place(&i, readable);
            if (st != 0) return st;
            k = i;
            if (i == count) break;
        }
        if (i >= cap) return ST_STITCHES_FULL;  // the reader's answer past the capacity
        const uint8_t* p = host_stitches + 6 * i;
        const norm_rec rec = read_latching(p);
        // A '*' value rides on its stitch; dropping it would shift every
        // later value, so only an empty stitch goes.
        if ((rec.code & SC_CODE_MASK) == SC_STITCH && rec.a == 0 && rec.b == 0 && rec.value == 0) {
            run_changed = true;
            if (pw(PW_DATA_MODE) == 1) norm_drop_tag(k, count);
            continue;
        }
        // Read again without the word hook: the same byte is latched anew.
        pending_value = rec.latches ? rec.value : 0;
        if (pending_value != 0) value_latched = 1;
        int16_t r = norm_rewrite(k, i, tags_idle, rec);
        if (r != 0) return r;
        ++k;
        if (ends_data(rec.code & SC_CODE_MASK)) break;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)k);
    return 0;
}

int16_t norm_stitches() {
    settled = false;
    int16_t count = pw_i(PW_STITCH_COUNT);
    if (count <= 0) {
        pw_set(PW_STITCH_COUNT, 0);
        settled = true;
        return 0;
    }
    int16_t result = norm_mark_feeds(count);
    if (result < -1) return result;
    run_changed = false;
    int16_t r = norm_compact(count);
    if (r != 0) return r;
    settled = !run_changed;
    return result;
}

// A run that dropped and rewrote nothing left every record as it found it
// but for the feeds it marked (code 27, value 0) and anything after the
// first end code.  Codes 3 and 27 take the same rows, so a second run over
// that table, with tagging off and the same capacity, walks the same states
// through the same moves: it marks the same feeds again with the bytes they
// already hold, stops at the same end code, and its compaction meets the
// same bytes from the same cleared latch.  It would change no byte, word or
// latch.
bool norm_settled() { return settled; }
