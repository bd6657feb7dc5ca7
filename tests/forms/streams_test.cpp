// Byte order of the G stream: each routine byte for byte on hand-made data,
// and each its own inverse.
#include "forms/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/host_buffers.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ramp(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)(seed + 13 * i + (i >> 8));
    return b;
}

TEST(SwapHeader, FieldsByteForByte) {
    Bytes h = ramp(64, 1), native = h;
    swap_header(h.data());
    Bytes want = native;
    auto turned = [&](int at) { std::swap(want[at], want[at + 1]); };
    turned(4);
    for (int at : {8, 10, 16, 18, 20, 22, 24, 26, 28, 30}) turned(at);
    for (int at = 40; at <= 58; at += 2) turned(at);
    EXPECT_EQ(h, want);
    swap_header(h.data());
    EXPECT_EQ(h, native);
}

TEST(SwapHeader, CarriedValueAndSizes) {
    uint8_t h[64] = {};
    const uint8_t minus_two[4] = {0xFE, 0xFF, 0xFF, 0xFF};  // little-endian i32 -2
    std::memcpy(h + 16, minus_two, 4);
    // 120000 stitch bytes = 0x0001D4C0, stored high half first: 01 00 C0 D4
    const uint8_t sizes[4] = {0x01, 0x00, 0xC0, 0xD4};
    std::memcpy(h + 8, sizes, 4);
    h[4] = 0x40;  // 0x9C40 element bytes
    h[5] = 0x9C;
    swap_header(h);
    EXPECT_EQ(Bytes(h + 16, h + 20), (Bytes{0xFF, 0xFE, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(h + 8, h + 12), (Bytes{0x00, 0x01, 0xD4, 0xC0}));  // plain big-endian u32
    EXPECT_EQ(Bytes(h + 4, h + 6), (Bytes{0x9C, 0x40}));
}

TEST(SwapElements, ByRecordKind) {
    HostBuffers b;
    const std::vector<Bytes> records = {
        point_rec(0xC8, 0, 0, 20, 0x0102, -2),          // point: 4/5 and 6/7
        feed_rec(0x0304, 0x0506),                       // feed point
        {1, 0x20, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66},  // ' ': the distance only
        {1, 28, 2, 3, 4, 5, 6, 7},                      // untouched
        {1, 29, 2, 3, 4, 5, 6, 7},
        {1, 0x24, 2, 3, 4, 5, 6, 7},
        {1, 0x25, 2, 3, 4, 5, 6, 7},
        {1, 0x26, 2, 3, 4, 5, 6, 7},
        {1, 0x2A, 2, 3, 4, 5, 6, 7},
        {1, 25, 2, 3, 4, 5, 6, 7},  // other function records: 4/5, 6/7
        {1, 30, 2, 3, 4, 5, 6, 7},  // an end record, itself turned
    };
    b.set_elements(records);
    b.set_record(0, {9, 8, 7, 6, 5, 4, 3, 2});       // the head is turned like any record
    b.set_record(12, {0xC8, 0, 0, 20, 1, 2, 3, 4});  // behind the end: untouched
    const Bytes native = b.elements;
    EXPECT_EQ(swap_elements(b.elements.data()), 0);

    EXPECT_EQ(b.record(0), (Bytes{9, 8, 7, 6, 4, 5, 2, 3}));
    EXPECT_EQ(b.record(1), (Bytes{0xC8, 0, 0, 20, 0x01, 0x02, 0xFF, 0xFE}));
    EXPECT_EQ(b.record(2), (Bytes{0x88, 0, 0, 0x78, 0x03, 0x04, 0x05, 0x06}));
    EXPECT_EQ(b.record(3), (Bytes{1, 0x20, 0x22, 0x11, 0x33, 0x44, 0x55, 0x66}));
    for (int slot = 4; slot <= 9; ++slot) EXPECT_EQ(b.record(slot), records[slot - 1]) << slot;
    EXPECT_EQ(b.record(10), (Bytes{1, 25, 2, 3, 5, 4, 7, 6}));
    EXPECT_EQ(b.record(11), (Bytes{1, 30, 2, 3, 5, 4, 7, 6}));
    EXPECT_EQ(b.record(12), (Bytes{0xC8, 0, 0, 20, 1, 2, 3, 4}));

    EXPECT_EQ(swap_elements_2(b.elements.data()), 0);
    EXPECT_EQ(b.elements, native);
}

TEST(SwapElements, NoEndRecordIn5000) {
    Bytes records(ELEMENT_BUFFER_BYTES);  // exact size: slot 5000 is the last
    for (int s = 0; s <= LIM_ELEMENTS; ++s) {
        records[8 * s] = 0xC8;
        records[8 * s + 4] = 1;
    }
    records[8 * LIM_ELEMENTS + 0] = EK_CODE;  // an end record in slot 5000 is beyond the scan
    records[8 * LIM_ELEMENTS + 1] = SC_END;
    EXPECT_EQ(swap_elements(records.data()), -1);
    EXPECT_EQ(records[8 * 4999 + 5], 1);  // the 5000 records are turned
    EXPECT_EQ(records[8 * LIM_ELEMENTS + 5], 0);
}

TEST(SwapTags, CountAndInverse) {
    Bytes tags = ramp(TAG_BUFFER_BYTES, 3), native = tags;
    swap_tags(tags.data(), 2);
    EXPECT_EQ(Bytes(tags.begin(), tags.begin() + 6),
              (Bytes{native[1], native[0], native[3], native[2], native[4], native[5]}));
    EXPECT_TRUE(std::equal(tags.begin() + 4, tags.end(), native.begin() + 4));
    swap_tags(tags.data(), 2);
    EXPECT_EQ(tags, native);

    swap_tags(tags.data(), 30000);  // bounded by the buffer; every tag turned
    EXPECT_EQ(tags[TAG_BUFFER_BYTES - 1], native[TAG_BUFFER_BYTES - 2]);
    swap_tags(tags.data(), 30000);
    EXPECT_EQ(tags, native);
    swap_tags(tags.data(), -5);
    EXPECT_EQ(tags, native);
}

TEST(SwapStitches, ByCode) {
    HostBuffers b;
    b.set_stitch(0, {SC_STITCH | 0x40, 7, 0x0102, -3});
    b.set_stitch(1, {SC_FEED, 0, 0x0304, 0x0506});
    b.set_stitch(2, {SC_FEED_END, 0, 0x0708, 0x090A});
    b.set_stitch(3, {28, 2, 0x0134, 0x0506});        // p2 only
    b.set_stitch(4, {25, 3, 0x1234, 0x0506});        // stays little-endian
    b.set_stitch(5, {5, 0, 0x0102, 0x0304});         // other codes unchanged
    b.set_stitch(19999, {SC_STITCH, 0, 0x0A0B, 0});  // the whole table is turned
    const Bytes native = b.stitches;
    swap_stitches(b.stitches.data());
    auto raw = [&](int i) { return Bytes(b.stitches.begin() + 6 * i, b.stitches.begin() + 6 * i + 6); };
    EXPECT_EQ(raw(0), (Bytes{0x41, 7, 0x01, 0x02, 0xFF, 0xFD}));
    EXPECT_EQ(raw(1), (Bytes{3, 0, 0x03, 0x04, 0x05, 0x06}));
    EXPECT_EQ(raw(2), (Bytes{27, 0, 0x07, 0x08, 0x09, 0x0A}));
    EXPECT_EQ(raw(3), (Bytes{28, 2, 0x01, 0x34, 0x06, 0x05}));
    EXPECT_EQ(raw(4), (Bytes{25, 3, 0x34, 0x12, 0x06, 0x05}));
    EXPECT_EQ(raw(5), (Bytes{5, 0, 0x02, 0x01, 0x04, 0x03}));
    EXPECT_EQ(raw(19999), (Bytes{1, 0, 0x0A, 0x0B, 0, 0}));
    swap_stitches(b.stitches.data());
    EXPECT_EQ(b.stitches, native);
}

}  // namespace
