// Division of moves into steps, the zigzag of one move, the turn test and the
// writers that turn steps into stitch records.
#include "generate/pitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/host.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

using Steps = std::vector<std::pair<int, int>>;
using Stitch = HostBuffers::Stitch;

Steps table(int from, int to) {
    Steps out;
    for (int i = from; i < to; ++i) out.push_back({step_table[i].dx, step_table[i].dy});
    return out;
}

void fill_steps(const Steps& s) {
    for (size_t i = 0; i < s.size(); ++i) step_table[i] = {(int16_t)s[i].first, (int16_t)s[i].second};
}

class PitchTest : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override {
        attach(h);
        tagging_flags = 0;
        pending_value = 0;
        value_latched = 0;
        end_x = end_y = 0;
        std::memset(step_table, 0, sizeof step_table);
    }
    // Lays a record and its tag straight into the host's buffers.
    void put(int i, uint8_t code, int16_t dx = 0, int16_t dy = 0, uint16_t tag = 0, uint8_t value = 0) {
        h.set_stitch(i, {code, value, dx, dy});
        h.set_tag(i, tag);
    }
    std::vector<Stitch> records(int from, int to) const {
        std::vector<Stitch> out;
        for (int i = from; i < to; ++i) out.push_back(h.stitch(i));
        return out;
    }
    std::vector<uint16_t> tags(int from, int to) const {
        std::vector<uint16_t> out;
        for (int i = from; i < to; ++i) out.push_back(h.tag(i));
        return out;
    }
};

// ---------------------------------------------------------------------------
// Division of a move

struct DivisionCase {
    uint8_t code;
    uint16_t pitch;
    int16_t max_length;
    int16_t dx, dy;
    Steps steps;
};

