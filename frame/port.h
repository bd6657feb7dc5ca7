// port.h -- placeholders standing where the sewing machine served its
// display, busy state and needle position.
#pragma once
#include <cstdint>

int16_t port_status_show(int16_t on, uint16_t message);
int16_t port_busy_begin(uint16_t* token);
int16_t port_busy_end(uint32_t token, uint16_t status);
void* port_memcpy(void* dst, const void* src, uint32_t n);
int16_t port_machine_position(uint16_t* x, uint16_t* y);
int16_t port_after_edit_move(int16_t dx, int16_t dy, int16_t a, int16_t b, int16_t c);
int16_t port_after_create_move();

// Without a live caller.
int16_t port_abs(int16_t v);
uint16_t port_stored_image_get();
int16_t port_int_to_text(int32_t value, char* out, int16_t out_size, int16_t radix);
int16_t port_flag_on_action();
int16_t port_flag_off_action();
int16_t port_flag_action_prepare();
int16_t port_after_undo();
int16_t port_after_undo_mode3();
int16_t port_action_allowed();
int16_t port_after_create_move_alt();
int16_t port_step_code();
int16_t port_step_feed();
int16_t port_step_move();
int16_t port_unused();
int16_t port_step_query();
int16_t port_action_done();
int16_t port_step_refused();
