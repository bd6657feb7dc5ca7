// link.h -- the link table that gives the element records their order.
#pragma once
#include <cstdint>

// Next slot per slot: 0 free, 0xFFFF end, 0xFFFE unlinked.  Read-only here:
// every write goes through the routines below, which keep the reverse index
// that answers link_find_prev.
extern const uint16_t (&link_table)[5000];

// The whole table from a saved copy (5000 entries), index rebuilt.
void link_table_load(const uint16_t* from);
// One entry as given (slot below 5000, any value), index kept: for setting
// up lists directly, including broken ones.
void link_table_put(int16_t slot, uint16_t v);

void link_clear();
int16_t link_next(int16_t slot);
int16_t link_set_next(int16_t slot, int16_t v);
int16_t link_find_prev(int16_t v, int16_t from);
int16_t link_append_new(int16_t tail);
int16_t link_unlink(int16_t slot, uint16_t* prev, uint16_t* next);
int16_t link_insert_after(const uint8_t rec[8], uint16_t after);
int16_t link_delete(uint16_t slot);
int16_t link_replace(const uint8_t rec[8], uint16_t slot);
int16_t link_append_record(const uint8_t rec[8]);
int16_t link_chain_after(uint16_t* pos, const uint8_t rec[8]);
int16_t link_reslot_marker(uint16_t* slot, int8_t marker);
int16_t rec_set_marker(uint16_t slot, int8_t marker);
void link_free_unlinked();
int16_t link_is_sequential();
int16_t link_serialise(uint8_t* out, int32_t out_bytes);  // bounded by out_bytes and element_capacity

// Reached by no export.
int16_t link_cut_after(uint16_t slot);
void link_reset_all();
void link_reset();
void link_free_slot(uint16_t slot, uint16_t next, uint8_t fill);
