// Machine codes, speed, length and value records: the pay-back and the list
// walk check on lists laid out by hand, then every export of the unit on
// small patterns, against records worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "edit/codes.h"
#include "edit/edit_call.h"
#include "edit/stitch_edit.h"
#include "frame/frame.h"
#include "pattern/link.h"
#include "support/attach.h"
#include "support/host_buffers.h"
#include "support/rollback.h"

namespace {

class PayBack : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override { attach(h); }
    // Records into slots 1..n, linked in order.
    void lay(const Records& records) {
        h.set_elements(records);
        link_slots_in_order((int)records.size());
    }
    // The records along the list from the head.
    Records walk() const {
        Records out;
        for (uint16_t s = link_table[0]; s != LINK_END && out.size() < 50; s = link_table[s]) out.push_back(h.record(s));
        return out;
    }
};

const std::vector<uint8_t> line = point_rec(0xC8, 0, 0, 10, 50, 0);

TEST_F(PayBack, PaysIntoTheFirstValueRecordHoweverFar) {
    lay({line, star(10), line, feed_rec(5, 5), func_rec(5), line, star(100), line, star(7), end_rec()});
    EXPECT_EQ(dz_adjust_next(2, -30), 0);
    EXPECT_EQ(walk(), (Records{line, star(10), line, feed_rec(5, 5), func_rec(5), line, star(70), line,
                               star(7), end_rec()}));
    EXPECT_EQ(link_table[7], LINK_UNLINKED);  // the old record is only unlinked: a rollback restores it
}

TEST_F(PayBack, OutcomesThatChangeNothing) {
    struct Case {
        int8_t next;
        int16_t delta;
        int16_t result;
    };
    for (const Case& c : {Case{100, 27, 1}, Case{100, 26, 0}, Case{-100, -27, 2}, Case{-100, -26, 0}}) {
        lay({line, star(c.next), end_rec()});
        EXPECT_EQ(dz_adjust_next(1, c.delta), c.result) << (int)c.next << " + " << c.delta;
        if (c.result != 0) {
            EXPECT_EQ(walk(), (Records{line, star(c.next), end_rec()}));
        }
    }
    lay({line, star(5), line, end_rec()});
    EXPECT_EQ(dz_adjust_next(2, 40), 3);  // nothing behind slot 2
    EXPECT_EQ(walk(), (Records{line, star(5), line, end_rec()}));
}

TEST_F(PayBack, FullTableGivesTheInsertionsStatus) {
    lay({line, star(5), end_rec()});
    for (int s = 4; s < LIM_ELEMENTS; ++s) link_table_put((int16_t)s, LINK_UNLINKED);
    EXPECT_EQ(dz_adjust_next(1, 3), ST_ELEMENTS_FULL);
    EXPECT_EQ(walk(), (Records{line, star(5), end_rec()}));
}

TEST_F(PayBack, BrokenListIsAFailureNotAMissingRecord) {
    lay({line, line, end_rec()});
    link_table_put(2, LINK_UNLINKED);
    EXPECT_LT(dz_adjust_next(1, 3), 0);
    link_table_put(2, 1);  // a cycle without a value record
    EXPECT_LT(dz_adjust_next(1, 3), 0);
}

TEST_F(PayBack, WalkCheck) {
    lay({line, line, end_rec()});
    EXPECT_EQ(dz_walk_check(), 0);
    link_table_put(2, 5000);
    EXPECT_EQ(dz_walk_check(), -1);
    link_table_put(2, LINK_UNLINKED);
    EXPECT_EQ(dz_walk_check(), -1);
    link_table_put(2, 1);  // cycle
    EXPECT_EQ(dz_walk_check(), -1);
}

// ---- through the exports -------------------------------------------------------

using Stitch = HostBuffers::Stitch;

// As in the one-stitch tests: 0 feed; 1..5 line (1 carries 5); 6, 7 free
// stitches; 8..11 line (8 carries -9); 12 code 5; 13 end.
const Records valued = {feed_rec(30, -20), sewn_line(50, 0),     star(5), free_stitch(7, 7, 0x20),
                        free_stitch(-4, 9),   sewn_line(0, 48, 12), star(-9), func_rec(5),
                        end_rec()};

class Codes : public ::testing::Test, protected EditCall {};

// Only sewn point records change: the feed and the code keep their bytes,
// the free stitches take the bits too, the end record is left alone.  The
// range ends inside the second line, whose value stays on its first stitch.
TEST_F(Codes, SpeedRangeChangesSewnPointRecordsOnly) {
    load(valued);
    EXPECT_EQ(call(pdmnstspd, {{14, 2}, {6, 8}, {8, 0x40}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(10, 0), star(5), point_rec(0xC8, 0, 0x40, 10, 40, 0),
                                  free_stitch(7, 7, 0x40), free_stitch(-4, 9, 0x40), point_rec(0xC8, 0, 0x40, 12, 0, 24),
                                  star(-9), sewn_line(0, 24, 12), func_rec(5), end_rec()}));
    EXPECT_EQ(h.stitch(1), (Stitch{1, 5, 10, 0}));
    EXPECT_EQ(h.stitch(8), (Stitch{0x41, (uint8_t)-9, 0, 12}));
    EXPECT_EQ(h.word(PW_STITCH_N), 8);
}

