// regen.h -- the regeneration of the stitch table from the element records.
#pragma once
#include <cstdint>

int16_t gen_rebuild_stitches();
int16_t gen_regenerate();
int16_t gen_walk_elements(uint16_t sx, uint16_t sy, uint16_t cx, uint16_t cy, uint16_t angle, uint16_t dir,
                          uint16_t rcx, uint16_t rcy, int16_t mode);
void gen_reset_params();
int16_t gen_hook_noop();
