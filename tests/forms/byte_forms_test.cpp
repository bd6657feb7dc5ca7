// The 4-byte stitch forms from inside: the accessors in both
// representations, the record moves and the 6-byte table to b form
// conversion, on small hand-made tables.
#include <gtest/gtest.h>

#include <vector>

#include "forms/byte_forms.h"
#include "support/host_buffers.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Stitch = HostBuffers::Stitch;

// A 6-byte table of exactly table_count records.
Bytes six_byte_table(const std::vector<Stitch>& stitches, size_t table_count = LIM_STITCHES) {
    HostBuffers b;
    for (size_t i = 0; i < stitches.size(); ++i) b.set_stitch((int)i, stitches[i]);
    return Bytes(b.stitches.begin(), b.stitches.begin() + 6 * table_count);
}

Bytes records4(const Bytes& table, int from, int n) {
    return Bytes(table.begin() + 4 * from, table.begin() + 4 * (from + n));
}

struct GaToBa {
    Bytes dest = Bytes(4 * (LIM_BYTE_STITCHES + 1));  // exactly the room the b form may take
    int16_t written = -7;
    int16_t run(const Bytes& table, int16_t count, int16_t table_count = LIM_STITCHES) {
        return conv_ga_to_ba_records(table.data(), table_count, dest.data(), count, &written);
    }
};

TEST(GaToBa, RecordsByCode) {
    const Bytes table = six_byte_table({
        {SC_STITCH | 0x20, 9, -5, 127},  // value byte and speed bits kept, components sign-magnitude
        {25, 3, 0x1234, 0},              // vanishes
        {28, 2, 0x0134, 0},              // p2's low byte
        {29, 3, 0, 0},
        {9, 0, 5, 5},                    // dropped
        {SC_FEED_END, 0, -127, -1},
        {20, 0, 0, 0},
        {SC_END_ALT, 4, 0, 0},           // the end record as it stood
        {SC_STITCH, 0, 1, 1},            // behind the end
    });
    GaToBa c;
    EXPECT_EQ(c.run(table, 9), 0);
    EXPECT_EQ(c.written, 6);
    EXPECT_EQ(records4(c.dest, 0, 6), (Bytes{0x21, 9, 0x85, 0x7F, 28, 2, 0x34, 0, 29, 3, 0, 0, 27, 0, 0xFF, 0x81,
                                           20, 0, 0, 0, 30, 4, 0, 0}));
    EXPECT_EQ(records4(c.dest, 6, 1), Bytes(4, 0));
}

TEST(GaToBa, MoveOutOfRange) {
    for (Stitch bad : {Stitch{SC_STITCH, 0, -128, 0}, Stitch{SC_FEED, 0, 0, 128}, Stitch{8, 0, 300, 0}}) {
        GaToBa c;
        EXPECT_EQ(c.run(six_byte_table({{SC_STITCH, 0, 1, 2}, bad, {SC_END, 0, 0, 0}}), 3), API_TOO_LONG);
        EXPECT_EQ(c.written, 1);  // the records converted so far, no end record
        EXPECT_EQ(records4(c.dest, 0, 2), (Bytes{1, 0, 1, 2, 0, 0, 0, 0}));
    }
}

TEST(GaToBa, NoEndRecordWithinTheCount) {
    GaToBa c;
    EXPECT_EQ(c.run(six_byte_table({{SC_STITCH, 0, 1, 2}, {SC_STITCH, 0, 3, 4}, {SC_END, 7, 0, 0}}), 2), 0);
    EXPECT_EQ(c.written, 3);
    EXPECT_EQ(records4(c.dest, 0, 3), (Bytes{1, 0, 1, 2, 1, 0, 3, 4, 31, 0, 0, 0}));
    EXPECT_EQ(c.run(Bytes(6), 0, 1), 0);
    EXPECT_EQ(c.written, 1);
    EXPECT_EQ(records4(c.dest, 0, 1), (Bytes{31, 0, 0, 0}));
}

TEST(GaToBa, EightThousandRecordsAndTheEnd) {
    std::vector<Stitch> stitches(8001, Stitch{SC_STITCH, 0, 1, 0});
    stitches[8000] = {SC_END, 0, 0, 0};
    GaToBa c;
    EXPECT_EQ(c.run(six_byte_table(stitches), 8001), 0);
    EXPECT_EQ(c.written, 8001);
    EXPECT_EQ(records4(c.dest, 8000, 1), (Bytes{31, 0, 0, 0}));

    stitches[8000] = {SC_STITCH, 0, 1, 0};  // one more converted record: no room for the end
    stitches.push_back({SC_END, 0, 0, 0});
    EXPECT_EQ(c.run(six_byte_table(stitches), 8002), API_STITCHES_FULL);
    EXPECT_EQ(c.written, 8001);
    stitches.back() = {SC_STITCH, 0, 1, 0};
    stitches.push_back({SC_END, 0, 0, 0});
    EXPECT_EQ(c.run(six_byte_table(stitches), 8003), API_STITCHES_FULL);
    EXPECT_EQ(c.written, 8001);
}

TEST(GaToBa, BoundedByTheTablesRecordCount) {
    // A table of three records: a count beyond them is refused at the first
    // record it does not hold.
    const Bytes table = six_byte_table({{SC_STITCH, 0, 1, 0}, {SC_STITCH, 0, 2, 0}, {SC_STITCH, 0, 3, 0}}, 3);
    GaToBa c;
    EXPECT_EQ(c.run(table, 10, 3), ST_STITCHES_FULL);
    EXPECT_EQ(c.written, 3);
}

}  // namespace
