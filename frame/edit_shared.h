// edit_shared.h -- the editing subsystem's statics that the frame writes.
//
// They live here, in a unit both subsystems include, so that nothing in the
// frame or the generators has to include the editing code.
#pragma once
#include <cstdint>

extern uint8_t edit_active;          // 1 while an edit transaction is open
extern uint16_t edit_word2_copy;     // the transaction's copy of word 2
extern uint8_t value_record_pending; // stitch isolation: a '*' waits to be re-attached
extern uint8_t run_cut;              // line-type change: a run was cut at 300 records
