// The one-stitch edits through their exports, on small patterns of lines,
// free stitches, feeds and codes, against records and stitches worked out by
// hand; every failing call must leave what a query leaves.
#include <gtest/gtest.h>

#include "edit/edit_call.h"
#include "support/rollback.h"

namespace {

using Stitch = HostBuffers::Stitch;
using Stitches = std::vector<Stitch>;

// Stitches: 0 feed (30, -20); 1..5 the line, 1 carrying 5; 6 a free stitch
// with speed bits 0x20, 7 a free stitch; 8..11 the second line, 8 carrying
// -9; 12 code 5; 13 the end.
const Records two_values = {feed_rec(30, -20), sewn_line(50, 0),     star(5), free_stitch(7, 7, 0x20),
                            free_stitch(-4, 9),   sewn_line(0, 48, 12), star(-9), func_rec(5),
                            end_rec()};

// The running value sum and the absolute position after every stitch.
struct Sums {
    std::vector<int> value;
    std::vector<std::pair<int, int>> at;
};
Sums sums(const Stitches& table) {
    Sums s;
    int v = 0, x = 0, y = 0;
    for (const Stitch& st : table) {
        const int code = st.code & SC_CODE_MASK;
        if (code == SC_STITCH) v += (int8_t)st.value;
        if (code == SC_STITCH || code == SC_FEED || code == SC_FEED_END) x += st.dx, y += st.dy;
        s.value.push_back(v);
        s.at.push_back({x, y});
    }
    return s;
}

class OneStitch : public ::testing::Test, protected EditCall {
protected:
    Stitches stitches_before() const {
        HostBuffers q = input;
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        return q.stitch_table();
    }
};

// ---- sewing a stitch twice ----------------------------------------------------

TEST_F(OneStitch, SameAddCutsTheLineAndPutsTheCopyInFront) {
    load(two_values);
    EXPECT_EQ(call(pdmsamadd, {{14, 3}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(20, 0), star(5), free_stitch(10, 0), sewn_line(30, 0),
                                  free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12), star(-9),
                                  func_rec(5), end_rec()}));
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 15);
    EXPECT_EQ(h.stitch(3), (Stitch{1, 0, 10, 0}));
    EXPECT_EQ(h.stitch(4), (Stitch{1, 0, 10, 0}));
}

// The copy becomes the element's first stitch and takes the value record.
TEST_F(OneStitch, SameAddOnAValuedFirstStitchMovesTheValueToTheCopy) {
    load(two_values);
    EXPECT_EQ(call(pdmsamadd, {{14, 1}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), free_stitch(10, 0), star(5), sewn_line(50, 0),
                                  free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12), star(-9),
                                  func_rec(5), end_rec()}));
    EXPECT_EQ(h.stitch(1), (Stitch{1, 5, 10, 0}));
    EXPECT_EQ(h.stitch(2), (Stitch{1, 0, 10, 0}));
}

// ---- deleting stitches ----------------------------------------------------------

TEST_F(OneStitch, DeletePaysTheDeletedValuesIntoTheNextValueRecord) {
    load(two_values);
    EXPECT_EQ(call(pdm1stdel, {{14, 1}, {6, 2}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(30, 0), free_stitch(7, 7, 0x20), free_stitch(-4, 9),
                                  sewn_line(0, 48, 12), star(-4), func_rec(5), end_rec()}));
    // From the next valued stitch on (old 8, new 6) the running sum is kept.
    const Sums was = sums(stitches_before()), is = sums(stitches());
    ASSERT_EQ(is.value.size() + 2, was.value.size());
    for (size_t i = 6; i < is.value.size(); ++i) EXPECT_EQ(is.value[i], was.value[i + 2]) << "stitch " << i;
}

TEST_F(OneStitch, DeleteWhosePayBackLeavesTheRangeGives98AndChangesNothing) {
    Records pattern = two_values;
    pattern[6] = star(124);  // 124 + 5 > 126
    load(pattern);
    EXPECT_EQ(call(pdm1stdel, {{14, 1}, {6, 2}}), 98);
    EXPECT_TRUE(rolled_back(input, h));
}

