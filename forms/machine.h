// machine.h -- routines of the sewing machine's own software: its pattern
// memory, the stitch record it keeps there, the byte-pair form of feed
// steps and the stepping through a pattern from the operating panel.  No
// export reaches them.
#pragma once
#include <cstdint>

// ---- the machine's pattern memory -----------------------------------------------

// The memory as a byte buffer and its length.  Stitch record i lies at
// offset 6 i (big-endian), a stored pattern image at offset 0.
struct mach_memory {
    uint8_t* bytes;
    uint32_t length;
};

// 0 and the memory, or -1 when there is none (on this platform the machine
// hands over none).  The only way any routine reaches the memory.
int16_t mach_memory_get(mach_memory* out);
// What the machine side hands over (nullptr: none again).  Only tests do.
void mach_memory_set(uint8_t* bytes, uint32_t length);

// ---- the machine stitch record ------------------------------------------------------

#define MACH_RECORD_BYTES 6

// One record (6 bytes): code & 0x1F, value byte, dx and dy.  Returns 0.
int16_t mach_record_decode(const uint8_t rec[MACH_RECORD_BYTES], uint8_t* code, uint8_t* value, int16_t* dx,
                           int16_t* dy);
uint16_t mach_swap16(uint16_t v);
uint32_t mach_swap32(uint32_t v);

// ---- byte-pair feed steps -------------------------------------------------------------

#define MACH_FEED_PAIR 0x60  // bits 6-5 of the first byte: a feed pair
#define MACH_PAIRS_MAX 4000  // pairs a conversion writes
#define ST_PAIRS_FULL (-45)
#define ST_BYTE_RANGE (-66)

// v := *carry + delta.  |v| > 63 -> -66, nothing changed.  Otherwise *out is
// the sign (bit 7, v < 0) and |v| / 2 (bits 0-4), or 0 when |v| / 2 is 0;
// the odd remainder goes into *carry for the next step.
int16_t mach_byte_encode(int16_t delta, uint8_t* out, int16_t* carry);
// (byte & 31) x 2, negated when bit 7 is set.  Returns 0.
int16_t mach_byte_decode(uint8_t byte, int16_t* out);

// The move of stitch record `index` of `stitches` (6-byte records) plus the
// carries, divided into steps of the pitch 30 and appended to `pairs` (two
// bytes each) at *n.  0; -45 when *n reaches 4000; -66 from the encoder;
// -37 from the division; -1 for an index outside the table.
int16_t mach_feed_to_byte_pairs(const uint8_t* stitches, uint8_t* pairs, int16_t index, int16_t* n,
                                int16_t* carry_x, int16_t* carry_y);
// Sums the feed pairs from *i on, up to `count`, until a pair that is not a
// feed pair or turns by 15 degrees or more from the one before; the sum is
// divided into steps of at most 120 and written as records {3, 0, dx, dy}
// into `records` (a table of 20000) from *n on.  *i and *n come back past
// what was read and written.  0; -34 when the records would not fit
// (nothing written, *i unchanged); -37 from the division.
int16_t mach_byte_feeds_to_records(const uint8_t* pairs, uint8_t* records, int16_t* i, int16_t* n, int16_t count);

// ---- panel stepping -----------------------------------------------------------------------

#define MACH_STEP_TIME 100
#define MACH_STEP_AFTER_FEED 255

// The step the panel asked for, until the machine has made it.
struct mach_step {
    uint8_t pending;  // 1 while a step waits
    uint8_t code;     // stitch code of the record stepped over
    uint8_t mark;     // MACH_STEP_AFTER_FEED: a step back from a stitch onto a feed
    int16_t dx, dy;   // the needle's move
    uint16_t time;    // MACH_STEP_TIME
};
extern mach_step mach_pending_step;

// A step forward over the record at word 4, which then advances.  Nothing
// happens while a step is pending, without a parameter block, or when the
// record lies outside the memory.  0, or -1 when nothing happened.
int16_t mach_jog_forward();
// A step back over the record before word 4, which then decreases.  Nothing
// happens at word 4 = 0, without a parameter block, or when the record lies
// outside the memory.  0, or -1 when nothing happened.
int16_t mach_jog_back();