TEST_F(Codes, SpeedToTheEndFromTheRangeExport) {
    load(valued);
    EXPECT_EQ(call(pdmnstspd, {{14, 8}, {6, 6}, {8, 0x20}}), 0);  // 6 = word 0 - word 14
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(50, 0), star(5), free_stitch(7, 7, 0x20),
                                  free_stitch(-4, 9), point_rec(0xC8, 0, 0x20, 12, 0, 48), star(-9), func_rec(5),
                                  end_rec()}));
}

// A range from inside one valued line into the next: both values stay on
// the stitches that carried them (length and speed alike).
TEST_F(Codes, RangeAcrossTwoValuedLinesKeepsBothValues) {
    for (EditExport fn : {pdmnstspd, pdmnstlen}) {
        EditCall c;
        c.load(valued);
        EXPECT_EQ(c.run(fn, {{14, 3}, {6, 7}, {7, 10}, {8, 0x20}}), 0);
        int carried = 0;
        for (const Stitch& s : c.stitches()) carried += s.value != 0;
        EXPECT_EQ(carried, 2);
        EXPECT_EQ(c.h.stitch(1).value, 5);
        uint16_t second = 0;
        for (int i = 2; i < c.h.word(PW_STITCH_COUNT); ++i)
            if (c.h.stitch(i).value != 0) second = c.h.stitch(i).value;
        EXPECT_EQ(second, (uint8_t)-9);
    }
}

// The range is cut out and re-pitched; the next needle drop takes up the
// difference, so every point after the range stays where it was.
TEST_F(Codes, LengthRangeKeepsTheRestInPlace) {
    load({sewn_line(50, 0), free_stitch(5, 5), end_rec()});
    EXPECT_EQ(call(pdmnstlen, {{14, 1}, {6, 3}, {7, 8}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(10, 0), sewn_line(30, 0, 8), sewn_line(10, 0), free_stitch(5, 5), end_rec()}));
    const auto table = stitches();
    ASSERT_EQ(table.size(), 8u);  // 10 | 7 8 7 8 | 10 | free | end
    int x = 0;
    for (int i = 0; i < 6; ++i) x += table[i].dx;
    EXPECT_EQ(x, 50);
}

TEST_F(Codes, LengthToTheEndLeavesWord6) {
    load(valued);
    EXPECT_EQ(call(pdmalllen, {{14, 3}, {7, 6}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(20, 0), star(5), sewn_line(30, 0, 6),
                                  free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 6), star(-9), func_rec(5),
                                  end_rec()}));
    EXPECT_EQ(h.word(PW_STITCH_N), 11);
}

TEST_F(Codes, CodeInsertion) {
    load(valued);
    EXPECT_EQ(call(pdmcdeadd, {{14, 3}, {9, 25}, {10, 0x0103}, {11, 0x0204}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(20, 0), star(5), {1, 25, 3, 0, 4, 0, 0, 0},
                                  sewn_line(30, 0), free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12),
                                  star(-9), func_rec(5), end_rec()}));
    EXPECT_EQ(h.stitch(3), (Stitch{25, 3, 4, 0}));
}

TEST_F(Codes, CodeInsertionWithoutItsChecks) {
    // A 6 where no needle drop precedes the cursor, a 2 at cursor 0.
    for (uint16_t code : {6, 2}) {
        EditCall c;
        c.load({sewn_line(20, 0), end_rec()});
        EXPECT_EQ(c.run(pdmcdeadd, {{14, 0}, {9, code}}), 0) << code;
        EXPECT_EQ(c.records(), (Records{func_rec((uint8_t)code), sewn_line(20, 0), end_rec()})) << code;
    }
}

TEST_F(Codes, CodeTheWalkRefusesRollsBack) {
    load(valued);
    EXPECT_EQ(call(pdmcdeadd, {{14, 3}, {9, 0}}), 51);
    EXPECT_TRUE(rolled_back(input, h));
}

TEST_F(Codes, CodeDeletion) {
    load(valued);
    EXPECT_EQ(call(pdmcdedel, {{14, 12}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(50, 0), star(5), free_stitch(7, 7, 0x20),
                                  free_stitch(-4, 9), sewn_line(0, 48, 12), star(-9), end_rec()}));
}

// ---- value records ---------------------------------------------------------------

struct ValueCase {
    const char* what;
    int16_t cursor, word34;
    Records want;
};

