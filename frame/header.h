// header.h -- the 64-byte pattern header image, library state that outlives
// a call, and the offsets of its fields.  The frame keeps its size fields
// current; the stream conversions write the whole image out.
//
// The image is kept in the native layout: every u16 little-endian, and the
// 32-bit stitch-byte size as two u16 halves, high half first.
#pragma once
#include <cstdint>

#define PATTERN_HEADER_BYTES 64
extern uint8_t pattern_header[PATTERN_HEADER_BYTES];

// Field offsets.  The unnamed fields are 0 in every header the library builds.
constexpr int HDR_NUMBER = 0;           // char[4]: '0' and three decimal digits
constexpr int HDR_ELEMENT_BYTES = 4;    // u16: element records x 8
constexpr int HDR_RESERVED_6 = 6;       // u8
constexpr int HDR_FORM_MARK = 7;        // u8: 'P' in a G stream, '@' in a B header
constexpr int HDR_STITCH_BYTES = 8;     // u32 as two u16 halves, high half first
constexpr int HDR_RESERVED_12 = 12;     // 4 bytes
constexpr int HDR_CARRIED_A = 16;       // i32, little-endian
constexpr int HDR_CARRIED_B = 20;       // i32, little-endian
constexpr int HDR_RESERVED_24 = 24;     // u32
constexpr int HDR_RESERVED_28 = 28;     // u32
constexpr int HDR_NAME = 32;            // char[8], no terminator
constexpr int HDR_LAST_MARK = 40;       // u16: last stitch whose code byte is exactly 6
constexpr int HDR_RESERVED_42 = 42;     // u16
constexpr int HDR_STITCH_RECORDS = 44;  // u16: stitch records, end record included
constexpr int HDR_NEEDLE_DROPS = 46;    // u16
constexpr int HDR_LONGEST = 48;         // u16: longest sewing stitch
constexpr int HDR_RESERVED_50 = 50;     // u16
constexpr int HDR_MAX_X = 52;           // i16 extremes of the running position
constexpr int HDR_MIN_X = 54;
constexpr int HDR_MAX_Y = 56;
constexpr int HDR_MIN_Y = 58;
constexpr int HDR_VERSION_TAG = 60;  // char[4]
constexpr int HDR_NAME_BYTES = 8;
constexpr int HDR_VERSION_TAG_BYTES = 4;

void hdr_set_sizes(int16_t stitches, int16_t elements);
void hdr_mark_converted();
void hdr_clear();
void hdr_get_sizes(uint32_t* stitch_bytes, uint16_t* element_bytes);
