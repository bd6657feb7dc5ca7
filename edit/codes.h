// codes.h -- machine codes, speed, length and value records of a run of
// stitches, and the pay-back that keeps the running value sum intact.
//
// Value records carry increments of a running sum.  Whoever removes, adds or
// changes one, or removes sewing stitches that carry values, pays the
// difference into the next value record along the list (dz_adjust_next) and
// reads the result through dz_pay_back, so that every caller fails alike.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// Adds delta to the first value record after slot after.  3: no value record
// there; 1 / 2: the sum would pass 126 / -126, nothing changed; 0: the record
// now holds the sum in a fresh slot; negative: the insertion or deletion
// failed (the list may hold the copy until the transaction rolls back).
int16_t dz_adjust_next(uint16_t after, int16_t delta);

// 0 when the list from the head ends within 5000 records and names no slot
// of 5000 or more, else -1.
int16_t dz_walk_check();

// The pay-back as every caller reads it, after its edit_finish succeeded
// (closed as edit_begin gave it): 0 when no value record follows or the
// paid record regenerated, edit_finish's failure, or 98 when the record would
// leave -126..126 or the copy could not be placed.  Any non-zero result must
// roll the transaction back.
int16_t dz_pay_back(uint16_t after, int16_t delta, uint16_t closed);

// The value record a pay-back from after will reach, found before the
// transaction's finish, which may take a code-2 record after a code 20 out
// of the list (after itself among them): its slot, 0 when none follows, -31
// for a list that cannot be followed.
int16_t dz_target(uint16_t after);
// dz_pay_back from the record that stands before target now (0: nothing to
// pay; negative: 98).
int16_t dz_pay_back_to(int16_t target, int16_t delta, uint16_t closed);

// Executors (shape (a)): 0 or a mapped API code, except exec_dz_change,
// whose negative statuses the frame's exit maps.
int16_t exec_length_set();
int16_t exec_length_set_to_end();
int16_t exec_speed_set();
int16_t exec_speed_set_to_end();
int16_t exec_code_add();
int16_t exec_code_delete();
int16_t exec_dz_change();

// Cores: each opens and ends its own transaction (core_code_delete through
// core_stitches_delete); 0, a negative status or 98.  The range cores work
// on stitches word 14 .. word 14 + word 6 - 1; the to-end ones set word 6 :=
// word 0 - word 14 first and leave it so.
int16_t core_length_set();
int16_t core_length_set_to_end();
int16_t core_speed_set();
int16_t core_speed_set_to_end();
int16_t core_code_add();
int16_t core_code_delete();
int16_t core_dz_replace();
int16_t core_dz_insert();
int16_t core_dz_delete();
