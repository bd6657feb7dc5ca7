// xform.h -- whole-pattern routines shared by the rotations, the scalings,
// the mirroring and the attribute changes: the regeneration after a change
// of every record, and the re-making of a closed pattern's end.
#pragma once
#include <cstdint>

// Regenerates the stitch table from the list with tagging on; on success
// frees the unlinked slots.  The regeneration's status.
int16_t xform_regenerate();
// The same inside the machine's busy bracket.
int16_t xform_regenerate_busy();
// (*x, *y) := the end position of the stitch table (the sum of all moves).
void xform_end_position(int16_t* x, int16_t* y);

// out := the last record; 1 when it was an end record (30 or 31) and was
// deleted, else 0 (nothing changed).
int16_t xform_end_code_remove(uint8_t out[8]);

// out := the last record; mode != 0 deletes a feed point record or a
// function record of code 27, mode 0 a function record of code 2.  1 when a
// record was deleted, else 0.
int16_t xform_trailing_feed_remove(uint8_t out[8], int8_t mode);

// Inserts rec after the last record: 0, or -33 when no slot is free.
int16_t xform_record_append(const uint8_t rec[8]);

// Regenerates, appends a feed back to the last return mark (or the start)
// when the pattern does not end there (feed_rec's bytes 0-3 kept when
// had_feed is 1), appends end_rec when had_end is 1, and regenerates again.
int16_t xform_closing_feed_append(int16_t had_end, int16_t had_feed, uint8_t end_rec[8], uint8_t feed_rec[8]);

// Takes the end record and a trailing feed off and makes the closing again.
int16_t xform_end_remake();

// From slot itself: the first record that is not a ' ', '%', '&', '*' or
// empty record, nor a function record of code 5, 6 or 10; -1 at the end.
int16_t xform_skip_param_codes(int16_t slot);

// From slot itself: the first record that is no code record (byte 0 = 1 or
// byte 1 bit 5); -1 at the end.
int16_t xform_skip_code_records(int16_t slot);
