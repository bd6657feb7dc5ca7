// iso_curves.h -- the isolation handlers of the curved kinds (arcs and
// circles, polylines, even-pitch polylines, splines) and the re-stitchers
// they rebuild their pieces with.  The handlers follow the contract of
// edit/isolate.h and are reached through iso_handler_table.
//
// Invariant: a handler never writes in place into a record older than the
// isolation.  A marker or move change to such a record goes to a fresh slot
// (link_reslot_marker, link_replace) and its stitches take the new slot, so
// the transaction's rollback of the link table undoes every change.
#pragma once
#include <cstdint>

#include "pattern/records.h"

// ---- handlers (kinds 12 and 16, 24, 28, 20) ------------------------------------------

int16_t iso_kind_arc(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);
int16_t iso_kind_polyline(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);
int16_t iso_kind_even_polyline(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);
int16_t iso_kind_spline(uint16_t zigzag, uint16_t slot, int16_t stitch, uint16_t* out);

// ---- arcs ------------------------------------------------------------------------------

// Stitches first..last rebuilt after *pos as an arc through their halves,
// one line record per step when they make no arc, or free-stitch records
// for a single step; *rep := the record that names the part in the tags.
// The tags of tag_first..tag_last take the representative that stood
// before, the run after them the new one.  0, -1 (last < first) or a failure.
int16_t restitch_arc_range(uint16_t first, int16_t last, uint16_t zigzag, uint16_t* pos, uint16_t* rep,
                           uint16_t tag_first, int16_t tag_last);
// Two arc records (markers 1, 0) through the halves of first..last (step 1,
// or 2 with zigzag) after *pos; *rep := the first.  -1 when the three
// points make no arc of the element's pitch (nothing written), or -33.
int16_t restitch_arc_halves(uint16_t first, int16_t last, int16_t step, uint16_t* pos, uint16_t* rep);

// ---- splines ---------------------------------------------------------------------------

// Spline points at one, two and three thirds of first..last after *pos,
// each with a move; the last takes marker last_marker.  0 when a record was
// written, -1 when none (every third without a move), -33.
int16_t restitch_spline_thirds(uint16_t first, int16_t last, int16_t step, uint16_t* pos, uint16_t* rep,
                               int8_t last_marker);
// The thirds, or for one step a spline point after a spline point, else
// free-stitch records.  0, -1 (no record written), -31 (last < first), -33.
int16_t restitch_spline_range(uint16_t first, int16_t last, uint16_t zigzag, uint16_t* pos, uint16_t* rep,
                              int8_t last_marker);
// A spline point with marker 1 or 2 at which a stitch piece starts is
// removed, its neighbour absorbing its move; *slot names the new record.
// 0 (also when there is nothing to merge) or a failure.
int16_t restitch_spline_merge(uint16_t* slot);
// Deletes the record; a corner (marker 2) after a plain spline point hands
// its mark to that point through a fresh slot (*pred := it) and gives -1.
// 0, -1 or a failure.
int16_t restitch_spline_point_delete(uint16_t slot, uint16_t* pred);
// Folds the spline point s (decoded in rec, carrying the move to fold) into
// its predecessor.  0, -31 when the position of the predecessor cannot be
// summed, or a failure.
int16_t restitch_spline_shift(uint16_t slot, const decoded_element* rec);
// (*dx, *dy) := the summed moves of the records first..last.  0, or -1 when
// last is not met within 5000 records (the sums are then not written).
int16_t restitch_sum_record_moves(uint16_t first, uint16_t last, int16_t* dx, int16_t* dy);

// ---- shared by the handlers ----------------------------------------------------------

// What the prologue tells of the element being cut.
struct iso_span {
    uint16_t first, last;            // body stitches, without tacks
    uint16_t last_slot;              // the final point record
    uint16_t elem_first, elem_last;  // the whole stitch range
};
// The prologue, then iso_fresh_mark: 0, or the prologue's result.
int16_t iso_curve_begin(uint16_t slot, int16_t stitch, iso_span* span);
// Whether the records that iso_fresh_mark found free include slot: the
// records this isolation wrote.
void iso_fresh_mark();
bool iso_slot_is_fresh(uint16_t slot);
// The record's marker (or whole record) changed: in place when this
// isolation wrote it, else through a fresh slot that its stitches then name
// (*slot := it).  0 or a failure; nothing changed on failure.
int16_t iso_rewrite_marker(uint16_t* slot, int8_t marker);
int16_t iso_rewrite_record(uint16_t* slot, const uint8_t rec[8]);
// Whether slot is one of the element's records first .. last_slot.
bool iso_in_chain(uint16_t first, uint16_t last_slot, uint16_t slot);
// The run of stitches from last + 1 that shares the tag of stitch last + 1
// takes rep (nothing when last + 1 is not below word 0).
void iso_retag_run_after(int16_t last, uint16_t rep);
// (*x, *y) := the summed moves of stitches from .. to.
void iso_sum_moves(uint16_t from, int16_t to, int16_t* x, int16_t* y);
// The common end of the curve handlers: the end-tack stitches take the tag
// of the last body stitch, a remembered overlap record is then dropped with
// them (iso_drop_trailing_codes on the point record before it, which makes
// them free stitches), and the start-tack stitches take the tag of the
// first body stitch.  0 or the drop's failure.
int16_t iso_curve_close(const iso_span& span);
