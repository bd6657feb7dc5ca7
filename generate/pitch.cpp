// pitch.cpp -- the step table and everything that fills it from straight
// moves or empties it into the stitch table.
//
// A move is cut into n steps of (dx/n, dy/n) whose fractions are carried from
// step to step; the last step takes the exact remainder, so the steps of a
// divided move always add up to the move.  Invariant: no routine reads or
// writes outside the 4096 entries of the table, and no step count is ever
// below 1 or seen by a capacity check other than as it truly is.
#include "generate/pitch.h"

#include "frame/host.h"
#include "frame/le.h"
#include "generate/geo_base.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

step_entry step_table[LIM_STEPS];

// Fixed limits of a single step by stitch code; only code 1 follows the
// frame's maximum stitch length.
static const int16_t FEED_STEP_LIMIT = 120;
static const int16_t OTHER_STEP_LIMIT = 200;
static const int32_t APPEND_LIMIT = 4000;  // count + n above it is refused
static const int32_t ZIGZAG_LIMIT = 2048;  // a zigzag of n >= this is refused

// cos 15 degrees: q is minus the cosine of the angle between a and b.
static const double TURN_LIMIT = 0.9659258262891;

static bool is_feed_code(uint8_t code) {
    int c = code & SC_CODE_MASK;
    return c == SC_FEED || c == SC_FEED_END;
}

static int16_t step_limit(int8_t code) {
    int c = code & SC_CODE_MASK;
    if (c == SC_STITCH) return max_stitch_length;
    if (c == SC_FEED || c == SC_FEED_END) return FEED_STEP_LIMIT;
    return OTHER_STEP_LIMIT;
}

// ---------------------------------------------------------------------------
// Division of a straight move

// len / count > limit, compared without the division, which would stand in
// the way of every element.  len is 0 or a float of at least 1 and limit *
// count an exact integer, so the quotient is either the limit exactly or
// at least 2^-35 away from it, far more than the rounding of a double near
// a 16-bit limit: the rounded quotient lies above the limit exactly when
// len lies above limit * count.
static bool longer_than_limit(float len, int32_t count, int16_t limit) {
    return (double)len > (double)limit * count;
}

int16_t step_count_for_move(int8_t code, int16_t pitch, int16_t dx, int16_t dy, float* sx, float* sy,
                            int32_t* n) {
    float len = (float)geo_hypot_f((float)dx, (float)dy);
    int32_t count = 1;
    if (pitch != 0) count = (int32_t)((double)len / pitch + 0.7);
    if (count < 1) count = 1;  // also a negative pitch: never fewer than one step
    // Raising stops one past the table: every writer refuses such a count,
    // and a limit of 0 cannot loop for ever.
    int16_t limit = step_limit(code);
    while (count <= LIM_STEPS && longer_than_limit(len, count, limit)) ++count;
    *sx = (float)((double)dx / count);
    *sy = (float)((double)dy / count);
    *n = count;
    return ST_OK;
}

// One carried step: the truncated part of (s + carry), the fraction kept.
static int16_t carry_step(float s, float* carry) {
    double whole = (double)s + *carry;
    int16_t part = (int16_t)(int32_t)whole;
    *carry = (float)(whole - part);
    return part;
}

// A whole number of 16 bits: carried from a zero carry it leaves zero, so
// every carried step of it is the number itself.
static bool is_whole_step(float s) { return s >= -32768.0f && s <= 32767.0f && s == (float)(int32_t)s; }

int16_t step_append_move(uint8_t code, uint16_t pitch, int16_t dx, int16_t dy, uint16_t* count) {
    float sx, sy;
    int32_t n;
    step_count_for_move((int8_t)code, (int16_t)pitch, dx, dy, &sx, &sy, &n);
    if ((int32_t)*count + n > APPEND_LIMIT) return ST_STEPS_FULL;
    // The count stays in a local while the steps go in: a store into the
    // table might be a store into *count as far as the compiler knows.
    int next = *count;
    int sum_x = 0, sum_y = 0;
    if (n == 1) {
        // A single step is the move itself.
    } else if (is_whole_step(sx) && is_whole_step(sy)) {
        // Nothing is ever carried: every step but the last is (sx, sy).
        const int16_t wx = (int16_t)(int32_t)sx, wy = (int16_t)(int32_t)sy;
        if (wx != 0 || wy != 0) {
            for (int32_t i = 1; i < n; ++i) step_table[next++] = {wx, wy};
            sum_x = wx * (n - 1);
            sum_y = wy * (n - 1);
        }
    } else {
        float cx = 0, cy = 0;
        for (int32_t i = 1; i < n; ++i) {
            int16_t ix = carry_step(sx, &cx);
            int16_t iy = carry_step(sy, &cy);
            if (ix == 0 && iy == 0) continue;  // fractions stay in the carries
            step_table[next++] = {ix, iy};
            sum_x += ix;
            sum_y += iy;
        }
    }
    int16_t last_x = (int16_t)(dx - sum_x), last_y = (int16_t)(dy - sum_y);
    if (last_x != 0 || last_y != 0) step_table[next++] = {last_x, last_y};
    *count = (uint16_t)next;
    return ST_OK;
}

