// section.h -- section operations that keep the rest of the pattern where it
// was: one stitch in (pgx_1stadd) or a run out (pgx_stdel), with a feed taking
// the move on request; a section sewn the other way (pgx_direcchng); a
// section replaced by records the host supplies (pgx_kukan_mod).  Also the
// executor and the value pay-back the connections (connect.h) share.
//
// The exports are declared in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// ---- executors and cores --------------------------------------------------------
//
// Each returns 0 or a status; a failure leaves the host's records, stitch
// table, tags and words 0 and 1 as the entry left them.  The executors of
// pgx_1stadd, pgx_direcchng and pgx_kukan_mod leave negative statuses for the
// frame's exit to map; exec_stitches_delete_keep_rest maps them itself.

// Point-list entry 1 as one new element before stitch word 14 (words 35..38).
int16_t exec_stitch_insert_keep_rest();
int16_t exec_stitches_delete_keep_rest();
// Opens and ends its own transaction: stitches word 14 .. word 14 + word 6 -
// 1 go, their values paid on; word 35 := 0.
int16_t core_stitches_delete_keep_rest();
int16_t exec_direction_change();
// Inside the executor's transaction: stitches word 14 .. word 15 - 1 rebuilt
// in reverse order as one-stitch records, with feeds to the old end first and
// back to where the pattern goes on afterwards.
int16_t core_direction_change();
// host_records: record 0 unused, records 1 .. word 5 - 1 replace the section.
int16_t exec_section_replace(const uint8_t* host_records);

// ---- helpers ----------------------------------------------------------------------

// 0 or an insertion status.  Takes (dx, dy) off a feed record (rewritten in
// its slot): mode_a = 1 looks back from slot from (with mode_b = 1) and else
// at the list's first record, which gets a feed of (-dx, -dy) in front when
// it is none; otherwise, with mode_b = 1, the first feed at or after from,
// deleted when its move becomes (0, 0).
int16_t sect_feed_compensate(uint16_t from, int16_t mode_a, int16_t mode_b, int16_t dx, int16_t dy);
// 0 or an insertion status: a seam end after slot when sewing ends there, a
// feed comes next, and neither a code 20 at slot nor a code 2 after it ends
// the seam already.
int16_t sect_code2_after_delete(uint16_t slot);
// 0 or an insertion status.  (0, 0): nothing.  Else a seam end after *pos
// when sewing ends there, then a feed of (dx, dy); *pos moves to the last.
int16_t sect_feed_insert(uint16_t* pos, int16_t dx, int16_t dy);

// ---- shared with the connections --------------------------------------------------

// 0, or -31 when the list ends (or breaks) before last: the records after
// slot after, up to and including last, are deleted, '*' records with them.
int16_t sect_delete_after(uint16_t after, uint16_t last);
// The sum of the values of the '*' records from slot first through last;
// *found := whether there was one.
int16_t sect_values_in(uint16_t first, uint16_t last, bool* found);
// Records what a core removed of the running value sum: paid into the next
// value record after slot after once the executor's finish succeeded.
void sect_pay_later(uint16_t after, int16_t value);
// The executor of the section operations and the connections: stitch
// backup, end position, edit_begin, the core, edit_finish (with the pattern
// taken as open when treat_open), the pay-back, edit_end; on failure the
// stitch backup and end position are put back.  The status, unmapped.
int16_t sect_exec(int16_t (*core)(), bool treat_open);
