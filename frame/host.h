// host.h -- the host's five buffers and the frame's working state.
//
// The library keeps the buffer addresses for one call only; every access to
// a host buffer goes through the byte helpers of le.h.  Indices are checked
// by the callers against the documented sizes (20000 stitches and tags,
// 5001 element records, 301 points, 39 words), never against the contents.
#pragma once
#include <cstdint>

#include "frame/le.h"
#include "vrn32_g2.h"

// Buffer addresses kept for the duration of a call.
extern uint8_t* host_stitches;  // 20000 x 6 bytes
extern uint8_t* host_tags;      // 20000 x 2 bytes
extern uint8_t* host_elements;  // 5001 x 8 bytes
extern uint8_t* host_points;    // 301 x 4 bytes
extern uint8_t* host_params;    // 39 x 2 bytes

// Parameter words; n must be below PW_WORDS.
inline uint16_t pw(int n) { return load_u16(host_params + 2 * n); }
inline int16_t pw_i(int n) { return (int16_t)pw(n); }
inline void pw_set(int n, uint16_t v) { store_u16(host_params + 2 * n, v); }

// Point-list entries; i must be below LIM_POINTS.
inline int16_t pt_x(int i) { return load_i16(host_points + 4 * i); }
inline int16_t pt_y(int i) { return load_i16(host_points + 4 * i + 2); }
inline void pt_set(int i, int16_t x, int16_t y) {
    store_i16(host_points + 4 * i, x);
    store_i16(host_points + 4 * i + 2, y);
}

// Working state, set again on every call.
extern int16_t stitch_capacity;    // LIM_STITCHES
extern int16_t max_stitch_length;  // MAX_STITCH_DEFAULT
extern int16_t element_capacity;   // LIM_ELEMENTS
extern int16_t feed_pitch;         // MAX_FEED_STEP
extern int16_t area_limit_neg_x, area_limit_pos_x, area_limit_neg_y, area_limit_pos_y;
extern uint16_t check_flags;  // bit 1: sewing-area check off
extern int16_t pitch_in;      // word 7 at entry; each zigzag element's pitch in the walk
extern int16_t centre_copy_x, centre_copy_y;
extern int16_t image_stitch_count;
extern uint8_t elements_changed;
extern int16_t last_error;
extern int16_t end_x, end_y;    // running end position of the stitch data
extern int16_t move_dx, move_dy;

#define CHECK_AREA_OFF 0x0002
