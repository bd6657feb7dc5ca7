// records.h -- element records: slot store, record builders, codec and the
// global element_state.
#pragma once
#include <cstdint>

// The unpacked form of one element record (fields in the documented order).
struct decoded_element {
    uint8_t kind;  // 1 sewn point, 3 feed, 1..31 function code, 0x20.. parameter codes, 0 empty
    uint8_t type;  // element kind, shape & 0x3C
    uint8_t marker;
    uint8_t attribute;
    uint8_t joined;
    uint8_t zigzag;
    uint16_t pitch;
    int16_t code_flags;
    int16_t dx;
    int16_t dy;
    uint16_t zz_kind, zz_width, zz_pitch;
    int16_t distance;
    uint16_t passes;
    int16_t start_mode, end_mode, overlap_mode;
    int16_t start_count, end_count, overlap_count;
};

extern decoded_element element_state;

// Slot store over the host's element buffer.
int16_t rec_read(int16_t slot, uint8_t out[8]);
int16_t rec_write(int16_t slot, const uint8_t rec[8]);
void rec_clear_all();

// Builders: each writes only the bytes it names.
void rec_encode_head(int8_t sewing, int16_t type, int16_t attribute, int16_t joined, int16_t zigzag,
                     int8_t marker, uint8_t* b0, uint8_t* b1);
void rec_make_point(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint16_t dx, uint16_t dy, uint8_t rec[8]);
int16_t rec_make_pass_params(int16_t attribute, uint16_t distance, uint8_t passes, uint8_t rec[8]);
int16_t rec_make_zigzag_params(int16_t zigzag, uint8_t kind, uint8_t width, uint8_t pitch, uint8_t rec[8]);
void rec_make_param(uint8_t code, uint8_t b2, uint8_t b3, uint8_t rec[8]);
void rec_make_function(uint8_t code, uint8_t p1, uint8_t p2, uint8_t rec[8]);
void rec_make_function_zeroed(uint8_t code, uint8_t p1, uint8_t p2, uint8_t rec[8]);
void rec_zero(uint8_t rec[8]);
void rec_make_value_change(uint8_t value, uint8_t rec[8]);

// Codec.
int16_t rec_decode(const uint8_t rec[8], decoded_element* out);
int16_t rec_encode(const decoded_element* in, uint8_t rec[8]);
int16_t rec_state_load(int16_t slot, uint16_t* record_class);
