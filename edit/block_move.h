// block_move.h -- a block of stitches (word 14 .. word 15 - 1) moved by the
// vector v of point-list entry 1, every needle point after it keeping its
// place: the move into the block grows by v, the move out of it shrinks by v.
//
// The exports are declared in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// The cursor the executors write to word 4 after success.
extern uint16_t block_cursor;

// Executors (shape (a)): 0 or a mapped API code; after success word 4 :=
// block_cursor and the point list is reset.
int16_t exec_block_move_merge();
int16_t exec_block_move_insert();

// Cores: one transaction each; 0 or a negative status, the list rolled back
// on failure.  merge: v goes into the point records on both sides where they
// take it, else into new records; insert: always two new records.
int16_t core_block_move_merge();
int16_t core_block_move_insert();
