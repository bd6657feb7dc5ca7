// header.h -- the 64-byte pattern header image, library state that outlives
// a call.  The frame keeps its size fields current.
#pragma once
#include <cstdint>

#define PATTERN_HEADER_BYTES 64
extern uint8_t pattern_header[PATTERN_HEADER_BYTES];

void hdr_set_sizes(int16_t stitches, int16_t elements);
void hdr_mark_converted();
void hdr_clear();
void hdr_get_sizes(uint32_t* stitch_bytes, uint16_t* element_bytes);
