// create.h -- a run of stitches (word 14 .. word 15 - 1) replaced by one new
// element built from the point list: a line, a zigzag line, an arc, a
// spline, a polyline or a feed; and the two point checks that run without
// the call frame.
//
// Invariant: the new element starts at the needle position before stitch
// word 14 and ends at stitch word 15 - 1, so nothing after the run moves;
// the run's values are paid into the next value record, so the running sum
// after the run is kept.  A failure leaves the list as edit_begin found it.
//
// The exports are declared in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "pattern/records.h"
#include "vrn32_g2.h"

// Inside an open transaction: isolates stitch_b, stitch_a, stitch_b again,
// *slot := the record before stitch_a's own, and deletes every record from
// there up to the one before stitch_b's own, value records included
// (keep_value_records := 0).  0; -33, -32 or -31 from an isolation as it
// came; -32 for any other failure.
int16_t edit_range_clear(uint16_t stitch_a, uint16_t stitch_b, uint16_t* slot);

// Records for point-list entries 1 .. n - 1 from d (marker 1), each inserted
// after *pos, *pos moving on to it; (*sx, *sy) := the entries' sum.  The
// last insertion's status; -31 and nothing inserted when n < 2.
int16_t edit_points_insert(uint16_t* pos, int16_t n, decoded_element* d, uint16_t* sx, uint16_t* sy);

// Executors (shape (a)): 0 or a mapped API code.
int16_t exec_make_line();
int16_t exec_make_zigzag();
int16_t exec_make_arc();
int16_t exec_make_spline();
int16_t exec_make_polyline();
int16_t exec_make_feed();
// Twins reached by no export: port_after_create_move_alt, and word 4 :=
// word 14 after success.
int16_t exec_make_arc_alt();
int16_t exec_make_spline_alt();
int16_t exec_make_polyline_alt();
int16_t exec_make_feed_alt();

// Cores: each one transaction; 0, a negative status, or 98 when the run's
// values cannot be paid into the next value record.
int16_t core_make_line();
int16_t core_make_zigzag();
int16_t core_make_arc();
int16_t core_make_spline();
int16_t core_make_polyline();
int16_t core_make_feed();
