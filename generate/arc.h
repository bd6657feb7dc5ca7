// arc.h -- arcs and circles through three points: the circle set-up, the
// division into equal chords, the record and step writers, the zigzag along
// the chords, the radial shift of the three points for passes and offsets,
// and two services of the tack stitching (the sewing-area check and the
// writer that runs with it off).
//
// Coordinates are relative to the element's start point; angles are radians,
// counter-clockwise positive with y up.  Every record of an arc, circle or
// zigzag has the code byte code_flags | 1.
#pragma once
#include <cstdint>

// The arc last set up: its three points, centre, radius and sense.
extern int16_t arc_points[6];  // x0, y0, x1, y1, x2, y2
extern double arc_centre_x, arc_centre_y;
extern double arc_radius;
// Cross product of (p1 - p0) and (p2 - p0): > 0 counter-clockwise.  Wide,
// since the product of two 16-bit point differences does not fit 32 bits.
extern int64_t arc_turn;
// 1 while a later pass or a shifted offset arc is stitched about the centre
// and with the turn of the first set-up.
extern int16_t arc_keep_centre;

// Set-up and step counts.
int16_t arc_circumcentre(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                         double min_radius);
int16_t arc_setup(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double pitch);
int16_t arc_step_count(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double cx,
                       double cy, double r, double pitch, double* step_angle, uint16_t* n);
int16_t arc_circle_step_count(double r, double pitch, double* step_angle, uint16_t* n);

// Record writers by rotation: n, or the first error.
int16_t arc_write_rotate_pos(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                             int16_t xs, int16_t ys, int16_t xe, int16_t ye);
int16_t arc_write_rotate_neg(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                             int16_t xs, int16_t ys, int16_t xe, int16_t ye);

// Plain arcs and circles: records written (direct) or steps (steps), or an error.
int16_t arc_stitch_direct(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                          int16_t x2, int16_t y2, double pitch);
int16_t arc_circle_stitch_direct(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                                 int16_t x2, int16_t y2, double pitch);
int16_t arc_stitch_steps(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double pitch);
int16_t arc_circle_stitch_steps(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                double pitch);

// Zigzag along an arc or circle: records written, or an error.
int16_t arc_stitch_zigzag(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                          int16_t x2, int16_t y2, int16_t zigzag_kind, double pitch, int16_t width);
int16_t arc_circle_stitch_zigzag(uint16_t at, uint8_t code_flags, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                                 int16_t x2, int16_t y2, int16_t zigzag_kind, double pitch, int16_t width);
int16_t arc_zigzag_side_pos(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                            int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width);
int16_t arc_zigzag_side_neg(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                            int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width);
int16_t arc_zigzag_alt_pos(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                           int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width);
int16_t arc_zigzag_alt_neg(uint16_t at, int16_t n, uint8_t code_flags, double cx, double cy, double step_angle,
                           int16_t xs, int16_t ys, int16_t xe, int16_t ye, int16_t width);
// The side offset of a chord's zigzag point: 0, or -67 for a zero chord.
int16_t arc_zigzag_side_offset(int16_t w, int16_t mode, double cx, double cy, double mx, double my, int16_t chx,
                               int16_t chy, double* ox, double* oy);
// The chord's two moves around its zigzag point: 0, or -46 when the offset
// has no integer.
int16_t arc_zigzag_chord_split(int16_t chx, int16_t chy, double ox, double oy, int16_t* ax, int16_t* ay,
                               int16_t* bx, int16_t* by);

// Front ends over point-list entries 0..2.
int16_t arc_stitch_from_points(uint8_t code_flags, int16_t pitch, uint16_t at);
int16_t arc_circle_stitch_from_points(uint8_t code_flags, int16_t pitch, uint16_t at);
int16_t arc_steps_from_points(int16_t pitch);
int16_t arc_circle_steps_from_points(int16_t pitch);
int16_t arc_zigzag_from_points(uint8_t code_flags, uint16_t zigzag_kind, int16_t pitch, uint16_t at, uint16_t width);
int16_t arc_circle_zigzag_from_points(uint8_t code_flags, uint16_t zigzag_kind, int16_t pitch, uint16_t at,
                                      uint16_t width);

// Radial shift of the three points.  The shifting routines return 0, or -46
// when a shift has no integer (the three-point form may also give -71).
void arc_point_vectors(uint16_t* v2x, uint16_t* v2y, uint16_t* v1x, uint16_t* v1y);
int16_t arc_offset_vector(int16_t d, uint16_t* ox, uint16_t* oy);
int16_t arc_radial_offset(int16_t d, double ax, double ay, uint16_t* ox, uint16_t* oy, int16_t x, int16_t y);
int16_t arc_offset_points(int16_t d);
int16_t arc_offset_points_checked(int16_t d, uint16_t* x1, uint16_t* y1, uint16_t* x3, uint16_t* y3);

// Tack-stitching services.
int16_t stitch_write_unchecked(uint16_t i, uint8_t code, uint16_t a, uint16_t b);
int16_t stitch_check_area(int16_t count);

// Reached by no export: records between two absolute points by stitch code.
int16_t gen_from_points(int16_t i, int16_t j, int8_t code, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t gen_from_points_feed(int16_t i, int16_t j, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t gen_from_points_code7(int16_t i, int16_t j, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t gen_feed_planned(int16_t i, int16_t dx, int16_t dy);
int16_t step_plan_line(int8_t code, double pitch, int16_t dx, int16_t dy, int16_t* n, int16_t* ix, int16_t* iy,
                       double* fx, double* fy);
int16_t step_write_line(int16_t i, int8_t code, int16_t n, int16_t ix, int16_t iy, double fx, double fy,
                        int16_t dx, int16_t dy);
int16_t stitch_write_single_checked(int16_t i, int8_t code, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
