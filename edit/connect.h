// connect.h -- connections: a move v put into the pattern at an element
// boundary so that everything from the boundary on moves by v, as a record of
// its own (a sewing line or a feed) or merged into the neighbour's move.
//
// The exports (pgx_maetunagi, pgx_usrtunagi) are declared in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// Executors: the transaction around the core, the pattern taken as open (a
// connection never re-makes the return to the start); 0 or a mapped API code.
int16_t exec_connect_previous(int16_t dx, int16_t dy);
int16_t exec_connect_user(int16_t dx, int16_t dy);

// Cores, inside the executor's transaction: 0 or a status.  Previous: v at
// the end of the element before stitch word 14 (after a code 6 that follows
// it, as a feed: word 9 := 3).  User: v at the start of the element at stitch
// word 15; *made_feed := 1 when a new feed was made.
int16_t core_connect_previous(int16_t dx, int16_t dy);
int16_t core_connect_user(int16_t dx, int16_t dy, int16_t* made_feed);

// Merges (dx, dy) into the move of the record at slot, which a fresh slot
// takes (word 10 = 2: a sewing record's pitch := the longest stitch, and a
// longer merged move is -55).  When the move becomes (0, 0) the records
// zero_first .. zero_last go instead, their values paid on, and with
// remark_before the record before them becomes its element's last point.
// 0 or a status.
int16_t connect_merge(uint16_t slot, int16_t dx, int16_t dy, uint16_t zero_first, uint16_t zero_last,
                      bool remark_before);
