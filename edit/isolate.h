// isolate.h -- stitch isolation: cutting the element that produced a stitch
// so that the stitch begins a record of its own, every stitch staying where
// it was.
//
// Invariant: an isolation leaves the list consistent -- the records give the
// same stitches as before and the tags already name the new records -- so
// several isolations run in one transaction without a rebuild in between.
// Every list change writes a fresh slot and unlinks the old one, so the
// transaction's rollback undoes it.  Negative results never name a slot.
//
// The outcome codes ST_ISO_* (-80..-86) are internal to the isolation and
// its callers; they never become an operation's result.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// ---- the handler contract -------------------------------------------------------
//
// A handler gets the element's zigzag bit (byte 0 & 2: 0 or 2), the slot of
// its first point record, the edited stitch and an out slot.  The dispatcher
// sets *out to the element's predecessor before the call.  A handler starts
// with iso_prologue and returns any non-zero prologue result at once;
// otherwise it rebuilds the element's records so a record begins at the
// stitch (for zigzag, at its pair), re-tags the stitches, re-attaches the
// remembered parameter records, sets *out to the last record before the cut
// and returns 0 (or -81 when a code record stands in the chain).  After -85
// or -86 the stitch's new owner must have a predecessor; any other negative
// value is a failure the dispatcher passes on.
typedef int16_t (*iso_handler)(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);

struct iso_handler_row {
    uint8_t kind;  // byte 0 & 0x3C of the element's first point record; 0xFF ends the table
    iso_handler handler;
};
extern const iso_handler_row iso_handler_table[];

// 1 while a line re-stitch has taken the '*' record out without placing its copy.
// (Storage in frame/edit_shared.h: value_record_pending.)

// Code-position save lists: {slot variable, save variable}, ended by a pair of nulls.
struct codepos_save_pair {
    uint16_t* slot;
    uint16_t* save;
};
extern uint16_t pos_tack_start_saved, pos_params_saved, pos_tack_end_saved, pos_overlap_saved;
extern const codepos_save_pair codepos_lead_save_list[];
extern const codepos_save_pair codepos_trail_save_list[];
void iso_globals_save(const codepos_save_pair* list);
void iso_globals_restore(const codepos_save_pair* list);

// ---- entry points -------------------------------------------------------------------

// The slot after which stitch i's own record stands, or a negative status.
// i = word 0: the last record before the end record.
int16_t iso_for_edit(uint16_t i);
// As iso_for_edit, for a split at a needle drop: at word 0 the tail itself,
// and a stitch that already starts its element group cuts nothing.
int16_t iso_for_split(uint16_t i);
// 0 or the failing status: isolates b, then a, then b again.
int16_t edit_split_pair(uint16_t a, uint16_t b, uint16_t* slot_a, uint16_t* slot_b);

// Steps the isolation takes for an owner o: the handler of o's kind from the
// table runs, and its outcome becomes a slot -- the last record before the
// cut (0, -81), o's predecessor (-80), the predecessor of the stitch's new
// owner (-85, -86) -- or the failure it returned; -32 when no row fits.
int16_t iso_dispatch(const iso_handler_row* table, uint16_t owner, int16_t stitch);

// ---- handlers -------------------------------------------------------------------------

int16_t iso_kind_free(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);  // always -80
int16_t iso_kind_line(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);  // -84/-83/-82 -> 0
// -84 (cut before the stitch), -83 (zigzag pair out, nothing after), -82 (pair
// out and a rest line after it), a prologue outcome or a failure.
int16_t restitch_line(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);

// ---- what the handlers share ------------------------------------------------------------

// 0, -80, -81, -85, -86 or a failure.  On 0: *first/*last the element's body
// stitches (without tacks), *last_slot its final point record,
// *elem_first..*elem_last its whole stitch range; codepos_lead and
// codepos_trail remember its '$' and its ' ', '%', '&', '*' records.
int16_t iso_prologue(uint16_t slot, int16_t stitch, uint16_t* first, uint16_t* last_slot, uint16_t* last,
                     uint16_t* elem_first, uint16_t* elem_last);
// 0, -80 (nothing to cut), -86 (start tack exploded) or a failure; *first
// moves past the start tack (or a leading empty stitch or code 2).
int16_t iso_explode_check(uint16_t slot, uint16_t* first, int16_t last, int16_t stitch);
// 0 while the tack still fits the cut element, -1 when it must be exploded,
// or a stitch-read status.
int16_t iso_tack_start_check(uint16_t element);
int16_t iso_tack_end_check(uint16_t element);
// 0 or a failure: the start-tack stitches become free-stitch records before
// the element and its '$' goes; an odd-stroke shift comes off the approach.
int16_t iso_explode(uint16_t element);
// 0 or a failure: the end-tack stitches become free-stitch records after the
// element and its '%' or '&' goes.  -31 and nothing changed when the
// trailing records leave no '%' or '&' to delete.
int16_t iso_drop_trailing_codes(uint16_t element);
// 0 or a failure: the whole element (zigzag kind 2 or 3) becomes free-stitch records.
int16_t iso_explode_zigzag(uint16_t element, uint16_t last_slot);
// 0 or a failure: one record per stitch first..last after *pos (*pos moves on).
int16_t iso_stitches_to_free(uint16_t first, int16_t last, uint16_t* pos);
// 0 or -33: a point record from element_state with the given move and
// marker, chained after *pos (*out := it); with marker 0 it carries the
// remembered ' ' (with_codes, zigzag) and a pending '*' copy.
int16_t restitch_emit_point(uint16_t dx, uint16_t dy, int8_t marker, uint16_t* pos, uint16_t* out,
                            int16_t with_codes);
// 0 or -33: zigzag pair stitch, stitch + 1 as two free-stitch records after
// *pos; *first (in: tag of the pair's first stitch) := the first record,
// *second := the second, (*dx, *dy) := the pair's summed move.
int16_t iso_split_two_free(uint16_t stitch, uint16_t* pos, uint16_t* first, uint16_t* second, uint16_t* dx,
                           uint16_t* dy);
// Strokes of a tack record's stroke code (2, 4, 6, 8 -> 1..4), else 0.
int16_t iso_stroke_count(int16_t stroke_code);
