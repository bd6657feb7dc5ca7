// mirror.h -- mirroring of the whole pattern about its origin, replacing it
// by its mirror image or appending a mirrored copy.
#pragma once
#include <cstdint>

// Mirror modes (word 16): 10 x -> -x, 11 y -> -y, 12 both, replacing the
// pattern; 13, 14, 15 the same appended as a copy.
enum mirror_mode : int16_t {
    MIRROR_X = 10,
    MIRROR_Y = 11,
    MIRROR_XY = 12,
    MIRROR_X_COPY = 13,
    MIRROR_Y_COPY = 14,
    MIRROR_XY_COPY = 15,
};

// 0, -31 for a mode outside 10..15, -38 when the result leaves 16 bits
// (nothing written then).
int16_t mirror_point(int16_t x, int16_t y, int16_t* ox, int16_t* oy, int16_t mode);
// The same with each result negated, for the copy that runs backwards.
int16_t mirror_point_reversed(int16_t x, int16_t y, int16_t* ox, int16_t* oy, int16_t mode);
// A ' ' record under a side-changing mode: distance negated, zigzag kind
// swapped 0 <-> 1, 2 <-> 3 when it has a width or pitch; nothing else.
void mirror_code0_record(uint8_t rec[8], int16_t mode);

// The mapped API status; a mode outside 10..15 is refused (51) before any
// backup is taken.
int16_t exec_mirror(int16_t mode, int16_t copy_order);
int16_t core_mirror_in_order(int16_t mode);
// Reached by no export: appends the mirror image run backwards from the
// pattern's end.
int16_t core_mirror_reverse_copy(int16_t mode);
