// The rebuild of the stitch table through the element walk: function
// records, feeds and free stitches byte for byte, the walk's failures, the
// group state, the dispatch and the parameter words a rebuild resets.
#include <gtest/gtest.h>

#include <vector>

#include "frame/edit_shared.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

using Rec = std::vector<uint8_t>;
using S = HostBuffers::Stitch;

Rec free_st(int16_t dx, int16_t dy, uint8_t code = 0) { return point_rec(0xC4, 0, code, 0, dx, dy); }
Rec line(int16_t dx, int16_t dy, uint8_t pitch) { return point_rec(0xC8, 0, 0, pitch, dx, dy); }
Rec poly(uint8_t attr, int16_t dx, int16_t dy, uint8_t pitch = 10) { return point_rec(0xD8, attr, 0, pitch, dx, dy); }
Rec arc(uint8_t marker, int16_t dx, int16_t dy) { return point_rec(0xD0, marker, 0, 10, dx, dy); }
Rec param(uint8_t code, uint8_t b2 = 0, uint8_t b3 = 0) { return {1, (uint8_t)(0x20 | code), b2, b3, 0, 0, 0, 0}; }
Rec value(uint8_t v) { return param(10, v); }
Rec empty() { return Rec(8, 0); }

struct RegenTest : ::testing::Test {
    HostBuffers h;
    void SetUp() override {
        attach(h);
        edit_active = 0;
        tagging_flags = 0;
        h.set_word(PW_DATA_MODE, 1);
    }
    // Slots 1..n in list order after the head, the last one the tail.
    void load(const std::vector<Rec>& records) {
        h.set_elements(records);
        link_slots_in_order((int)records.size());
        elem_tail_set((int16_t)records.size());
    }
};

TEST_F(RegenTest, FunctionRecordsFeedsAndFreeStitches) {
    load({feed_rec(300, 0), free_st(120, 160, 0x20), func_rec(5), func_rec(25, 7, 200), func_rec(29, 9, 4),
          free_st(-10, 5), end_rec()});
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{3, 0, 100, 0},
                                                {3, 0, 100, 0},
                                                {27, 0, 100, 0},
                                                {0x21, 0, 120, 160},  // the element's byte 2 plus 1
                                                {5, 0, 0, 0},
                                                {25, 7, 200, 0},
                                                {29, 9, 0, 0},
                                                {1, 0, -10, 5},
                                                {31, 0, 0, 0}}));
    // Each stitch names the record visited before its element.
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(h.word(PW_POINT_COUNT), 1);
    EXPECT_EQ(tag_inactive(), -1) << "tagging ends with the rebuild";
}

TEST_F(RegenTest, TackBeforeElementJoinsItsGroup) {
    load({free_st(5, 0), param(4, 2, 3), free_st(4, 0), end_rec()});
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{1, 0, 5, 0}, {1, 0, 4, 0}, {31, 0, 0, 0}}));
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 1, 3}));
}

TEST_F(RegenTest, ValueGoesToTheElementsFirstSewingStitch) {
    // The feed's '*' finds no sewing stitch in its element and is dropped;
    // the second free stitch's own '*' goes onto its stitch.
    load({feed_rec(10, 0), value(7), free_st(5, 0), free_st(4, 0), value(9), end_rec()});
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{27, 0, 10, 0}, {1, 0, 5, 0}, {1, 9, 4, 0}, {31, 0, 0, 0}}));
}

TEST_F(RegenTest, CountBytesFromTheTopHalfMeanNone) {
    // An '&' whose count byte reads as a negative count asks for no overlap,
    // so a line carrying it is sewn instead of refused.
    load({line(20, 0, 10), param(6, 2, 0x80), end_rec()});
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{1, 0, 10, 0}, {1, 0, 10, 0}, {31, 0, 0, 0}}));
    load({line(20, 0, 10), param(6, 2, 0x7F), end_rec()});
    EXPECT_EQ(gen_rebuild_stitches(), ST_OVERLAP_OPEN);
}

TEST_F(RegenTest, SkippedElementLeavesNoStateBehind) {
    // A polyline with multiple stitching whose group holds a code-8 record
    // generates nothing; its flags must not turn the next free stitch into
    // a multiple free stitch (which has no generator).
    load({poly(EA_MULTI_SAME | EA_MARK_NEXT, 10, 0), poly(EA_MULTI_SAME, 0, 10), param(8), free_st(5, 0), end_rec()});
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{1, 0, 5, 0}, {31, 0, 0, 0}}));
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{1, 4}));
    EXPECT_EQ(h.word(PW_POINT_COUNT), 1);
}

TEST_F(RegenTest, SkippedFullPolylineThenPolyline) {
    std::vector<Rec> records;
    for (int k = 0; k < 299; ++k) records.push_back(poly(EA_MARK_NEXT, 10, 0));
    records.push_back(poly(EA_MARK_LAST, 10, 0));
    records.push_back(param(16));
    records.push_back(poly(EA_MARK_NEXT, 0, 10));
    records.push_back(poly(EA_MARK_LAST, 0, 10));
    records.push_back(end_rec());
    load(records);
    // The second polyline starts again at entry 1; whatever its generator
    // says, its points fit.
    EXPECT_NE(gen_rebuild_stitches(), ST_POINTS_FULL);
}

