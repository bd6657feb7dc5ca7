// stream_convert.h -- the conversions between the G and B byte streams and
// what they build: the B header, the G header, the element records of
// either form.  pd_gg2bb_byte and pd_bb2gg_byte are exports; their
// prototypes are in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// The B form's limits: at most B_MAX_ELEMENTS element records (head and end
// included); a curve or polyline element of B_MAX_RUN records or more is
// refused; pitch, tack stitch count and zigzag width at most as given.
#define B_MAX_ELEMENTS 2000
#define B_MAX_RUN 64
#define B_MAX_PITCH 127
#define B_MAX_TACK_COUNT 9
#define B_MAX_ZIGZAG_WIDTH 100

// The B header from a G header (G byte order): every byte 0 but number
// (the value of G bytes 1..3), bytes 4..5, byte 6, the carried values that
// fit 16 bits, 1000 at 24 and 28, name, the value at 42 and the version tag.
// Returns 0.
int16_t hdr_gg_to_bb(const uint8_t g_header[64], uint8_t b_header[64]);

// Fills a native G header from the stitch table (scanned through its first
// code byte 31 or 30, at most 20000 records) and the counts: number '0' and
// three digits of `number`, sizes, form mark, zero name and value at 42, the
// mark, drop, longest-stitch and extreme fields.  Bytes 6, 12..31, 50..51
// and 60..63 stay as they are.
void hdr_build(const uint8_t* stitches, uint8_t header[64], uint8_t form_mark, uint16_t number);

// G element records (G byte order) to the B form in place, *count records:
// swaps, refusals (55, 56, 80, 2000, 2001, 2002, 2004, 2005, with the
// records converted up to the refused one), the drop of code-25 records and
// code-29 records with p1 outside 0..3; then the load by `load_header`
// (native) and the b form of the regenerated stitches.  0, an API code, or
// a negative status.
int16_t conv_gg_to_bb_elements(uint8_t* records, int16_t* count, int16_t swap, uint8_t b_header[64],
                               const uint8_t load_header[64]);
// B element records to the G form's layout (code 28's p2 back to byte 4)
// and their load by `load_header`: 0, 55, 56, or the load's status.
int16_t conv_bb_to_gg_elements(uint8_t* records, int16_t* count, const uint8_t load_header[64]);

// The byte length through the first record beginning 01 1F or 01 1E within
// 5000 records; -1 (length not set) when there is none.
int16_t conv_element_bytes_length(const uint8_t* records, uint16_t* length);
// Code-28 records to the B layout (p2 from byte 4 to byte 3) up to the end
// record; *length through the end record.  -1 when it lies beyond 2000
// records (the records walked are changed all the same).
int16_t conv_g_to_b_code28(uint8_t* records, uint16_t* length);
