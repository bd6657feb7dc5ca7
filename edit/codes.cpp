// codes.cpp -- machine codes, speed, length and value records.
//
// The running value sum: every value record is an increment, so a change at
// one place is paid into the next value record and every later stitch keeps
// its sum.  A pay-back that cannot be made fails the whole edit; no caller
// may report success with the value left unpaid.
#include "edit/codes.h"

#include "pattern/link.h"
#include "pattern/records.h"

static bool is_value_record(const uint8_t rec[8]) { return rec[0] == EK_CODE && rec[1] == FC_VALUE; }

// The first value record after slot after, LINK_END when none; a broken link
// or a list longer than the table ends the walk with ST_CORRUPT.
static int32_t next_value_record(uint16_t after) {
    int32_t s = after;
    for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
        const int16_t n = link_next((int16_t)s);
        if ((uint16_t)n == LINK_END) return LINK_END;
        if (n <= 0 || n >= LIM_ELEMENTS) return ST_CORRUPT;
        uint8_t rec[8];
        if (rec_read(n, rec) != ST_OK) return ST_CORRUPT;
        if (is_value_record(rec)) return n;
        s = n;
    }
    return ST_CORRUPT;
}

int16_t dz_adjust_next(uint16_t after, int16_t delta) {
    const int32_t slot = next_value_record(after);
    if (slot == LINK_END) return 3;
    if (slot < 0) return (int16_t)slot;
    uint8_t rec[8];
    rec_read((int16_t)slot, rec);
    const int16_t sum = (int16_t)((int8_t)rec[2] + delta);
    if (sum < -126) return 2;
    if (sum > 126) return 1;
    rec[2] = (uint8_t)sum;
    const int16_t fresh = link_insert_after(rec, (uint16_t)slot);
    if (fresh < 0) return fresh;
    return link_delete((uint16_t)slot);
}

int16_t dz_walk_check() {
    uint16_t s = 0;
    for (int steps = 0; steps <= LIM_ELEMENTS; ++steps) {
        const uint16_t n = link_table[s];
        if (n == LINK_END) return 0;
        if (n >= LIM_ELEMENTS) return -1;
        s = n;
    }
    return -1;  // a cycle: the list never ends
}