TEST_F(PitchTest, DivisionByHand) {
    const DivisionCase cases[] = {
        {1, 3, 200, 10, 0, {{2, 0}, {3, 0}, {2, 0}, {3, 0}}},
        {1, 3, 200, -10, 0, {{-2, 0}, {-3, 0}, {-2, 0}, {-3, 0}}},
        {1, 1, 200, 1, 1, {{1, 1}}},  // both inner steps truncate to zero
        // n = 3, even step (2.33, -1.67): truncation toward zero, remainder last
        {1, 3, 200, 7, -5, {{2, -1}, {2, -2}, {3, -2}}},
        {1, 5, 200, 0, 0, {}},
        {3, 120, 200, 300, 0, {{100, 0}, {100, 0}, {100, 0}}},
        {3, 120, 200, 361, 0, {{90, 0}, {90, 0}, {90, 0}, {91, 0}}},  // three would be 120.3
        {1, 200, 200, 450, 0, {{150, 0}, {150, 0}, {150, 0}}},        // two would be 225
        {1, 0, 200, 450, 0, {{150, 0}, {150, 0}, {150, 0}}},          // pitch 0: only the limit
        {3, 0, 200, 100, 0, {{100, 0}}},
        // the limit by code: 1 follows the maximum stitch length, 3 and 27
        // are fixed at 120, the others at 200; speed bits do not count
        {1, 0, 100, 250, 0, {{83, 0}, {83, 0}, {84, 0}}},
        {0x21, 0, 100, 250, 0, {{83, 0}, {83, 0}, {84, 0}}},
        {27, 0, 100, 250, 0, {{83, 0}, {83, 0}, {84, 0}}},
        {5, 0, 100, 250, 0, {{125, 0}, {125, 0}}},
        {3, 0, 300, 250, 0, {{83, 0}, {83, 0}, {84, 0}}},
        // steps of exactly the limit are kept, a unit more takes another step
        {1, 0, 100, 300, 0, {{100, 0}, {100, 0}, {100, 0}}},
        {1, 0, 100, 301, 0, {{75, 0}, {75, 0}, {75, 0}, {76, 0}}},
        {1, 0, 100, 60, 80, {{60, 80}}},
        {1, 0, 100, 61, 80, {{30, 40}, {31, 40}}},  // length 100.6
        {3, 0, 200, 240, 0, {{120, 0}, {120, 0}}},
        {3, 0, 200, -241, 0, {{-80, 0}, {-80, 0}, {-81, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << int(c.code) << " pitch " << c.pitch << " move " << c.dx
                                          << "," << c.dy);
        max_stitch_length = c.max_length;
        feed_pitch = 50;  // never read by the division
        int16_t n = step_split_move(c.code, c.pitch, c.dx, c.dy);
        ASSERT_EQ(n, (int16_t)c.steps.size());
        EXPECT_EQ(table(0, n), c.steps);
    }
}

TEST_F(PitchTest, AppendKeepsEarlierEntries) {
    step_table[0] = {7, 7};
    uint16_t count = 1;
    ASSERT_EQ(step_append_move(1, 3, 10, 0, &count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(table(0, 5), (Steps{{7, 7}, {2, 0}, {3, 0}, {2, 0}, {3, 0}}));
}

// Every division sums to its move exactly, writes at most n entries, and no
// step strays more than one unit per axis from the even step, whose length
// keeps to the code's limit.
TEST_F(PitchTest, DivisionProperties) {
    const int16_t moves[][2] = {{0, 1},    {1, 0},     {3, 2},     {-7, 11},   {100, -33}, {-250, -251},
                                {999, 1},  {1234, -5}, {-3000, 41}, {17, 3999}, {2, -1},   {-120, 121}};
    const uint16_t pitches[] = {0, 1, 2, 3, 7, 30, 120, 200, 0xFFFF};
    const uint8_t codes[] = {1, 3, 27, 5};
    for (uint8_t code : codes)
        for (uint16_t pitch : pitches)
            for (const auto& m : moves) {
                SCOPED_TRACE(::testing::Message() << "code " << int(code) << " pitch " << pitch << " move "
                                                  << m[0] << "," << m[1]);
                float sx, sy;
                int32_t n;
                ASSERT_EQ(step_count_for_move(code, (int16_t)pitch, m[0], m[1], &sx, &sy, &n), 0);
                ASSERT_GE(n, 1);
                int16_t written = step_split_move(code, pitch, m[0], m[1]);
                if (n > 4000) {
                    EXPECT_EQ(written, ST_STEPS_FULL);
                    continue;
                }
                ASSERT_GE(written, 1);
                ASSERT_LE(written, n);
                double limit = code == 1 ? max_stitch_length : (code == 5 ? 200 : 120);
                EXPECT_LE(std::hypot(sx, sy), limit + 1e-3);
                int sum_x = 0, sum_y = 0;
                for (int i = 0; i < written; ++i) {
                    EXPECT_LT(std::fabs(step_table[i].dx - sx), 1.0 + 1e-3);
                    EXPECT_LT(std::fabs(step_table[i].dy - sy), 1.0 + 1e-3);
                    EXPECT_FALSE(step_table[i].dx == 0 && step_table[i].dy == 0);
                    sum_x += step_table[i].dx;
                    sum_y += step_table[i].dy;
                }
                EXPECT_EQ(sum_x, m[0]);
                EXPECT_EQ(sum_y, m[1]);
            }
}

TEST_F(PitchTest, AppendCapacityRefusesBeforeWriting) {
    uint16_t count = 3996;  // (10, 0) at pitch 3 is four steps
    ASSERT_EQ(step_append_move(1, 3, 10, 0, &count), 0);
    EXPECT_EQ(count, 4000);
    count = 3997;
    step_table[3997] = {-1, -1};
    EXPECT_EQ(step_append_move(1, 3, 10, 0, &count), ST_STEPS_FULL);
    EXPECT_EQ(count, 3997);
    EXPECT_EQ(step_table[3997].dx, -1);
    EXPECT_EQ(step_split_move(1, 1, 4000, 0), 4000);
    EXPECT_EQ(step_split_move(1, 1, 4001, 0), ST_STEPS_FULL);
}

// A long move at pitch 1 has more steps than 16 bits hold: the true count
// reaches the capacity check.
TEST_F(PitchTest, StepCountDoesNotWrap) {
    float sx, sy;
    int32_t n;
    step_count_for_move(1, 1, 32767, 32767, &sx, &sy, &n);
    EXPECT_EQ(n, 46340);
    step_table[0] = {-1, -1};
    EXPECT_EQ(step_split_move(1, 1, 32767, 32767), ST_STEPS_FULL);
    EXPECT_EQ(step_table[0].dx, -1);
    uint16_t count = 0;
    EXPECT_EQ(step_zigzag_side(10, 1, 32767, 32767, &count), ST_STEPS_FULL);
    EXPECT_EQ(step_zigzag_alt(10, 1, 32767, 32767, &count), ST_STEPS_FULL);
    EXPECT_EQ(count, 0);
}

// A negative pitch (word 7 = 0xFFFF) counts at least one step, and the limit
// then divides the move as for pitch 0.
TEST_F(PitchTest, NegativePitchCountsAtLeastOne) {
    float sx, sy;
    int32_t n;
    step_count_for_move(1, -1, 100, 0, &sx, &sy, &n);
    EXPECT_EQ(n, 1);
    step_count_for_move(1, -1, 450, 0, &sx, &sy, &n);
    EXPECT_EQ(n, 3);
    EXPECT_FLOAT_EQ(sx, 150.0f);
    step_count_for_move(1, 5, 0, 0, &sx, &sy, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(sx, 0.0f);
    EXPECT_EQ(step_split_move(1, 0xFFFF, 450, 0), 3);
}

// ---------------------------------------------------------------------------
// Zigzag of a move

TEST_F(PitchTest, SideVector) {
    float ox = 9, oy = 9;
    ASSERT_EQ(geo_side_vector_f(10, 20, 0, &ox, &oy), 0);
    EXPECT_EQ(ox, 0.0f);
    EXPECT_EQ(oy, 10.0f);
    ASSERT_EQ(geo_side_vector_f(-5, 3, 4, &ox, &oy), 0);
    EXPECT_FLOAT_EQ(ox, -4.0f);
    EXPECT_FLOAT_EQ(oy, -3.0f);
    ox = oy = 9;
    EXPECT_EQ(geo_side_vector_f(10, 0, 0, &ox, &oy), ST_CORRUPT);
    EXPECT_EQ(ox, 9.0f);
    EXPECT_EQ(oy, 9.0f);
}

TEST_F(PitchTest, SidePairSplitsAtTheMiddle) {
    uint16_t count = 0;
    ASSERT_EQ(step_add_side_pair(0.0f, 10.0f, {10, 0}, &count), 0);
    ASSERT_EQ(step_add_side_pair(2.5f, -1.5f, {-7, 3}, &count), 0);  // (-3.5+2.5, 1.5+1.5)
    EXPECT_EQ(table(0, count), (Steps{{5, -10}, {5, 10}, {-1, 3}, {-6, 0}}));
    count = 4095;
    EXPECT_EQ(step_add_side_pair(0.0f, 1.0f, {4, 0}, &count), ST_STEPS_FULL);
    EXPECT_EQ(count, 4096);  // the first half fitted
    EXPECT_EQ(step_add_side_pair(0.0f, 1.0f, {4, 0}, &count), ST_STEPS_FULL);
    EXPECT_EQ(count, 4096);
}

struct ZigzagCase {
    int16_t width;
    uint16_t pitch;
    int16_t dx, dy;
    Steps steps;
};

TEST_F(PitchTest, OneSidedZigzag) {
    const ZigzagCase cases[] = {
        {10, 10, 20, 0, {{5, -10}, {5, 10}, {5, -10}, {5, 10}}},
        {-10, 10, 20, 0, {{5, 10}, {5, -10}, {5, 10}, {5, -10}}},
        {10, 10, 0, 20, {{10, 5}, {-10, 5}, {10, 5}, {-10, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " move " << c.dx << "," << c.dy);
        step_table[0] = {7, 7};
        uint16_t count = 1;  // appended after what is there
        ASSERT_EQ(step_zigzag_side(c.width, c.pitch, c.dx, c.dy, &count), 0);
        EXPECT_EQ(step_table[0].dx, 7);
        EXPECT_EQ(table(1, count), c.steps);
    }
}

TEST_F(PitchTest, AlternatingZigzag) {
    const ZigzagCase cases[] = {
        // points (2,-5), (7,5), (12,-5), (17,5), (20,0)
        {10, 10, 20, 0, {{2, -5}, {5, 10}, {5, -10}, {5, 10}, {3, -5}}},
        {11, 10, 20, 0, {{2, -5}, {5, 10}, {5, -10}, {5, 10}, {3, -5}}},  // half width truncates
        {-11, 10, 20, 0, {{2, 5}, {5, -10}, {5, 10}, {5, -10}, {3, 5}}},
        {10, 100, 20, 0, {{5, -5}, {10, 10}, {5, -5}}},  // one pitch step: two half steps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " pitch " << c.pitch);
        step_table[0] = {7, 7};
        uint16_t count = 1;
        ASSERT_EQ(step_zigzag_alt(c.width, c.pitch, c.dx, c.dy, &count), 0);
        EXPECT_EQ(step_table[0].dx, 7);
        EXPECT_EQ(table(1, count), c.steps);
    }
}

TEST_F(PitchTest, ZigzagErrors) {
    uint16_t count = 2;
    EXPECT_EQ(step_zigzag_side(10, 10, 0, 0, &count), ST_CORRUPT);
    EXPECT_EQ(step_zigzag_alt(10, 10, 0, 0, &count), ST_CORRUPT);
    EXPECT_EQ(count, 2);
    // n = 2048 is refused before anything is written, 2047 fits (4094 entries)
    EXPECT_EQ(step_zigzag_side(10, 1, 2048, 0, &count), ST_STEPS_FULL);
    EXPECT_EQ(step_zigzag_alt(10, 1, 2048, 0, &count), ST_STEPS_FULL);
    EXPECT_EQ(count, 2);
    count = 0;
    ASSERT_EQ(step_zigzag_side(10, 1, 2047, 0, &count), 0);
    EXPECT_EQ(count, 4094);
    uint16_t x, y;
    step_sum_range(0, 4093, &x, &y);
    EXPECT_EQ((int16_t)x, 2047);
    EXPECT_EQ((int16_t)y, 0);
    // the table fills up part way
    count = 4000;
    EXPECT_EQ(step_zigzag_side(10, 1, 100, 0, &count), ST_STEPS_FULL);
    EXPECT_EQ(count, 4096);
}

// A negative zigzag pitch no longer gives a negative count: the move is
// divided to the maximum stitch length instead of sewn as one long stitch,
// and the alternating zigzag stays inside the table.
TEST_F(PitchTest, ZigzagWithNegativePitch) {
    uint16_t count = 0;
    ASSERT_EQ(step_zigzag_side(10, 0xFFFF, 450, 0, &count), 0);
    EXPECT_EQ(table(0, count), (Steps{{75, -10}, {75, 10}, {75, -10}, {75, 10}, {75, -10}, {75, 10}}));
    count = 0;
    ASSERT_EQ(step_zigzag_alt(10, 0xFFFF, 450, 0, &count), 0);
    EXPECT_EQ(count, 7);  // 3 steps, 6 half steps
    uint16_t x, y;
    step_sum_range(0, 6, &x, &y);
    EXPECT_EQ(x, 450);
    EXPECT_EQ(y, 0);
    for (int i = 0; i < count; ++i) EXPECT_LE(std::abs(step_table[i].dx), 200);
}

TEST_F(PitchTest, MergePrev) {
    fill_steps({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    uint16_t count = 4;
    ASSERT_EQ(step_merge_prev(&count), 0);
    EXPECT_EQ(table(0, count), (Steps{{1, 2}, {8, 10}, {7, 8}}));
    // fewer than three entries are refused: the join would reach before the table
    for (uint16_t c : {0, 1, 2}) {
        count = c;
        std::memset(step_table, 0, sizeof step_table);
        EXPECT_NE(step_merge_prev(&count), 0);
        EXPECT_EQ(count, c);
        EXPECT_EQ(step_table[0].dx, 0);
    }
}

TEST_F(PitchTest, SumRange) {
    fill_steps({{1, -1}, {10, -10}, {100, -100}, {-32768, 0}});
    uint16_t x = 9, y = 9;
    step_sum_range(0, 2, &x, &y);
    EXPECT_EQ((int16_t)x, 111);
    EXPECT_EQ((int16_t)y, -111);
    step_sum_range(1, 1, &x, &y);
    EXPECT_EQ((int16_t)x, 10);
    step_sum_range(2, 1, &x, &y);  // empty, zeroed
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    step_sum_range(2, 3, &x, &y);  // 16-bit wrap
    EXPECT_EQ(x, (uint16_t)(100 - 32768));
    step_sum_range(-5, 30000, &x, &y);  // bounded by the table
    EXPECT_EQ(x, (uint16_t)(111 - 32768));
}

// ---------------------------------------------------------------------------
// Turn test

TEST_F(PitchTest, TurnIsCorner) {
    struct Case {
        int16_t ax, ay, bx, by, result;
    };
    const Case cases[] = {
        {10, 0, 10, 1, -1},      // 5.7 degrees
        {10, 0, 10, 3, 0},       // 16.7 degrees
        {1000, 0, 966, 258, -1}, // 14.95 degrees
        {1000, 0, 966, 259, 0},  // 15.01 degrees
        {10, 0, 0, 10, 0},
        {10, 0, -10, 0, 0},      // full reversal
        {5, 5, 10, 10, -1},      // straight on
        {-3, 4, -30, 40, -1},
        {0, 0, 10, 0, -1},       // zero vectors never make a corner
        {10, 0, 0, 0, -1},
        {0, 0, 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geo_turn_is_corner(c.ax, c.ay, c.bx, c.by), c.result)
            << c.ax << "," << c.ay << " then " << c.bx << "," << c.by;
}

// ---------------------------------------------------------------------------
// Writers

TEST_F(PitchTest, WriteStitchesForwardReversedAndFrom) {
    tagging_flags = TAGGING_ACTIVE;
    tag_set_current(12);
    fill_steps({{1, 2}, {3, -4}, {-5, 6}});
    EXPECT_EQ(step_write_stitches(2, 3, 0x20), 5);  // code byte code_minus_1 + 1, speed bits kept
    EXPECT_EQ(records(2, 5), (std::vector<Stitch>{{0x21, 0, 1, 2}, {0x21, 0, 3, -4}, {0x21, 0, -5, 6}}));
    EXPECT_EQ(tags(2, 5), (std::vector<uint16_t>{12, 12, 12}));
    EXPECT_EQ(step_write_stitches_reversed(5, 3, 0), 8);
    EXPECT_EQ(records(5, 8), (std::vector<Stitch>{{1, 0, 5, -6}, {1, 0, -3, 4}, {1, 0, -1, -2}}));
    EXPECT_EQ(step_write_stitches_from(8, 2, 2, 1), 10);
    EXPECT_EQ(records(8, 10), (std::vector<Stitch>{{3, 0, 3, -4}, {3, 0, -5, 6}}));
    EXPECT_EQ(step_write_stitches(10, 0, 0), 10);
    EXPECT_EQ(step_write_stitches(10, -3, 0), 10);
    EXPECT_EQ(h.stitch(10).code, 0);
}

TEST_F(PitchTest, WriteErrors) {
    fill_steps({{1, 0}, {2, 0}});
    EXPECT_EQ(step_write_stitches(19999, 2, 0), ST_STITCHES_FULL);
    EXPECT_EQ(h.stitch(19999), (Stitch{1, 0, 1, 0}));  // written before the error
    EXPECT_EQ(step_write_feeds(20000, 1), ST_STITCHES_FULL);
    EXPECT_EQ(step_write_stitches(0, 4097, 0), ST_STEPS_FULL);  // more than the table holds
    EXPECT_EQ(step_write_stitches_from(0, 2, 0, 4095), ST_STEPS_FULL);
    EXPECT_EQ(h.stitch(0).code, 0);
}

TEST_F(PitchTest, WriteFeedsEndsInCode27) {
    fill_steps({{100, 0}, {100, 1}, {-100, 0}});
    EXPECT_EQ(step_write_feeds(1, 3), 4);
    EXPECT_EQ(records(1, 4), (std::vector<Stitch>{{3, 0, 100, 0}, {3, 0, 100, 1}, {27, 0, -100, 0}}));
    EXPECT_EQ(step_write_feeds(4, 1), 5);
    EXPECT_EQ(h.stitch(4), (Stitch{27, 0, 100, 0}));
    EXPECT_EQ(step_write_feeds(5, 0), 5);
    EXPECT_EQ(h.stitch(4).code, 27);  // nothing written, nothing changed
    EXPECT_EQ(h.stitch(5).code, 0);
}

TEST_F(PitchTest, FeedsAfterTrim) {
    struct Case {
        std::vector<uint8_t> before;  // codes of records 0 .. before-1
        bool seam_end;
    };
    const Case cases[] = {
        {{1}, true},
        {{1, 1}, true},
        {{1, 5}, true},       // a machine code between the stitch and the feed
        {{1, 20}, false},     // right after code 20
        {{1, 3}, false},      // after a feed
        {{1, 2}, false},      // after a code 2
        {{}, false},          // nothing before
        {{0x21, 0x34}, false} // code 20 with bits above the code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "records before: " << c.before.size());
        SetUp();
        for (size_t i = 0; i < c.before.size(); ++i) put((int)i, c.before[i], 4, 0);
        fill_steps({{50, 0}, {60, 0}});
        int at = (int)c.before.size();
        int next = step_write_feeds_after_trim((uint16_t)at, (int16_t)at, 2);
        std::vector<Stitch> expect;
        if (c.seam_end) expect.push_back({SC_SEAM_END, 0, 0, 0});
        expect.push_back({3, 0, 50, 0});
        expect.push_back({27, 0, 60, 0});
        EXPECT_EQ(next, at + (int)expect.size());
        EXPECT_EQ(records(at, next), expect);
    }
}

// A code 2 with no feed after it would be a trim in the middle of the seam.
TEST_F(PitchTest, NoSeamEndWithoutFeed) {
    put(0, 1, 10, 0);
    EXPECT_EQ(step_write_feeds_after_trim(1, 1, 0), 1);
    EXPECT_EQ(h.stitch(1).code, 0);
}

// ---------------------------------------------------------------------------
// gen_feed_before

TEST_F(PitchTest, FeedBeforeAfterSewing) {
    tagging_flags = TAGGING_ACTIVE;
    tag_set_current(9);
    put(0, 1, 10, 0, 5);
    end_x = 10;
    EXPECT_EQ(gen_feed_before(300, 0, 1, 1, 0), 5);
    EXPECT_EQ(records(1, 5),
              (std::vector<Stitch>{{2, 0, 0, 0}, {3, 0, 100, 0}, {3, 0, 100, 0}, {27, 0, 100, 0}}));
    EXPECT_EQ(tags(1, 5), (std::vector<uint16_t>{9, 9, 9, 9}));
    EXPECT_EQ(end_x, 10);
}

// The run and the new move become one run, rewritten from the run's first
// record; with tagging active the run is the feeds of the last feed's element.
TEST_F(PitchTest, FeedBeforeMergesTheRunOfItsElement) {
    tagging_flags = TAGGING_ACTIVE;
    tag_set_current(9);
    put(0, 1, 10, 0, 5);
    put(1, 3, 40, 0, 6);
    put(2, 3, 50, 0, 7);
    put(3, 27, 50, 0, 7);
    end_x = 150;
    EXPECT_EQ(gen_feed_before(140, 0, 4, 4, 0), 4);
    EXPECT_EQ(records(1, 4), (std::vector<Stitch>{{3, 0, 40, 0}, {3, 0, 120, 0}, {27, 0, 120, 0}}));
    EXPECT_EQ(tags(1, 4), (std::vector<uint16_t>{6, 7, 7}));
    EXPECT_EQ(end_x, 50);  // the run's move is taken off the end position
    EXPECT_EQ(tag_current(), 9);
}

TEST_F(PitchTest, FeedBeforeWithTaggingOffTakesAllFeeds) {
    put(0, 1, 10, 0, 5);
    put(1, 3, 40, 0, 6);
    put(2, 3, 50, 0, 7);
    put(3, 27, 50, 0, 7);
    end_x = 150;
    EXPECT_EQ(gen_feed_before(140, 0, 4, 4, 0), 4);
    EXPECT_EQ(records(1, 4), (std::vector<Stitch>{{3, 0, 93, 0}, {3, 0, 93, 0}, {27, 0, 94, 0}}));
    EXPECT_EQ(end_x, 10);
}

// A run that starts the table: the walk back stops at record 0 in both
// tagging states instead of failing at index -1.
TEST_F(PitchTest, FeedBeforeRunFromRecordZero) {
    for (uint8_t flags : {0, TAGGING_ACTIVE}) {
        SCOPED_TRACE(int(flags));
        SetUp();
        tagging_flags = flags;
        put(0, 3, 50, 0, 4);
        put(1, 27, 50, 0, 4);
        end_x = 100;
        EXPECT_EQ(gen_feed_before(20, 0, 2, 2, 0), 1);
        EXPECT_EQ(h.stitch(0), (Stitch{27, 0, 120, 0}));
        EXPECT_EQ(end_x, 0);
    }
}

// When the run and the move cancel out no feed is written, and the code 2
// standing before the run goes too.
TEST_F(PitchTest, FeedBeforeCancellingRunDropsItsSeamEnd) {
    tagging_flags = TAGGING_ACTIVE;
    put(0, 1, 10, 0, 4);
    put(1, 2, 0, 0, 4);
    put(2, 3, 30, 0, 4);
    put(3, 27, 30, 0, 4);
    EXPECT_EQ(gen_feed_before(-60, 0, 4, 4, 0), 1);
    put(0, 1, 10, 0, 4);
    put(1, 3, 30, 0, 4);  // no code 2 before this run: nothing to drop
    put(2, 27, 30, 0, 4);
    EXPECT_EQ(gen_feed_before(-60, 0, 3, 3, 0), 1);
}

// An approach move that divides into nothing after sewing writes no code 2.
TEST_F(PitchTest, FeedBeforeZeroMoveAfterSewingWritesNothing) {
    put(0, 1, 10, 0);
    EXPECT_EQ(gen_feed_before(0, 0, 1, 1, 0), 1);
    EXPECT_EQ(gen_feed_before(0, 0, 1, 5, 1), 0);
    EXPECT_EQ(h.stitch(1).code, 0);
    EXPECT_EQ(h.stitch(5).code, 0);
}

// Mode 1 writes at write_at and counts what it wrote; the new feeds carry the
// element of the run before at, and the end position is left alone.
TEST_F(PitchTest, FeedBeforeMode1) {
    tagging_flags = TAGGING_ACTIVE;
    tag_set_current(8);
    put(0, 1, 10, 0, 2);
    put(1, 2, 0, 0, 3);
    put(2, 27, 60, 0, 3);
    put(3, 1, 5, 0, 3);
    put(4, 1, 5, 0, 3);
    end_x = 80;
    EXPECT_EQ(gen_feed_before(10, 0, 3, 5, 1), 1);
    EXPECT_EQ(h.stitch(5), (Stitch{27, 0, 70, 0}));
    EXPECT_EQ(h.tag(5), 3);
    EXPECT_EQ(tag_current(), 8);
    EXPECT_EQ(end_x, 80);
    EXPECT_EQ(h.stitch(2), (Stitch{27, 0, 60, 0}));  // the run itself stays

    // after sewing: a code 2 first, counted among the records written
    SetUp();
    put(0, 1, 10, 0);
    put(1, 1, 10, 0);
    EXPECT_EQ(gen_feed_before(200, 0, 2, 2, 1), 3);
    EXPECT_EQ(records(2, 5), (std::vector<Stitch>{{2, 0, 0, 0}, {3, 0, 100, 0}, {27, 0, 100, 0}}));
}

// Reading back the records before the write position must not latch their
// value bytes, or an offset element would hand the previous stitch's value
// to its own first stitch.
TEST_F(PitchTest, FeedBeforeLeavesTheValueLatchAlone) {
    put(0, 1, 10, 0, 0, 0x05);
    pending_value = 0x11;
    ASSERT_EQ(gen_feed_before(20, 0, 1, 1, 0), 3);
    EXPECT_EQ(pending_value, 0x11);

    SetUp();
    put(0, 1, 10, 0, 0, 0x05);
    put(1, 3, 10, 0);
    ASSERT_EQ(gen_feed_before(20, 0, 2, 2, 0), 2);
    EXPECT_EQ(pending_value, 0);
    // the parked value is armed again: the next stitch takes none
    value_latched = 1;
    step_table[0] = {4, 0};
    ASSERT_EQ(step_write_stitches(2, 1, 0), 3);
    EXPECT_EQ(h.stitch(2), (Stitch{1, 0, 4, 0}));
}

TEST_F(PitchTest, FeedBeforeErrors) {
    EXPECT_EQ(gen_feed_before(10, 0, 20001, 0, 0), ST_STITCHES_FULL);
    put(19999, 1, 10, 0);
    EXPECT_EQ(gen_feed_before(300, 0, 20000, 20000, 0), ST_STITCHES_FULL);
    tagging_flags = TAGGING_ACTIVE;
    tag_set_current(6);
    put(0, 3, 10, 0, 2);
    EXPECT_EQ(gen_feed_before(10, 0, 1, 20000, 1), ST_STITCHES_FULL);
    EXPECT_EQ(tag_current(), 6);  // put back on failure too
}

}  // namespace
