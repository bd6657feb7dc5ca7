// edit_shared.cpp -- storage of the editing statics the frame resets.
#include "frame/edit_shared.h"

uint8_t edit_active;
uint16_t edit_word2_copy;
uint8_t value_record_pending;
uint8_t run_cut;
