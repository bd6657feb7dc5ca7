// attr.cpp -- section attributes: where an element's ' ' record is and what
// distance and side it holds.
//
// Invariant: every walk along the list is bounded by element_capacity and
// follows only links that name a record slot.
#include "edit/attr.h"

#include "frame/host.h"
#include "frame/le.h"
#include "pattern/link.h"
#include "pattern/records.h"

int16_t attr_record_find_next(int16_t slot) {
    int16_t s = slot;
    for (int steps = 0; steps <= element_capacity; ++steps) {
        if (s < 0 || s >= element_capacity) return -1;
        uint8_t rec[8];
        if (rec_read(s, rec) != ST_OK) return -1;
        decoded_element d{};
        rec_decode(rec, &d);
        if (d.kind == FC_PARAMS) return s;
        const int16_t next = link_next(s);
        if (next <= 0) return -1;  // end, free, unlinked or out of range
        s = next;
    }
    return -1;
}

int16_t attr_distance_get(int16_t record, uint16_t* distance, uint16_t* side) {
    uint8_t rec[8];
    if (record < 0 || rec_read(record, rec) != ST_OK) return ST_FAIL;
    const int16_t d = load_i16(rec + 2);
    if (d > 0) {
        *distance = (uint16_t)d;
        *side = 1;
    } else {
        *distance = (uint16_t)(-d);
        *side = 2;
    }
    return ST_OK;
}
