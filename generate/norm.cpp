// norm.cpp -- normalisation of the stitch table after a rebuild.
//
// Pass 1 walks the table through a two-state machine (outside / inside a
// feed run) and marks the last feed of every run, and the feed before every
// turn of 15 degrees or more, with code 27.  Pass 2 compacts the table: it
// drops sewing stitches that neither move nor carry a value, and everything
// after the first end code.
//
// Invariant: record 0 is never rewritten by pass 1, and pass 2 never reads
// or writes a tag at or beyond the host's 20000 tags.
#include "generate/norm.h"

#include <cstdlib>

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

// Record i - 1 closes a feed run; record 0 is left as it is.
static void mark_feed_end(int16_t i) {
    if (i - 1 < 1) return;
    uint8_t code;
    uint16_t dx, dy;
    if (stitch_read(i - 1, &code, &dx, &dy) != 0) return;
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

static bool ends_data(uint8_t code) { return code == SC_END || code == SC_END_ALT || code == 8; }

// 0 when the pass reached the end of the data, -1 when a handler ended it;
// a read error is returned as it is.
static int16_t norm_mark_feeds(int16_t count) {
    int state = NORM_OUTSIDE;
    for (int16_t i = 0; i < count; ++i) {
        uint8_t code;
        uint16_t dx, dy;
        int16_t r = stitch_read(i, &code, &dx, &dy);
        if (r != 0) return r;
        const norm_row* row = norm_find(norm_tables[state], code & SC_CODE_MASK);
        r = row->handler(i, (int16_t)dx, (int16_t)dy);
        if (r == 0)
            state = row->next;
        else if (r != NORM_STAY)
            return -1;
    }
    norm_tables[state][0].handler(count, 0, 0);
    return 0;
}

// Tags from k + 1 on move down onto k; the last tag of the table takes what
// stood just past it, which exists only below the host's 20000 tags.
static void norm_drop_tag(int16_t k, int16_t count) {
    tag_move_any((int16_t)(k + 1), k, (int16_t)(count - k - 1));
    uint16_t past_end = count < LIM_STITCHES ? load_u16(host_tags + 2 * count) : 0;
    tag_put((int16_t)(count - 1), past_end);
}

static int16_t norm_compact(int16_t count) {
    value_latched = 0;
    pending_value = 0;
    int16_t k = 0;
    for (int16_t i = 0; i < count; ++i) {
        uint8_t code, value;
        uint16_t dx, dy;
        int16_t r = stitch_read_full(i, &code, &value, &dx, &dy);
        if (r != 0) return r;
        // A '*' value rides on its stitch; dropping it would shift every
        // later value, so only an empty stitch goes.
        if ((code & SC_CODE_MASK) == SC_STITCH && dx == 0 && dy == 0 && value == 0) {
            if (pw(PW_DATA_MODE) == 1) norm_drop_tag(k, count);
            continue;
        }
        pending_value = 0;
        r = stitch_read_plain(i, &code, &dx, &dy);
        if (r != 0) return r;
        if (pending_value != 0) value_latched = 1;
        r = stitch_write(k, (int8_t)code, dx, dy);
        if (r != 0) return r;
        ++k;
        if (ends_data(code & SC_CODE_MASK)) break;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)k);
    return 0;
}

int16_t norm_stitches() {
    int16_t count = pw_i(PW_STITCH_COUNT);
    if (count <= 0) {
        pw_set(PW_STITCH_COUNT, 0);
        return 0;
    }
    int16_t result = norm_mark_feeds(count);
    if (result < -1) return result;
    int16_t r = norm_compact(count);
    if (r != 0) return r;
    return result;
}
