// tags.h -- per-stitch tags: format, tagging state, tag operations and the
// element/stitch lookups built on them.
#pragma once
#include <cstdint>

#define TAGGING_ACTIVE 0x01
#define TAGGING_SUSPENDED 0x02
extern uint8_t tagging_flags;

int16_t tag_inactive();
uint16_t tag_current();
void tag_set_current(uint16_t slot);
void tag_current_next();
void tag_current_prev();
void tag_save(uint16_t slot);
uint16_t tag_saved();
int16_t tag_stamp(int16_t i);
int16_t tag_stamp_run(int16_t first, int16_t n);  // tag_stamp on first .. first + n - 1

int16_t tag_get(int16_t i);
int16_t tag_put(int16_t i, uint16_t v);
int16_t tag_put_if_active(int16_t i, uint16_t v);
int16_t tag_or_range(int16_t first, int16_t count, uint16_t bits);
int16_t tag_mark_start_tack(int16_t i);
int16_t tag_mark_end_tack(uint16_t i);
int16_t tag_move(int16_t src, int16_t dst, int16_t n);
int16_t tag_move_any(int16_t src, int16_t dst, int16_t n);
int16_t tag_set_range(uint16_t slot, int16_t first, int16_t last);

// Queries bounded by the stitch count (word 0) and the capacity.
int16_t tag_element(int16_t i);
int16_t tag_raw(int16_t i);
int16_t tag_flags(int16_t i);
int16_t tag_set_flags(int16_t i, uint16_t flags);
int16_t tag_split(int16_t i, uint16_t* slot, uint16_t* flags);
int16_t tag_rename(int16_t from, uint16_t to);

// Element and stitch lookups.
int16_t tag_find_run(uint16_t slot, uint16_t* first, uint16_t* last);
int16_t elem_body_range(uint16_t slot, uint16_t* first, uint16_t* last);
int16_t elem_next_with_stitches(uint16_t* slot);
int16_t elem_prev_with_stitches(uint16_t* slot);
int16_t elem_stitch_run_before(uint16_t slot, uint16_t* first, uint16_t* last);
int16_t elem_stitch_range(uint16_t slot, uint16_t* first, uint16_t* last);
