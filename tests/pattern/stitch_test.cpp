// Stitch table access: writing and reading by code, the value latch, block
// copies, and the scans over the table.
#include "pattern/stitch.h"

#include <gtest/gtest.h>

#include <vector>

#include "generate/pitch.h"
#include "pattern/tags.h"
#include "support/attach.h"

using S = HostBuffers::Stitch;

namespace {

struct StitchTable : ::testing::Test {
    HostBuffers h;
    void SetUp() override {
        attach(h);
        tagging_flags = 0;
        pending_value = 0;
        value_latched = 0;
    }
    // Lays the records out raw from index 0 and makes word 0 their count.
    void lay(const std::vector<S>& recs) {
        for (size_t i = 0; i < recs.size(); ++i) h.set_stitch((int)i, recs[i]);
        h.set_word(PW_STITCH_COUNT, (uint16_t)recs.size());
    }
    // A table of codes, each record moving (1, 0).
    void lay_codes(const std::vector<uint8_t>& codes) {
        std::vector<S> recs;
        for (uint8_t c : codes) recs.push_back({c, 0, 1, 0});
        lay(recs);
    }
};

using StitchWrite = StitchTable;
using StitchRead = StitchTable;
using StitchCopy = StitchTable;
using StitchScan = StitchTable;

TEST_F(StitchWrite, StoresEachCodeByItsLayout) {
    struct Case {
        uint8_t code;
        uint16_t a, b;
        S expect;
    } cases[] = {
        {2, 0x1234, 0x5678, {2, 0, 0, 0}},
        {25, 0x1234, 0x5678, {25, 0x34, 0x5678, 0}},
        {28, 0x00FF, 0x0102, {28, 0xFF, 0x0102, 0}},
        {29, 0x0090, 0x0007, {29, 0x90, 0, 0}},
        {3, 0xFFF6, 20, {3, 0, -10, 20}},
        {27, 5, 6, {27, 0, 5, 6}},
        {0x45, 7, 8, {0x45, 0, 7, 8}},
        {31, 0, 0, {31, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        h.set_stitch(0, {0xEE, 0xEE, -1, -1});
        ASSERT_EQ(stitch_write(0, (int8_t)c.code, c.a, c.b), 0) << int(c.code);
        EXPECT_EQ(h.stitch(0), c.expect) << int(c.code);
    }
}

TEST_F(StitchWrite, LatchedValueGoesToTheNextSewingStitchOnly) {
    pending_value = 0xFE;
    value_latched = 1;
    stitch_write(0, SC_FEED, 1, 1);  // a feed does not consume it
    EXPECT_EQ(h.stitch(0).value, 0);
    EXPECT_EQ(value_latched, 1);
    stitch_write(1, 0x21, 2, 3);  // code 1 with a speed bit takes it
    EXPECT_EQ(h.stitch(1), (S{0x21, 0xFE, 2, 3}));
    EXPECT_EQ(value_latched, 0);
    stitch_write(2, SC_STITCH, 4, 5);
    EXPECT_EQ(h.stitch(2).value, 0);
}

TEST_F(StitchWrite, StampsTheCurrentTagWhileTaggingIsActive) {
    tagging_flags = TAGGING_ACTIVE;
    tag_set_current(77);
    stitch_write(4, SC_STITCH, 1, 1);
    stitch_put(5, SC_FEED, 1, 1);
    EXPECT_EQ(h.tag(4), 77);
    EXPECT_EQ(h.tag(5), 77);
    tagging_flags = TAGGING_ACTIVE | TAGGING_SUSPENDED;
    stitch_write(6, SC_STITCH, 1, 1);
    EXPECT_EQ(h.tag(6), 0);
}

// The run writer against the record-by-record writing it stands for: the
// same records, tags, latch and answer for codes of every layout, both
// directions, tagging on and off, a pending value or none, and runs that
// meet the end of the table or of a lowered capacity.
TEST_F(StitchWrite, RunWritesWhatAPutPerStepWrites) {
    const step_entry steps[] = {{5, -3}, {0, 0}, {-32768, 7}, {120, 1}, {-1, -1}};
    const int16_t n = 5;
    const uint8_t codes[] = {SC_STITCH, 0x21, SC_FEED, SC_FEED_END, 6, SC_SEAM_END, 25, 28, 29, SC_END};
    const struct {
        int16_t capacity;
        uint16_t at;
    } starts[] = {
        {LIM_STITCHES, 10}, {LIM_STITCHES, LIM_STITCHES - 3}, {LIM_STITCHES, LIM_STITCHES}, {12, 9}, {0, 0},
    };
    HostBuffers by_put;
    for (uint8_t code : codes)
        for (bool reversed : {false, true})
            for (uint8_t flags : {0, TAGGING_ACTIVE})
                for (uint8_t latched : {0, 1})
                    for (const auto& start : starts) {
                        SCOPED_TRACE(::testing::Message() << "code " << int(code) << (reversed ? " reversed" : "")
                                                          << " tagging " << int(flags) << " latched " << int(latched)
                                                          << " capacity " << start.capacity << " at " << start.at);
                        int16_t answer[2];
                        uint8_t latch_after[2], value_after[2];
                        HostBuffers* hosts[2] = {&h, &by_put};
                        for (int way = 0; way < 2; ++way) {
                            HostBuffers& host = *hosts[way];
                            std::fill(host.stitches.begin(), host.stitches.end(), 0xAB);
                            std::fill(host.tags.begin(), host.tags.end(), 0xCD);
                            attach(host);
                            stitch_capacity = start.capacity;
                            tagging_flags = flags;
                            tag_set_current(33);
                            pending_value = 0x9C;
                            value_latched = latched;
                            if (way == 0) {
                                answer[0] = stitch_put_steps(start.at, code, steps, n, reversed);
                            } else {
                                answer[1] = (int16_t)(start.at + n);
                                for (int k = 0; k < n; ++k) {
                                    const step_entry& s = steps[reversed ? n - 1 - k : k];
                                    const int sign = reversed ? -1 : 1;
                                    int16_t r = stitch_put((uint16_t)(start.at + k), code, (uint16_t)(sign * s.dx),
                                                           (uint16_t)(sign * s.dy));
                                    if (r < 0) {
                                        answer[1] = r;
                                        break;
                                    }
                                }
                            }
                            latch_after[way] = value_latched;
                            value_after[way] = pending_value;
                        }
                        EXPECT_EQ(answer[0], answer[1]);
                        EXPECT_EQ(latch_after[0], latch_after[1]);
                        EXPECT_EQ(value_after[0], value_after[1]);
                        EXPECT_TRUE(h.stitches == by_put.stitches);
                        EXPECT_TRUE(h.tags == by_put.tags);
                    }
}

TEST_F(StitchWrite, RefusesIndicesOutsideTheTable) {
    tagging_flags = TAGGING_ACTIVE;
    pending_value = 9;
    value_latched = 1;
    EXPECT_EQ(stitch_write(-1, SC_STITCH, 1, 1), ST_FAIL);
    EXPECT_EQ(stitch_write(LIM_STITCHES, SC_STITCH, 1, 1), ST_STITCHES_FULL);
    EXPECT_EQ(stitch_put(40000, SC_STITCH, 1, 1), ST_STITCHES_FULL);
    EXPECT_EQ(stitch_set_code(LIM_STITCHES, 3), ST_FAIL);
    EXPECT_EQ(stitch_set_code(-1, 3), ST_FAIL);
    EXPECT_EQ(value_latched, 1);  // nothing consumed
}

TEST_F(StitchRead, DecodesEachCodeAndLatchesNonZeroValues) {
    struct Case {
        S rec;
        uint16_t a, b;
        uint8_t latched;  // pending_value afterwards (starts at 0)
    } cases[] = {
        {{25, 0x90, 0x0203, 0x7777}, 0xFF90, 0x0203, 0},
        {{28, 0x05, 0x0100, 0}, 0x0005, 0x0100, 0},
        {{29, 0x81, 0x4444, 0x5555}, 0xFF81, 0, 0},
        {{SC_STITCH, 0xFE, -3, 4}, 0xFFFD, 4, 0xFE},
        {{SC_FEED, 0x07, 10, -10}, 10, 0xFFF6, 0x07},
        {{0x41, 0, 1, 2}, 1, 2, 0},
    };
    for (const Case& c : cases) {
        pending_value = 0;
        h.set_stitch(3, c.rec);
        uint8_t code = 0, value = 0;
        uint16_t a = 0, b = 0;
        ASSERT_EQ(stitch_read_full(3, &code, &value, &a, &b), 0);
        EXPECT_EQ(code, c.rec.code);
        EXPECT_EQ(value, c.rec.value);
        EXPECT_EQ(a, c.a) << int(c.rec.code);
        EXPECT_EQ(b, c.b) << int(c.rec.code);
        EXPECT_EQ(pending_value, c.latched) << int(c.rec.code);
        EXPECT_EQ(value_latched, 0);
    }
}

TEST_F(StitchRead, RefusesIndicesOutsideTheTable) {
    uint8_t code = 0x55;
    uint16_t a = 1, b = 2;
    EXPECT_EQ(stitch_read(-1, &code, &a, &b), ST_FAIL);
    EXPECT_EQ(stitch_read_plain(LIM_STITCHES, &code, &a, &b), ST_STITCHES_FULL);
    EXPECT_EQ(code, 0x55);
    EXPECT_EQ(a, 1);
}

TEST_F(StitchRead, OtherTablesAreBoundedByTheirOwnCount) {
    uint8_t small[3 * 6] = {};
    ASSERT_EQ(stitch_write_to(small, 3, 2, SC_FEED, 5, 6), 0);
    EXPECT_EQ(stitch_write_to(small, 3, 3, SC_FEED, 5, 6), ST_STITCHES_FULL);
    EXPECT_EQ(stitch_write_to_w(small, 3, 3, SC_FEED, 5, 6), ST_STITCHES_FULL);
    uint8_t code;
    uint16_t a, b;
    ASSERT_EQ(stitch_read_from(2, small, 3, &code, &a, &b), 0);
    EXPECT_EQ(code, SC_FEED);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(stitch_read_from(3, small, 3, &code, &a, &b), ST_STITCHES_FULL);
    EXPECT_EQ(stitch_read_from_plain(3, small, 3, &code, &a, &b), ST_STITCHES_FULL);
    EXPECT_EQ(stitch_read_from(-1, small, 3, &code, &a, &b), ST_FAIL);
}

TEST_F(StitchCopy, CopiesAscendingAndKeepsTheDestinationValueByte) {
    lay({{1, 0x11, 1, 1}, {3, 0, 2, 2}, {25, 0x33, 3, 0}, {7, 0x44, 0, 0}});
    for (int i = 0; i < 4; ++i) h.tags[2 * i] = (uint8_t)(10 + i);
    tagging_flags = TAGGING_ACTIVE;
    // Overlapping upward: the ascending copy repeats the first record, the
    // tags move as a block.
    ASSERT_EQ(stitch_copy_block(0, 1, 3), 0);
    EXPECT_EQ(h.stitch(1), (S{1, 0, 1, 1}));
    EXPECT_EQ(h.stitch(2), (S{1, 0x33, 1, 1}));
    EXPECT_EQ(h.stitch(3), (S{1, 0x44, 1, 1}));
    EXPECT_EQ((std::vector<uint16_t>{h.tag(0), h.tag(1), h.tag(2), h.tag(3)}),
              (std::vector<uint16_t>{10, 10, 11, 12}));
}

TEST_F(StitchCopy, RefusesBadBlocksBeforeCopying) {
    struct Case {
        int16_t src, dst, n;
    } cases[] = {
        {0, 19990, 10},   // destination end reaches the capacity
        {-1, 0, 1},       {0, -1, 1},
        {0, 0, -1},       // negative count
        {19995, 0, 10},   // source runs past the capacity
    };
    h.set_stitch(0, {1, 0, 5, 5});
    h.set_stitch(19995, {3, 0, 6, 6});
    for (const Case& c : cases) {
        EXPECT_EQ(stitch_copy_block(c.src, c.dst, c.n), ST_FAIL) << c.src << " " << c.dst << " " << c.n;
    }
    EXPECT_EQ(h.stitch(19990), (S{0, 0, 0, 0}));
    EXPECT_EQ(h.stitch(0), (S{1, 0, 5, 5}));
}

TEST_F(StitchScan, SumMovesCountsNeedleDropsOnly) {
    lay({{1, 0, 10, 1}, {25, 9, 100, 0}, {3, 0, -4, 2}, {5, 0, 50, 50}, {27, 0, 1, 1}, {2, 0, 0, 0}});
    uint16_t dx = 99, dy = 99;
    ASSERT_EQ(stitch_sum_moves(0, 5, &dx, &dy), 0);
    EXPECT_EQ((int16_t)dx, 7);
    EXPECT_EQ((int16_t)dy, 4);
    ASSERT_EQ(stitch_sum_moves(5, 4, &dx, &dy), 0);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(StitchScan, VectorToMarkGoesBackToTheReturnMarkOrTheStart) {
    lay({{1, 0, 100, 100}, {6, 0, 0, 0}, {1, 0, 3, 4}, {25, 1, 50, 0}, {3, 0, 5, 5}, {6, 0, 0, 0}});
    struct Case {
        uint16_t i;
        int16_t dx, dy;
    } cases[] = {{0, 0, 0}, {1, -100, -100}, {2, 0, 0}, {5, -8, -9}, {6, 0, 0}};
    for (const Case& c : cases) {
        uint16_t dx = 1, dy = 1;
        ASSERT_EQ(stitch_vector_to_mark(c.i, &dx, &dy), 0);
        EXPECT_EQ((int16_t)dx, c.dx) << c.i;
        EXPECT_EQ((int16_t)dy, c.dy) << c.i;
    }
}

TEST_F(StitchScan, SumValuesStartsFromZero) {
    lay({{1, 0xFE, 1, 1}, {3, 0x05, 1, 1}, {1, 0, 1, 1}, {1, 0x03, 1, 1}, {25, 0x40, 0, 0}, {1, 0, 1, 1}});
    uint16_t sum = 1234;  // whatever the caller left there
    pending_value = 0x70;
    ASSERT_EQ(stitch_sum_values(0, 5, &sum), 0);
    EXPECT_EQ((int16_t)sum, -2 + 5 + 3);
    sum = 1234;
    ASSERT_EQ(stitch_sum_values(2, 1, &sum), 0);
    EXPECT_EQ(sum, 0);
}

TEST_F(StitchScan, LastMoveClass) {
    struct Case {
        std::vector<uint8_t> codes;
        uint16_t i;
        int16_t expect;
    } cases[] = {
        {{1, 3, 3}, 3, 3}, {{7, 3}, 2, 7},     {{3, 3}, 2, 3},  {{6}, 1, 0},
        {{}, 0, 0},        {{0x21, 5}, 2, 1},  {{2, 9}, 2, 2},  {{7, 25}, 2, 7},
        {{2, 27}, 2, 3},   {{1, 3, 6, 3}, 4, 3}, {{1, 3}, 1, 1},
    };
    for (const Case& c : cases) {
        lay_codes(c.codes);
        EXPECT_EQ(stitch_last_move_class(c.i), c.expect) << c.i;
        EXPECT_EQ(stitch_check_sewn_before(c.i), c.expect == 1 ? 0 : ST_NOT_AFTER_STITCH);
        EXPECT_EQ(stitch_last_move_is_stitch(c.i), c.expect == 1 ? 0 : ST_FAIL);
        EXPECT_EQ(stitch_last_move_is_code7(c.i), c.expect == 7 ? 0 : ST_FAIL);
    }
}

TEST_F(StitchScan, FindByCode) {
    std::vector<uint8_t> codes(14, 1);
    codes[2] = 3;
    codes[10] = 27;
    codes[12] = 3;
    codes[13] = 31;
    lay_codes(codes);
    EXPECT_EQ(stitch_find_feed_fwd(5), 10);
    EXPECT_EQ(stitch_find_feed_fwd(11), 12);
    EXPECT_EQ(stitch_find_feed_fwd(13), -1);
    EXPECT_EQ(stitch_find_code_fwd(0, 31), 13);
    EXPECT_EQ(stitch_find_code_fwd(0, 6), -1);
    EXPECT_EQ(stitch_find_nonfeed_fwd(10), 11);
    EXPECT_EQ(stitch_find_nonfeed_fwd(12), 13);
    EXPECT_EQ(stitch_find_feed_back(9), 2);
    EXPECT_EQ(stitch_find_feed_back(11), 10);
    EXPECT_EQ(stitch_find_feed_back(1), -1);
    EXPECT_EQ(stitch_find_code_back(13, 27), 10);
    EXPECT_EQ(stitch_find_code_back(9, 27), -1);
}

TEST_F(StitchScan, FindStopsAtTheLastStitchAndAtTheBufferEnd) {
    lay_codes({1, 1, 3});
    h.set_word(PW_STITCH_COUNT, 2);
    EXPECT_EQ(stitch_find_feed_fwd(0), -1);  // record 2 is beyond word 0
    // A host word 0 beyond the buffer: the scan ends at the last record.
    h.set_word(PW_STITCH_COUNT, 30000);
    EXPECT_EQ(stitch_find_code_fwd(19990, 6), -1);
    EXPECT_EQ(stitch_find_nonfeed_fwd(LIM_STITCHES), -1);
    EXPECT_EQ(stitch_first_sewing_index(), 0);
}

TEST_F(StitchScan, FirstSewingIndex) {
    struct Case {
        std::vector<uint8_t> codes;
        int16_t expect;
    } cases[] = {
        {{}, 0},       {{3, 3, 0x21, 31}, 2}, {{3, 3}, 2},
        {{3, 6}, 2},   {{3, 27}, 2},          {{3, 31}, 1},
    };
    for (const Case& c : cases) {
        lay_codes(c.codes);
        EXPECT_EQ(stitch_first_sewing_index(), c.expect) << c.codes.size();
    }
}

TEST_F(StitchTable, ClearTablesZeroesRecordsAndTags) {
    h.set_stitch(0, {1, 2, 3, 4});
    h.set_stitch(LIM_STITCHES - 1, {1, 2, 3, 4});
    h.tags[0] = h.tags[TAG_BUFFER_BYTES - 1] = 0x55;
    stitch_clear_tables();
    EXPECT_EQ(h.stitch(0), (S{0, 0, 0, 0}));
    EXPECT_EQ(h.stitch(LIM_STITCHES - 1), (S{0, 0, 0, 0}));
    EXPECT_EQ(h.tags[0], 0);
    EXPECT_EQ(h.tags[TAG_BUFFER_BYTES - 1], 0);
}

}  // namespace
