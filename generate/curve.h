// curve.h -- the step table filled from curves: a polyline cut at a constant
// chord length, the search for an even pitch, one pass of an even-pitch
// polyline, a point stepped round a circle, and the zigzag of a step table
// that already holds a curve, with the re-alignment of the stitch tags.
#pragma once
#include <cstdint>

#include "generate/geometry.h"  // geo_point

// Element tags of the four sub-steps per step of the alternating zigzag.
extern uint16_t zigzag_tag_scratch[4096];

// Stitch points at chord distance pitch along point-list vectors 1..n-1,
// from step 0.  With stamp = 1 each step's tag is written at *at (which
// advances); with marks = 1 as well the tag follows the segments.
int16_t step_divide_polyline(double pitch, int16_t n, int16_t stamp, int16_t marks, uint16_t* at,
                             double* length, int16_t* count);

// 0 with *out: where the circle of radius r about centre meets the segment
// p0..p1 (from the centre on when first = 1); -1 when nowhere in its box.
int16_t geo_circle_segment_point(double r, geo_point centre, geo_point p0, geo_point p1, int16_t first,
                                 geo_point* out);
double geo_sqrt(float v);

// 0 with *p the even pitch (*p holds the start value on entry), -47 or a
// division error.  at is scratch.
int16_t step_fit_pitch(int16_t pitch, uint16_t n, uint16_t at, double* p, double tol, double range,
                       int16_t tries);

// One pass of an even-pitch polyline written from at: next index or status.
int16_t gen_polyline_even_pass(int16_t flags, uint16_t code_minus_1, int16_t pitch, uint16_t n, uint16_t at,
                               int16_t width, int16_t zigzag_kind, int16_t marks);

// n steps from (x0, y0) round (cx, cy) by angle, the last ending on (x1, y1):
// n, or -37.
int16_t arc_steps_rotate_pos(int16_t n, double cx, double cy, double angle, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1);
int16_t arc_steps_rotate_neg(int16_t n, double cx, double cy, double angle, int16_t x0, int16_t y0, int16_t x1,
                             int16_t y1);

// Zigzag of the *count steps in the table, whose tags are already written
// from at; base is the point-list index of the curve's first vector and
// first_tag the element the run starts with.
int16_t step_zigzag_all(int16_t at, int16_t base, int16_t width, int16_t* count, uint16_t first_tag);
int16_t step_zigzag_all_double(int16_t at, int16_t base, int16_t width, int16_t* count, uint16_t first_tag);

// 1 when a < b and a <= x < b, or a > b and b < x <= a; else 0.
int16_t geo_value_between(int16_t a, int16_t b, int16_t x);

// The tag decision for sub-step k of step i of the alternating zigzag: 0 go
// on, 1 the re-alignment ends, 2 the step is done; *tag is the element.
int16_t step_zigzag_tag_substeps(int16_t at, int16_t i, int16_t k, geo_point from, geo_point to,
                                 geo_point vertex, uint16_t* tag, uint16_t first_tag);
