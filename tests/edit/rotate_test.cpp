// Rotation, scaling and centres through the exports, on small patterns whose
// records are worked out by hand; every successful call is also checked to
// leave records that regenerate to the stitches it returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/le.h"
#include "support/edit_view.h"
#include "support/host_buffers.h"
#include "support/rollback.h"

namespace {

std::vector<uint8_t> line_rec(int16_t dx, int16_t dy, uint8_t pitch = 10) { return point_rec(0xC8, 0, 0, pitch, dx, dy); }

struct Rotation {
    const char* name;
    Records in;
    uint16_t angle, side;
    int16_t cx, cy;
    Records out;
};

class RotateKeepOrigin : public ::testing::TestWithParam<Rotation> {};

TEST_P(RotateKeepOrigin, RecordsByHand) {
    const Rotation& c = GetParam();
    HostBuffers h;
    h.set_elements(c.in);
    h.set_word(PW_ANGLE, c.angle);
    h.set_word(PW_SIDE, c.side);
    h.set_word(PW_CENTRE_X, (uint16_t)c.cx);
    h.set_word(PW_CENTRE_Y, (uint16_t)c.cy);
    ASSERT_EQ(call_export(pdhrotate, h), 0);
    EXPECT_EQ(records_of(h), c.out);
    EXPECT_TRUE(regenerates_alike(h));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotateKeepOrigin,
    ::testing::Values(
        // The leading feed is re-aimed from the origin; the origin stays.
        Rotation{"QuarterTurn", {feed_rec(100, 0), line_rec(100, 0), end_rec()}, 900, 0, 0, 0,
                 {feed_rec(0, 100), line_rec(0, 100), end_rec()}},
        Rotation{"QuarterTurnOtherWay", {feed_rec(100, 0), line_rec(100, 0), end_rec()}, 900, 1, 0, 0,
                 {feed_rec(0, -100), line_rec(0, -100), end_rec()}},
        // No leading feed, a centre off the origin: a feed to the rotated
        // start comes first.
        Rotation{"FeedInsertedBeforeStart", {line_rec(100, 0), end_rec()}, 1800, 0, 50, 0,
                 {feed_rec(100, 0), line_rec(-100, 0), end_rec()}},
        // The rotated start falls where the last leading feed began.
        Rotation{"LastLeadingFeedDisappears", {feed_rec(100, 0), line_rec(100, 0), end_rec()}, 1800, 0, 50, 0,
                 {line_rec(-100, 0), end_rec()}},
        // A return mark inside the leading run keeps its place.
        Rotation{"ReturnMarkInLeadingRun", {feed_rec(50, 0), func_rec(6), feed_rec(50, 0), line_rec(100, 0), end_rec()},
                 900, 0, 0, 0, {feed_rec(50, 0), func_rec(6), feed_rec(-50, 100), line_rec(0, 100), end_rec()}},
        // A closed pattern gets its return feed made again at its new end.
        Rotation{"ClosedPattern",
                 {line_rec(100, 0), line_rec(0, 100), func_rec(SC_SEAM_END), feed_rec(-100, -100), end_rec()}, 900, 0,
                 0, 0, {line_rec(0, 100), line_rec(-100, 0), func_rec(SC_SEAM_END), feed_rec(100, -100), end_rec()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RotateWithOrigin, OriginTurnsWithThePattern) {
    HostBuffers h;
    h.set_elements({line_rec(100, 0), end_rec()});
    h.set_word(PW_ANGLE, 1800);
    h.set_word(PW_CENTRE_X, 50);
    ASSERT_EQ(call_export(pgx_rotate, h), 0);
    // Seen from the rotated origin (100, 0), the line runs back to (0, 0).
    EXPECT_EQ(records_of(h), (Records{line_rec(-100, 0), end_rec()}));
    EXPECT_EQ(load_i16(&h.points[4]), 100);   // entry 1: new place of the origin
    EXPECT_EQ(load_i16(&h.points[6]), 0);
    EXPECT_EQ(load_i16(&h.points[8]), -100);  // entry 2: change of the end position
    EXPECT_EQ(load_i16(&h.points[10]), 0);
    EXPECT_TRUE(regenerates_alike(h));
}

TEST(Rotate, AngleChecks) {
    for (auto [angle, expected] : {std::pair<uint16_t, int16_t>{0, 53}, {1801, 52}, {0xFFFF, 53}}) {
        for (Export fn : {pdhrotate, pgx_rotate}) {
            HostBuffers h;
            h.set_elements({line_rec(100, 0), end_rec()});
            h.set_word(PW_ANGLE, angle);
            const auto before = h.elements;
            EXPECT_EQ(call_export(fn, h), expected) << angle;
            EXPECT_EQ(h.elements, before);
        }
    }
}

TEST(Rotate, PointLeavingTheRangeChangesNothing) {
    HostBuffers h;
    h.set_elements({feed_rec(30000, 0), feed_rec(0, 30000), line_rec(10, 0), end_rec()});
    h.set_word(PW_ANGLE, 450);  // (30000, 30000) would go to (0, 42426)
    const HostBuffers before = h;
    EXPECT_EQ(call_export(pdhrotate, h), API_FAILED);
    EXPECT_TRUE(rolled_back(before, h));
    EXPECT_EQ(h.word(PW_ANGLE), 450);
}

TEST(Rotate, TooManyRecordsForFreshSlots) {
    HostBuffers h;
    Records many;
    for (int i = 0; i < 2600; ++i) many.push_back(line_rec(1, 0));
    many.push_back(end_rec());
    h.set_elements(many);
    h.set_word(PW_ANGLE, 900);
    const HostBuffers before = h;
    EXPECT_EQ(call_export(pdhrotate, h), API_ELEMENTS_FULL);
    EXPECT_TRUE(rolled_back(before, h));
}

// ---- scaling -----------------------------------------------------------------

struct Scaling {
    const char* name;
    Export fn;
    Records in;
    uint16_t sx, sy;
    int16_t cx, cy;
    Records out;
};

class Scale : public ::testing::TestWithParam<Scaling> {};

TEST_P(Scale, RecordsByHand) {
    const Scaling& c = GetParam();
    HostBuffers h;
    h.set_elements(c.in);
    h.set_word(PW_SCALE_X, c.sx);
    h.set_word(PW_SCALE_Y, c.sy);
    h.set_word(PW_CENTRE_X, (uint16_t)c.cx);
    h.set_word(PW_CENTRE_Y, (uint16_t)c.cy);
    ASSERT_EQ(call_export(c.fn, h), 0);
    EXPECT_EQ(records_of(h), c.out);
    EXPECT_TRUE(regenerates_alike(h));
}

const std::vector<uint8_t> arc_first = point_rec(0xD0, 1, 0, 10, 50, 50);
const std::vector<uint8_t> arc_last = point_rec(0xD0, 0, 0, 10, 50, -50);

INSTANTIATE_TEST_SUITE_P(
    Cases, Scale,
    ::testing::Values(
        // Keeping the pitch doubles the stitch count; rescaling it keeps it.
        Scaling{"KeepPitch", pgx_exppitch, {line_rec(100, 0), end_rec()}, 2000, 2000, 0, 0,
                {line_rec(200, 0), end_rec()}},
        Scaling{"RescalePitch", pgx_expcnt, {line_rec(100, 0), end_rec()}, 2000, 2000, 0, 0,
                {line_rec(200, 0, 20), end_rec()}},
        // Every record of an element takes the pitch of its first record.
        Scaling{"ArcRescaled", pgx_expcnt, {arc_first, arc_last, end_rec()}, 2000, 2000, 0, 0,
                {point_rec(0xD0, 1, 0, 20, 100, 100), point_rec(0xD0, 0, 0, 20, 100, -100), end_rec()}},
        // About a centre the origin moves: the first move starts from the
        // scaled origin (-100, 0).
        Scaling{"AboutCentre", pgx_exppitch, {feed_rec(100, 0), line_rec(100, 0), end_rec()}, 2000, 1000, 100, 0,
                {feed_rec(200, 0), line_rec(200, 0), end_rec()}},
        // A zero line has no length to scale its pitch by: it stays.
        Scaling{"ZeroLinePitchKept", pgx_expcnt, {line_rec(100, 0), line_rec(0, 0, 7), end_rec()}, 2000, 2000, 0, 0,
                {line_rec(200, 0, 20), line_rec(0, 0, 7), end_rec()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scale, PointListGivesOriginAndEndChange) {
    HostBuffers h;
    h.set_elements({feed_rec(100, 0), line_rec(100, 0), end_rec()});
    h.set_word(PW_SCALE_X, 2000);
    h.set_word(PW_SCALE_Y, 1000);
    h.set_word(PW_CENTRE_X, 100);
    ASSERT_EQ(call_export(pgx_exppitch, h), 0);
    // O = (-100, 0); the end went from (200, 0) to (300, 0) seen from O.
    EXPECT_EQ(load_i16(&h.points[4]), -100);
    EXPECT_EQ(load_i16(&h.points[8]), 100);  // new end (-100 + 400) - old end 200
}

TEST(Scale, RangeChecks) {
    for (auto [sx, sy, expected] : {std::tuple<uint16_t, uint16_t, int16_t>{99, 1000, 53},
                                    {1000, 99, 53},
                                    {10001, 1000, 52},
                                    {1000, 10001, 52},
                                    {10001, 99, 53}}) {
        for (Export fn : {pgx_expcnt, pgx_exppitch}) {
            HostBuffers h;
            h.set_elements({line_rec(100, 0), end_rec()});
            h.set_word(PW_SCALE_X, sx);
            h.set_word(PW_SCALE_Y, sy);
            const auto before = h.elements;
            EXPECT_EQ(call_export(fn, h), expected);
            EXPECT_EQ(h.elements, before);
        }
    }
}

TEST(Scale, OriginOutsideTheRangeChangesNothing) {
    HostBuffers h;
    h.set_elements({line_rec(100, 0), end_rec()});
    h.set_word(PW_SCALE_X, 10000);
    h.set_word(PW_SCALE_Y, 10000);
    h.set_word(PW_CENTRE_X, 4000);
    h.set_word(PW_CENTRE_Y, 4000);
    const HostBuffers before = h;
    EXPECT_EQ(call_export(pgx_exppitch, h), API_FAILED);
    EXPECT_TRUE(rolled_back(before, h));
}

// Multiple passes keep their step when scaled, so the element ends away from
// where the scaled pattern puts the next one: the feed after the code-2
// record absorbs the difference, and the next element starts at its scaled
// place.
TEST(Scale, FeedAfterMultiplePassesCorrected) {
    HostBuffers h;
    h.set_elements({point_rec(0xC8, 0x08, 0, 10, 100, 0), {1, 0x20, 10, 0, 2, 0, 0, 0}, func_rec(SC_SEAM_END),
                    feed_rec(0, 100), line_rec(50, 0), end_rec()});
    ASSERT_EQ(pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 20000),
              0);
    const auto position_before_last = [](const HostBuffers& b) {
        // The last line's first stitch is the last code-1 run's start.
        std::vector<HostBuffers::Stitch> st = b.stitch_table();
        int x = 0, y = 0, last_feed_end_x = 0, last_feed_end_y = 0;
        for (const auto& s : st) {
            const int code = s.code & 0x1F;
            if (code == 1 || code == 3 || code == 27) {
                x += s.dx;
                y += s.dy;
            }
            if (code == 27) {
                last_feed_end_x = x;
                last_feed_end_y = y;
            }
        }
        return std::pair<int, int>{last_feed_end_x, last_feed_end_y};
    };
    const auto [bx, by] = position_before_last(h);
    h.set_word(PW_SCALE_X, 2000);
    h.set_word(PW_SCALE_Y, 2000);
    ASSERT_EQ(call_export(pgx_exppitch, h), 0);
    const auto [ax, ay] = position_before_last(h);
    EXPECT_EQ(ax, 2 * bx);
    EXPECT_EQ(ay, 2 * by);
    EXPECT_TRUE(regenerates_alike(h));
}

// Offsets are expanded into explicit passes first, so the scaling acts on
// where the needle really goes: with the pitch rescaled every needle
// position doubles, the offset pass's included.
TEST(Scale, OffsetElementScaledWhereItIsSewn) {
    const std::vector<uint8_t> offset_line = point_rec(0xC8, 0x18, 0, 10, 100, 0);
    const std::vector<uint8_t> distance_10 = {1, 0x20, 10, 0, 0, 0, 0, 0};
    HostBuffers h;
    h.set_elements({line_rec(50, 0), offset_line, distance_10, feed_rec(0, 40), line_rec(30, 0), end_rec()});
    ASSERT_EQ(pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                           20000),
              0);
    const auto before = needle_positions(h);
    h.set_word(PW_SCALE_X, 2000);
    h.set_word(PW_SCALE_Y, 2000);
    ASSERT_EQ(call_export(pgx_expcnt, h), 0);
    const auto after = needle_positions(h);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, 2 * before[i].first) << i;
        EXPECT_EQ(after[i].second, 2 * before[i].second) << i;
    }
    EXPECT_TRUE(regenerates_alike(h));
}

// An offset free stitch has no pass geometry: its expansion fails, and so
// does the scaling, with everything as it came in.
TEST(Scale, UnexpandableOffsetFails) {
    HostBuffers h;
    h.set_elements({line_rec(50, 0), point_rec(0xC4, 0x18, 0, 0, 10, 0), {1, 0x20, 10, 0, 0, 0, 0, 0}, end_rec()});
    h.set_word(PW_SCALE_X, 2000);
    h.set_word(PW_SCALE_Y, 2000);
    const HostBuffers before = h;
    EXPECT_EQ(call_export(pgx_exppitch, h), API_FAILED);
    EXPECT_TRUE(rolled_back(before, h));
}

// ---- centres -----------------------------------------------------------------

TEST(Centre, SewingCentre) {
    HostBuffers h;
    h.set_elements({feed_rec(-10, 4), line_rec(31, 0), end_rec()});
    ASSERT_EQ(call_export(pdh_nuicen, h), 0);
    EXPECT_EQ((int16_t)h.word(PW_CENTRE_X), 21 - 16);  // max - trunc(31 / 2 + 0.5)
    EXPECT_EQ((int16_t)h.word(PW_CENTRE_Y), 4);
}

TEST(Centre, NoSewingStitch) {
    HostBuffers h;
    h.set_elements({feed_rec(-10, 4), end_rec()});
    h.set_word(PW_CENTRE_X, 7);
    EXPECT_EQ(call_export(pdh_nuicen, h), API_NO_STITCH);
    EXPECT_EQ(h.word(PW_CENTRE_X), 0);
    EXPECT_EQ(h.word(PW_CENTRE_Y), 0);
}

TEST(Centre, RangeCentreRelativeToItsStart) {
    HostBuffers h;
    h.set_elements({feed_rec(50, 0), line_rec(40, 20), end_rec()});
    const auto centre = [&](uint16_t from, uint16_t to) {
        EXPECT_EQ(pgx_sectioncen(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                 h.params.data(), from, to),
                  0);
        return std::pair<int16_t, int16_t>{(int16_t)h.word(PW_CENTRE_X), (int16_t)h.word(PW_CENTRE_Y)};
    };
    EXPECT_EQ(centre(3, 3), (std::pair<int16_t, int16_t>{0, 0}));
    // Stitch 0 is the feed (50, 0), then five stitches (8, 4).
    EXPECT_EQ(centre(0, 1), (std::pair<int16_t, int16_t>{50 - 25, 0}));
    EXPECT_EQ(centre(1, 5), (std::pair<int16_t, int16_t>{32 - 16, 16 - 8}));
    EXPECT_EQ(centre(1, 6), (std::pair<int16_t, int16_t>{40 - 20, 20 - 10}));
}

}  // namespace