int16_t step_split_move(uint8_t code, uint16_t pitch, int16_t dx, int16_t dy) {
    uint16_t count = 0;
    int16_t r = step_append_move(code, pitch, dx, dy, &count);
    return r < 0 ? r : (int16_t)count;
}

// ---------------------------------------------------------------------------
// Zigzag of one move

int16_t geo_side_vector_f(int16_t d, int16_t dx, int16_t dy, float* ox, float* oy) {
    float len = (float)geo_hypot_f((float)dx, (float)dy);
    if (len == 0) return ST_CORRUPT;
    float k = (float)(d / (double)len);
    *ox = (float)(dy * (double)k);
    *oy = (float)(dx * (double)k);
    return ST_OK;
}

static int16_t step_push(int16_t x, int16_t y, uint16_t* count) {
    if (*count >= LIM_STEPS) return ST_STEPS_FULL;
    step_table[*count] = {x, y};
    *count = (uint16_t)(*count + 1);
    return ST_OK;
}

int16_t step_add_side_pair(float ox, float oy, step_entry m, uint16_t* count) {
    int16_t ax = (int16_t)(int32_t)(m.dx / 2.0 + ox);
    int16_t ay = (int16_t)(int32_t)(m.dy / 2.0 - oy);
    int16_t r = step_push(ax, ay, count);
    if (r != ST_OK) return r;
    return step_push((int16_t)(m.dx - ax), (int16_t)(m.dy - ay), count);
}

int16_t step_merge_prev(uint16_t* count) {
    int c = *count;
    if (c < 3 || c > LIM_STEPS) return ST_FAIL;  // needs the three entries it joins
    step_table[c - 3].dx = (int16_t)(step_table[c - 3].dx + step_table[c - 2].dx);
    step_table[c - 3].dy = (int16_t)(step_table[c - 3].dy + step_table[c - 2].dy);
    step_table[c - 2] = step_table[c - 1];
    *count = (uint16_t)(c - 1);
    return ST_OK;
}

int16_t step_zigzag_side(int16_t width, uint16_t pitch, int16_t dx, int16_t dy, uint16_t* count) {
    float sx, sy, ox, oy;
    int32_t n;
    step_count_for_move(SC_STITCH, (int16_t)pitch, dx, dy, &sx, &sy, &n);
    if (n >= ZIGZAG_LIMIT) return ST_STEPS_FULL;
    int16_t r = geo_side_vector_f(width, dx, dy, &ox, &oy);
    if (r != ST_OK) return r;
    float cx = 0, cy = 0;
    int sum_x = 0, sum_y = 0;
    for (int32_t i = 1; i < n; ++i) {
        step_entry s = {carry_step(sx, &cx), carry_step(sy, &cy)};
        sum_x += s.dx;
        sum_y += s.dy;
        r = step_add_side_pair(ox, oy, s, count);
        if (r != ST_OK) return r;
    }
    return step_add_side_pair(ox, oy, {(int16_t)(dx - sum_x), (int16_t)(dy - sum_y)}, count);
}

