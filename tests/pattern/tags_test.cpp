// Per-stitch tags: tagging state, tag access and queries, and the lookups
// between element records and their stitches.
#include "pattern/tags.h"

#include <gtest/gtest.h>

#include <vector>

#include "list_fixture.h"
#include "pattern/link.h"
#include "support/attach.h"

namespace {

struct TagTable : ::testing::Test {
    HostBuffers h;
    void SetUp() override {
        attach(h);
        tagging_flags = TAGGING_ACTIVE;
        tag_set_current(0);
        tag_save(0);
    }
    std::vector<uint16_t> tags(int first, int n) const {
        std::vector<uint16_t> out;
        for (int i = first; i < first + n; ++i) out.push_back(h.tag(i));
        return out;
    }
};

using TagState = TagTable;
using TagAccess = TagTable;
using TagQuery = TagTable;
using TagRun = TagTable;

TEST_F(TagState, ActiveOnlyWithBitZeroSetAndBitOneClear) {
    struct Case {
        uint8_t flags;
        bool active;
    } cases[] = {{0, false}, {TAGGING_ACTIVE, true}, {TAGGING_SUSPENDED, false},
                 {TAGGING_ACTIVE | TAGGING_SUSPENDED, false}};
    for (const Case& c : cases) {
        tagging_flags = TAGGING_ACTIVE;
        tag_set_current(12);
        tag_save(34);
        h.set_tag(3, 0x4005);
        h.set_word(PW_STITCH_COUNT, 10);
        tagging_flags = c.flags;
        tag_set_current(99);
        tag_save(98);
        EXPECT_EQ(tag_inactive(), c.active ? 0 : ST_FAIL);
        EXPECT_EQ(tag_current(), c.active ? 99 : 0xFFFF);
        EXPECT_EQ(tag_saved(), c.active ? 98 : 0xFFFF);
        EXPECT_EQ(tag_stamp(2), c.active ? 99 : ST_FAIL);
        EXPECT_EQ(h.tag(2), c.active ? 99 : 0);
        EXPECT_EQ(tag_get(3), c.active ? 0x4005 : ST_FAIL);
        EXPECT_EQ(tag_put_if_active(4, 7), c.active ? 0 : ST_FAIL);
        EXPECT_EQ(h.tag(4), c.active ? 7 : 0);
        // The queries against the stitch count do not look at the state.
        EXPECT_EQ(tag_element(3), 5);
        h.set_tag(2, 0);
        h.set_tag(4, 0);
    }
}

TEST_F(TagAccess, IndicesOutsideTheCapacity) {
    EXPECT_EQ(tag_stamp(LIM_STITCHES), LIM_STITCHES);
    EXPECT_EQ(tag_stamp(-5), -5);
    EXPECT_EQ(tag_get(LIM_STITCHES), ST_STITCHES_FULL);
    EXPECT_EQ(tag_get(-1), ST_FAIL);
    EXPECT_EQ(tag_put(LIM_STITCHES, 1), ST_STITCHES_FULL);
    EXPECT_EQ(tag_put(-1, 1), ST_FAIL);
    EXPECT_EQ(tag_put_if_active(LIM_STITCHES, 1), ST_STITCHES_FULL);
    // The tack marks check the index themselves: beyond the buffer nothing
    // is written.
    EXPECT_EQ(tag_mark_start_tack(LIM_STITCHES), 0);
    EXPECT_EQ(tag_mark_end_tack(LIM_STITCHES), 0);
    EXPECT_EQ(tag_mark_end_tack(0xFFFF), 0);
}

TEST_F(TagAccess, TackMarks) {
    h.set_tag(1, 0x0005);
    ASSERT_EQ(tag_mark_start_tack(1), 0);
    ASSERT_EQ(tag_mark_end_tack(1), 0);
    EXPECT_EQ(h.tag(1), 0xC005);
    tagging_flags = 0;
    EXPECT_EQ(tag_mark_start_tack(2), ST_FAIL);
    EXPECT_EQ(tag_mark_end_tack(2), ST_FAIL);
    EXPECT_EQ(h.tag(2), 0);
}

TEST_F(TagAccess, SetRangeKeepsFlagBits) {
    h.set_tag(5, 0x8003);
    h.set_tag(6, 0x0003);
    EXPECT_EQ(tag_set_range(7, 5, 4), ST_FAIL);
    EXPECT_EQ(h.tag(5), 0x8003);
    EXPECT_EQ(tag_set_range(7, 5, 5), 0);
    EXPECT_EQ(tags(5, 2), (std::vector<uint16_t>{0x8007, 0x0003}));
    EXPECT_EQ(tag_set_range(7, -1, 3), ST_FAIL);
    EXPECT_EQ(tag_set_range(7, 19990, LIM_STITCHES), ST_STITCHES_FULL);
    EXPECT_EQ(h.tag(19990), 0);
}

TEST_F(TagAccess, OrRange) {
    ASSERT_EQ(tag_or_range(2, 3, TAG_END_TACK), 0);
    EXPECT_EQ(tags(1, 5), (std::vector<uint16_t>{0, 0x8000, 0x8000, 0x8000, 0}));
    EXPECT_EQ(tag_or_range(19990, 10, TAG_END_TACK), ST_FAIL);  // ends at 20000
    EXPECT_EQ(h.tag(19990), 0);
    EXPECT_EQ(tag_or_range(19990, 9, TAG_START_TACK), 0);
    EXPECT_EQ(h.tag(19998), 0x4000);
    EXPECT_EQ(tag_or_range(-1, 2, TAG_END_TACK), ST_FAIL);
    tagging_flags = 0;
    EXPECT_EQ(tag_or_range(0, 2, TAG_END_TACK), ST_FAIL);
    EXPECT_EQ(h.tag(0), 0);
}

TEST_F(TagAccess, MoveHandlesOverlapBothWays) {
    h.set_tags({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(tag_move(0, 2, 4), 0);
    EXPECT_EQ(tags(0, 6), (std::vector<uint16_t>{1, 2, 1, 2, 3, 4}));
    h.set_tags({1, 2, 3, 4, 5, 6});
    tagging_flags = 0;
    ASSERT_EQ(tag_move_any(2, 0, 4), 0);
    EXPECT_EQ(tags(0, 6), (std::vector<uint16_t>{3, 4, 5, 6, 5, 6}));
    EXPECT_EQ(tag_move(2, 0, 4), ST_FAIL);  // inactive
}

TEST_F(TagAccess, MoveRefusesRangesOutsideTheBuffer) {
    struct Case {
        int16_t src, dst, n;
    } cases[] = {
        {0, 0, -1},            {-1, 0, 1},           {19999, 0, 2},  // source
        {0, -1, 1},            {0, 19999, 2},                        // destination
    };
    h.set_tag(19999, 9);
    h.set_tag(0, 8);
    for (const Case& c : cases) {
        EXPECT_EQ(tag_move(c.src, c.dst, c.n), ST_FAIL) << c.src << " " << c.dst << " " << c.n;
        EXPECT_EQ(tag_move_any(c.src, c.dst, c.n), ST_FAIL) << c.src << " " << c.dst << " " << c.n;
    }
    EXPECT_EQ(h.tag(0), 8);
    EXPECT_EQ(h.tag(19999), 9);
    EXPECT_EQ(tag_move(19999, 0, 1), 0);  // the last tag may move
    EXPECT_EQ(h.tag(0), 9);
}

TEST_F(TagQuery, SplitAndSetFlags) {
    h.set_tags({0xC123, 0x4007, 0x0009});
    EXPECT_EQ(tag_element(0), 0x0123);
    EXPECT_EQ(tag_raw(1), 0x4007);
    EXPECT_EQ(tag_flags(1), 0x4000);
    uint16_t slot = 0, flags = 0;
    ASSERT_EQ(tag_split(0, &slot, &flags), 0);
    EXPECT_EQ(slot, 0x0123);
    EXPECT_EQ(flags, 0xC000);
    ASSERT_EQ(tag_set_flags(2, 0xFFFF), 0);
    EXPECT_EQ(h.tag(2), 0xC009);
    ASSERT_EQ(tag_set_flags(0, 0x3FFF), 0);
    EXPECT_EQ(h.tag(0), 0x0123);
}

TEST_F(TagQuery, BoundedByTheStitchCountAndTheBuffer) {
    struct Case {
        uint16_t word0;
        int16_t i;
        int16_t expect;
    } cases[] = {
        {3, 3, ST_ELEMENTS_FULL},
        {3, -1, ST_NOT_FOUND},
        {30000, LIM_STITCHES, ST_ELEMENTS_FULL},  // a host count beyond the buffer
        {30000, 29999, ST_ELEMENTS_FULL},
    };
    for (const Case& c : cases) {
        h.set_word(PW_STITCH_COUNT, c.word0);
        uint16_t slot = 1, flags = 1;
        EXPECT_EQ(tag_element(c.i), c.expect) << c.i;
        EXPECT_EQ(tag_raw(c.i), c.expect) << c.i;
        EXPECT_EQ(tag_flags(c.i), c.expect) << c.i;
        EXPECT_EQ(tag_set_flags(c.i, 0xC000), c.expect) << c.i;
        EXPECT_EQ(tag_split(c.i, &slot, &flags), c.expect) << c.i;
        EXPECT_EQ(slot, 1);
    }
}

TEST_F(TagQuery, RenameKeepsFlagsAndStopsAtTheStitchCount) {
    h.set_tags({0x0004, 0x8004, 0x0005, 0x4004});
    h.set_tag(4, 0x0004);  // beyond word 0
    ASSERT_EQ(tag_rename(4, 9), 0);
    EXPECT_EQ(tags(0, 5), (std::vector<uint16_t>{0x0009, 0x8009, 0x0005, 0x4009, 0x0004}));
    // A host count beyond the buffer: the last tag is renamed, nothing past it.
    h.set_tag(LIM_STITCHES - 1, 0x0009);
    h.set_word(PW_STITCH_COUNT, 30000);
    ASSERT_EQ(tag_rename(9, 2), 0);
    EXPECT_EQ(h.tag(LIM_STITCHES - 1), 0x0002);
}

TEST_F(TagRun, FindRunGivesTheFirstRunOnly) {
    h.set_tags({3, 0x4005, 5, 0x8005, 3, 5, 5});
    uint16_t first = 9, last = 9;
    ASSERT_EQ(tag_find_run(5, &first, &last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    ASSERT_EQ(tag_find_run(3, &first, &last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(tag_find_run(7, &first, &last), ST_FAIL);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

TEST_F(TagRun, FindRunStopsAtTheBufferEnd) {
    h.set_tag(LIM_STITCHES - 2, 6);
    h.set_tag(LIM_STITCHES - 1, 6);
    h.set_word(PW_STITCH_COUNT, 30000);
    uint16_t first = 0, last = 0;
    ASSERT_EQ(tag_find_run(6, &first, &last), 0);
    EXPECT_EQ(first, LIM_STITCHES - 2);
    EXPECT_EQ(last, LIM_STITCHES - 1);
}

TEST_F(TagRun, BodyRangeLeavesOutTheTacks) {
    struct Case {
        std::vector<uint16_t> tags;
        int16_t status;
        uint16_t first, last;
    } cases[] = {
        {{1, 0x4002, 0x4002, 2, 2, 0x8002, 3}, 0, 3, 4},
        {{0x4002, 0x4002}, ST_FAIL, 0, 0},
        {{1, 2, 2, 2}, 0, 1, 3},
        {{0x4002, 2, 0x8002, 0x8002}, 0, 1, 1},
        {{2, 0xC002, 2}, 0, 0, 0},  // both flag bits: not a start tack
        {{0x4002, 0x8002}, ST_FAIL, 0, 0},  // tacks but no body
        {{1, 3}, ST_FAIL, 0, 0},
    };
    for (const Case& c : cases) {
        h.set_tags(c.tags);
        uint16_t first = 0, last = 0;
        ASSERT_EQ(elem_body_range(2, &first, &last), c.status) << c.tags.size();
        if (c.status != 0) continue;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// ---- lookups along the element list ----------------------------------------

const std::vector<uint8_t> kParams = {1, FC_PARAMS, 0, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kTackStart = {1, FC_TACK_START, 2, 3};
const std::vector<uint8_t> kTackEnd = {1, FC_TACK_END, 2, 3};
const std::vector<uint8_t> kValue = {1, FC_VALUE, 5};
std::vector<uint8_t> line(int16_t dx) { return point_rec(0xC0 | EK_LINE, 0, 0, 30, dx, 0); }
std::vector<uint8_t> curve(uint8_t kind, uint8_t marker) { return point_rec(0xC0 | kind, marker, 0, 30, 10, 10); }

struct TagList : TagTable {
    void lay_list(const std::vector<std::vector<uint8_t>>& recs) { link_records(h, recs); }
};

TEST_F(TagList, NextWithStitchesStepsOverRecordsWithoutStitches) {
    lay_list({kParams, kValue, curve(EK_ARC, 1), curve(EK_ARC, 0), kTackEnd, kTackStart, line(5), kParams});
    struct Case {
        uint16_t from;
        int16_t status;
        uint16_t slot;
    } cases[] = {{1, 0, 2}, {2, 0, 2}, {3, 0, 3}, {4, 0, 7}, {7, 0, 7}, {8, ST_FAIL, 0xFFFF}, {0xFFFF, ST_FAIL, 0xFFFF}};
    for (const Case& c : cases) {
        uint16_t slot = c.from;
        EXPECT_EQ(elem_next_with_stitches(&slot), c.status) << c.from;
        EXPECT_EQ(slot, c.slot) << c.from;
    }
}

TEST_F(TagList, PrevWithStitchesWalksBackToTheHead) {
    lay_list({kParams, kValue, curve(EK_CIRCLE, 1), curve(EK_CIRCLE, 0), kTackEnd, kTackStart, line(5)});
    struct Case {
        uint16_t from, slot;
    } cases[] = {{6, 3}, {4, 3}, {1, 0}, {7, 7}, {2, 2}, {0, 0}};
    for (const Case& c : cases) {
        uint16_t slot = c.from;
        EXPECT_EQ(elem_prev_with_stitches(&slot), 0) << c.from;
        EXPECT_EQ(slot, c.slot) << c.from;
    }
}

TEST_F(TagList, WalksStopOnABrokenList) {
    lay_list({kParams, kParams, kParams});
    h.set_record(9, kParams);  // in no list: no predecessor
    uint16_t slot = 9;
    EXPECT_EQ(elem_prev_with_stitches(&slot), 0);  // ends as at the head
    EXPECT_EQ(slot, 0);
    link_set_next(3, 1);  // 1 -> 2 -> 3 -> 1 ..., cut off from the head
    link_set_next(0, (int16_t)LINK_END);
    slot = 1;
    EXPECT_EQ(elem_next_with_stitches(&slot), ST_FAIL);
    EXPECT_EQ(slot, 0xFFFF);
    slot = 2;
    EXPECT_EQ(elem_prev_with_stitches(&slot), 0);  // 2 <- 1 <- 3 <- 2 never reaches the head
    EXPECT_EQ(slot, 0);
    link_set_next(3, 0);  // a free entry in the chain
    slot = 1;
    EXPECT_EQ(elem_next_with_stitches(&slot), ST_FAIL);
}

// A line A (slot 1), a '$' record, a tacked line B (slot 3) and the end
// record, with the tags a rebuild gives them: A's stitches name the head,
// B's name A, the end stitch names B.
struct TagPattern : TagList {
    void SetUp() override {
        TagList::SetUp();
        lay_list({line(30), kTackStart, line(20), end_rec()});
        h.set_tags({0, 0, 0, 0x4001, 0x4001, 1, 1, 0x8001, 3});
    }
};

TEST_F(TagPattern, StitchRangeOfEachElement) {
    struct Case {
        uint16_t slot, first, last;
    } cases[] = {{1, 0, 2}, {2, 3, 7}, {3, 3, 7}, {4, 8, 8}};
    for (const Case& c : cases) {
        uint16_t first = 0, last = 0;
        ASSERT_EQ(elem_stitch_range(c.slot, &first, &last), 0) << c.slot;
        EXPECT_EQ(first, c.first) << c.slot;
        EXPECT_EQ(last, c.last) << c.slot;
    }
    uint16_t first = 0, last = 0;
    ASSERT_EQ(elem_stitch_run_before(1, &first, &last), 0);
    EXPECT_EQ(last, 2);
    ASSERT_EQ(elem_body_range(1, &first, &last), 0);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 6);
}

TEST_F(TagPattern, StitchRangeFailures) {
    uint16_t first = 0xEEEE, last = 0xEEEE;
    // The head's stitches start the table: no stitch before them, so the
    // run search fails and answers (0, 0).
    EXPECT_EQ(elem_stitch_run_before(0, &first, &last), ST_FAIL);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    h.set_word(PW_STITCH_COUNT, 0);  // no stitches at all
    EXPECT_EQ(elem_stitch_run_before(1, &first, &last), ST_FAIL);
    EXPECT_EQ(elem_stitch_range(1, &first, &last), ST_FAIL);
    EXPECT_EQ(elem_stitch_range(4, &first, &last), ST_FAIL);
    link_set_next(2, (int16_t)LINK_UNLINKED);
    h.set_word(PW_STITCH_COUNT, 9);
    EXPECT_EQ(elem_stitch_range(2, &first, &last), ST_FAIL);
}

TEST_F(TagList, StitchLookupsAreBoundedOnACycle) {
    element_capacity = 50;
    lay_list({kParams, kParams});
    link_set_next(2, 1);
    uint16_t first = 0, last = 0;
    EXPECT_EQ(elem_stitch_range(1, &first, &last), ST_FAIL);
    lay_list({curve(EK_SPLINE, 1), curve(EK_SPLINE, 1)});
    link_set_next(2, 1);
    h.set_word(PW_STITCH_COUNT, 0);
    EXPECT_EQ(elem_stitch_run_before(1, &first, &last), ST_FAIL);
    EXPECT_EQ(elem_stitch_range(1, &first, &last), ST_FAIL);
}

TEST_F(TagList, CurrentTagFollowsTheElements) {
    lay_list({line(5), kTackStart, line(6)});
    tag_set_current(1);
    tag_current_next();
    EXPECT_EQ(tag_current(), 3);
    tag_current_prev();
    EXPECT_EQ(tag_current(), 1);
    tag_set_current(3);
    tag_current_next();  // past the end
    EXPECT_EQ(tag_current(), 0xFFFF);
    tag_current_next();
    EXPECT_EQ(tag_current(), 0xFFFF);
    tag_set_current(0);
    tag_current_prev();
    EXPECT_EQ(tag_current(), 0);
    tag_set_current(1);
    tagging_flags = TAGGING_ACTIVE | TAGGING_SUSPENDED;
    tag_current_next();
    tagging_flags = TAGGING_ACTIVE;
    EXPECT_EQ(tag_current(), 1);
}

TEST_F(TagList, CurrentTagStaysWhenTheStepFails) {
    // A parameter record of a code nothing writes cannot be loaded, so the
    // step back over it fails; the tag must stay a slot, not become -31.
    const std::vector<uint8_t> code8 = {1, 0x28, 0, 0, 0, 0, 0, 0};
    lay_list({line(5), code8, line(6)});
    tag_set_current(3);
    tag_current_prev();
    EXPECT_EQ(tag_current(), 3);
    link_set_next(1, 4999);  // a link beyond the capacity
    element_capacity = 100;
    tag_set_current(1);
    tag_current_next();
    EXPECT_EQ(tag_current(), 1);
}

}  // namespace