// The deleted stitch (value 5) follows a code 2 right after a code 20,
// which the finish takes out of the list: the pay-back still finds the next
// value record, and the running sum after the deletion stays.
TEST_F(OneStitch, DeleteAfterCode20AndCode2PaysTheValue) {
    load({sewn_line(30, 0), func_rec(20), func_rec(2), sewn_line(40, 0), star(5), sewn_line(20, 0), star(-3),
          end_rec()});
    EXPECT_EQ(call(pdm1stdel, {{14, 5}, {6, 1}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), func_rec(20), sewn_line(30, 0), sewn_line(20, 0), star(2),
                                  end_rec()}));
}

TEST_F(OneStitch, DeleteToTheDataEndKeepsTheEndRecord) {
    load(two_values);
    EXPECT_EQ(call(pdm1stdel, {{14, 1}, {6, 13}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), end_rec()}));
}

// The end stitch's record is the end record, which stays: nothing between
// the two isolations, nothing deleted, nothing paid.
TEST_F(OneStitch, DeletingTheEndStitchChangesNothing) {
    load(two_values);
    EXPECT_EQ(call(pdm1stdel, {{14, 13}, {6, 1}}), 0);
    EXPECT_EQ(records(), two_values);
    EditCall code;
    code.load(two_values);
    EXPECT_EQ(code.run(pdmcdedel, {{14, 13}}), 0);
    EXPECT_EQ(code.records(), two_values);
}

TEST_F(OneStitch, DeleteInAClosedPatternRemakesTheReturnFeed) {
    const Records closed = {sewn_line(50, 0), func_rec(2), feed_rec(-50, 0), end_rec()};
    load(closed, 0);
    EXPECT_EQ(call(pdm1stdel, {{14, 1}, {6, 1}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(10, 0), sewn_line(30, 0), func_rec(2), feed_rec(-50, 0), feed_rec(10, 0),
                                  end_rec()}));
    EditCall dropping;
    dropping.load(closed, 1);
    EXPECT_EQ(dropping.run(pdm1stdel, {{14, 1}, {6, 1}}), 0);
    EXPECT_EQ(dropping.records(), (Records{sewn_line(10, 0), sewn_line(30, 0), func_rec(2), feed_rec(-40, 0), end_rec()}));
}

// Closed, word 2 = 1, codes 20 and 2 before the return feed, one slot free:
// the closing takes the free slot and the code 2 goes (unlinked, not freed),
// so the pay-back's copy finds no slot.  That is 98, and nothing changed.
TEST_F(OneStitch, PayBackWithoutASlotAfterTheClosingRollsBack) {
    Records pattern(4990, func_rec(5));
    for (const auto& r : {free_stitch(10, 0), star(5), free_stitch(10, 0), star(7), func_rec(20), func_rec(2),
                          feed_rec(-20, 0), end_rec()})
        pattern.push_back(r);
    load(pattern, 1);  // slots 1..4998 used, 4999 free
    EXPECT_EQ(call(pdm1stdel, {{14, 4990}, {6, 1}}), 98);
    EXPECT_TRUE(rolled_back(input, h));
}

TEST_F(OneStitch, FullElementTableRollsBack) {
    Records pattern(4997, func_rec(5));
    pattern.push_back(sewn_line(50, 0));
    pattern.push_back(end_rec());  // every slot used: the cut finds none
    load(pattern);
    EXPECT_EQ(call(pdmsamadd, {{14, 4999}}), 56);
    EXPECT_TRUE(rolled_back(input, h));
}

// ---- deleting the rest --------------------------------------------------------------

