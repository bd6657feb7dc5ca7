// geometry.h -- plane geometry on the point list: perpendicular offsets,
// offset polylines, sums, reversal, the two point backups, the per-point
// mark tables and the segment-by-segment stitching of a polyline.
//
// While a shape is generated, entry 0 of the point list is the start point
// and entries 1..n-1 are its vectors; n is the fill count (word 5).  Every
// routine that takes a count refuses one beyond the list's 301 entries.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

struct geo_point {
    int16_t x;
    int16_t y;
};

// The integer offset point of the last successful offset routine.
extern int16_t offset_x, offset_y;

// Per-point marks beside the point list: corner_marks[k] is the running
// number of a marked corner at vertex k (0 for an ordinary vertex);
// point_markers[k] the marker bits of the k-th point record of an element.
extern uint16_t corner_marks[LIM_POINTS];
extern uint8_t point_markers[LIM_POINTS];

// Copies of point-list entries 0..n-1.
extern geo_point point_backup[LIM_POINTS];
extern geo_point point_backup_alt[LIM_POINTS];

int16_t geo_perp_offset(int16_t d, int16_t dx, int16_t dy);
int16_t geo_perp_offset_end(int16_t d, int16_t dx, int16_t dy);
int16_t geo_perp_offset_f(int16_t d, int16_t dx, int16_t dy, float* ox, float* oy);
int16_t geo_offset_closing_corner(int16_t d, int16_t n);
int16_t geo_offset_polyline(int16_t d, int16_t n, int16_t x0, int16_t y0);
int16_t geo_offset_polyline_marked(int16_t d, int16_t n);

// Sums wrap in 16 bits; a count beyond the list gives -44 in place of a sum.
int16_t geo_points_sum_x(int16_t n);
int16_t geo_points_sum_y(int16_t n);
int16_t geo_points_sum_range(int16_t a, int16_t b, uint16_t* x, uint16_t* y);

int16_t geo_points_save(int16_t n);
int16_t geo_points_restore(int16_t n);
int16_t geo_points_save_alt(int16_t n);
int16_t geo_points_restore_alt(int16_t n);

int16_t geo_points_reverse(int16_t n);
int16_t geo_marks_reverse(int16_t n);
int16_t geo_check_first_vector();
int16_t geo_check_turns(int16_t n);

// Next free stitch index, or an error (0 or negative).
int16_t gen_polyline_segments(uint16_t pitch, int16_t n, uint16_t at, uint8_t code_flags,
                              int16_t pass, int16_t mark);