TEST_F(RegenTest, ElementSharingAGroupWithALooseCodeLeavesNothingBehind) {
    // A code record whose byte 1 has high bits does not end a group, so the
    // element before it shares its group and generates nothing; its points
    // and flags must not pile up into the next element (past the point
    // list, once there are enough of them).
    const Rec loose_code = {1, 0xC1, 0, 0, 0, 0, 0, 0};
    const std::vector<Rec> spline = {point_rec(0xD4, EA_MARK_NEXT, 0, 20, 100, 0),
                                     point_rec(0xD4, EA_MARK_LAST, 0, 20, 0, 100)};
    std::vector<Rec> alone = spline;
    alone.push_back(end_rec());
    load(alone);
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    const std::vector<S> expected = h.stitch_table();

    std::vector<Rec> records;
    for (int k = 0; k < 160; ++k) {
        records.push_back(point_rec(0xCE, EA_MULTI_SAME | EA_MARK_NEXT, 0, 20, 30, 40));
        records.push_back(point_rec(0xCE, EA_MULTI_SAME | EA_MARK_LAST, 0, 20, 30, -40));
        records.push_back(loose_code);
    }
    for (int k = 0; k < 310; ++k) {
        records.push_back(point_rec(0xD4, EA_MARK_LAST, 0, 20, 30, 40));
        records.push_back(loose_code);
    }
    records.insert(records.end(), alone.begin(), alone.end());
    load(records);
    ASSERT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(h.stitch_table(), expected);  // the loose codes' stitches have no move and are dropped
}

TEST_F(RegenTest, WalkFailures) {
    std::vector<Rec> poly300, poly301;
    for (int k = 0; k < 300; ++k) poly301.push_back(poly(EA_MARK_NEXT, 10, 0));
    poly300 = poly301;
    poly300.back() = poly(EA_MARK_LAST, 10, 0);
    poly300.push_back(end_rec());
    poly301.push_back(poly(EA_MARK_LAST, 10, 0));
    poly301.push_back(end_rec());

    struct Case {
        const char* name;
        std::vector<Rec> records;
        int16_t status;
        void (*breaks)();  // damage to the built list
    } cases[] = {
        {"empty record in the list", {free_st(5, 0), empty(), end_rec()}, ST_CORRUPT, nullptr},
        {"free link", {free_st(5, 0), free_st(5, 0), end_rec()}, ST_CORRUPT, [] { link_table_put(1, LINK_FREE); }},
        {"unlinked link", {free_st(5, 0), free_st(5, 0), end_rec()}, ST_CORRUPT,
         [] { link_table_put(2, LINK_UNLINKED); }},
        {"link beyond capacity", {free_st(5, 0), free_st(5, 0), end_rec()}, ST_CORRUPT, [] { link_table_put(1, 6000); }},
        {"cycle", {free_st(1, 0), value(1), free_st(1, 0)}, ST_CORRUPT, [] { link_table_put(3, 1); }},
        {"polyline meets the end", {free_st(5, 0), poly(EA_MARK_NEXT, 10, 0)}, ST_CORRUPT, nullptr},
        {"arc meets the end", {arc(1, 10, 10)}, ST_CORRUPT, nullptr},
        {"function code 0", {free_st(5, 0), func_rec(0), end_rec()}, ST_NOT_FOUND, nullptr},
        {"polyline of 301 points", poly301, ST_POINTS_FULL, nullptr},
        {"arc of three records", {arc(1, 10, 10), arc(1, 10, -10), arc(0, 5, 5), end_rec()}, ST_POINTS_FULL, nullptr},
        // The first record's marker 0 does not end an arc: the end record is
        // read as its second point.
        {"arc whose first marker is 0", {arc(0, 10, 10), end_rec()}, ST_CONT_MISMATCH, nullptr},
        {"continuation with another pitch", {poly(EA_MARK_NEXT, 10, 0), poly(0, 10, 0, 11), end_rec()},
         ST_CONT_MISMATCH, nullptr},
        {"code record inside a chain", {poly(EA_MARK_NEXT, 10, 0), end_rec()}, ST_CONT_MISMATCH, nullptr},
        {"line of pitch 0", {line(50, 0, 0), end_rec()}, ST_PITCH_LOW, nullptr},
        {"line of pitch 201", {line(50, 0, 201), end_rec()}, ST_TOO_LONG, nullptr},
        {"free stitch too long", {free_st(121, 160), end_rec()}, ST_TOO_LONG, nullptr},
        {"'$' before a function record", {free_st(5, 0), param(4, 2, 3), func_rec(5), end_rec()}, ST_NO_GENERATOR,
         nullptr},
        {"kind without a letter", {point_rec(0xE0, 0, 0, 10, 5, 0), end_rec()}, ST_NO_GENERATOR, nullptr},
        {"overlap on a free stitch", {free_st(5, 0), param(6, 2, 3), end_rec()}, ST_OVERLAP_OPEN, nullptr},
        // A function record's group state is kept: its '&' reaches the next element.
        {"overlap after a function record", {func_rec(5), param(6, 2, 3), free_st(5, 0), end_rec()},
         ST_OVERLAP_OPEN, nullptr},
    };
    for (const Case& c : cases) {
        load(c.records);
        if (c.breaks) c.breaks();
        EXPECT_EQ(gen_rebuild_stitches(), c.status) << c.name;
        EXPECT_EQ(h.word(PW_STITCH_COUNT), 0) << c.name;
    }
    load(poly300);
    EXPECT_NE(gen_rebuild_stitches(), ST_POINTS_FULL) << "300 points fit";
    load({free_st(120, 160), end_rec()});
    EXPECT_EQ(gen_rebuild_stitches(), 0) << "a free stitch has no pitch to check";
}

