// The 4-byte stitch forms from inside: the accessors in both
// representations, the record moves and the 6-byte table to b form
// conversion, on small hand-made tables.
#include "forms/byte_forms.h"

#include <gtest/gtest.h>

#include <vector>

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
        {9, 0, 5, 5},  // dropped
        {SC_FEED_END, 0, -127, -1},
        {20, 0, 0, 0},
        {SC_END_ALT, 4, 0, 0},  // the end record as it stood
        {SC_STITCH, 0, 1, 1},   // behind the end
    });
    GaToBa c;
    EXPECT_EQ(c.run(table, 9), 0);
    EXPECT_EQ(c.written, 6);
    EXPECT_EQ(records4(c.dest, 0, 6),
              (Bytes{0x21, 9, 0x85, 0x7F, 28, 2, 0x34, 0, 29, 3, 0, 0, 27, 0, 0xFF, 0x81, 20, 0, 0, 0, 30, 4, 0, 0}));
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

// ---- accessors and record moves ----------------------------------------------

TEST(Accessors, ReadByCode) {
    const Bytes table = {0x21, 7,    0x85, 0x7F, 25, 0xFE, 0x12, 0x34, 28, 2,
                         0xC8, 0x01, 29,   0x83, 9,  9,    0xFF, 0xFF, 0,  0};
    struct Row {
        int i;
        byte_moves moves;
        uint8_t code;
        int16_t a, b;
    };
    const Row rows[] = {
        {0, MOVES_SIGN_MAGNITUDE, 0x21, -5, 127},       {0, MOVES_TWOS_COMPLEMENT, 0x21, -123, 127},
        {1, MOVES_SIGN_MAGNITUDE, 25, -2, 0x1234},      {2, MOVES_SIGN_MAGNITUDE, 28, 2, (int16_t)0xC801},
        {3, MOVES_SIGN_MAGNITUDE, 29, (int8_t)0x83, 0}, {4, MOVES_SIGN_MAGNITUDE, 0xFF, 0, 0},
    };
    for (const Row& r : rows) {
        uint8_t code = 0;
        int16_t a = 1, b = 1;
        ASSERT_EQ(stitch_read4((int16_t)r.i, table.data(), r.moves, &code, &a, &b), 0) << r.i;
        EXPECT_EQ(code, r.code) << r.i;
        EXPECT_EQ(a, r.a) << r.i;
        EXPECT_EQ(b, r.b) << r.i;
    }
    Bytes big(4 * LIM_BYTE_STITCHES);
    uint8_t code = 0;
    int16_t a = 0, b = 0;
    EXPECT_EQ(stitch_read4(LIM_BYTE_STITCHES, big.data(), MOVES_SIGN_MAGNITUDE, &code, &a, &b), ST_STITCHES_FULL);
    EXPECT_EQ(stitch_read4(-1, big.data(), MOVES_SIGN_MAGNITUDE, &code, &a, &b), ST_FAIL);
    EXPECT_EQ(stitch_read4(7999, big.data(), MOVES_SIGN_MAGNITUDE, &code, &a, &b), 0);
}

