// The one-stitch edits through their exports, on small patterns of lines,
// free stitches, feeds and codes, against records and stitches worked out by
// hand.
#include <gtest/gtest.h>

#include "edit/edit_call.h"

namespace {

using Stitch = HostBuffers::Stitch;

class SewStart : public ::testing::Test, protected EditCall {};

TEST_F(SewStart, FeedBeforeTheFirstElementGrowsByEntry1) {
    load({feed_rec(30, -20), line_rec(30, 0), end_rec()});
    entry1(7, 3);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(), (Records{feed_rec(37, -17), line_rec(30, 0), end_rec()}));
    EXPECT_EQ(h.word(PW_CURSOR), 0);
}

TEST_F(SewStart, FeedThatBecomesZeroGoes) {
    load({feed_rec(30, -20), line_rec(30, 0), end_rec()});
    entry1(-30, 20);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(), (Records{line_rec(30, 0), end_rec()}));
}

// A code-27 function record is sewn without a move: its parameter is no
// part of the start, so the element moves by entry 1 and no more.
TEST_F(SewStart, FunctionCode27BeforeTheElementAddsNothing) {
    load({func_rec(27, 5), line_rec(30, 0), end_rec()});
    entry1(7, 3);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(), (Records{feed_rec(7, 3), line_rec(30, 0), end_rec()}));
    EXPECT_EQ(stitches(), (std::vector<Stitch>{{27, 0, 7, 3}, {1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}, {31, 0, 0, 0}}));
}

TEST_F(SewStart, StartTackIsPassedBeforeTheChange) {
    const std::vector<uint8_t> tack = {1, FC_TACK_START, 4, 2, 0, 0, 0, 0};
    load({tack, line_rec(50, 0), end_rec()});
    entry1(10, 0);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(h.word(PW_RANGE_START), 4);  // the first stitch after the tack's four
    EXPECT_EQ(records(), (Records{feed_rec(10, 0), tack, line_rec(50, 0), end_rec()}));
}

// A closed pattern gets its return feed again: with word 2 = 0 a second feed
// after the old one, with word 2 = 1 the old one replaced.
TEST_F(SewStart, ClosedPatternIsClosedAgain) {
    const Records closed = {feed_rec(30, 0), line_rec(50, 0), func_rec(2), feed_rec(-80, 0), end_rec()};
    load(closed, 0);
    entry1(10, 0);
    EXPECT_EQ(run(pdmnuistt), 0);
    EXPECT_EQ(records(),
              (Records{feed_rec(40, 0), line_rec(50, 0), func_rec(2), feed_rec(-80, 0), feed_rec(-10, 0), end_rec()}));

    EditCall again;
    again.load(closed, 1);
    again.entry1(10, 0);
    EXPECT_EQ(again.run(pdmnuistt), 0);
    EXPECT_EQ(again.records(), (Records{feed_rec(40, 0), line_rec(50, 0), func_rec(2), feed_rec(-90, 0), end_rec()}));
}

}  // namespace
