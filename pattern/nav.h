// nav.h -- element navigation: list tail, walk cursor, next and previous
// element, element groups, owners of stitches, tack runs, code positions.
#pragma once
#include <cstdint>

extern int16_t list_tail;
extern int16_t element_cursor;

int16_t elem_tail_refresh();
int16_t elem_tail_set(int16_t v);
int16_t elem_cursor_get();
int16_t elem_cursor_set(int16_t v);

// mode 1: element mode; any other value: point mode.
int16_t elem_next(uint16_t slot, int16_t mode);
int16_t elem_prev(uint16_t slot, int16_t mode);
int16_t elem_at_or_after(uint16_t slot, int16_t mode);
int16_t elem_at_or_before(uint16_t slot, int16_t mode);

// Element groups.
int16_t elem_group_start(uint16_t slot, uint16_t* out);
int16_t elem_group_first_point(uint16_t slot, uint16_t* out);
int16_t elem_group_last_point(uint16_t slot, uint16_t* out);
int16_t elem_group_end(uint16_t slot, uint16_t* out);
int16_t elem_point_count(uint16_t slot, uint16_t* n);
int16_t elem_chain_end(uint16_t slot, uint16_t* last_slot, uint16_t* last_stitch);

// Stitches of elements.
int16_t elem_owner_of_stitch(uint16_t i);
int16_t elem_start_tack_range(uint16_t slot, uint16_t* first, uint16_t* last);
int16_t elem_end_tack_range(uint16_t slot, uint16_t* first, uint16_t* last);

// Movements before a record.
int16_t elem_last_move_class(int16_t slot);
int16_t elem_check_sewn_before(uint16_t slot);
int16_t elem_sum_moves(uint16_t from, int16_t to, uint16_t* dx, uint16_t* dy);  // reached by no export

// Code positions: where the parameter records of the element being cut lie.
// A table is a list of rows ended by code 0xFF; the code is byte 1 & 0x1F of
// a parameter record.  A slot variable of 0xFFFF remembers nothing.
struct codepos_row {
    uint8_t code;
    uint16_t* slot;
};

extern uint16_t pos_tack_start, pos_params, pos_tack_end, pos_overlap, pos_value;
extern const codepos_row codepos_lead[];   // '$'
extern const codepos_row codepos_trail[];  // ' ', '%', '&', '*'

void codepos_reset(const codepos_row* table);
int16_t codepos_set(const codepos_row* table, int8_t code, uint16_t slot);
int16_t codepos_get(const codepos_row* table, int8_t code, uint16_t* slot);
int16_t codepos_forget(const codepos_row* table, int8_t code);
int16_t codepos_scan_back(int16_t slot, const codepos_row* table, uint16_t* out);
int16_t codepos_scan_fwd(uint16_t slot, const codepos_row* table, uint16_t* out);
int16_t codepos_find_fwd(uint16_t slot, const codepos_row* table, uint16_t* out, int8_t code);
int16_t codepos_reinsert(const codepos_row* table, int8_t code, uint16_t* pos);
int16_t codepos_reinsert_all(uint16_t* pos, const codepos_row* table);
