// attr.h -- section attributes and tacks: the offset, multiple stitching,
// zigzag and tack settings of an element, set, changed, removed and read
// back, and the search through the pattern's attribute elements.
#pragma once
#include <cstdint>

extern uint16_t section_element;  // owner of the cursor stitch: the element changed or read
extern int16_t tack_type;         // word 16 of the tack change, which the rebuilds reset

// The first record at or after slot that decodes as ' ', or -1 at the end of
// the list (also for a broken link or a walk longer than the list).
int16_t attr_record_find_next(int16_t slot);

// *distance := |bytes 2-3| of the ' ' record, *side := 1 when they are above
// 0, else 2.  0, or -1 for a slot outside the buffer (outputs untouched).
int16_t attr_distance_get(int16_t record, uint16_t* distance, uint16_t* side);

// The ' ' record that belongs to the element starting at first: the record
// right after its final point, when it is one; else -1.
int16_t attr_own_params(uint16_t first);

// Executors: the transaction with every backup around their core; 0 or the
// mapped API code, everything restored on failure.
int16_t exec_offset_change(uint16_t record, uint16_t distance, int16_t side);
int16_t exec_multi_change(uint16_t record, int16_t kind, int16_t flag, uint16_t distance, int16_t side,
                          uint16_t count);
int16_t exec_attr_switch();
int16_t exec_zigzag_change();
int16_t exec_tack_change();

// Rewrite the ' ' record at record through a fresh slot: the new slot, or -33.
int16_t attr_offset_write(uint16_t record, int16_t distance, int16_t side);
int16_t attr_multi_write(uint16_t record, int16_t distance, int16_t side, uint8_t count);
// Gives the element before record the attribute kind (with the sewn link of
// flag for 8 and 16), each point through a fresh slot: 0 or -33.
int16_t attr_multi_bits_set(uint16_t record, int16_t kind, int16_t flag);
// Regenerates; a feed right after the element (at or after slot) absorbs
// the move of the element's end.  0 or a status.
int16_t attr_regenerate_keep_end(int16_t slot);

// In-place cores on section_element: 0, -31 (no final point, or no ' '
// record where one is rewritten or removed: nothing written), -33.
int16_t core_attr_update();
int16_t core_attr_remove();
int16_t core_attr_add();
int16_t core_zigzag_update();
int16_t core_zigzag_remove();
int16_t core_zigzag_add();

// The sewing stitches of a tack change, *from and *to set as far as found:
// 0, 124, 145 or 146.
int16_t tack_section_range(uint16_t* from, uint16_t* to);
// 0 when the section closes on itself within one closed-shape element.
int16_t tack_overlap_check(uint16_t from, uint16_t to);

// The next element after start (mode 0; 1 and 2 backwards, 2 the second
// match) whose attribute is kind_a or kind_b: its slot, *kind := 1, 2, 3 for
// 8, 16, 24; -1 when none, for a start outside the slots or a broken link.
int16_t attr_section_find(int16_t start, int16_t kind_a, int16_t kind_b, uint16_t* kind, int16_t mode);

// Reached by no export.
int16_t attr_values_get(int16_t record, uint16_t* kind, uint16_t* distance, uint16_t* side, uint16_t* count,
                        uint16_t* flag);
int16_t attr_section_find_prev(int16_t slot, uint16_t* kind);
int16_t attr_values_get_defaults(uint16_t element, uint16_t* kind, uint16_t* flag, uint16_t* side,
                                 uint16_t* distance, uint16_t* count);
