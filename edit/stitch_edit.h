// stitch_edit.h -- the one-stitch edits at the cursor stitch (word 14): each
// export checks its words, then an executor of shape (a) runs its core, and
// the core opens its own transaction.
//
// The exports are declared in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// 0, an API code, or a negative status left for the frame's exit to map.
int16_t exec_stitch_add();
// 0 or a negative status; opens and ends its own transaction.
int16_t core_stitch_add();

// ---- the other one-stitch edits ---------------------------------------------------
//
// Executors: 0, an API code, or a negative status left for the frame's exit.
// Cores: 0, a negative status, or 98 (core_stitches_delete: the pay-back
// could not be made); each opens and ends its own transaction, and a
// failure leaves the list as edit_begin found it.
int16_t exec_stitch_add_same();
int16_t exec_stitches_delete();
int16_t exec_tail_delete();
int16_t exec_point_move();
int16_t exec_point_move_keep_rest();
int16_t exec_sew_start_change();
int16_t core_stitch_add_same();
// Stitches word 14 .. word 14 + word 6 - 1 (word 6 >= 1), their values paid
// into the next value record.
int16_t core_stitches_delete();
int16_t core_tail_delete();
int16_t core_point_move();
int16_t core_point_move_keep_rest();
int16_t core_sew_start_change();

// Inside an open transaction: the needle point of the last needle drop
// before stitch i moves by (dx, dy), the records between that needle drop and
// stitch i becoming one record ('*' records kept while keep_value_records is
// set).  0 or a negative status (-32 without a needle drop before i).
int16_t edit_point_move(uint16_t stitch, int16_t dx, int16_t dy);
// Whether stitch i is the table's last stitch, of end code 31 or 30.
bool is_end_stitch(int16_t i);
// Words 14 and 4 := the first sewing stitch past its start tack: 0, or 51
// (mapped, so also the last error) when that reaches word 0.
int16_t stitch_goto_sewing_start();
