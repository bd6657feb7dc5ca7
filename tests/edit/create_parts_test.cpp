// The routines of the element creation inside an open transaction: the cut of
// a run and the point-record writer; and the executors no export reaches,
// against the exports they are twins of.
#include <gtest/gtest.h>

#include "edit/create.h"
#include "edit/edit_call.h"
#include "edit_fixture.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "pattern/link.h"

namespace {

class CreateParts : public EditFixture {};

// Stitches: 0..3 the line, 4 a free stitch carrying 3, 5..8 the second
// line, 9 the end.
const Records two_lines = {line_rec(40), free_rec(10, 0), value_rec(3), line_rec(40), end_rec()};

TEST_F(CreateParts, RangeClearCutsTheRunOutValuesIncluded) {
    begin(two_lines);
    keep_value_records = 255;
    uint16_t slot = 0xFFFF;
    ASSERT_EQ(edit_range_clear(2, 6, &slot), 0);
    EXPECT_EQ(keep_value_records, 0);
    // The first line's first half, then the second line's last three stitches.
    EXPECT_EQ(list(), (Records{line_rec(20), line_rec(30), end_rec()}));
    EXPECT_EQ(h.record(slot), line_rec(20));
}

TEST_F(CreateParts, RangeClearBeyondTheDataIsNotFound) {
    begin(two_lines);
    uint16_t slot = 0;
    EXPECT_EQ(edit_range_clear(2, 11, &slot), ST_NOT_FOUND);
}

TEST_F(CreateParts, PointsInsertWritesEntriesOneToNMinusOne) {
    begin(two_lines);
    for (int i = 1; i <= 3; ++i) pt_set(i, (int16_t)(10 * i), (int16_t)-i);
    decoded_element d{};
    d.kind = 1;
    d.type = EK_POLYLINE;
    d.pitch = 10;
    uint16_t pos = link_table[0], sx = 9, sy = 9;
    const uint16_t start = pos;
    EXPECT_EQ(edit_points_insert(&pos, 1, &d, &sx, &sy), ST_CORRUPT);
    EXPECT_EQ(pos, start);
    EXPECT_EQ(sx, 0);
    ASSERT_EQ(edit_points_insert(&pos, 3, &d, &sx, &sy), 0);
    EXPECT_EQ(sx, 30);
    EXPECT_EQ(sy, (uint16_t)-3);
    EXPECT_EQ(h.record(pos), point_rec(0xD8, 1, 0, 10, 20, -2));
    const Records got = list();
    EXPECT_EQ(got[1], point_rec(0xD8, 1, 0, 10, 10, -1));
    EXPECT_EQ(got[2], point_rec(0xD8, 1, 0, 10, 20, -2));
}

// Each twin leaves what its export leaves, and word 4 = word 14.
TEST(CreateTwins, DoWhatTheExportsDoAndSetTheCursor) {
    const Records pattern = {feed_rec(30, -20), line_rec(40), free_rec(10, 0), line_rec(40), end_rec()};
    const struct {
        EditExport exported;
        int16_t (*twin)();
        uint16_t word5;  // as the export's checks leave it
    } twins[] = {{pbmblmarc, exec_make_arc_alt, 1},
                 {pbmblmspl, exec_make_spline_alt, 2},
                 {pbmblmbat, exec_make_polyline_alt, 2},
                 {pbmblmfed, exec_make_feed_alt, 2}};
    for (const auto& t : twins) {
        EditCall a, b;
        for (EditCall* c : {&a, &b}) {
            c->load(pattern);
            c->entry1(20, 10);
            c->h.set_word(PW_RANGE_START, 2);
            c->h.set_word(PW_RANGE_END, 6);
            c->h.set_word(PW_PITCH, 10);
            c->h.set_word(PW_POINT_COUNT, 1);
        }
        ASSERT_EQ(a.run(t.exported), 0);
        HostBuffers& h = b.h;
        ASSERT_EQ(api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
        h.set_word(PW_POINT_COUNT, t.word5);
        h.set_word(PW_CURSOR, 0);
        EXPECT_EQ(api_leave(t.twin()), 0);
        EXPECT_EQ(b.records(), a.records());
        EXPECT_EQ(b.stitches(), a.stitches());
        EXPECT_EQ(h.word(PW_CURSOR), 2);
    }
}

}  // namespace
