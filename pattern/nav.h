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
int16_t elem_next(uint16_t slot, int16_t mode);
int16_t elem_prev(uint16_t slot, int16_t mode);
int16_t elem_at_or_after(uint16_t slot, int16_t mode);
int16_t elem_at_or_before(uint16_t slot, int16_t mode);
