// Stitch isolation inside an open transaction: the records it leaves, worked
// out by hand; that they regenerate to the same stitches; and that the tags
// already name the new records, so a second isolation needs no rebuild.
#include <gtest/gtest.h>

#include "edit/expand.h"
#include "edit/isolate.h"
#include "edit_fixture.h"
#include "frame/edit_shared.h"
#include "frame/host.h"
#include "pattern/nav.h"
#include "pattern/tags.h"

namespace {

class Isolation : public EditFixture {
protected:
    // The first stitch of the record after the isolation's result, from the
    // tags as the isolation left them.
    int16_t owner_of(int i) { return elem_owner_of_stitch((uint16_t)i); }
};

TEST_F(Isolation, LineIsCutBeforeTheStitch) {
    begin({line_rec(100), end_rec()});
    const int16_t r = iso_for_edit(3);
    ASSERT_GT(r, 0);
    EXPECT_EQ(h.record(r), line_rec(30));
    EXPECT_EQ(list(), (Records{line_rec(30), line_rec(70), end_rec()}));
    EXPECT_EQ(owner_of(3), link_table[r]);  // the tags name the second piece
    EXPECT_EQ(owner_of(2), r);
    EXPECT_EQ(regenerated(), before);
}

TEST_F(Isolation, TwoCutsInOneTransactionNeedNoRebuild) {
    begin({line_rec(100), end_rec()});
    ASSERT_GT(iso_for_edit(7), 0);
    const int16_t r = iso_for_edit(3);
    ASSERT_GT(r, 0);
    EXPECT_EQ(list(), (Records{line_rec(30), line_rec(40), line_rec(30), end_rec()}));
    EXPECT_EQ(regenerated(), before);
}

TEST_F(Isolation, ZigzagPairs) {
    const Records in = {zz_line_rec(60), zigzag_params(0), value_rec(5), end_rec()};
    {
        SCOPED_TRACE("first stitch of a pair: two zigzag lines");
        begin(in);
        const int16_t r = iso_for_edit(2);
        EXPECT_EQ(list(), (Records{zz_line_rec(10), zigzag_params(0), value_rec(5), zz_line_rec(50), zigzag_params(0),
                                   end_rec()}));
        EXPECT_EQ(h.record(r), value_rec(5));  // the last record of the part before the cut
        EXPECT_EQ(regenerated(), before);
        TearDown();
    }
    {
        SCOPED_TRACE("second stitch of a pair: the pair as two free stitches");
        h = HostBuffers{};
        begin(in);
        const int16_t r = iso_for_edit(3);
        EXPECT_EQ(list(), (Records{zz_line_rec(10), zigzag_params(0), value_rec(5), free_rec(5, -4, 10),
                                   free_rec(5, 4, 10), zz_line_rec(40), zigzag_params(0), end_rec()}));
        EXPECT_EQ(h.record(r), free_rec(5, -4, 10));
        EXPECT_EQ(h.record(owner_of(3)), free_rec(5, 4, 10));
        EXPECT_EQ(regenerated(), before);
    }
}

TEST_F(Isolation, ZigzagKindsTwoAndThreeBecomeFreeStitches) {
    for (uint8_t kind : {2, 3}) {
        SCOPED_TRACE(kind);
        h = HostBuffers{};
        begin({zz_line_rec(20), zigzag_params(kind), end_rec()});
        const int16_t r = iso_for_edit(2);
        ASSERT_GT(r, 0);
        const Records got = list();
        ASSERT_EQ(got.size(), before.size());  // one record per stitch, then the end record
        for (size_t k = 0; k + 1 < before.size(); ++k)
            EXPECT_EQ(got[k], free_rec(before[k].dx, before[k].dy)) << k;
        EXPECT_EQ(h.record(r), got[1]);  // the record before the edited stitch
        EXPECT_EQ(regenerated(), before);
        TearDown();
    }
}

TEST_F(Isolation, FirstStitchOfAnElementCutsNothing) {
    begin({feed_rec(30, 0), line_rec(50), end_rec()});
    EXPECT_EQ(iso_for_edit(1), 1);
    EXPECT_EQ(list(), (Records{feed_rec(30, 0), line_rec(50), end_rec()}));
}

TEST_F(Isolation, AtWordZero) {
    begin({line_rec(50), end_rec()});
    EXPECT_EQ(iso_for_edit(h.word(PW_STITCH_COUNT)), 1);   // the record before the end record
    EXPECT_EQ(iso_for_split(h.word(PW_STITCH_COUNT)), 2);  // the end record itself
    EXPECT_EQ(iso_for_edit(h.word(PW_STITCH_COUNT) + 1), ST_NOT_FOUND);
}

TEST_F(Isolation, SplitAtTheStartOfATackedElementCutsNothing) {
    const Records in = {tack_start_rec(4, 2), line_rec(50), end_rec()};
    begin(in);
    EXPECT_EQ(iso_for_split(0), 0);  // before the whole group, its '$' included
    EXPECT_EQ(list(), in);
    EXPECT_EQ(iso_for_edit(0), 0);  // an edit there explodes the tack
    EXPECT_EQ(list(), (Records{free_rec(10, 0), free_rec(10, 0), free_rec(-10, 0), free_rec(-10, 0), line_rec(50),
                               end_rec()}));
    EXPECT_EQ(regenerated(), before);
}

// The feed the generator puts in front of an odd-stroke tack after sewing
// counts as the element's start; since that feed carries the tack's shift,
// the split there still takes the tack apart, the shift moving onto a feed
// record of its own.
TEST_F(Isolation, SplitAtTheLeadInFeedOfAnOddTack) {
    begin({line_rec(20), tack_start_rec(2, 3), line_rec(50), end_rec()});
    ASSERT_EQ(before[3].code, SC_FEED_END);
    const int16_t r = iso_for_split(3);
    ASSERT_GE(r, 0);
    EXPECT_EQ(h.record(r), func_rec(2));  // the feed stitch's own record follows
    EXPECT_EQ(list(), (Records{line_rec(20), func_rec(2), feed_rec(30, 0), free_rec(-10, 0), free_rec(-10, 0),
                               free_rec(-10, 0), line_rec(50), end_rec()}));
    EXPECT_EQ(regenerated(), before);
}

TEST_F(Isolation, SplitAfterAFeedThatAddsUp) {
    const Records in = {feed_rec(30, 0), line_rec(50), end_rec()};
    begin(in);
    EXPECT_EQ(iso_for_split(1), 1);
    EXPECT_EQ(list(), in);
}

// b on the second stitch of the later line's first pair (its first part is
// empty), a on the second stitch of a later pair of the earlier line: each
// line keeps exactly one copy of its value, on its first stitch.
TEST_F(Isolation, SplitPairKeepsOneValueRecordPerElement) {
    begin({zz_line_rec(40), zigzag_params(0), value_rec(3), zz_line_rec(40), zigzag_params(0), value_rec(4),
           end_rec()});
    uint16_t slot_a = 0, slot_b = 0;
    ASSERT_EQ(edit_split_pair(5, 9, &slot_a, &slot_b), 0);
    EXPECT_EQ(list(), (Records{zz_line_rec(20), zigzag_params(0), value_rec(3), free_rec(5, -4, 10),
                               free_rec(5, 4, 10), zz_line_rec(10), zigzag_params(0), free_rec(5, -4, 10),
                               value_rec(4), free_rec(5, 4, 10), zz_line_rec(30), zigzag_params(0), end_rec()}));
    EXPECT_EQ(h.record(slot_a), free_rec(5, -4, 10));
    EXPECT_EQ(h.record(slot_b), value_rec(4));
    EXPECT_EQ(regenerated(), before);  // values included
}

TEST_F(Isolation, FeedStitchesBecomeFeedRecords) {
    begin({line_rec(30, 0x1A), end_rec()});  // stitches of code 27
    uint16_t pos = 0;
    pos_value = 0xFFFF;
    ASSERT_EQ(iso_stitches_to_free(0, 1, &pos), 0);
    const Records got = list();
    EXPECT_EQ(got[0], feed_rec(10, 0));
    EXPECT_EQ(got[1], feed_rec(10, 0));
    EXPECT_EQ(got[2], line_rec(30, 0x1A));
}

// A handler may give up before it sets its out slot.
int16_t gives_up_in_chain(uint16_t, uint16_t, int16_t, uint16_t*) { return ST_ISO_CODE_IN_CHAIN; }
const iso_handler_row code_in_chain_table[] = {{EK_LINE, gives_up_in_chain}, {0xFF, nullptr}};

TEST_F(Isolation, DispatchOfACodeInTheChainAnswersThePredecessor) {
    begin({feed_rec(30, 0), line_rec(50), end_rec()});
    EXPECT_EQ(iso_dispatch(code_in_chain_table, 2, 3), 1);
}

TEST_F(Isolation, AttributeWithoutExpansionIsRefusedUntouched) {
    const Records in = {point_rec(0xC8, 0x98, 0, 10, 30, 0), {1, 0x20, 5, 0, 0, 0, 0, 0}, end_rec()};
    begin(in);
    EXPECT_EQ(iso_for_edit(2), ST_CORRUPT);
    EXPECT_EQ(list(), in);
}

TEST_F(Isolation, TackChecks) {
    begin({free_rec(5, 0), tack_start_rec(4, 2), line_rec(50), tack_start_rec(4, 4), line_rec(10), end_rec()});
    codepos_reset(codepos_lead);
    EXPECT_EQ(iso_tack_start_check(1), ST_FAIL);  // a free stitch never keeps a tack
    codepos_set(codepos_lead, 4, 2);
    EXPECT_EQ(iso_tack_start_check(3), 0);  // five stitches after a tack of two strokes of two
    codepos_set(codepos_lead, 4, 4);
    EXPECT_EQ(iso_tack_start_check(5), 0);  // the generator shortened the tack to what fits
    codepos_reset(codepos_lead);
    EXPECT_EQ(iso_tack_start_check(3), 0);  // no '$' remembered
}

TEST_F(Isolation, StartTackShift) {
    begin({feed_rec(30, 0), tack_start_rec(2, 3), line_rec(50), end_rec()});
    codepos_reset(codepos_lead);
    codepos_set(codepos_lead, 4, 2);
    int16_t dx = 77, dy = 77;
    EXPECT_EQ(expand_start_tack_shift(1, &dx, &dy), -1);
    EXPECT_EQ(dx, -30);
    EXPECT_EQ(dy, 0);

    dx = dy = 77;
    EXPECT_EQ(expand_start_tack_shift(h.word(PW_STITCH_COUNT), &dx, &dy), 0);  // no run there
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    dx = dy = 77;
    EXPECT_EQ(expand_start_tack_shift(5, &dx, &dy), 0);  // no start-tack stitch from here on
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    codepos_reset(codepos_lead);
    EXPECT_EQ(expand_start_tack_shift(1, &dx, &dy), 0);  // no '$' remembered
}

}  // namespace
