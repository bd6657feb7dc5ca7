// Tack and overlap stitching on hand-laid sections of the stitch table.
#include "generate/tack.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/host.h"
#include "generate/generators.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

using Stitch = HostBuffers::Stitch;

struct Move {
    uint8_t code;
    int16_t dx, dy;
};

// An open section s1..s5 (1-based; s3 has other speed bits) and a closed
// shape c1..c6.
const Move kOpen[] = {{}, {0x21, 10, 0}, {0x21, 0, 10}, {0x41, -5, 5}, {0x21, 20, -10}, {0x21, 3, 4}};
const Move kClosed[] = {{}, {0x21, 10, 0}, {0x21, 10, 0}, {0x21, 0, 10}, {0x21, -10, 0}, {0x21, -10, 0}, {0x21, 0, -10}};

Stitch fwd(const Move* m, int k) { return {m[k].code, 0, m[k].dx, m[k].dy}; }
Stitch bwd(const Move* m, int k) { return {m[k].code, 0, (int16_t)-m[k].dx, (int16_t)-m[k].dy}; }
Stitch s(int k) { return fwd(kOpen, k); }
Stitch ns(int k) { return bwd(kOpen, k); }
Stitch c(int k) { return fwd(kClosed, k); }
Stitch nc(int k) { return bwd(kClosed, k); }
Stitch valued(Stitch st, uint8_t v) {
    st.value = v;
    return st;
}
const Stitch kSeamEnd = {SC_SEAM_END, 0, 0, 0};

const uint16_t kSectionTag = 7;
const uint16_t kGeneratorTag = 9;  // the current tag the generator holds