TEST(Accessors, WriteByCodeAndRefusals) {
    struct Row {
        byte_moves moves;
        uint8_t code;
        int16_t a, b;
        int16_t status;
        Bytes record;  // what stands in slot 0 afterwards (it starts as EE EE EE EE)
    };
    const Bytes untouched = {0xEE, 0xEE, 0xEE, 0xEE};
    const Row rows[] = {
        {MOVES_SIGN_MAGNITUDE, 0x41, -5, 120, 0, {0x41, 0, 0x85, 0x78}},
        {MOVES_TWOS_COMPLEMENT, 0x41, -5, 120, 0, {0x41, 0, 0xFB, 0x78}},
        {MOVES_SIGN_MAGNITUDE, 0x41, -5, 127, ST_TOO_LONG, untouched},         // 127.1 long
        {MOVES_SIGN_MAGNITUDE, 3, -90, -89, 0, {3, 0, 0x80 | 90, 0x80 | 89}},  // 126.4 long
        {MOVES_SIGN_MAGNITUDE, 27, -90, -90, ST_TOO_LONG, untouched},          // 127.3 long
        {MOVES_TWOS_COMPLEMENT, 1, 0, -128, ST_TOO_LONG, untouched},
        {MOVES_SIGN_MAGNITUDE, 5, 100, 100, 0, {5, 0, 100, 100}},  // only 1, 3 and 27 are length-tested
        {MOVES_SIGN_MAGNITUDE, 2, 5, 5, 0, {2, 0, 0, 0}},
        {MOVES_SIGN_MAGNITUDE, 25, 1, 2, ST_CORRUPT, untouched},
        {MOVES_SIGN_MAGNITUDE, 28, 2, 0x0134, 0, {28, 2, 0x01, 0x34}},
        {MOVES_SIGN_MAGNITUDE, 29, 3, 7, 0, {29, 3, 0, 0}},
        {MOVES_SIGN_MAGNITUDE, 29, 4, 0, ST_CORRUPT, untouched},
    };
    for (const Row& r : rows) {
        Bytes table(4 * LIM_BYTE_STITCHES, 0xEE);
        EXPECT_EQ(stitch_write4(0, table.data(), r.moves, r.code, r.a, r.b), r.status) << (int)r.code;
        EXPECT_EQ(records4(table, 0, 1), r.record) << (int)r.code;
    }
    Bytes table(4 * LIM_BYTE_STITCHES);
    EXPECT_EQ(stitch_write4(LIM_BYTE_STITCHES, table.data(), MOVES_SIGN_MAGNITUDE, 1, 0, 0), ST_STITCHES_FULL);
    EXPECT_EQ(stitch_write4(-3, table.data(), MOVES_SIGN_MAGNITUDE, 1, 0, 0), ST_FAIL);
    EXPECT_EQ(stitch_write4_w(0x8000, table.data(), MOVES_SIGN_MAGNITUDE, 1, 0, 0), ST_STITCHES_FULL);
    EXPECT_EQ(conv_put_signed(1, table.data(), 3, -10, 20), 0);
    EXPECT_EQ(records4(table, 1, 1), (Bytes{3, 0, 0x8A, 20}));
}

TEST(RecordMoves, DeleteAndOpen) {
    Bytes table(4 * LIM_BYTE_STITCHES);
    const Bytes start = {1, 5, 0x85, 2, 28, 2, 1, 0x34, 3, 0, 4, 4, 31, 0, 0, 0};
    std::copy(start.begin(), start.end(), table.begin());
    // open a slot at 1: records 1..3 move up, their value bytes cleared (p1 of 28 kept)
    EXPECT_EQ(conv_slots_open(1, 4, 1, table.data(), MOVES_SIGN_MAGNITUDE), 0);
    EXPECT_EQ(records4(table, 0, 5), (Bytes{1, 5, 0x85, 2, 28, 2, 1, 0x34, 28, 2, 1, 0x34, 3, 0, 4, 4, 31, 0, 0, 0}));
    // and close it again
    EXPECT_EQ(conv_byterec_delete(1, 5, 1, table.data(), MOVES_SIGN_MAGNITUDE), 4);
    EXPECT_EQ(records4(table, 0, 4), (Bytes{1, 5, 0x85, 2, 28, 2, 1, 0x34, 3, 0, 4, 4, 31, 0, 0, 0}));
    // dropping everything from start on moves nothing
    EXPECT_EQ(conv_byterec_delete(2, 4, 2, table.data(), MOVES_SIGN_MAGNITUDE), 2);
    EXPECT_EQ(conv_byterec_delete(2, 4, 9, table.data(), MOVES_SIGN_MAGNITUDE), 2);
    EXPECT_EQ(records4(table, 2, 2), (Bytes{3, 0, 4, 4, 31, 0, 0, 0}));
    // limits: the count with n, and a start at or beyond the count
    EXPECT_EQ(conv_slots_open(0, 7999, 1, table.data(), MOVES_SIGN_MAGNITUDE), ST_STITCHES_FULL);
    EXPECT_EQ(conv_slots_open(0, 7990, 10, table.data(), MOVES_SIGN_MAGNITUDE), ST_STITCHES_FULL);
    EXPECT_EQ(conv_slots_open(4, 4, 1, table.data(), MOVES_SIGN_MAGNITUDE), ST_CORRUPT);
    EXPECT_EQ(conv_slots_open(-1, 4, 1, table.data(), MOVES_SIGN_MAGNITUDE), ST_FAIL);
    EXPECT_EQ(records4(table, 1, 1), (Bytes{1, 0, 0x85, 2}));  // moved up before the read at -1 failed
}

