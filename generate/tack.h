// tack.h -- tack and overlap stitching: the back-and-forth runs that secure
// the start and the end of a section of stitch records, and the overlap that
// sews the first stitches of a closed shape once more after its end.
//
// A section is the records first .. last of one pass, just written; the
// routines insert their records into the stitch table in place and return
// (or store) the new end, one past the last record.  Counts are signed
// bytes: a count of 0 or below makes no tack and no overlap.
#pragma once
#include <cstdint>

// The runs a tack or overlap with this count will really sew: `runs`, or 0
// when the count is 0 or below (or runs is).  A generator parks a pending
// value over a start tack only when this is not 0 for its start tack, and
// hands a parked value back itself when it is 0.
int16_t tack_runs(int16_t count, int16_t runs);

// Entries for the pass loop.  *end is the section's end on entry and the
// new end on return; the shift gains the needle's displacement from the
// pass's geometric end.  *shape_first (may be null) receives where the
// pass's own records begin once the start tack stands in front of them;
// pass that value to tack_apply_overlap as shape_first, the overlap's copy
// source.  Results: 0, or a negative status.
int16_t tack_apply(int16_t flags, int16_t first, int16_t* end, int16_t limit, int16_t start_count,
                   int16_t end_count, int16_t start_runs, int16_t end_runs, int16_t* shift_dx, int16_t* shift_dy,
                   int16_t* shape_first);
int16_t tack_apply_overlap(int16_t flags, int16_t first, int16_t* end, int16_t limit, int16_t count, int16_t mode,
                           int16_t* shift_dx, int16_t* shift_dy, int16_t shape_first);

// Builders, also called directly by the offset generators.  Results: the
// new end, or a negative status.  tack_insert stores the shape's new first
// index in *shape_first (may be null); an offset generator passes it as
// the first argument of tack_insert_overlap, whose copies start there (a
// shape without records, shape_first > last, gets none).
int16_t tack_insert(int16_t at, int16_t first, int16_t last, int16_t start_count, int16_t end_count,
                    int16_t start_runs, int16_t end_runs, int16_t* shape_first);
int16_t tack_insert_overlap(int16_t shape_first, int16_t last, int16_t n, int16_t mode);

// The run writers: 0 or the first read or write error; *written counts the
// records written, also when one fails.
int16_t tack_write_start(int16_t n, int16_t runs, int16_t first, int16_t dst, int16_t* written);
int16_t tack_write_end(int16_t n, int16_t runs, int16_t last, int16_t dst, int16_t* written);

// Adds the moves of the n records i, i-1, .., i-n+1 to *dx, *dy: 0, or the
// read error that stopped it.
int16_t tack_sum_back(int16_t n, int16_t i, int16_t* dx, int16_t* dy);
