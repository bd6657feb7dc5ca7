// frame.h -- the call frame every pattern operation runs in.
#pragma once
#include <cstdint>

extern uint16_t param_mirror[25];      // words 5..21 and 24..31 across a rebuild
extern uint8_t point_snapshot[1204];   // the point list across a rebuild

int16_t api_enter(uint8_t* stitches, uint8_t* tags, uint8_t* elements, uint8_t* points, uint8_t* params);
int16_t api_leave(int16_t status);
int16_t api_init_state();
int16_t api_count_elements(uint8_t* elements);
int16_t api_load_elements(int16_t count);
int16_t api_close_chains(int16_t count, uint16_t* unterminated);
int16_t api_prepare_data(int16_t mode, int16_t relink, int16_t normalise);
int16_t api_compact_elements();
int16_t param_to_globals();
int16_t param_from_globals();
int16_t geo_points_add(int16_t dx, int16_t dy);
int16_t api_reset_limits();

// Reached by no export.
int16_t api_relink_stored_image();
int32_t api_image_size();
int16_t api_init_state_twin();
