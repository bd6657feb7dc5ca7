// header.cpp -- the 64-byte pattern header image.
//
// The header is library state that outlives a call: the pattern file loads
// and stores it, the conversions write it out, and the frame keeps its two
// size fields current.  The 32-bit stitch-byte size is kept as two 16-bit
// halves, high half first, each half little-endian.
#include "frame/header.h"

#include <cstring>

#include "frame/le.h"

uint8_t pattern_header[PATTERN_HEADER_BYTES];

void hdr_set_sizes(int16_t stitches, int16_t elements) {
    uint32_t stitch_bytes = (uint32_t)((int32_t)stitches * 6);
    store_u16(pattern_header + HDR_STITCH_BYTES, (uint16_t)(stitch_bytes >> 16));
    store_u16(pattern_header + HDR_STITCH_BYTES + 2, (uint16_t)(stitch_bytes & 0xFFFF));
    store_u16(pattern_header + HDR_ELEMENT_BYTES, (uint16_t)((int)elements * 8));
}

void hdr_mark_converted() {
    pattern_header[HDR_VERSION_TAG] = 'D';
    pattern_header[HDR_VERSION_TAG + 1] = 'L';
    pattern_header[HDR_VERSION_TAG + 2] = 'L';
}

void hdr_clear() { std::memset(pattern_header, 0, sizeof pattern_header); }

void hdr_get_sizes(uint32_t* stitch_bytes, uint16_t* element_bytes) {
    if (stitch_bytes)
        *stitch_bytes = ((uint32_t)load_u16(pattern_header + HDR_STITCH_BYTES) << 16) |
                        load_u16(pattern_header + HDR_STITCH_BYTES + 2);
    if (element_bytes) *element_bytes = load_u16(pattern_header + HDR_ELEMENT_BYTES);
}
