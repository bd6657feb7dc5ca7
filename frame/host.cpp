// host.cpp -- owns the host buffer addresses and the frame's working state.
//
// All of it is plain static storage that starts at zero; the frame sets it
// again at the start of every call, so nothing here needs initialising.
#include "frame/host.h"

uint8_t* host_stitches;
uint8_t* host_tags;
uint8_t* host_elements;
uint8_t* host_points;
uint8_t* host_params;

int16_t stitch_capacity;
int16_t max_stitch_length;
int16_t element_capacity;
int16_t feed_pitch;
int16_t area_limit_neg_x, area_limit_pos_x, area_limit_neg_y, area_limit_pos_y;
uint16_t check_flags;
int16_t pitch_in;
int16_t centre_copy_x, centre_copy_y;
int16_t image_stitch_count;
uint8_t elements_changed;
int16_t last_error;
int16_t end_x, end_y;
int16_t move_dx, move_dy;
