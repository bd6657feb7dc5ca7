// expand.cpp -- attribute expansion and the start-tack shift of an element.
//
// The handler table is searched from its first row to the end row; an
// attribute with no row is left to its caller (the isolation refuses it).
//
// Invariant: the start-tack shift reads only the remembered '$' record and
// the stitch table; "no run" and "no shift" both answer 0 with both outputs
// 0, so a caller never takes unset outputs for a shift.
#include "edit/expand.h"

#include "frame/host.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

const expand_handler_row expand_handler_table[] = {
    {0xFF, 0, nullptr},
};

const expand_handler_row* expand_row_find(const expand_handler_row* table, uint8_t attribute, uint8_t sewn_link) {
    for (; table->attribute != 0xFF; ++table)
        if (table->attribute == attribute && table->sewn_link == sewn_link) return table;
    return nullptr;
}

// Only one and three strokes leave the needle away from where the tack began.
static int16_t odd_strokes(int16_t stroke_code) { return stroke_code == 2 ? 1 : stroke_code == 6 ? 3 : 0; }

int16_t expand_start_tack_shift(uint16_t stitch, int16_t* dx, int16_t* dy) {
    *dx = *dy = 0;
    uint16_t tack = 0;
    if (codepos_get(codepos_lead, FC_TACK_START & 0x1F, &tack) != ST_OK) return 0;
    uint16_t record_class = 0;
    if (rec_state_load((int16_t)tack, &record_class) != ST_OK) return ST_CORRUPT;
    const int16_t strokes = odd_strokes(element_state.start_mode);
    if (strokes == 0) return 0;

    const int16_t element = tag_element((int16_t)stitch);
    if (element < 0) return element;
    uint16_t run_first = 0, run_last = 0;
    if (tag_find_run((uint16_t)element, &run_first, &run_last) != ST_OK) return 0;

    // The first run of start-tack stitches from the given stitch on.
    int first = -1, last = -1;
    for (int k = stitch; k <= run_last; ++k) {
        const int16_t flags = tag_flags((int16_t)k);
        if (flags < 0) return flags;
        const bool tack_stitch = (uint16_t)flags == TAG_START_TACK;
        if (tack_stitch && first < 0) first = k;
        if (tack_stitch) last = k;
        if (!tack_stitch && first >= 0) break;
    }
    if (first < 0) return 0;

    const int n = (last - first + 1) / strokes;
    uint16_t sx = 0, sy = 0;
    if (n > 0) stitch_sum_moves((uint16_t)first, (int16_t)(first + n - 1), &sx, &sy);
    *dx = (int16_t)sx;
    *dy = (int16_t)sy;
    return ST_FAIL;
}