TEST_F(OneStitch, TailDeleteEndsTheListInFrontOfTheCursor) {
    load(two_values);
    EXPECT_EQ(call(pdmsitdel, {{14, 8}}), 0);
    EXPECT_EQ(records(),
              (Records{feed_rec(30, -20), sewn_line(50, 0), star(5), free_stitch(7, 7, 0x20), free_stitch(-4, 9), end_rec()}));
}

TEST_F(OneStitch, TailDeleteMakesNoClosingAndEndsWithCode31) {
    load({sewn_line(50, 0), func_rec(2), feed_rec(-50, 0), func_rec(SC_END_ALT)});
    EXPECT_EQ(call(pdmsitdel, {{14, 2}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(20, 0), end_rec()}));
}

// ---- moving a needle point ------------------------------------------------------------

TEST_F(OneStitch, PointMoveMovesTheRestWithIt) {
    load(two_values);
    entry1(3, -2);
    EXPECT_EQ(call(pdm1stmov, {{14, 3}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(10, 0), star(5), free_stitch(13, -2), sewn_line(30, 0),
                                  free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12), star(-9),
                                  func_rec(5), end_rec()}));
    const Sums was = sums(stitches_before()), is = sums(stitches());
    ASSERT_EQ(is.at.size(), was.at.size());
    for (size_t i = 0; i < is.at.size(); ++i) {
        const int shift = i >= 2 ? 1 : 0;
        EXPECT_EQ(is.at[i], std::make_pair(was.at[i].first + 3 * shift, was.at[i].second - 2 * shift)) << i;
    }
    EXPECT_EQ(h.word(PW_CURSOR), 3);
}

// The machine codes between the needle drop and the cursor go, the value
// record there stays (and now trails the moved stitch).
TEST_F(OneStitch, PointMoveDeletesCodesAndKeepsValueRecords) {
    load({free_stitch(10, 0), func_rec(5), star(3), free_stitch(10, 0), end_rec()});
    entry1(0, 5);
    EXPECT_EQ(call(pdm1stmov, {{14, 2}}), 0);
    EXPECT_EQ(records(), (Records{free_stitch(10, 5), star(3), free_stitch(10, 0), end_rec()}));
}

TEST_F(OneStitch, PointMoveKeepingTheRestLeavesLaterPointsInPlace) {
    load(two_values);
    entry1(3, -2);
    EXPECT_EQ(call(pdm1stkot, {{14, 3}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(10, 0), star(5), free_stitch(13, -2), free_stitch(7, 2),
                                  sewn_line(20, 0), free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12),
                                  star(-9), func_rec(5), end_rec()}));
    const Sums was = sums(stitches_before()), is = sums(stitches());
    ASSERT_EQ(is.at.size(), was.at.size());
    for (size_t i = 0; i < is.at.size(); ++i) {
        const int shift = i == 2 ? 1 : 0;
        EXPECT_EQ(is.at[i], std::make_pair(was.at[i].first + 3 * shift, was.at[i].second - 2 * shift)) << i;
    }
}

TEST_F(OneStitch, PointMoveLimitIsTheFloatingLength) {
    load({free_stitch(150, 0), free_stitch(10, 0), end_rec()});
    entry1(50, 0);
    EXPECT_EQ(call(pdm1stmov, {{14, 1}}), 0);  // exactly 200
    EXPECT_EQ(records(), (Records{free_stitch(200, 0), free_stitch(10, 0), end_rec()}));
    EditCall longer;
    longer.load({free_stitch(150, 0), free_stitch(10, 0), end_rec()});
    longer.entry1(50, 1);  // 200.0025: truncated it would pass
    EXPECT_EQ(longer.run(pdm1stmov, {{14, 1}}), 59);
}

// ---- moving the sewing start ------------------------------------------------------------

class SewStart : public ::testing::Test, protected EditCall {};

TEST_F(SewStart, FeedBeforeTheFirstElementGrowsByEntry1) {
    load({feed_rec(30, -20), sewn_line(30, 0), end_rec()});
    entry1(7, 3);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(), (Records{feed_rec(37, -17), sewn_line(30, 0), end_rec()}));
    EXPECT_EQ(h.word(PW_CURSOR), 0);
}