int16_t step_zigzag_alt(int16_t width, uint16_t pitch, int16_t dx, int16_t dy, uint16_t* count) {
    float sx, sy;
    int32_t n;
    step_count_for_move(SC_STITCH, (int16_t)pitch, dx, dy, &sx, &sy, &n);
    if (n >= ZIGZAG_LIMIT) return ST_STEPS_FULL;
    float hx = (float)(sx / 2.0), hy = (float)(sy / 2.0);
    int32_t halves = 2 * n;
    int16_t h = (int16_t)(width / 2);
    float ax, ay, bx, by;
    int16_t r = geo_side_vector_f(h, dx, dy, &ax, &ay);
    if (r != ST_OK) return r;
    r = geo_side_vector_f((int16_t)-h, dx, dy, &bx, &by);
    if (r != ST_OK) return r;
    float cx = 0, cy = 0;
    int sum_x = 0, sum_y = 0;
    for (int32_t i = 1; i < halves; ++i) {
        step_entry s = {carry_step(hx, &cx), carry_step(hy, &cy)};
        sum_x += s.dx;
        sum_y += s.dy;
        bool side_a = (i & 1) != 0;
        r = step_add_side_pair(side_a ? ax : bx, side_a ? ay : by, s, count);
        if (r != ST_OK) return r;
        // Join the step back to the line with the step out to the next side.
        if (i != 1 && (r = step_merge_prev(count)) != ST_OK) return r;
    }
    r = step_add_side_pair(bx, by, {(int16_t)(dx - sum_x), (int16_t)(dy - sum_y)}, count);
    if (r != ST_OK) return r;
    return step_merge_prev(count);
}

int16_t step_sum_range(int16_t a, int16_t b, uint16_t* x, uint16_t* y) {
    *x = 0;
    *y = 0;
    int first = a < 0 ? 0 : a;
    int last = b >= LIM_STEPS ? LIM_STEPS - 1 : b;
    for (int i = first; i <= last; ++i) {
        *x = (uint16_t)(*x + step_table[i].dx);
        *y = (uint16_t)(*y + step_table[i].dy);
    }
    return ST_OK;
}

// ---------------------------------------------------------------------------
// Turn test

int16_t geo_turn_is_corner(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0)) return -1;  // 0/0 otherwise
    float la = (float)geo_hypot_f((float)ax, (float)ay);
    float lb = (float)geo_hypot_f((float)bx, (float)by);
    float lc = (float)geo_hypot_f((float)((int)ax + bx), (float)((int)ay + by));
    double q = ((double)la * la + (double)lb * lb - (double)lc * lc) / (2.0 * la * lb);
    return q < -TURN_LIMIT ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Writers

// Entries first .. first+n-1 as records from at, negated and last first when
// reversed.
static int16_t write_steps(uint16_t at, int16_t n, uint8_t code, int16_t first, bool reversed) {
    if (n <= 0) return (int16_t)at;
    if (first < 0 || first + n > LIM_STEPS) return ST_STEPS_FULL;
    return stitch_put_steps(at, code, step_table + first, n, reversed);
}

int16_t step_write_stitches(uint16_t at, int16_t n, int8_t code_minus_1) {
    return write_steps(at, n, (uint8_t)(code_minus_1 + 1), 0, false);
}

int16_t step_write_stitches_reversed(uint16_t at, int16_t n, int8_t code_minus_1) {
    return write_steps(at, n, (uint8_t)(code_minus_1 + 1), 0, true);
}

int16_t step_write_stitches_from(uint16_t at, int16_t n, int8_t code_minus_1, int16_t first) {
    return write_steps(at, n, (uint8_t)(code_minus_1 + 1), first, false);
}

int16_t step_write_feeds(uint16_t at, int16_t n) {
    int16_t next = write_steps(at, n, SC_FEED, 0, false);
    if (next > (int16_t)at) stitch_set_code((int16_t)(next - 1), SC_FEED_END);
    return next;
}

// Record i's code byte and move, read without touching the value latch: the
// generators read back records they are about to overwrite or extend, and a
// value byte seen there must not become the next stitch's value.
static int16_t read_quiet(int16_t i, uint8_t* code, int16_t* dx, int16_t* dy) {
    uint8_t bytes[6];
    int16_t r = stitch_get_bytes(i, bytes);
    if (r < 0) return r;
    *code = bytes[0];
    *dx = load_i16(bytes + 2);
    *dy = load_i16(bytes + 4);
    return ST_OK;
}

// Whether the last movement before `before` is a sewing stitch.  The scan
// reads records through the latching reader, so the latch is put back.
static bool sewn_before_quiet(int16_t before) {
    uint8_t kept = pending_value;
    bool sewn = stitch_check_sewn_before((uint16_t)before) == 0;
    pending_value = kept;
    return sewn;
}

