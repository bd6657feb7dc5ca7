// expand.h -- attribute expansion: an element with multiple stitching or an
// offset rewritten as plain elements, one chain per pass, so that the stitch
// isolation can cut it; and the stitch-level start-tack routines.
//
// Invariant: the expansion opens no transaction and takes no backups; it
// only writes fresh slots and unlinks old ones, so the caller's transaction
// undoes it.
#pragma once
#include <cstdint>

// Rows {attribute (attr & 0x78), sewn-link bit (attr & 0x80), handler},
// searched from the first row until the end row, whose attribute is 0xFF.
// A handler gets the element's first point record, its first stitch
// (elem_stitch_range) and the row's sewn-link bit; 0 or a failure status.
typedef int16_t (*expand_handler)(uint16_t slot, uint16_t first, uint8_t sewn_link);

struct expand_handler_row {
    uint8_t attribute;
    uint8_t sewn_link;
    expand_handler handler;
};
extern const expand_handler_row expand_handler_table[];

// The row for an attribute and sewn-link bit, or nullptr.
const expand_handler_row* expand_row_find(const expand_handler_row* table, uint8_t attribute, uint8_t sewn_link);

// -1 with (*dx, *dy) the needle's shift after an odd-stroke start tack
// (the moves of one stroke), 0 when there is no shift (no '$' remembered in
// codepos_lead, an even stroke code, no run: both outputs 0 then), -31 for
// a '$' that cannot be loaded, or a tag-lookup status.
int16_t expand_start_tack_shift(uint16_t stitch, int16_t* dx, int16_t* dy);