class TackTest : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override {
        attach(h);
        tagging_flags = TAGGING_ACTIVE;
        tag_set_current(kGeneratorTag);
        check_flags |= CHECK_AREA_OFF;
        pending_value = 0;
        value_latched = 0;
        value_parked = 0;
        end_x = end_y = 0;
    }
    void put(int i, uint8_t code, int16_t dx, int16_t dy, uint16_t tag, uint8_t value = 0) {
        uint8_t* p = &h.stitches[6 * i];
        p[0] = code;
        p[1] = value;
        store_i16(p + 2, dx);
        store_i16(p + 4, dy);
        store_u16(&h.tags[2 * i], tag);
    }
    // Records m[1..count] from `first` on, all with one tag or with tags
    // tag, tag+1, .. when `advance` is set.
    void lay(int first, const Move* m, int count, uint16_t tag = kSectionTag, bool advance = false) {
        for (int k = 1; k <= count; ++k)
            put(first + k - 1, m[k].code, m[k].dx, m[k].dy, (uint16_t)(advance ? tag + k - 1 : tag));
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

std::vector<uint16_t> repeat(uint16_t v, int n) { return std::vector<uint16_t>(n, v); }

// ---- start tack -------------------------------------------------------------

struct StartCase {
    int runs;
    int feed_records;  // code 2 and the feed, tagged without the start-tack bit
    std::vector<Stitch> staged;
};

// A sewing stitch at 0, the section s1..s5 at 1..5, count 3.  Odd runs first
// carry the needle over s1..s3 with one feed (5, 15) behind a code 2.  The
// parked '*' value goes to the tack's first sewing stitch.
TEST_F(TackTest, StartTackRunsMoveTheSectionBehindThem) {
    const Stitch feed = {SC_FEED_END, 0, 5, 15};
    const StartCase cases[] = {
        {1, 2, {kSeamEnd, feed, valued(ns(3), 42), ns(2), ns(1)}},
        {2, 0, {valued(s(1), 42), s(2), s(3), ns(3), ns(2), ns(1)}},
        {3, 2, {kSeamEnd, feed, valued(ns(3), 42), ns(2), ns(1), s(1), s(2), s(3), ns(3), ns(2), ns(1)}},
        {4, 0, {valued(s(1), 42), s(2), s(3), ns(3), ns(2), ns(1), s(1), s(2), s(3), ns(3), ns(2), ns(1)}},
    };
    for (const StartCase& tc : cases) {
        SCOPED_TRACE(tc.runs);
        SetUp();
        put(0, SC_STITCH, 10, 0, 3);
        lay(1, kOpen, 5);
        pending_value = 42;
        value_parked = 1;

        int16_t shape = -1;
        const int n = (int)tc.staged.size();
        EXPECT_EQ(tack_insert(1, 1, 5, 3, 0, (int16_t)tc.runs, 0, &shape), 1 + n + 5);
        EXPECT_EQ(shape, 1 + n);
        EXPECT_EQ(records(1, 1 + n), tc.staged);
        EXPECT_EQ(records(1 + n, 6 + n), (std::vector<Stitch>{s(1), s(2), s(3), s(4), s(5)}));

        std::vector<uint16_t> want = repeat(kSectionTag, tc.feed_records);
        for (uint16_t t : repeat(kSectionTag | TAG_START_TACK, n - tc.feed_records)) want.push_back(t);
        for (uint16_t t : repeat(kSectionTag, 5)) want.push_back(t);
        EXPECT_EQ(tags(1, 6 + n), want);
        EXPECT_EQ(tag_current(), kGeneratorTag);
        EXPECT_EQ(value_parked, 0);
        EXPECT_EQ(value_latched, 0);
    }
}

// The feeds that led to the section are merged into the tack's feed and
// replaced by it; the end tack follows the moved section.
TEST_F(TackTest, StartTackReplacesTheApproachFeedsItMerged) {
    put(0, SC_STITCH, 10, 0, 3);
    put(1, SC_SEAM_END, 0, 0, 5);
    put(2, SC_FEED, 100, 0, 5);
    put(3, SC_FEED_END, 50, 0, 5);
    lay(4, kOpen, 5);

    int16_t shape = -1;
    // Feed (150, 0) + s1 + s2 + s3 = (155, 15): two steps of at most 120.
    EXPECT_EQ(tack_insert(4, 4, 8, 3, 2, 1, 2, &shape), 16);
    EXPECT_EQ(shape, 7);
    EXPECT_EQ(records(0, 16), (std::vector<Stitch>{{SC_STITCH, 0, 10, 0}, kSeamEnd, {SC_FEED, 0, 77, 7},
                                                  {SC_FEED_END, 0, 78, 8}, ns(3), ns(2), ns(1), s(1), s(2), s(3),
                                                  s(4), s(5), ns(5), ns(4), s(4), s(5)}));
    const uint16_t st = kSectionTag | TAG_START_TACK, et = kSectionTag | TAG_END_TACK;
    EXPECT_EQ(tags(1, 16), (std::vector<uint16_t>{5, 5, 5, st, st, st, 7, 7, 7, 7, 7, et, et, et, et}));
    EXPECT_EQ(tag_current(), kGeneratorTag);
}

// ---- end tack -----------------------------------------------------------------

struct EndCase {
    int count, runs;
    std::vector<Stitch> tack;
    int16_t shift_dx, shift_dy;
};

TEST_F(TackTest, EndTackRunsAndTheirShift) {
    const EndCase cases[] = {
        {2, 1, {ns(5), ns(4)}, -23, 6},
        {2, 2, {ns(5), ns(4), s(4), s(5)}, 0, 0},
        {2, 3, {ns(5), ns(4), s(4), s(5), ns(5), ns(4)}, -23, 6},
        {2, 4, {ns(5), ns(4), s(4), s(5), ns(5), ns(4), s(4), s(5)}, 0, 0},
        {9, 1, {ns(5), ns(4), ns(3), ns(2), ns(1)}, -28, -9},  // lowered to the section's length
    };
    for (const EndCase& tc : cases) {
        SCOPED_TRACE(tc.runs);
        SetUp();
        put(0, SC_STITCH, 10, 0, 3);
        lay(1, kOpen, 5);
        int16_t end = 6, dx = 0, dy = 0, shape = -1;
        EXPECT_EQ(tack_apply(GF_TACK, 1, &end, 6, 0, (int16_t)tc.count, 0, (int16_t)tc.runs, &dx, &dy, &shape), 0);
        const int n = (int)tc.tack.size();
        EXPECT_EQ(end, 6 + n);
        EXPECT_EQ(shape, 1);
        EXPECT_EQ(records(1, 6), (std::vector<Stitch>{s(1), s(2), s(3), s(4), s(5)}));
        EXPECT_EQ(records(6, 6 + n), tc.tack);
        EXPECT_EQ(tags(6, 6 + n), repeat(kSectionTag | TAG_END_TACK, n));
        EXPECT_EQ(dx, tc.shift_dx);
        EXPECT_EQ(dy, tc.shift_dy);
        EXPECT_EQ(tag_current(), kGeneratorTag);
    }
}

// ---- overlap ------------------------------------------------------------------

struct OverlapCase {
    int mode;
    std::vector<Stitch> added;
    int copies;
    int16_t shift_dx, shift_dy;
};

// Closed shape c1..c6 at 0..5, tagged 20..25 point by point; count 2.  The
// copies carry the tag of the shape's last record, the repeats the current
// tag, both with the end-tack bit; a source's value is not copied.
TEST_F(TackTest, OverlapModesCopiesRepeatsAndShift) {
    const OverlapCase cases[] = {
        {0, {}, 0, 0, 0},
        {1, {c(1), c(2)}, 2, 20, 0},
        {2, {c(1), c(2), nc(2), nc(1)}, 2, 0, 0},
        {3, {c(1), c(2), nc(2), nc(1), c(1), c(2)}, 2, 20, 0},
        {4, {c(1), c(2), nc(2), nc(1), c(1), c(2), nc(2), nc(1)}, 2, 0, 0},
    };
    for (const OverlapCase& tc : cases) {
        SCOPED_TRACE(tc.mode);
        SetUp();
        lay(0, kClosed, 6, 20, true);
        h.stitches[1] = 33;  // c1 carries a value
        int16_t end = 6, dx = 0, dy = 0;
        EXPECT_EQ(tack_apply_overlap(GF_OVERLAP, 0, &end, 6, 2, (int16_t)tc.mode, &dx, &dy, 0), 0);
        const int n = (int)tc.added.size();
        EXPECT_EQ(end, 6 + n);
        EXPECT_EQ(records(6, 6 + n), tc.added);
        std::vector<uint16_t> want = repeat(25 | TAG_END_TACK, tc.copies);
        for (uint16_t t : repeat(kGeneratorTag | TAG_END_TACK, n - tc.copies)) want.push_back(t);
        EXPECT_EQ(tags(6, 6 + n), want);
        EXPECT_EQ(dx, tc.shift_dx);
        EXPECT_EQ(dy, tc.shift_dy);
    }
}

// The offset generators do not lower the count: the copies run on over the
// copies already made.
TEST_F(TackTest, OverlapBeyondTheShapeRepeatsItCyclically) {
    lay(0, kClosed, 3);
    EXPECT_EQ(tack_insert_overlap(0, 2, 5, 1), 8);
    EXPECT_EQ(records(3, 8), (std::vector<Stitch>{c(1), c(2), c(3), c(1), c(2)}));
}

// The copies' end-tack marks are set over a range, which needs tagging to be
// active; a shape without records has nothing to copy.
TEST_F(TackTest, OverlapNeedsActiveTaggingAndAShape) {
    lay(0, kClosed, 6);
    EXPECT_EQ(tack_insert_overlap(6, 5, 2, 1), 6);
    EXPECT_EQ(records(6, 8), (std::vector<Stitch>(2, Stitch{0, 0, 0, 0})));
    tagging_flags = 0;
    EXPECT_EQ(tack_insert_overlap(0, 5, 2, 1), ST_FAIL);
}

// ---- value hand-over and counts -------------------------------------------------

// The generator parks a value only over a start tack that will be sewn; a
// count byte of 0x80 or more is negative and makes nothing.
TEST_F(TackTest, CountsAreSignedBytes) {
    EXPECT_EQ(tack_runs(3, 2), 2);
    EXPECT_EQ(tack_runs(127, 4), 4);
    EXPECT_EQ(tack_runs(0, 2), 0);
    EXPECT_EQ(tack_runs(0x80, 2), 0);
    EXPECT_EQ(tack_runs(0xFE, 4), 0);
    EXPECT_EQ(tack_runs(3, 0), 0);

    put(0, SC_STITCH, 10, 0, 3);
    lay(1, kOpen, 5);
    const std::vector<Stitch> before = records(0, 12);
    int16_t end = 6, dx = 0, dy = 0, shape = -1;
    EXPECT_EQ(tack_apply(GF_TACK, 1, &end, 6, 0xFE, 0x80, 1, 1, &dx, &dy, &shape), 0);
    EXPECT_EQ(tack_apply_overlap(GF_OVERLAP, 1, &end, 6, 0xFE, 2, &dx, &dy, shape), 0);
    EXPECT_EQ(tack_insert_overlap(1, 5, 0x80, 4), 6);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(records(0, 12), before);
}

// Without a start tack the generator keeps the value latched, and the pass's
// first sewing stitch takes it; with one it parks it for the tack.
TEST_F(TackTest, ValueGoesToTheFirstStitchAsSewn) {
    for (uint8_t count : {(uint8_t)0xFE, (uint8_t)2}) {
        SCOPED_TRACE(count);
        SetUp();
        pending_value = 42;
        value_latched = 1;
        if (tack_runs(count, 2) != 0) {  // the pass loop's parking step
            value_parked = 1;
            value_latched = 0;
        }
        tag_set_current(kSectionTag);
        for (int k = 1; k <= 3; ++k) stitch_write((int16_t)(k - 1), (int8_t)kOpen[k].code, kOpen[k].dx, kOpen[k].dy);
        EXPECT_EQ(tack_insert(0, 0, 2, count, 0, 2, 0, nullptr), count == 2 ? 7 : 3);
        EXPECT_EQ(h.stitch(0), valued(s(1), 42));
        for (int i = 1; i < 7; ++i) EXPECT_EQ(h.stitch(i).value, 0) << i;
        EXPECT_EQ(value_parked, 0);
    }
}

// ---- mended faults --------------------------------------------------------------

// With a start tack in front, the overlap re-sews the shape's first stitches,
// not the tack's feed and strokes.
TEST_F(TackTest, OverlapAfterStartTackCopiesTheShape) {
    put(0, SC_STITCH, 10, 0, 3);
    lay(1, kClosed, 6);
    int16_t end = 7, dx = 0, dy = 0, shape = -1;
    ASSERT_EQ(tack_apply(GF_TACK | GF_OVERLAP, 1, &end, 7, 2, 0, 1, 0, &dx, &dy, &shape), 0);
    // code 2, feed (20, 0), -c2, -c1, then c1..c6 from 5.
    ASSERT_EQ(end, 11);
    ASSERT_EQ(shape, 5);
    EXPECT_EQ(tack_apply_overlap(GF_TACK | GF_OVERLAP, 1, &end, 7, 2, 1, &dx, &dy, shape), 0);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(records(1, 13), (std::vector<Stitch>{kSeamEnd, {SC_FEED_END, 0, 20, 0}, nc(2), nc(1), c(1), c(2),
                                                  c(3), c(4), c(5), c(6), c(1), c(2)}));
    EXPECT_EQ(tags(11, 13), repeat(kSectionTag | TAG_END_TACK, 2));
    EXPECT_EQ(dx, 20);
    EXPECT_EQ(dy, 0);
}

// A tack that runs off the table is -34, also the end tack after an
// overlap, and a staged start tack that would reach the capacity is -31.
// The overlap's block copy refuses (-1), before it copies anything, copies
// that would reach the last slot.
TEST_F(TackTest, FullTableErrors) {
    int16_t written = 0;
    lay(19995, kOpen, 5);
    EXPECT_EQ(tack_insert(19995, 19995, 19999, 0, 2, 0, 1, nullptr), ST_STITCHES_FULL);
    EXPECT_EQ(tack_write_end(2, 1, 19999, 20000, &written), ST_STITCHES_FULL);
    EXPECT_EQ(written, 0);

    lay(19990, kOpen, 5);
    EXPECT_EQ(tack_insert(19990, 19990, 19994, 3, 0, 2, 0, nullptr), ST_STITCHES_FULL);
    lay(19989, kOpen, 5);
    EXPECT_EQ(tack_insert(19989, 19989, 19993, 3, 0, 2, 0, nullptr), ST_CORRUPT);

    lay(19995, kClosed, 4);
    put(19999, SC_STITCH, 7, 7, 1);
    EXPECT_EQ(tack_insert_overlap(19995, 19998, 1, 1), ST_FAIL);
    EXPECT_EQ(h.stitch(19999), (Stitch{SC_STITCH, 0, 7, 7}));
    EXPECT_EQ(h.tag(19999), 1);
    lay(19994, kClosed, 4);
    EXPECT_EQ(tack_insert_overlap(19994, 19997, 1, 1), 19999);
    EXPECT_EQ(tack_insert_overlap(19994, 19997, 2, 2), ST_FAIL);
    // The copies fit, their end tack does not.
    lay(19993, kClosed, 4);
    EXPECT_EQ(tack_insert_overlap(19993, 19996, 2, 2), ST_STITCHES_FULL);
}

// A start tack whose staged records outgrow the step table's storage is
// refused before anything is parked or moved.
TEST_F(TackTest, ParkingStaysInsideTheStepTable) {
    std::vector<Move> long_section(1);
    for (int k = 0; k < 100; ++k) long_section.push_back({SC_STITCH, 1, 0});
    lay(0, long_section.data(), 100);
    EXPECT_EQ(tack_insert(0, 0, 99, 100, 0, 22, 0, nullptr), ST_CORRUPT);
    EXPECT_EQ(h.stitch(0), (Stitch{SC_STITCH, 0, 1, 0}));
    EXPECT_EQ(h.stitch(100), (Stitch{SC_STITCH, 0, 1, 0}));  // first record of the staged tack
}

}  // namespace