TEST_F(Codes, ValueChangesPayTheDifferenceForward) {
    const ValueCase cases[] = {
        {"replace", 1, 20,
         {feed_rec(30, -20), sewn_line(50, 0), star(20), free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12),
          star(-24), func_rec(5), end_rec()}},
        {"insert", 7, -3,
         {feed_rec(30, -20), sewn_line(50, 0), star(5), free_stitch(7, 7, 0x20), free_stitch(-4, 9), star(-3),
          sewn_line(0, 48, 12), star(-6), func_rec(5), end_rec()}},
        {"delete", 1, 0,
         {feed_rec(30, -20), sewn_line(50, 0), free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12), star(-4),
          func_rec(5), end_rec()}},
        {"delete the last", 8, 0,
         {feed_rec(30, -20), sewn_line(50, 0), star(5), free_stitch(7, 7, 0x20), free_stitch(-4, 9), sewn_line(0, 48, 12),
          func_rec(5), end_rec()}},
    };
    for (const ValueCase& c : cases) {
        EditCall e;
        e.load(valued);
        EXPECT_EQ(e.run(pdmdzdata, {{14, (uint16_t)c.cursor}, {34, (uint16_t)c.word34}}), 0) << c.what;
        EXPECT_EQ(e.records(), c.want) << c.what;
    }
}

TEST_F(Codes, ValueChangeWhosePayBackLeavesTheRangeGives98) {
    Records pattern = valued;
    pattern[2] = star(10);
    pattern[6] = star(110);  // 110 + (10 - -20) = 140
    load(pattern);
    EXPECT_EQ(call(pdmdzdata, {{14, 1}, {34, (uint16_t)-20}}), 98);
    EXPECT_TRUE(rolled_back(input, h));
}

// The new record takes the only free slot; the pay-back's copy finds none.
// That must fail the change, not leave the next value unpaid.
TEST_F(Codes, ValueChangeWhosePayBackFindsNoSlotGives98) {
    Records pattern(4993, free_stitch(1, 0));
    for (const auto& r : {free_stitch(10, 0), star(10), free_stitch(10, 0), star(100), end_rec()}) pattern.push_back(r);
    load(pattern);  // slots 1..4998 used
    EXPECT_EQ(call(pdmdzdata, {{14, 4993}, {34, 30}}), 98);
    EXPECT_TRUE(rolled_back(input, h));
}

// The value comes from a record that trails no element of the stitch: there
// is nothing to replace.
TEST_F(Codes, ValueWithoutItsRecordBehindTheStitchFails) {
    load({func_rec(5), star(7), free_stitch(10, 0), end_rec()});
    EXPECT_EQ(call(pdmdzdata, {{14, 1}, {34, 4}}), 51);
    EXPECT_TRUE(rolled_back(input, h));
}

// ---- walks that must meet their last record -----------------------------------

// After the entry, the tags are bent so that the isolations of a range give
// records in an order no host pattern gives: a = b for a code stitch, and b
// in front of a.
class RangeWalk : public ::testing::Test {
protected:
    HostBuffers h;
    uint16_t links_before[LIM_ELEMENTS];
    void enter(const Records& records) {
        h.set_elements(records);
        h.set_word(PW_DATA_MODE, 1);
        ASSERT_EQ(api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
        std::copy(link_table, link_table + LIM_ELEMENTS, links_before);
    }
    bool links_unchanged() const { return std::equal(link_table, link_table + LIM_ELEMENTS, links_before); }
};

// line 0..2, code 5 (3), code 9 (4), end (5)
const Records line_and_codes = {sewn_line(30, 0), func_rec(5), func_rec(9), end_rec()};

TEST_F(RangeWalk, NothingBetweenTheIsolationsOfACodeStitch) {
    enter(line_and_codes);
    h.set_tag(4, h.tag(3));  // code 9 reads as the code-5 record's
    h.set_word(PW_RANGE_START, 3);
    h.set_word(PW_STITCH_N, 1);
    EXPECT_EQ(core_stitches_delete(), ST_CORRUPT);
    EXPECT_TRUE(links_unchanged());
    h.set_word(PW_CODE_FLAGS, 0x20);
    EXPECT_EQ(core_speed_set(), 0);
    EXPECT_TRUE(links_unchanged());
}

TEST_F(RangeWalk, LastRecordInFrontOfTheFirst) {
    enter(line_and_codes);
    h.set_tag(5, h.tag(3));  // the end stitch reads as the code-5 record's: b before a
    h.set_word(PW_RANGE_START, 4);
    h.set_word(PW_STITCH_N, 1);
    EXPECT_EQ(core_stitches_delete(), ST_CORRUPT);
    EXPECT_TRUE(links_unchanged());
    h.set_word(PW_CODE_FLAGS, 0x20);
    EXPECT_EQ(core_speed_set(), ST_CORRUPT);
    EXPECT_TRUE(links_unchanged());
}

}  // namespace
