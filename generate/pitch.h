// pitch.h -- the step table and the division of straight moves into steps,
// the zigzag of one move, the turn test and the writers that turn steps into
// stitch records.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// One stitch as a move relative to the previous needle position.
struct step_entry {
    int16_t dx;
    int16_t dy;
};

// No header: the valid entries run from 0 to a count the caller keeps.
extern step_entry step_table[LIM_STEPS];

// Division of a straight move.  The count is 32 bits wide so that long
// moves at small pitches cannot wrap; it is never below 1.
int16_t step_count_for_move(int8_t code, int16_t pitch, int16_t dx, int16_t dy, float* sx, float* sy,
                            int32_t* n);
int16_t step_append_move(uint8_t code, uint16_t pitch, int16_t dx, int16_t dy, uint16_t* count);
int16_t step_split_move(uint8_t code, uint16_t pitch, int16_t dx, int16_t dy);

// Zigzag of one move.
int16_t geo_side_vector_f(int16_t d, int16_t dx, int16_t dy, float* ox, float* oy);
int16_t step_add_side_pair(float ox, float oy, step_entry m, uint16_t* count);
int16_t step_merge_prev(uint16_t* count);
int16_t step_zigzag_side(int16_t width, uint16_t pitch, int16_t dx, int16_t dy, uint16_t* count);
int16_t step_zigzag_alt(int16_t width, uint16_t pitch, int16_t dx, int16_t dy, uint16_t* count);
int16_t step_sum_range(int16_t a, int16_t b, uint16_t* x, uint16_t* y);

// 0 when the path a then b turns by 15 degrees or more, else -1 (also for a
// zero vector on either side).
int16_t geo_turn_is_corner(int16_t ax, int16_t ay, int16_t bx, int16_t by);

// Writers: next index, or the first write error.
int16_t step_write_stitches(uint16_t at, int16_t n, int8_t code_minus_1);
int16_t step_write_stitches_reversed(uint16_t at, int16_t n, int8_t code_minus_1);
int16_t step_write_feeds(uint16_t at, int16_t n);
int16_t step_write_feeds_after_trim(uint16_t at, int16_t before, uint16_t n);
// mode 0: rewrites the feed run before `at` in place, returns the next index;
// mode 1: writes at write_at, returns the number of records written.
int16_t gen_feed_before(int16_t dx, int16_t dy, int16_t at, int16_t write_at, int16_t mode);

// Reached by no export.
int16_t step_write_stitches_from(uint16_t at, int16_t n, int8_t code_minus_1, int16_t first);