TEST_F(SewStart, FeedThatBecomesZeroGoes) {
    load({feed_rec(30, -20), sewn_line(30, 0), end_rec()});
    entry1(-30, 20);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), end_rec()}));
}

// A code-27 function record is sewn without a move: its parameter is no
// part of the start, so the element moves by entry 1 and no more.
TEST_F(SewStart, FunctionCode27BeforeTheElementAddsNothing) {
    load({func_rec(27, 5), sewn_line(30, 0), end_rec()});
    entry1(7, 3);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(), (Records{feed_rec(7, 3), sewn_line(30, 0), end_rec()}));
    EXPECT_EQ(stitches(), (Stitches{{27, 0, 7, 3}, {1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}, {31, 0, 0, 0}}));
}

TEST_F(SewStart, StartTackIsPassedBeforeTheChange) {
    const std::vector<uint8_t> tack = {1, FC_TACK_START, 4, 2, 0, 0, 0, 0};
    load({tack, sewn_line(50, 0), end_rec()});
    entry1(10, 0);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(h.word(PW_RANGE_START), 4);  // the first stitch after the tack's four
    EXPECT_EQ(records(), (Records{feed_rec(10, 0), tack, sewn_line(50, 0), end_rec()}));
}

// Without sewing stitches the end stitch is the start, and the feed in front
// of the end record takes entry 1.
TEST_F(SewStart, WithoutSewingTheFeedBeforeTheEndTakesEntry1) {
    load({feed_rec(30, 0), end_rec()});
    entry1(5, 5);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(h.word(PW_RANGE_START), 1);
    EXPECT_EQ(records(), (Records{feed_rec(35, 5), end_rec()}));
}

// A closed pattern gets its return feed again: with word 2 = 0 a second feed
// after the old one, with word 2 = 1 the old one replaced.
TEST_F(SewStart, ClosedPatternIsClosedAgain) {
    const Records closed = {feed_rec(30, 0), sewn_line(50, 0), func_rec(2), feed_rec(-80, 0), end_rec()};
    load(closed, 0);
    entry1(10, 0);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(),
              (Records{feed_rec(40, 0), sewn_line(50, 0), func_rec(2), feed_rec(-80, 0), feed_rec(-10, 0), end_rec()}));

    EditCall again;
    again.load(closed, 1);
    again.entry1(10, 0);
    EXPECT_EQ(again.run(pdmnuistt), 0);
    EXPECT_EQ(again.records(), (Records{feed_rec(40, 0), sewn_line(50, 0), func_rec(2), feed_rec(-90, 0), end_rec()}));
}

}  // namespace

namespace {

// A cut that leaves a two-record spline piece summing to (0, 2): the exit
// would close that nearly closed chain after writing the records back, and
// the closed piece no longer regenerates.  The exit tries the closing first
// and refuses, so the host keeps its records.
TEST(ExitClosing, ChainClosingThatBreaksThePatternIsRefusedBeforeTheWriteBack) {
    EditCall e;
    e.load({sewn_line(0, 30), {1, 0x29, 7, 0, 0, 0, 0, 0}, {0xD4, 0, 0, 1, 2, 0, 0, 4}, {0xC8, 0, 1, 0x20, 0, 0, 0xA5, 0},
            sewn_line(0, 30), {1, 0x2A, 0, 0x78, 0x14, 0, 0x14, 4}, {0xC8, 0, 0, 0x0A, 0, 0, 0, 0},
            {0xC8, 0, 0, 0x0A, 0, 0, 0xF9, 0}, {1, 0x2A, 7, 0, 0, 0, 0, 0}, {0x88, 0, 0, 0, 0, 0, 0, 0}});
    const int16_t r = e.call(pdm1stdel, {{14, 5}, {6, 3}});
    EXPECT_NE(r, 0);
    EXPECT_TRUE(rolled_back(e.input, e.h));
}

}  // namespace
