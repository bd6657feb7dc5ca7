// byte_forms.h -- the 4-byte stitch forms: byte_stitch_record, its
// accessors, the record moves and the conversions between the 6-byte
// stitch table, the b form, the a form and element records.
//
// byte_stitch_record (4 bytes): code byte (bits 0-4 code, 5-6 speed bits),
// value byte (p1 of codes 25, 28, 29), then x and y.  Codes 25 and 28 hold
// a 16-bit big-endian p2 in bytes 2..3.  A table holds at most 8000 records.
//
// The host's tables keep move components sign-magnitude (bit 7 the sign,
// bits 0-6 the magnitude, 0x80 reads as 0); the element builder works on a
// table turned into two's complement first (conv_aa_sign_fix).  Every
// accessor is told which of the two a table holds and hands out and takes
// true values, so a length is always tested on the move itself.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

#define BYTE_STITCH_BYTES 4

// How a table of 4-byte records holds its move components.
enum byte_moves : uint8_t {
    MOVES_TWOS_COMPLEMENT,  // signed bytes
    MOVES_SIGN_MAGNITUDE,   // the host's tables
};

// Accessors.  Index at or beyond 8000: -34; negative: -1.  Codes 25 and 28
// give a = p1 and b = the 16-bit p2; code 29 a = p1, b = 0; the parameter
// bytes are taken as they stand.  Other codes give the move.
int16_t stitch_read4(int16_t i, const uint8_t* table, byte_moves moves, uint8_t* code, int16_t* a, int16_t* b);
int16_t stitch_read4_plain(int16_t i, const uint8_t* table, byte_moves moves, uint8_t* code, int16_t* a,
                           int16_t* b);  // the same reader
// Writes {code, 0, a, b} by the code: codes 1, 3, 27 refuse a move longer
// than 127.0 (-55), code 2 writes no move, 25 is refused (-31), 28 writes
// {code, a, b >> 8, b & 0xFF}, 29 {code, a, 0, 0} and refuses a > 3 (-31).
// Nothing is written on a refusal.
int16_t stitch_write4(int16_t i, uint8_t* table, byte_moves moves, uint8_t code, int16_t a, int16_t b);
int16_t stitch_write4_w(uint16_t i, uint8_t* table, byte_moves moves, uint8_t code, int16_t a, int16_t b);
// Every move passes.
inline int16_t stitch_move_check4(int16_t, int16_t) { return ST_OK; }
// stitch_write4 into a host table: the move stored sign-magnitude.
int16_t conv_put_signed(int16_t i, uint8_t* table, uint8_t code, int16_t dx, int16_t dy);

// Record moves; each moved record is read and written through the
// accessors, so it keeps its code and move, loses its value byte (p1 of 28
// and 29 stays) and meets the writer's refusals.
// Drops n records at start: the new count, or the first failed status.
int16_t conv_byterec_delete(int16_t start, int16_t count, int16_t n, uint8_t* table, byte_moves moves);
// Moves records from..count-1 up one slot, leaving slot from to the caller:
// 0; -34 when count + n >= 8000; -31 when from >= count; a failed status.
int16_t conv_slots_open(int16_t from, int16_t count, int16_t n, uint8_t* table, byte_moves moves);

// The first count records of a 6-byte table holding table_count records, as
// the b form into dest (room for 8001 records, 32004 bytes): 0, 55 (more
// than 8000 records, or no room for the end record), 59 (a move component
// outside -127..127), or a read status.  Without an end record within the
// count the b form ends in {31, 0, 0, 0}.  *written: the records written,
// end record included (those converted so far on a failure).
int16_t conv_ga_to_ba_records(const uint8_t* table, int16_t table_count, uint8_t* dest, int16_t count,
                              int16_t* written);
// The b form in place to the a form: 0 or a status; *count follows the
// insertions and deletions (a slot whose opening failed included).
int16_t conv_ba_to_aa(uint8_t* table, uint16_t* count);
// The host's table to two's complement, up to its first record whose code
// byte is exactly 31: 0, or -1 when there is none among 8000.  Parameter
// records (codes 25, 28, 29) stay as they are.
int16_t conv_aa_sign_fix(uint8_t* table);
// The b form cleaned for the element builder in scratch (120000 bytes), word
// 0 its record count, in and out.
int16_t conv_ba_clean(uint8_t* table, uint8_t* scratch);
int16_t conv_ba_clean_body(uint8_t* table, uint16_t* count);
// Element records from slot 0 (zero) on, out of a two's-complement table:
// 0, -33 (count 5000 or more, or more than 5000 slots), or a read status.
// *element_count: the slots used, head and end record included.  Every mode
// behaves as mode 32.
int16_t conv_stitches_to_elements(const uint8_t* table, int16_t count, uint8_t* elements, int16_t* element_count,
                                  int16_t mode);

// Reached by no export.
int16_t conv_slots_open_table(int16_t from, int16_t count, int16_t n, uint8_t* table);
int16_t conv_stitches_to_elements_old(const uint8_t* table, int16_t count, uint8_t* elements, int16_t* element_count);
int16_t conv_region_code(int16_t a, int16_t b, int16_t c, int16_t d);
int16_t conv_outputs_zero(uint16_t* o1, uint16_t* o2, uint16_t* o3, uint16_t* o4, uint16_t* o5, uint16_t* o6,
                          uint16_t* o7);
