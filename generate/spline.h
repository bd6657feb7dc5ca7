// spline.h -- spline elements sewn along a piecewise cubic curve through
// their points: sections cut at marked corners, the curve of a section, the
// trial run that fits one even pitch over it, the walk at that pitch and the
// stitch tags that follow the control points.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// All curve values are single precision.
struct spline_xy {
    float x, y;
};

// Segment j (1..m) of the current section at parameter t (0 .. its span):
// ((a t + b) t + c) t + d, relative to the section's start.  Entry 0 unused.
struct spline_coefs {
    spline_xy a[LIM_POINTS], b[LIM_POINTS], c[LIM_POINTS], d[LIM_POINTS];
};

extern float spline_spans[LIM_POINTS];             // entry j: length of segment j's vector
extern spline_xy spline_tangents[LIM_POINTS + 1];  // entry j: tangent at the start of segment j, 1..m+1
extern spline_coefs spline_coef_arrays;

// The generators' entry: every section of point-list vectors 1..n-1 written
// as stitches from at.  Returns the next write position or a negative status.
int16_t spline_stitch_sections(int16_t flags, int16_t code_minus_1, int16_t pitch, int16_t n, uint16_t at,
                               int16_t width, int16_t zigzag_kind, int16_t closed, int16_t tagging);

// The curve of the section made of point-list vectors first..last.
int16_t spline_leg_lengths(int16_t first, int16_t last);
int16_t spline_coefficients(int16_t first, int16_t last, int16_t end_flag);
int16_t spline_coef_store(int16_t j, spline_xy a, spline_xy b, spline_xy c, spline_xy d);
int16_t spline_coef_start(int16_t j, float* x, float* y);
float spline_safe_div(float p, float q);

// The trial run and the even pitch it gives.
int16_t spline_stitch_count(uint16_t at, int16_t first, int16_t last, int16_t pitch, int16_t end_flag, int16_t* count,
                            float* length, int16_t tagging, float* even_pitch);
int16_t spline_section_length(uint16_t at, int16_t pitch, int16_t first, int16_t last, int16_t end_flag, float* length,
                              int16_t tagging);

// The next curve point at chord distance pitch from (x0, y0), searched from
// (*t, *k) on up to segment limit - 1; *k = limit when the curve ends first.
int16_t spline_find_param(float* t, int16_t* k, float x0, float y0, float pitch, int16_t limit);

// The steps of one section from step *count on, their tags from stitch at +
// *count.  0, or ST_SHORT_SECTION when the section became one stitch.
int16_t spline_stitch_section(float pitch, uint16_t at, int16_t first, int16_t last, int16_t* count, int16_t tagging,
                              uint16_t* marker);

// Advances the current tag over control points first_point .. end_point-1
// and gives stitch index the tag of each one the step (x0,y0)->(x1,y1) meets.
int16_t spline_tag_points(int16_t index, int16_t first_point, int16_t end_point, int16_t x0, int16_t y0, int16_t x1,
                          int16_t y1);
