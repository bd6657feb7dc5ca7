// The 4-byte stitch forms through their exports: small tables in, records,
// stitches, words and status compared byte for byte with values worked out
// by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/header.h"
#include "pattern/backup.h"
#include "support/host_buffers.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Records = std::vector<Bytes>;
using Stitch = HostBuffers::Stitch;

// 4-byte records laid into a buffer from its start.
void put_records4(Bytes& buf, const Records& records) {
    for (size_t r = 0; r < records.size(); ++r)
        for (size_t b = 0; b < 4; ++b) buf[4 * r + b] = records[r][b];
}
Records records4(const Bytes& buf, int n) {
    Records out;
    for (int r = 0; r < n; ++r) out.push_back(Bytes(buf.begin() + 4 * r, buf.begin() + 4 * r + 4));
    return out;
}

// ---- pgx_1ga_2_1g ----------------------------------------------------------------

TEST(OneCodeRecord, EveryCode) {
    for (int speed : {0x00, 0x60}) {
        for (int c = 0; c < 32; ++c) {
            const uint8_t stitch[6] = {(uint8_t)(c | speed), 3, 0x34, 0x12, 0x56, 0x78};
            uint8_t element[8];
            std::memset(element, 0xEE, sizeof element);
            ASSERT_EQ(pgx_1ga_2_1g(stitch, element), 0);
            Bytes want = {1, (uint8_t)c, 0, 0, 0, 0, 0, 0};
            if (c == 25 || c == 28) want = {1, (uint8_t)c, 3, 0, 0x34, 0, 0, 0};
            if (c == 29) want = {1, 0x1D, 3, 0, 0, 0, 0, 0};
            EXPECT_EQ(Bytes(element, element + 8), want) << "code " << c << " speed " << speed;
        }
    }
    uint8_t element[8] = {};
    const uint8_t stitch[6] = {};
    EXPECT_EQ(pgx_1ga_2_1g(nullptr, element), API_FAILED);
    EXPECT_EQ(pgx_1ga_2_1g(stitch, nullptr), API_FAILED);
}

// ---- pd_ga2ba --------------------------------------------------------------------

struct GaToBaCall : ::testing::Test {
    HostBuffers h;
    void SetUp() override { h.set_word(PW_DATA_MODE, 7); }
    int16_t run(uint16_t count) {
        h.set_word(PW_STITCH_COUNT, count);
        return pd_ga2ba(h.stitches.data(), h.params.data());
    }
};

