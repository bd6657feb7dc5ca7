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