TEST_F(RegenTest, RebuildResetsWordsEvenWhenItFails) {
    for (bool fails : {false, true}) {
        load({free_st(5, 0), fails ? func_rec(0) : end_rec()});
        for (int w : {PW_OP_KIND, PW_SIDE, PW_ANGLE, PW_CENTRE_X, PW_CENTRE_Y}) h.set_word(w, 7);
        centre_copy_x = centre_copy_y = 9;
        gen_rebuild_stitches();
        EXPECT_EQ(h.word(PW_OP_KIND), 2);
        EXPECT_EQ(h.word(PW_SIDE), 1);
        EXPECT_EQ(h.word(PW_ANGLE), 0);
        EXPECT_EQ(h.word(PW_CENTRE_X), 0);
        EXPECT_EQ(h.word(PW_CENTRE_Y), 0);
        EXPECT_EQ(centre_copy_x, 0);
        EXPECT_EQ(centre_copy_y, 0);
    }
}

TEST_F(RegenTest, FailedRegenerationPutsWordZeroBackOutsideAnEdit) {
    for (uint8_t in_edit : {0, 1}) {
        edit_active = in_edit;
        load({func_rec(5), func_rec(0)});
        elem_cursor_set(0);
        h.stitches[0] = 1;
        h.stitches[2] = 10;
        h.set_word(PW_STITCH_COUNT, 1);
        EXPECT_EQ(gen_regenerate(), ST_NOT_FOUND);
        // Inside an edit the transaction restores; the stitch written stays.
        EXPECT_EQ(h.word(PW_STITCH_COUNT), in_edit ? 2 : 1);
        EXPECT_EQ(h.stitch(0), (S{1, 0, 10, 0}));
    }
    edit_active = 0;
}

TEST_F(RegenTest, DispatchChoosesByLetterAndMode) {
    struct Case {
        int16_t letter, flags, overlap_count, overlap_code;
        int16_t status;
    } cases[] = {
        {'a', 0, 0, 0, 0},
        {'a', GF_TACK | GF_OVERLAP | GF_ZIGZAG | GF_SEWN_LINK, 0, 0, 0},  // still mode 1
        {'a', GF_MULTI_SAME, 0, 0, ST_NO_GENERATOR},
        {'b', GF_FEED | GF_SEWN_LINK, 0, 0, 0},
        {'b', GF_FEED | GF_OFFSET, 0, 0, 0},  // a combination is mode 1: a plain line
        {0, 0, 0, 0, ST_NO_GENERATOR},
        {'a', GF_OVERLAP, 3, 2, ST_OVERLAP_OPEN},
        {'c', GF_OVERLAP, 1, 8, ST_OVERLAP_OPEN},
        {'a', GF_OVERLAP, 3, 3, 0},  // invalid stroke code: no overlap
        {'a', GF_OVERLAP, 0, 2, 0},  // no count: no overlap
        {'d', GF_OVERLAP, 3, 2, ST_ARC_POINTS},  // a circle may overlap; this one has no middle point
    };
    for (const Case& c : cases) {
        h.set_word(PW_STITCH_COUNT, 0);
        pt_set(0, 0, 0);
        pt_set(1, 6, 8);
        value_latched = 1;
        EXPECT_EQ(gen_dispatch(c.letter, c.flags, 0x40, 10, 0, 1, 0, 0, 0, 0, 0, c.overlap_count, 0, 0,
                               c.overlap_code, 7),
                  c.status)
            << char(c.letter) << " flags " << c.flags;
        EXPECT_EQ(value_latched, 0) << "the value latch is always cleared";
        EXPECT_EQ(pt_x(1), 6);
        EXPECT_EQ(pt_y(1), 8);
    }
    h.set_word(PW_STITCH_COUNT, 0);
    ASSERT_EQ(gen_dispatch('a', 0, 0x40, 10, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{0x41, 0, 6, 8}}));
}

}  // namespace