TEST_F(GaToBaCall, RecordsCopiedBackOverTheTable) {
    for (int i = 0; i < 10; ++i) h.set_stitch(i, {9, 9, 0x0909, 0x0909});  // the bytes behind the copy stay
    h.set_stitch(0, {SC_STITCH, 9, -5, 127});
    h.set_stitch(1, {25, 3, 0x1234, 0});
    h.set_stitch(2, {28, 2, 0x0134, 0});
    h.set_stitch(3, {SC_END, 0, 0, 0});
    ASSERT_EQ(run(4), 0);
    EXPECT_EQ(records4(h.stitches, 6),
              (Records{{1, 9, 0x85, 0x7F}, {28, 2, 0x34, 0}, {31, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(Bytes(h.stitches.begin() + 24, h.stitches.begin() + 30), (Bytes{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(h.word(PW_RECORD_COUNT), 4);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 4);
    EXPECT_EQ(h.word(PW_DATA_MODE), 7);
}

// After a failure the table holds the records converted so far and zero
// behind them, whatever an earlier call left in the scratch.
TEST_F(GaToBaCall, FailureLeavesZeroBehindTheConvertedRecords) {
    for (int i = 0; i < 3000; ++i) h.set_stitch(i, {SC_STITCH, 0x11, 100, -100});
    ASSERT_EQ(run(3000), 0);  // a scratch full of b-form records

    HostBuffers second;
    second.set_stitch(0, {SC_STITCH, 0, -128, 0});
    second.set_stitch(1, {SC_END, 0, 0, 0});
    for (int i = 2; i < 3000; ++i) second.set_stitch(i, {SC_END, 5, 5, 5});
    second.set_word(PW_STITCH_COUNT, 3000);
    EXPECT_EQ(pd_ga2ba(second.stitches.data(), second.params.data()), API_TOO_LONG);
    EXPECT_EQ(Bytes(second.stitches.begin(), second.stitches.begin() + 18000), Bytes(18000, 0));
    EXPECT_EQ(second.stitch(3000), (Stitch{0, 0, 0, 0}));

    HostBuffers third;  // one record converted, then a component the b form cannot hold
    third.set_stitch(0, {SC_FEED, 0, 3, 4});
    third.set_stitch(1, {SC_STITCH, 0, 0, -200});
    third.set_stitch(2, {SC_END, 0, 0, 0});
    third.set_word(PW_STITCH_COUNT, 3);
    EXPECT_EQ(pd_ga2ba(third.stitches.data(), third.params.data()), API_TOO_LONG);
    EXPECT_EQ(records4(third.stitches, 5),
              (Records{{3, 0, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST_F(GaToBaCall, CountOutsideTheTableRefused) {
    for (int i = 0; i < LIM_STITCHES; ++i) h.set_stitch(i, {SC_STITCH, 0, 1, 1});
    const HostBuffers before = h;
    for (uint16_t count : {(uint16_t)20001, (uint16_t)0xFFFF, (uint16_t)0x8000}) {
        EXPECT_EQ(run(count), API_STITCHES_FULL) << count;
        EXPECT_EQ(h.stitches, before.stitches);
        EXPECT_EQ(h.word(PW_RECORD_COUNT), 0);
        EXPECT_EQ(h.word(PW_DATA_MODE), 7);
    }
    for (int i = 0; i < LIM_STITCHES; ++i) h.set_stitch(i, {9, 0, 1, 1});  // none the b form keeps
    h.set_stitch(LIM_STITCHES - 1, {SC_STITCH, 0, 2, 3});
    EXPECT_EQ(run(20000), 0);  // the whole table, no end record within it
    EXPECT_EQ(records4(h.stitches, 3), (Records{{1, 0, 2, 3}, {31, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(h.word(PW_RECORD_COUNT), 20000);
    EXPECT_EQ(pd_ga2ba(nullptr, h.params.data()), API_FAILED);
    EXPECT_EQ(pd_ga2ba(h.stitches.data(), nullptr), API_FAILED);
}

// ---- pd_ba2aa --------------------------------------------------------------------

struct BaToAaCall : ::testing::Test {
    Bytes source = Bytes(48000), destination = Bytes(48000);  // exactly what the call copies
    HostBuffers h;
    int16_t run(const Records& b_form, uint16_t count) {
        put_records4(source, b_form);
        h.set_word(PW_STITCH_COUNT, count);
        h.set_word(PW_DATA_MODE, 7);
        return pd_ba2aa(source.data(), destination.data(), h.params.data());
    }
};

TEST_F(BaToAaCall, RunsOpenWithAZeroStitch) {
    ASSERT_EQ(
        run({{3, 0, 5, 5}, {1, 0, 1, 2}, {1, 0, 3, 4}, {2, 0, 0, 0}, {27, 0, 10, 20}, {1, 0, 5, 6}, {31, 0, 0, 0}}, 7),
        0);
    EXPECT_EQ(records4(destination, 9), (Records{{3, 0, 5, 5},
                                                 {1, 0, 0, 0},
                                                 {1, 0, 1, 2},
                                                 {1, 0, 3, 4},
                                                 {2, 0, 0, 0},
                                                 {3, 0, 10, 20},
                                                 {1, 0, 0, 0},
                                                 {1, 0, 5, 6},
                                                 {31, 0, 0, 0}}));
    EXPECT_EQ(h.word(PW_RECORD_COUNT), 9);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 7);
    EXPECT_EQ(h.word(PW_DATA_MODE), 7);
}

// The components stay sign-magnitude: a return feed with a negative
// component is carried over as it stands, and records move unchanged.
TEST_F(BaToAaCall, NegativeComponentsKeptSignMagnitude) {
    ASSERT_EQ(run({{1, 0, 0x0A, 0}, {2, 0, 0, 0}, {0x1B, 0, 0x85, 0}, {1, 0, 0x0A, 0}, {0x1F, 0, 0, 0}}, 5), 0);
    EXPECT_EQ(records4(destination, 7), (Records{{1, 0, 0, 0},
                                                 {1, 0, 0x0A, 0},
                                                 {2, 0, 0, 0},
                                                 {3, 0, 0x85, 0},
                                                 {1, 0, 0, 0},
                                                 {1, 0, 0x0A, 0},
                                                 {0x1F, 0, 0, 0}}));
    EXPECT_EQ(h.word(PW_RECORD_COUNT), 7);

    // moved records with negative components of up to 127 (each well within
    // the length when read as the moves they are)
    ASSERT_EQ(run({{1, 0, 0xFF, 0x00}, {3, 0, 0x80 | 90, 0x80 | 80}, {0x1B, 0, 0xC0, 0xC0}, {31, 0, 0, 0}}, 4), 0);
    EXPECT_EQ(
        records4(destination, 5),
        (Records{{1, 0, 0, 0}, {1, 0, 0xFF, 0}, {3, 0, 0x80 | 90, 0x80 | 80}, {3, 0, 0xC0, 0xC0}, {31, 0, 0, 0}}));
}

TEST_F(BaToAaCall, CodesRewrittenOrDeleted) {
    ASSERT_EQ(run({{20, 0, 0, 0},
                   {8, 0, 1, 1},
                   {28, 2, 0x34, 0},
                   {29, 1, 0, 0},
                   {0x65, 0, 0, 0},
                   {30, 0, 0, 0},
                   {13, 0, 0x81, 2},
                   {31, 0, 0, 0},
                   {9, 9, 9, 9}},
                  9),
              0);
    // 20 -> 4; 8, 28, 29 deleted, 0x65 (code 5 with speed bits) kept; 30 -> 31 and the scan goes on
    EXPECT_EQ(records4(destination, 5),
              (Records{{4, 0, 0, 0}, {0x65, 0, 0, 0}, {31, 0, 0, 0}, {13, 0, 0x81, 2}, {31, 0, 0, 0}}));
    EXPECT_EQ(h.word(PW_RECORD_COUNT), 6);
    // behind the end: moved, not converted; a moved record loses its value byte
    EXPECT_EQ(records4(destination, 6)[5], (Bytes{9, 0, 9, 9}));
}

TEST_F(BaToAaCall, Refusals) {
    struct Row {
        const char* what;
        Records b_form;
        uint16_t count;
        int16_t status;
        uint16_t record_count;
    };
    const Row rows[] = {
        {"a moved code 25", {{8, 0, 0, 0}, {25, 3, 0, 0}, {31, 0, 0, 0}}, 3, API_FAILED, 3},
        {"a moved code 29 with p1 > 3", {{8, 0, 0, 0}, {29, 4, 0, 0}, {31, 0, 0, 0}}, 3, API_FAILED, 3},
        {"a moved record longer than 127", {{8, 0, 0, 0}, {3, 0, 100, 100}, {31, 0, 0, 0}}, 3, API_TOO_LONG, 3},
        {"a slot opened at 8000", {{1, 0, 1, 1}, {31, 0, 0, 0}}, 7999, API_STITCHES_FULL, 8000},
        {"no end record within 8000", {{5, 0, 0, 0}}, 9000, API_STITCHES_FULL, 9000},
    };
    for (const Row& row : rows) {
        std::fill(source.begin(), source.end(), 5);  // code 5: kept as it is
        EXPECT_EQ(run(row.b_form, row.count), row.status) << row.what;
        EXPECT_EQ(h.word(PW_RECORD_COUNT), row.record_count) << row.what;
        EXPECT_EQ(h.word(PW_DATA_MODE), 7) << row.what;
    }
    EXPECT_EQ(pd_ba2aa(nullptr, destination.data(), h.params.data()), API_FAILED);
    EXPECT_EQ(pd_ba2aa(source.data(), nullptr, h.params.data()), API_FAILED);
    EXPECT_EQ(pd_ba2aa(source.data(), destination.data(), nullptr), API_FAILED);
}

// Both conversions of stitch data reach no buffer of an earlier framed call.
TEST(StitchDataCalls, OnlyTheirOwnBuffers) {
    HostBuffers earlier;
    earlier.set_elements({point_rec(0xC8, 0, 0, 20, 60, 0), end_rec()});
    ASSERT_EQ(pgx_stno2gno(earlier.stitches.data(), earlier.tags.data(), earlier.elements.data(), earlier.points.data(),
                           earlier.params.data(), 0),
              1);
    const HostBuffers kept = earlier;

    HostBuffers now;
    now.set_stitch(0, {SC_STITCH, 0, 10, 0});
    now.set_stitch(1, {SC_END, 0, 0, 0});
    now.set_word(PW_STITCH_COUNT, 2);
    ASSERT_EQ(pd_ga2ba(now.stitches.data(), now.params.data()), 0);
    Bytes destination(48000);
    ASSERT_EQ(pd_ba2aa(now.stitches.data(), destination.data(), now.params.data()), 0);
    EXPECT_EQ(records4(destination, 3), (Records{{1, 0, 0, 0}, {1, 0, 10, 0}, {31, 0, 0, 0}}));
    EXPECT_EQ(earlier.stitches, kept.stitches);
    EXPECT_EQ(earlier.tags, kept.tags);
    EXPECT_EQ(earlier.elements, kept.elements);
    EXPECT_EQ(earlier.points, kept.points);
    EXPECT_EQ(earlier.params, kept.params);
}

}  // namespace

// ---- pd_aa_ba2g ------------------------------------------------------------------

struct ToElements : ::testing::Test {
    HostBuffers h;
    int16_t run(const Records& table, int16_t form, uint16_t count = 0) {
        put_records4(h.stitches, table);
        h.set_word(PW_STITCH_COUNT, count ? count : (uint16_t)table.size());
        return pd_aa_ba2g(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), form);
    }
    Records elements() const {
        Records out;
        for (int s = 0; s < h.word(PW_ELEMENT_COUNT); ++s) out.push_back(h.record(s));
        return out;
    }
};

const Bytes head(8, 0);
Bytes line(uint8_t flags, int16_t dx, int16_t dy) { return point_rec(0xC8, 0, flags, 200, dx, dy); }

TEST_F(ToElements, EveryCodeTheBuilderReads) {
    // a form, sign-magnitude: zero stitches leave nothing, feeds sum up to
    // the code 27 that ends their run, codes keep their parameters
    const Records table = {{1, 0, 0, 0},   {0x21, 7, 0x0A, 0x85}, {3, 0, 0, 10},        {3, 0, 0x80 | 4, 10},
                           {27, 0, 1, 10}, {2, 0, 0, 0},          {20, 0, 0, 0},        {28, 2, 200, 0},
                           {29, 1, 0, 0},  {9, 0, 0, 0},          {3, 0, 0, 0x80 | 20}, {5, 0, 0, 0},
                           {31, 0, 0, 0}};
    ASSERT_EQ(run(table, 0), 0);
    EXPECT_EQ(elements(), (Records{head, line(0x20, 10, -5), feed_rec(-3, 30), func_rec(2), func_rec(20),
                                   func_rec(28, 2, 200), func_rec(29, 1), feed_rec(0, -20), func_rec(5), end_rec()}));
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 10);
    EXPECT_EQ(h.word(PW_DATA_MODE), 1);
    EXPECT_EQ(h.word(PW_RECORD_COUNT), 0);
    // one stitch per line (the value byte is not carried), one per feed record
    EXPECT_EQ(h.stitch_table(), (std::vector<Stitch>{{0x21, 0, 10, -5},
                                                     {27, 0, -3, 30},
                                                     {2, 0, 0, 0},
                                                     {20, 0, 0, 0},
                                                     {28, 2, 200, 0},
                                                     {29, 1, 0, 0},
                                                     {27, 0, 0, -20},
                                                     {5, 0, 0, 0},
                                                     {31, 0, 0, 0}}));
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // As the b form: every feed before a turn of 15 degrees or more ends its
    // run, so the three feeds stay apart.
    h = HostBuffers();
    ASSERT_EQ(run(table, 16), 0);
    EXPECT_EQ(elements(),
              (Records{head, line(0x20, 10, -5), feed_rec(0, 10), feed_rec(-4, 10), feed_rec(1, 10), func_rec(2),
                       func_rec(20), func_rec(28, 2, 200), func_rec(29, 1), feed_rec(0, -20), func_rec(5), end_rec()}));
}

// The b form's clean-up keeps every code the builder reads: the code-27 feed
// that ends a run, and codes 20 and 28-30.
TEST_F(ToElements, BFormKeepsWhatTheBuilderReads) {
    const Records table = {{1, 0, 0x0A, 0}, {0x1B, 0, 0, 0x14}, {1, 0, 0x0A, 0}, {0x1F, 0, 0, 0}};
    const Records want = {head, line(0, 10, 0), feed_rec(0, 20), line(0, 10, 0), end_rec()};
    ASSERT_EQ(run(table, 0), 0);
    EXPECT_EQ(elements(), want);
    h = HostBuffers();
    ASSERT_EQ(run(table, 16), 0);
    EXPECT_EQ(elements(), want);

    h = HostBuffers();
    ASSERT_EQ(
        run({{20, 0, 0, 0}, {28, 1, 5, 0}, {29, 2, 0, 0}, {3, 0, 0, 7}, {3, 0, 0, 7}, {30, 0, 0, 0}, {31, 0, 0, 0}},
            16),
        0);
    // no end record is added behind the 30; the frame makes the empty slot
    // behind it one and, the stitches ending in 30, appends another
    EXPECT_EQ(elements(), (Records{head, func_rec(20), func_rec(28, 1, 5), func_rec(29, 2), feed_rec(0, 14),
                                   func_rec(30), end_rec(), end_rec()}));
}

// The sign fix passes over parameters: a code-28 p2 of 128 or more stays.
TEST_F(ToElements, SignFixLeavesParameters) {
    for (int16_t form : {0, 16}) {
        h = HostBuffers();
        ASSERT_EQ(run({{0x1C, 2, 0xC8, 0}, {0x1F, 0, 0, 0}}, form), 0) << form;
        EXPECT_EQ(h.record(1), (Bytes{1, 0x1C, 2, 0, 0xC8, 0, 0, 0})) << form;
    }
}

// Slot 0 is written: a stale end record there would end the list at once.
TEST_F(ToElements, SlotZeroWritten) {
    h.set_record(0, end_rec());
    ASSERT_EQ(run({{1, 0, 0x0A, 0}, {0x1F, 0, 0, 0}}, 0), 0);
    EXPECT_EQ(h.record(0), head);
    EXPECT_EQ(h.record(1), (Bytes{0xC8, 0, 0, 0xC8, 0x0A, 0, 0, 0}));
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 3);
}

// No record whose code byte is exactly 31: 232, and only the sign-fixed
// records have changed.
TEST_F(ToElements, NoEndRecord) {
    for (const Records& table : {Records{{1, 0, 0x85, 2}, {0x3F, 0, 0, 0}}, Records{{1, 0, 0x85, 2}, {30, 0, 0, 0}}}) {
        h = HostBuffers();
        h.set_elements({line(0, 1, 1), end_rec()});
        for (int i = 2; i < 8000; ++i) put_records4(h.stitches, {});
        put_records4(h.stitches, table);
        for (int i = 2; i < 8000; ++i) h.stitches[4 * i] = 0x1E;  // 8000 records, none exactly 31
        h.stitches[4 * 8000] = SC_END;                            // beyond the first 8000
        h.set_word(PW_STITCH_COUNT, 2);
        h.set_word(PW_DATA_MODE, 5);
        HostBuffers want = h;
        want.stitches[2] = 0xFB;  // -5 in two's complement
        EXPECT_EQ(pd_aa_ba2g(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 0),
                  API_CONVERT);
        EXPECT_EQ(h.stitches, want.stitches);
        EXPECT_EQ(h.elements, want.elements);
        EXPECT_EQ(h.tags, want.tags);
        EXPECT_EQ(h.points, want.points);
        EXPECT_EQ(h.params, want.params);
    }
}

TEST_F(ToElements, Refusals) {
    // a negative word 0 before anything is touched, in both forms
    for (int16_t form : {0, 16}) {
        h = HostBuffers();
        put_records4(h.stitches, {{1, 0, 0x85, 0}, {31, 0, 0, 0}});
        h.set_word(PW_STITCH_COUNT, 0xFFFF);
        const HostBuffers before = h;
        EXPECT_EQ(
            pd_aa_ba2g(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), form),
            API_STITCHES_FULL);
        EXPECT_EQ(h.stitches, before.stitches);
        EXPECT_EQ(h.elements, before.elements);
        EXPECT_EQ(h.params, before.params);
    }
    // 5000 records or more: no room for their elements
    h = HostBuffers();
    EXPECT_EQ(run({{1, 0, 1, 0}, {31, 0, 0, 0}}, 0, 5000), API_ELEMENTS_FULL);
    // the clean-up's deletions move records through the writer
    h = HostBuffers();
    EXPECT_EQ(run({{8, 0, 0, 0}, {1, 0, 100, 100}, {31, 0, 0, 0}}, 16), API_TOO_LONG);
    h = HostBuffers();
    EXPECT_EQ(run({{8, 0, 0, 0}, {29, 4, 0, 0}, {31, 0, 0, 0}}, 16), API_FAILED);
    EXPECT_EQ(pd_aa_ba2g(h.stitches.data(), nullptr, h.elements.data(), h.points.data(), h.params.data(), 0),
              API_FAILED);
}

// A pattern's stitch table through the b form and back: every sewing stitch
// comes back as itself and the feeds reach the same places.
TEST(ThroughTheBForm, StitchesComeBack) {
    HostBuffers h;
    h.set_elements({feed_rec(300, -250), point_rec(0xC8, 0, 0x40, 20, 130, 45), func_rec(5),
                    point_rec(0xD8, 0, 0, 20, 60, 60), point_rec(0xD8, 0, 0, 20, 0, 0), feed_rec(-40, 0), end_rec()});
    h.elements[8 * 4 + 1] = 1;  // the arc's first point continues it
    ASSERT_EQ(pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 0),
              1);  // stitch 0 is the feed's
    const std::vector<Stitch> original = h.stitch_table();
    ASSERT_EQ(pd_ga2ba(h.stitches.data(), h.params.data()), 0);
    ASSERT_EQ(pd_aa_ba2g(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 16), 0);
    const std::vector<Stitch> back = h.stitch_table();
    auto sewing = [](const std::vector<Stitch>& t) {
        std::vector<Stitch> out;
        for (const Stitch& s : t)
            if ((s.code & SC_CODE_MASK) == SC_STITCH) out.push_back({s.code, 0, s.dx, s.dy});
        return out;
    };
    auto positions = [](const std::vector<Stitch>& t) {  // where each sewing stitch starts
        std::vector<std::pair<int, int>> out;
        int x = 0, y = 0;
        for (const Stitch& s : t) {
            int c = s.code & SC_CODE_MASK;
            if (c == SC_STITCH) out.push_back({x, y});
            if (c == SC_STITCH || c == SC_FEED || c == SC_FEED_END) x += s.dx, y += s.dy;
        }
        out.push_back({x, y});
        return out;
    };
    EXPECT_EQ(sewing(back), sewing(original));
    EXPECT_EQ(positions(back), positions(original));
    EXPECT_EQ(back.back(), (Stitch{SC_END, 0, 0, 0}));
}

// ---- pgx_aa_ba2gg ----------------------------------------------------------------

constexpr size_t STREAM_BYTES = 64 + ELEMENT_BUFFER_BYTES + 8 * LIM_STITCHES;

struct ToGStream : ::testing::Test {
    HostBuffers h;
    Bytes stream = Bytes(STREAM_BYTES);
    uint32_t length = 0xDEAD;
    int16_t run(const Records& table, int16_t form, uint16_t count = 0) {
        h = HostBuffers();
        std::fill(stream.begin(), stream.end(), 0);
        put_records4(stream, table);
        h.set_word(PW_STITCH_COUNT, count ? count : (uint16_t)table.size());
        return pgx_aa_ba2gg(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                            stream.data(), form, &length);
    }
    // The header state with every field the call keeps filled.
    static void fill_header_state() {
        for (int i = 0; i < PATTERN_HEADER_BYTES; ++i) pattern_header[i] = (uint8_t)(0x30 + i);
    }
    Bytes part(size_t from, size_t n) const { return Bytes(stream.begin() + from, stream.begin() + from + n); }
};

TEST_F(ToGStream, StreamByteForByte) {
    fill_header_state();
    const Records table = {{1, 0, 0, 0x0A}, {0x41, 0, 0x85, 0}, {28, 2, 0x34, 0}, {31, 0, 0, 0}};
    // the same table through pd_aa_ba2g alone gives the native buffers
    HostBuffers native;
    put_records4(native.stitches, table);
    native.set_word(PW_STITCH_COUNT, 4);
    ASSERT_EQ(pd_aa_ba2g(native.stitches.data(), native.tags.data(), native.elements.data(), native.points.data(),
                         native.params.data(), 0),
              0);
    ASSERT_EQ(native.word(PW_STITCH_COUNT), 4);
    ASSERT_EQ(native.word(PW_ELEMENT_COUNT), 5);
    ASSERT_EQ(native.stitch_table(),
              (std::vector<Stitch>{{1, 0, 0, 10}, {0x41, 0, -5, 0}, {28, 2, 0x34, 0}, {31, 0, 0, 0}}));

    fill_header_state();
    ASSERT_EQ(run(table, 0), 0);
    EXPECT_EQ(length, 64u + 5 * 8 + 4 * 8);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 4);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 5);

    Bytes header = part(0, 64);
    Bytes want(64);
    for (int i = 0; i < 64; ++i) want[i] = (uint8_t)(0x30 + i);
    // kept bytes stand; the halves of the 4-byte fields and the u16s from 40 on swapped
    for (int at : {24, 26, 28, 30}) std::swap(want[at], want[at + 1]);
    for (int at = 40; at <= 58; at += 2) std::swap(want[at], want[at + 1]);
    want[4] = 0, want[5] = 40;  // element bytes, big-endian
    want[7] = 'P';
    want[8] = 0, want[9] = 0, want[10] = 0, want[11] = 24;  // stitch bytes, big-endian u32
    for (int i = 16; i < 24; ++i) want[i] = 0;              // cleared by the frame
    EXPECT_EQ(header, want);
    EXPECT_EQ(pattern_header[7], 'P');
    EXPECT_EQ(pattern_header[40], 0x30 + 40);  // the state stays native

    EXPECT_EQ(part(64, 40), (Bytes{0,    0,    0,    0,    0,    0,    0, 0,     //
                                   0xC8, 0,    0,    0xC8, 0,    0,    0, 0x0A,  // dx, dy big-endian
                                   0xC8, 0,    0x40, 0xC8, 0xFF, 0xFB, 0, 0,     //
                                   1,    0x1C, 2,    0,    0x34, 0,    0, 0,     // code 28 as it stands
                                   1,    0x1F, 0,    0,    0,    0,    0, 0}));
    Bytes tags;
    for (int i = 0; i < 4; ++i) tags.push_back((uint8_t)(native.tag(i) >> 8)), tags.push_back((uint8_t)native.tag(i));
    EXPECT_EQ(part(104, 8), tags);
    EXPECT_EQ(part(112, 24),
              (Bytes{1, 0, 0, 0, 0, 0x0A, 0x41, 0, 0xFF, 0xFB, 0, 0, 28, 2, 0, 0x34, 0, 0, 31, 0, 0, 0, 0, 0}));
    // the host's buffers are left big-endian
    EXPECT_EQ(Bytes(h.elements.begin(), h.elements.begin() + 40), part(64, 40));
    EXPECT_EQ(Bytes(h.tags.begin(), h.tags.begin() + 8), tags);
    EXPECT_EQ(Bytes(h.stitches.begin(), h.stitches.begin() + 24), part(112, 24));
}

// The header state is not swapped in place: a second call emits the same bytes.
TEST_F(ToGStream, HeaderStateStaysNative) {
    std::memset(pattern_header, 0, PATTERN_HEADER_BYTES);
    for (int i = 24; i < 32; ++i) pattern_header[i] = (uint8_t)(0x10 + i);
    for (int i = 40; i < 60; ++i) pattern_header[i] = (uint8_t)(0x10 + i);
    const Records table = {{1, 0, 5, 5}, {31, 0, 0, 0}};
    ASSERT_EQ(run(table, 16), 0);
    const Bytes first = part(0, 64);
    ASSERT_EQ(run(table, 16), 0);
    EXPECT_EQ(part(0, 64), first);
    EXPECT_EQ(first[24], 0x10 + 25);
    EXPECT_EQ(first[40], 0x10 + 41);
}

TEST_F(ToGStream, Refusals) {
    for (uint16_t count : {(uint16_t)8000, (uint16_t)0xFFFF, (uint16_t)0x8000}) {
        h = HostBuffers();
        put_records4(stream, {{1, 0, 5, 5}, {31, 0, 0, 0}});
        h.set_word(PW_STITCH_COUNT, count);
        const HostBuffers before = h;
        const Bytes stream_before = stream;
        length = 0xDEAD;
        EXPECT_EQ(pgx_aa_ba2gg(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                               stream.data(), 0, &length),
                  API_STITCHES_FULL)
            << count;
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(stream, stream_before);
        EXPECT_EQ(h.stitches, before.stitches);
        EXPECT_EQ(h.params, before.params);
    }
    // the result of the element conversion is returned, the length stays 0
    length = 0xDEAD;
    EXPECT_EQ(run({{1, 0, 5, 5}, {0x3F, 0, 0, 0}}, 0), API_CONVERT);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(pgx_aa_ba2gg(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                           stream.data(), 0, nullptr),
              API_FAILED);
}

// Feed runs become one feed record, flushed by the code 27 that ends them or
// by the next record that is not a feed; a run summing to (0, 0) leaves none.
TEST_F(ToElements, FeedRuns) {
    struct Row {
        Records table;
        Records want;
    };
    const Row rows[] = {
        {{{3, 0, 0, 10}, {3, 0, 0, 10}, {27, 0, 0, 10}, {1, 0, 1, 0}, {31, 0, 0, 0}},
         {head, feed_rec(0, 30), line(0, 1, 0), end_rec()}},
        {{{3, 0, 0, 10}, {3, 0, 0, 10}, {3, 0, 0, 10}, {1, 0, 1, 0}, {31, 0, 0, 0}},
         {head, feed_rec(0, 30), line(0, 1, 0), end_rec()}},
        {{{1, 0, 1, 0}, {3, 0, 0, 10}, {27, 0, 0, 0x80 | 10}, {1, 0, 1, 0}, {31, 0, 0, 0}},
         {head, line(0, 1, 0), line(0, 1, 0), end_rec()}},
        {{{1, 0, 1, 0}, {3, 0, 0, 10}, {3, 0, 0, 0x80 | 10}, {1, 0, 1, 0}, {31, 0, 0, 0}},
         {head, line(0, 1, 0), line(0, 1, 0), end_rec()}},
    };
    for (const Row& row : rows) {
        h = HostBuffers();
        ASSERT_EQ(run(row.table, 0), 0);
        EXPECT_EQ(elements(), row.want);
    }

    // the sums are 16-bit: 300 feeds of 127 wrap to 38100 - 65536
    h = HostBuffers();
    Records table(300, Bytes{3, 0, 127, 0});
    table.push_back({27, 0, 0, 0});
    table.push_back({31, 0, 0, 0});
    ASSERT_EQ(run(table, 0), 0);
    EXPECT_EQ(h.record(1), feed_rec(38100 - 65536, 0));
}
