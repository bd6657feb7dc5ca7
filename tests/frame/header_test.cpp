// Pattern header: the size fields byte for byte and the conversion mark.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/header.h"

namespace {

std::vector<uint8_t> header_bytes(int from, int to) {
    return std::vector<uint8_t>(pattern_header + from, pattern_header + to);
}

TEST(HeaderSizes, FieldsByteForByte) {
    std::memset(pattern_header, 0xAA, PATTERN_HEADER_BYTES);
    hdr_set_sizes(3, 4);
    // elements * 8 little-endian; stitches * 6 as high half then low half
    EXPECT_EQ(header_bytes(4, 6), (std::vector<uint8_t>{0x20, 0x00}));
    EXPECT_EQ(header_bytes(8, 12), (std::vector<uint8_t>{0x00, 0x00, 0x12, 0x00}));

    hdr_set_sizes(20000, 5000);  // 120000 = 0x0001D4C0, 40000 = 0x9C40
    EXPECT_EQ(header_bytes(4, 6), (std::vector<uint8_t>{0x40, 0x9C}));
    EXPECT_EQ(header_bytes(8, 12), (std::vector<uint8_t>{0x01, 0x00, 0xC0, 0xD4}));

    // nothing else is touched
    EXPECT_EQ(header_bytes(0, 4), std::vector<uint8_t>(4, 0xAA));
    EXPECT_EQ(header_bytes(6, 8), std::vector<uint8_t>(2, 0xAA));
    EXPECT_EQ(header_bytes(12, 64), std::vector<uint8_t>(52, 0xAA));

    uint32_t stitch_bytes = 0;
    uint16_t element_bytes = 0;
    hdr_get_sizes(&stitch_bytes, &element_bytes);
    EXPECT_EQ(stitch_bytes, 120000u);
    EXPECT_EQ(element_bytes, 40000u);
}

TEST(HeaderSizes, ZeroSizesAndMark) {
    std::memset(pattern_header, 0x55, PATTERN_HEADER_BYTES);
    hdr_set_sizes(0, 0);
    EXPECT_EQ(header_bytes(4, 6), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(header_bytes(8, 12), (std::vector<uint8_t>{0, 0, 0, 0}));
    hdr_mark_converted();
    EXPECT_EQ(header_bytes(59, 64), (std::vector<uint8_t>{0x55, 'D', 'L', 'L', 0x55}));
    hdr_clear();
    EXPECT_EQ(header_bytes(0, 64), std::vector<uint8_t>(64, 0));
}

}  // namespace