// ---- reached by no export ----------------------------------------------------------

TEST(Unreached, RegionCode) {
    struct Row {
        int16_t a, b, c, d, code;
    };
    for (const Row& r : {Row{1, 5, 2, 3, 64}, Row{5, 1, 2, 3, 96}, Row{5, 1, 2, 7, 0}, Row{1, 2, 3, 1, 32},
                         Row{1, 2, 3, 3, 0}, Row{1, 2, 2, 1, 32}})
        EXPECT_EQ(conv_region_code(r.a, r.b, r.c, r.d), r.code) << r.a << " " << r.b << " " << r.c << " " << r.d;
}

TEST(Unreached, OutputsZero) {
    uint16_t o[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(conv_outputs_zero(&o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6]), 0);
    for (uint16_t v : o) EXPECT_EQ(v, 0);
    EXPECT_EQ(conv_outputs_zero(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(Unreached, SlotsOpenOnASixByteTable) {
    Bytes table = six_byte_table({{SC_STITCH, 0, 1, 2}, {28, 2, 0x0134, 0}, {SC_END, 0, 0, 0}});
    EXPECT_EQ(conv_slots_open_table(1, 3, 1, table.data()), 0);
    HostBuffers b;
    std::copy(table.begin(), table.end(), b.stitches.begin());
    EXPECT_EQ(b.stitch(2), (Stitch{28, 2, 0x0134, 0}));
    EXPECT_EQ(b.stitch(3), (Stitch{SC_END, 0, 0, 0}));
    EXPECT_EQ(conv_slots_open_table(0, 19999, 1, table.data()), ST_STITCHES_FULL);
    EXPECT_EQ(conv_slots_open_table(3, 3, 1, table.data()), ST_CORRUPT);
}

TEST(Unreached, OldElementBuilder) {
    const Bytes table = six_byte_table({{SC_FEED, 0, 100, 0},
                                        {SC_FEED_END, 0, 20, 5},
                                        {0x21, 0, 3, -4},
                                        {28, 2, 0x0134, 0},
                                        {29, 5, 0, 0},
                                        {29, 3, 0, 0},
                                        {9, 0, 0, 0},
                                        {SC_END_ALT, 0, 0, 0},
                                        {SC_END, 0, 0, 0},
                                        {SC_STITCH, 0, 1, 1}});
    Bytes elements(ELEMENT_BUFFER_BYTES, 0xEE);
    int16_t count = 0;
    ASSERT_EQ(conv_stitches_to_elements_old(table.data(), 10, elements.data(), &count), 0);
    EXPECT_EQ(count, 7);
    const Bytes want = {0,    0,  0,    0,    0,    0, 0,    0,     // the head
                        0x88, 0,  0,    0x78, 120,  0, 5,    0,     // 3 and 27 summed
                        0xC4, 0,  0x20, 200,  3,    0, 0xFC, 0xFF,  // a free stitch
                        1,    28, 2,    0,    0x34, 0, 0,    0,     //
                        1,    29, 3,    0,    0,    0, 0,    0,     // 29 only with p1 below 4
                        1,    30, 0,    0,    0,    0, 0,    0,     //
                        1,    31, 0,    0,    0,    0, 0,    0};
    EXPECT_EQ(Bytes(elements.begin(), elements.begin() + 56), want);
    EXPECT_EQ(conv_stitches_to_elements_old(table.data(), 5000, elements.data(), &count), ST_ELEMENTS_FULL);
}

}  // namespace
