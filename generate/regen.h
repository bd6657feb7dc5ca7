// regen.h -- the regeneration of the stitch table from the element records:
// the rebuild, the element walk and the dispatch to the generators.
#pragma once
#include <cstdint>

#include "generate/transform.h"

int16_t gen_rebuild_stitches();
int16_t gen_regenerate();
int16_t gen_walk_elements(uint16_t sx, uint16_t sy, uint16_t cx, uint16_t cy, uint16_t angle, uint16_t dir,
                          uint16_t rcx, uint16_t rcy, int16_t mode);
int16_t gen_dispatch(int16_t letter, int16_t flags, int16_t code, int16_t pitch, int16_t distance, int16_t passes,
                     int16_t zigzag_pitch, int16_t zigzag_width, int16_t zigzag_kind, int16_t start_count,
                     int16_t end_count, int16_t overlap_count, int16_t start_code, int16_t end_code,
                     int16_t overlap_code, int16_t point_count);
void gen_reset_params();
// Strokes of a tack from byte 2 of its '$', '%' or '&' record: 2, 4, 6, 8
// give 1 to 4, any other code 0 (no tack is sewn).
int16_t gen_stroke_count(int16_t code);
int16_t gen_hook_noop();
void geo_marks_clear();

// Reached by no export.
int16_t stitch_check_lengths();
