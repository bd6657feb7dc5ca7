// generators.cpp -- the stitch generators: each writes one element's stitch
// records from the write position (word 0) on.
//
// Invariant: a generator stores word 0 only when it succeeds; on an error
// it returns the status at once and leaves word 0 where it found it.
#include "generate/generators.h"

#include "frame/host.h"
#include "generate/geo_base.h"
#include "generate/pitch.h"

uint8_t value_parked;

// A result above 0 is the next write position; 0 or below is returned.
static int16_t store_write_position(int16_t next) {
    if (next <= 0) return next;
    pw_set(PW_STITCH_COUNT, (uint16_t)next);
    return 0;
}

int16_t gen_free_stitch(gen_args a) {
    int16_t dx = pt_x(1), dy = pt_y(1);
    float length = (float)geo_hypot_f(dx, dy);
    if (length > max_stitch_length) return ST_TOO_LONG;
    step_table[0] = {dx, dy};
    return store_write_position(step_write_stitches(pw(PW_STITCH_COUNT), 1, (int8_t)a.code_minus_1));
}

int16_t gen_feed(gen_args) {
    int16_t steps = step_split_move(SC_FEED, MAX_FEED_STEP, pt_x(1), pt_y(1));
    if (steps < 0) return steps;
    return store_write_position(step_write_feeds(pw(PW_STITCH_COUNT), steps));
}