int16_t step_write_feeds_after_trim(uint16_t at, int16_t before, uint16_t n) {
    if (n > LIM_STEPS) return ST_STEPS_FULL;
    // The code 2 ends a seam before a feed; without a feed it would be a
    // trim in the middle of the seam.
    if (n > 0 && before > 0 && sewn_before_quiet(before)) {
        uint8_t code = 0;
        int16_t dx, dy;
        if (before > 1) {
            int16_t r = read_quiet((int16_t)(before - 1), &code, &dx, &dy);
            if (r < 0) return r;
        }
        if ((code & SC_CODE_MASK) != 20) {
            int16_t r = stitch_put(at, SC_SEAM_END, 0, 0);
            if (r < 0) return r;
            at = (uint16_t)(at + 1);
        }
    }
    return step_write_feeds(at, (int16_t)n);
}

// ---------------------------------------------------------------------------
// A feed in front of a position, merged with the feed run already there

// Start of the feed run that ends at last (a feed).  With tagging active the
// run is the feeds of last's element; either way it stops at record 0.
static int16_t feed_run_start(int16_t last, int16_t* start) {
    bool by_tag = tag_inactive() == 0;
    int16_t run_tag = by_tag ? tag_get(last) : 0;
    int16_t j = last;
    while (j > 0) {
        uint8_t code;
        int16_t dx, dy;
        int16_t r = read_quiet((int16_t)(j - 1), &code, &dx, &dy);
        if (r < 0) return r;
        if (!is_feed_code(code) || (by_tag && tag_get((int16_t)(j - 1)) != run_tag)) break;
        --j;
    }
    *start = j;
    return ST_OK;
}

// Summed moves of the feeds first .. last, in 16 bits.
static int16_t feed_run_sum(int16_t first, int16_t last, int16_t* sx, int16_t* sy) {
    int x = 0, y = 0;
    for (int16_t i = first; i <= last; ++i) {
        uint8_t code;
        int16_t dx, dy;
        int16_t r = read_quiet(i, &code, &dx, &dy);
        if (r < 0) return r;
        x += dx;
        y += dy;
    }
    *sx = (int16_t)x;
    *sy = (int16_t)y;
    return ST_OK;
}

int16_t gen_feed_before(int16_t dx, int16_t dy, int16_t at, int16_t write_at, int16_t mode) {
    uint8_t prev_code = 0;
    if (at > 0) {
        int16_t pdx, pdy;
        int16_t r = read_quiet((int16_t)(at - 1), &prev_code, &pdx, &pdy);
        if (r < 0) return r;
    }
    int16_t run_start = at, steps = 0;
    if (!is_feed_code(prev_code)) {
        steps = step_split_move(SC_FEED, FEED_STEP_LIMIT, dx, dy);
    } else {
        int16_t sum_x, sum_y;
        int16_t r = feed_run_start((int16_t)(at - 1), &run_start);
        if (r == ST_OK) r = feed_run_sum(run_start, (int16_t)(at - 1), &sum_x, &sum_y);
        if (r < 0) return r;
        if (mode == 0) {
            end_x = (int16_t)(end_x - sum_x);
            end_y = (int16_t)(end_y - sum_y);
        }
        int16_t total_x = (int16_t)(sum_x + dx), total_y = (int16_t)(sum_y + dy);
        if (total_x != 0 || total_y != 0) steps = step_split_move(SC_FEED, FEED_STEP_LIMIT, total_x, total_y);
    }
    if (steps < 0) return steps;

    // The new feeds carry the element of the run they replace.
    uint16_t saved_tag = tag_current();
    if (at - run_start > 0 && tag_inactive() == 0) tag_set_current((uint16_t)tag_get(run_start));

    int16_t write_pos = mode == 0 ? run_start : write_at;
    int16_t next = step_write_feeds_after_trim((uint16_t)write_pos, at, (uint16_t)steps);
    if (next >= 0 && steps == 0 && write_pos > 0) {
        // A code 2 stands only between sewing and a following feed.
        uint8_t code;
        int16_t pdx, pdy;
        int16_t r = read_quiet((int16_t)(write_pos - 1), &code, &pdx, &pdy);
        if (r < 0)
            next = r;
        else if ((code & SC_CODE_MASK) == SC_SEAM_END)
            next = (int16_t)(write_pos - 1);
    }
    tag_set_current(saved_tag);
    if (next < 0) return next;
    return mode == 0 ? next : (int16_t)(next - write_at);
}
