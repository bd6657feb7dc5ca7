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

// The same rows for the transforms: offset elements keep their attribute.
extern const expand_handler_row expand_handler_table_transform[];

// Expands the attribute element at slot (or the element that produced the
// first stitch of its group) and regenerates.  0 (*expanded := 1 when it
// did; an element without attribute or row is left as it was), -32 for
// slot 0xFFFF, or the handler's or the regeneration's status.
int16_t expand_element_split(uint16_t slot, uint8_t* expanded);
// Expands every attribute element in list order.  0 or the first failure.
int16_t core_split_multiple();

// Expands offset elements (mode 1; other modes attributes 8, 16, 24) for a
// transform.  0, or the first failure (-1 included); the list is then
// partly rewritten and the caller's transaction undoes it.
int16_t expand_all(int16_t mode);
// The first point record at or after start whose attribute is in the mode's
// set (*attribute := it), or -1 (*attribute := 0).
int16_t expand_find_next(int16_t start, int16_t mode, uint16_t* attribute);
// Expands one element with the transform rows and regenerates, keeping the
// transform's words 16, 20, 21, 24, 25 and centre copy.  The slot to search
// on from, EXPAND_END after the last element, or a negative failure.
int16_t expand_element_transform(uint16_t slot);
