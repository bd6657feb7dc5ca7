// transaction.h -- the edit transaction every editing operation runs in, the
// two executor shapes around it, the checks many exports share, and the list
// and stitch helpers of section edits; also the exported byte copy.
//
// Invariant: whoever calls edit_begin passes every later path through
// edit_end (and through edit_finish where the operation uses it).  A failed
// transaction leaves the link table, tail and cursor as edit_begin found
// them; words 5, 7, 12..15, 18, 19, 26..31 and the point list are put back
// after success too.  Slots removed inside a transaction stay unlinked (never
// free) until edit_end, so no fresh record can land in a slot the rollback
// links again.
//
// pgx_memcpy (declared in the public header) runs no call frame and touches
// only the two ranges it is given.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// Kept between calls.
extern uint16_t tx_saved_tail, tx_saved_cursor;  // what edit_begin returned, for edit_end
extern int16_t saved_end_x, saved_end_y;         // end_x, end_y across a core
extern uint8_t keep_value_records;               // non-zero: edit_delete_range keeps '*' records

// ---- the transaction ----------------------------------------------------------

// 0.  Saves links, tail, cursor, parameter words and point list; *closed := 0
// when the pattern was closed (retend_check of word 0).
int16_t edit_begin(uint16_t* closed, uint16_t* saved_tail, uint16_t* saved_cursor);
// status unchanged when non-zero; otherwise re-makes the closing of a pattern
// that was closed, drops code 2 after code 20 and rebuilds: the first failure.
int16_t edit_finish(int16_t status, uint16_t closed);
// 0.  Status non-zero: links, tail and cursor restored.  Always: parameter
// words and point list restored, transaction closed, unlinked slots freed.
int16_t edit_end(int16_t status, uint16_t saved_tail, uint16_t saved_cursor);
// 0 when the stitches before count return to the last return mark (or the
// start) and the last movement is not a sewing stitch; else -1.
int16_t retend_check(uint16_t count);
// 0; *had_end := 1 when the list ends with end records (with word 2 = 1 the
// feed right before them is deleted first).
int16_t edit_end_codes_scan(uint16_t* had_end);
// 0, or -33 when no slot is free or the list has no last record.  Appends a
// code 2 after sewing and a feed (dx, dy) unless it is (0, 0).
int16_t edit_closing_append(int16_t dx, int16_t dy, int16_t had_end);
// 0, or -1 when at least one code-2 record right after a code 20 was taken
// out (marked unlinked, freed by edit_end).
int16_t edit_unlink_code2_after_code20();
void edit_params_save();
void edit_params_restore();
// gen_rebuild_stitches started from the words 7 and 13 of the last
// edit_params_save (the caller's), as the entry starts its walk.
int16_t edit_rebuild_as_entered();

// ---- list and stitch helpers --------------------------------------------------

// 0, or -1 when a record cannot be deleted or the list ends before to;
// from/to of -1 name the last record.  Records already deleted stay unlinked.
int16_t edit_delete_range(int16_t from, int16_t to);
// Last stitch before i of code 1, 3 or 27, else -1.
int16_t edit_prev_needle_drop(int16_t i);
// First stitch after i below word 0 of code 1, 3 or 27; -1 when none; a
// failed stitch read gives its status.
int16_t edit_next_needle_drop(int16_t i);
// 0 or -31: (*x, *y) := the position after stitch i's element, *n := the
// stitches after it.  i >= word 0: 0 with nothing written.
int16_t edit_tail_remember(int16_t i, uint16_t* x, uint16_t* y, uint16_t* n);
// 0 or a status: after a section rebuild, the next needle drop's element
// takes the difference so the rest lies where edit_tail_remember saw it.
int16_t edit_tail_restore(int16_t x, int16_t y, int16_t n);

// ---- checks shared by the exports (API codes, or a stitch-read status) -------

int16_t check_cursor_needle_drop();  // 125; word 14 := word 4
int16_t check_cursor_sewing();       // 124; word 6 := 0
int16_t check_needle_drop_before();  // 126; word 14 := word 4 first
int16_t check_cursor_in_range();     // 127
int16_t check_cursor_code();         // 127, 128
// 123 for a (0, 0) move vector, 59 when its truncated length is above the
// limit of code (max_stitch_length for code 1, else 200); then the vector is
// point-list entry 1 and word 5 = 1.
int16_t check_move_length_append(int8_t code);

// ---- executor shapes ------------------------------------------------------------

// Shape (a), the core opens the transaction.  exec_a_enter: stitch backup
// (and element backup when asked), end position kept, busy display.
void exec_a_enter(bool element_backup);
// On failure: backups and end position put back; the status is returned
// unmapped (the executor maps it or leaves that to the exit).
int16_t exec_a_restore(int16_t status);
void exec_a_done();  // the final port_status_show(0, 0) of a success

// Shape (a) cores: core_open is edit_begin into tx_saved_tail/cursor;
// core_close runs edit_finish (when finish) and edit_end, returning the status.
int16_t core_open(uint16_t* closed);
int16_t core_close(int16_t status, uint16_t closed, bool finish);

// Shape (b), the executor opens the transaction around the core.  Returns the
// mapped status; on failure every backup taken is put back.
struct exec_b_options {
    bool backups;  // element and link backups (false for the section operations that take neither)
    bool busy;     // bracket the core by port_busy_begin / port_busy_end
    bool finish;   // run edit_finish (false where the core re-makes its closing itself)
};
int16_t exec_shape_b(int16_t (*core)(), const exec_b_options& options);

// ---- reached by no export ---------------------------------------------------------

int16_t retend_append_feed();            // 0 or a stitch-write status; word 0 updated
int16_t retend_append_feed_keep_end();   // the same above a trailing end code
int16_t retend_is_move(int16_t i);       // 0 for a moving sewing stitch or a feed, else -31
int16_t check_move_length_reset();       // 0, 58 or 59; move vector cleared, points reset
int16_t check_move_append();             // 0 or 123; the move vector becomes entry 1
int16_t panel_stub_calls();
int16_t panel_flag_set();
