// rotate.h -- rotation and scaling of the whole pattern about a centre, and
// the centres of the pattern and of a stitch range.
#pragma once
#include <cstdint>

// Executors: the transaction with every backup around their core; 0 or the
// mapped API code, with everything restored on failure.
int16_t exec_rotate_keep_origin();
int16_t exec_rotate_with_origin();
int16_t exec_scale();

// Cores, inside the executor's transaction.
int16_t core_rotate_keep_origin(int16_t angle, int16_t direction, int16_t cx, int16_t cy);
int16_t core_rotate_with_origin(int16_t angle, int16_t direction, int16_t cx, int16_t cy);
int16_t core_scale(uint16_t sx, uint16_t sy, uint16_t cx, uint16_t cy, uint16_t mode);

// The run of feeds and return marks the list starts with: the first record
// after it, or -1 for an empty list.  mark := the position at its last
// return mark, before := the position before its last feed (total when the
// run does not end with a feed), total := where the run ends.
int16_t xform_leading_feed_scan(int16_t* mark_x, int16_t* mark_y, int16_t* before_x, int16_t* before_y,
                                int16_t* total_x, int16_t* total_y);
// Re-aims the leading feed at the rotated start; *rot := the rotated total.
// *slot: in the first record after the run.
int16_t xform_rotate_start(int16_t angle, int16_t direction, int16_t cx, int16_t cy, int16_t before_x,
                           int16_t before_y, int16_t total_x, int16_t total_y, int16_t* rot_x, int16_t* rot_y,
                           int16_t* slot);
// Rotates every record from *slot to the end; (x, y) the absolute position
// before it, (px, py) the rotated position of the point before it.  Every
// record goes to a fresh slot.
int16_t xform_rotate_records(int16_t angle, int16_t direction, int16_t cx, int16_t cy, int16_t* x, int16_t* y,
                             int16_t* px, int16_t* py, int16_t* slot);
int16_t xform_scale_records(int16_t sx, int16_t sy, int16_t cx, int16_t cy, int16_t x0, int16_t y0, int16_t ox,
                            int16_t oy, int16_t start, int16_t mode);
// 0 (corrected or nothing to correct), -1 when no record follows the code-2
// record, or a failure status.
int16_t xform_fix_feed(int16_t code2, int16_t prev_code2, int16_t last_element, int16_t sx, int16_t sy, int16_t cx,
                       int16_t cy, int16_t ox, int16_t oy);

int16_t core_sewing_centre(int16_t* min_x, int16_t* min_y, int16_t* max_x, int16_t* max_y, int16_t* centre_x,
                           int16_t* centre_y);
int16_t core_range_centre(uint16_t from, uint16_t to, int16_t* min_x, int16_t* min_y, int16_t* max_x, int16_t* max_y,
                          int16_t* centre_x, int16_t* centre_y);

// Reached by no export: scales (x, y) and writes a feed from (fx, fy) to it,
// replacing the record before slot when that is a feed (deleted when the
// move is (0, 0)), else inserted before slot.
int16_t xform_scale_point_feed(int16_t x, int16_t y, int16_t fx, int16_t fy, int16_t sx, int16_t sy, int16_t cx,
                               int16_t cy, int16_t slot);
