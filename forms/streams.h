// streams.h -- the G and B byte streams: byte order of the G stream.
//
// Each byte-order routine is its own inverse: it decides what to turn from
// bytes it never turns (a record's first two bytes, a stitch's code byte),
// so the same call takes native data to the G stream's order and back.
#pragma once
#include <cstdint>

// The header image in place: the u16 at 4 and every u16 at 40..58 turned
// big-endian; each 16-bit half of the 4-byte fields at 8, 16, 20, 24 and 28
// byte-swapped, the halves staying in place.  Other bytes unchanged.
void swap_header(uint8_t header[64]);

// Element records from slot 0 through the end record (01 1F or 01 1E, itself
// turned), at most 5000 records: 0, or -1 when no end record was met (the
// 5000 records are turned all the same).
int16_t swap_elements(uint8_t* records);
int16_t swap_elements_2(uint8_t* records);  // the same routine

// n tags (at most 20000, the tag buffer's size; a larger or negative n turns
// none beyond it) each byte-swapped.
void swap_tags(uint8_t* tags, int16_t n);

// All 20000 records of a 6-byte stitch table: dx and dy of codes 1, 3 and 27
// and p2 of code 28 byte-swapped; every other code unchanged.
void swap_stitches(uint8_t* table);

// 1 while a stream conversion loads its converted records: the load then
// always regenerates the stitch table and tags.  0 between calls.
extern uint8_t converting;
