// stitch.h -- access to the host's stitch table by code, the value latch and
// the scans over the table.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

struct step_entry;  // generate/pitch.h

extern uint8_t pending_value;  // last '*' value, or last non-zero value byte read
extern uint8_t value_latched;  // 1 while pending_value waits for the next code-1 stitch

int16_t stitch_write(int16_t i, int8_t code, uint16_t a, uint16_t b);
int16_t stitch_put(uint16_t i, uint8_t code, uint16_t a, uint16_t b);
int16_t stitch_read(int16_t i, uint8_t* code, uint16_t* a, uint16_t* b);
int16_t stitch_read_plain(int16_t i, uint8_t* code, uint16_t* a, uint16_t* b);
int16_t stitch_read_full(int16_t i, uint8_t* code, uint8_t* value, uint16_t* a, uint16_t* b);
int16_t stitch_read_from(int16_t i, const uint8_t* table, int16_t table_count, uint8_t* code, uint16_t* a,
                         uint16_t* b);
int16_t stitch_copy_block(int16_t src, int16_t dst, int16_t n);
int16_t stitch_set_code(int16_t i, uint8_t code);
int16_t stitch_word_import(uint16_t v, uint16_t* out);
// Every move passes; inline, so the loops over whole tables keep the check
// without a call per record.
inline int16_t stitch_move_check(int16_t, int16_t) { return ST_OK; }
// n moves of the step table from steps (last first and negated when
// reversed) as records of one code from at, each stamped: what n calls of
// stitch_put do, in one loop.  The next index, or the first error.
int16_t stitch_put_steps(uint16_t at, uint8_t code, const step_entry* steps, int16_t n, bool reversed);
void stitch_clear_tables();  // 120000 bytes of stitch records and 40000 bytes of tags := 0

// Scans.
int16_t stitch_sum_moves(uint16_t first, int16_t last, uint16_t* dx, uint16_t* dy);
int16_t stitch_vector_to_mark(uint16_t i, uint16_t* dx, uint16_t* dy);
int16_t stitch_sum_values(uint16_t first, int16_t last, uint16_t* sum);
int16_t stitch_last_move_class(uint16_t i);
int16_t stitch_check_sewn_before(uint16_t i);
int16_t stitch_find_code_fwd(uint16_t i, int8_t code);
int16_t stitch_find_feed_fwd(uint16_t i);
int16_t stitch_find_nonfeed_fwd(uint16_t i);
int16_t stitch_find_code_back(uint16_t i, int8_t code);
int16_t stitch_find_feed_back(uint16_t i);
int16_t stitch_first_sewing_index();

// Reached by no export.
uint16_t* stitch_word_import_ptr(uint16_t* p);
// Other tables are bounded by their own record count (table_count).
int16_t stitch_write_to(uint8_t* table, int16_t table_count, int16_t i, int8_t code, uint16_t a, uint16_t b);
int16_t stitch_write_to_w(uint8_t* table, int16_t table_count, uint16_t i, uint8_t code, uint16_t a, uint16_t b);
int16_t stitch_read_from_plain(int16_t i, const uint8_t* table, int16_t table_count, uint8_t* code, uint16_t* a,
                               uint16_t* b);
int16_t backup_stitch_read(int16_t i, uint8_t* code, uint16_t* a, uint16_t* b);
uint16_t stitch_word_export(uint16_t v);
uint8_t* stitch_addr(int16_t i);
uint8_t* backup_stitch_addr(int16_t i);
int16_t stitch_get_bytes(int16_t i, uint8_t out[6]);
int16_t stitch_last_move_is_code7(uint16_t i);
int16_t stitch_last_move_is_stitch(uint16_t i);
void api_area_limits_500();
