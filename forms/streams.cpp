// streams.cpp -- the G and B byte streams: byte order of the G stream.
//
// The G stream carries its 16-bit fields big-endian.  The library keeps
// everything native, so the stream's order is made by turning bytes in
// place just before a stream is written, and the same routines turn a
// stream's data back.
//
// Invariant: no routine reads the bytes it turns to decide what to turn,
// so each is its own inverse.  `converting` is 0 whenever a conversion
// returns.
#include "forms/streams.h"

#include <initializer_list>

#include "frame/header.h"
#include "frame/le.h"
#include "vrn32_g2.h"

uint8_t converting;

// A native u16 at p turned big-endian, or back.
static void swap_u16(uint8_t* p) { store_u16_be(p, load_u16(p)); }

void swap_header(uint8_t header[64]) {
    swap_u16(header + HDR_ELEMENT_BYTES);
    // A 4-byte field keeps its halves in place: the stitch-byte size, stored
    // high half first, so becomes a plain big-endian u32.
    for (int field : {HDR_STITCH_BYTES, HDR_CARRIED_A, HDR_CARRIED_B, HDR_RESERVED_24, HDR_RESERVED_28}) {
        swap_u16(header + field);
        swap_u16(header + field + 2);
    }
    for (int at = HDR_LAST_MARK; at <= HDR_MIN_Y; at += 2) swap_u16(header + at);
}

// Bytes of a record that carry 16-bit values, by its first two bytes.
static void swap_record(uint8_t* rec) {
    if (rec[0] == EK_CODE) switch (rec[1]) {
            case 28:
            case 29:
            case FC_TACK_START:
            case FC_TACK_END:
            case FC_OVERLAP:
            case FC_VALUE:
                return;  // byte-sized parameters only
            case FC_PARAMS:
                swap_u16(rec + 2);  // the distance
                return;
            default:
                break;
        }
    swap_u16(rec + 4);
    swap_u16(rec + 6);
}

static bool is_end_record(const uint8_t* rec) {
    return rec[0] == EK_CODE && (rec[1] == SC_END || rec[1] == SC_END_ALT);
}

int16_t swap_elements(uint8_t* records) {
    for (int slot = 0; slot < LIM_ELEMENTS; ++slot) {
        uint8_t* rec = records + 8 * slot;
        swap_record(rec);
        if (is_end_record(rec)) return 0;
    }
    return ST_FAIL;
}

int16_t swap_elements_2(uint8_t* records) { return swap_elements(records); }

void swap_tags(uint8_t* tags, int16_t n) {
    for (int i = 0; i < n && i < LIM_STITCHES; ++i) swap_u16(tags + 2 * i);
}

void swap_stitches(uint8_t* table) {
    for (int i = 0; i < LIM_STITCHES; ++i) {
        uint8_t* rec = table + 6 * i;
        switch (rec[0] & SC_CODE_MASK) {
            case SC_STITCH:
            case SC_FEED:
            case SC_FEED_END:
                swap_u16(rec + 2);
                swap_u16(rec + 4);
                break;
            case 28:
                swap_u16(rec + 2);
                break;
            default:
                break;  // code 25 keeps its little-endian p2
        }
    }
}
