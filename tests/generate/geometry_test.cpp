// Point-list geometry: offsets, closing corners, offset polylines, sums,
// reversal, backups and the turn check, with values worked out by hand.
#include "generate/geometry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pattern/link.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

using Pts = std::vector<std::pair<int16_t, int16_t>>;

class GeometryTest : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override {
        attach(h);
        for (auto& m : corner_marks) m = 0;
    }
    // Entry 0 is the start point (0, 0); the vectors follow.  Returns n.
    int16_t load(const Pts& vectors) {
        pt_set(0, 0, 0);
        for (size_t k = 0; k < vectors.size(); k++) pt_set((int)k + 1, vectors[k].first, vectors[k].second);
        return (int16_t)(vectors.size() + 1);
    }
    Pts vectors(int16_t n) {
        Pts out;
        for (int k = 1; k < n; k++) out.push_back({pt_x(k), pt_y(k)});
        return out;
    }
};

struct PerpCase {
    int16_t d, dx, dy;
    int16_t x, y;        // geo_perp_offset
    int16_t end_x, end_y;  // geo_perp_offset_end
};

TEST_F(GeometryTest, PerpendicularOffsetsTurnAQuarterAndTruncate) {
    const PerpCase cases[] = {
        {5, 10, 0, 0, -5, 10, -5},    // right-hand side of an eastward vector
        {5, 0, 10, 5, 0, 5, 10},
        {5, -10, 0, 0, 5, -10, 5},
        {5, 0, -10, -5, 0, -5, -10},
        {-5, 10, 0, 0, 5, 10, 5},     // negative distance: the other side
        {2, 3, 4, 1, -1, 4, 2},       // 1.6, -1.2
        {-2, 3, 4, -1, 1, 1, 5},      // end: trunc(-1.6 + 3) = 1, not -1 + 3
        {2, -3, 4, 1, 1, -1, 5},      // end: trunc(1.6 - 3) = -1, not 1 - 3
        {2, -3, -4, -1, 1, -4, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d << " (" << c.dx << ", " << c.dy << ")");
        ASSERT_EQ(geo_perp_offset(c.d, c.dx, c.dy), 0);
        EXPECT_EQ(offset_x, c.x);
        EXPECT_EQ(offset_y, c.y);
        ASSERT_EQ(geo_perp_offset_end(c.d, c.dx, c.dy), 0);
        EXPECT_EQ(offset_x, c.end_x);
        EXPECT_EQ(offset_y, c.end_y);
    }
    float ox = 0, oy = 0;
    ASSERT_EQ(geo_perp_offset_f(2, 3, 4, &ox, &oy), 0);
    EXPECT_EQ(ox, 1.6f);
    EXPECT_EQ(oy, -1.2f);
}

TEST_F(GeometryTest, ZeroVectorHasNoOffsetAndTouchesNothing) {
    offset_x = 77;
    offset_y = -77;
    EXPECT_EQ(geo_perp_offset(5, 0, 0), ST_FAIL);
    EXPECT_EQ(geo_perp_offset_end(5, 0, 0), ST_FAIL);
    EXPECT_EQ(offset_x, 77);
    EXPECT_EQ(offset_y, -77);
    float ox = 9, oy = 9;
    EXPECT_EQ(geo_perp_offset_f(5, 0, 0, &ox, &oy), ST_FAIL);
    EXPECT_EQ(ox, 9);
    EXPECT_EQ(oy, 9);
}

struct CornerCase {
    const char* name;
    Pts shape;
    int16_t x, y;
};

TEST_F(GeometryTest, ClosingCornerEveryCase) {
    const CornerCase cases[] = {
        // L vertical, F not: x from L's offset, y on F's offset line.
        {"square ccw", {{10, 0}, {0, 10}, {-10, 0}, {0, -10}}, -2, -2},
        // F vertical, L not: x from F's offset, y on L's offset line.
        {"square cw", {{0, 10}, {10, 0}, {0, -10}, {-10, 0}}, 2, 2},
        // Both vertical: the start sits inside a vertical side.
        {"both vertical", {{0, 10}, {5, 0}, {0, -20}, {-5, 0}, {0, 10}}, 2, 0},
        // Both vertical, opposite ways: the side of L decides.
        {"doubling back", {{0, 10}, {5, 0}, {-5, 0}, {0, -10}}, -2, 0},
        // Equal slopes: F's own offset.
        {"parallel", {{10, 0}, {0, 10}, {-20, 0}, {0, -10}, {10, 0}}, 0, -2},
        // General mitre: y = -2 meets the offset line of (-5, -10) at x = -3.24.
        {"triangle", {{10, 0}, {-5, 10}, {-5, -10}}, -3, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t n = load(c.shape);
        ASSERT_EQ(geo_offset_closing_corner(2, n), 0);
        EXPECT_EQ(offset_x, c.x);
        EXPECT_EQ(offset_y, c.y);
    }
}

TEST_F(GeometryTest, ClosingCornerSkipsZeroFirstAndLastVectors) {
    int16_t n = load({{0, 0}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}});
    ASSERT_EQ(geo_offset_closing_corner(2, n), 0);
    EXPECT_EQ(offset_x, -2);
    EXPECT_EQ(offset_y, -2);
    n = load({{10, 0}, {0, 10}, {-10, 0}, {0, -10}, {0, 0}, {0, 0}});
    offset_x = offset_y = 0;
    ASSERT_EQ(geo_offset_closing_corner(2, n), 0);
    EXPECT_EQ(offset_x, -2);
    EXPECT_EQ(offset_y, -2);
}

TEST_F(GeometryTest, ClosedSquareOffsetFromItsCorner) {
    int16_t n = load({{10, 0}, {0, 10}, {-10, 0}, {0, -10}});
    ASSERT_EQ(geo_offset_closing_corner(2, n), 0);
    ASSERT_EQ(geo_offset_polyline(2, n, offset_x, offset_y), 0);
    // The last vector ends at the end vertex's own offset (-2, 0), not at the
    // start corner: the callers close the shape themselves.
    EXPECT_EQ(vectors(n), (Pts{{14, 0}, {0, 14}, {-14, 0}, {0, -12}}));
}

struct PolyCase {
    const char* name;
    Pts shape;
    int16_t d, x0, y0;
    Pts out;
};

TEST_F(GeometryTest, OpenPolylineOffsets) {
    const PolyCase cases[] = {
        {"right angle", {{10, 0}, {0, 10}}, 2, 0, -2, {{12, 0}, {0, 12}}},
        {"other side", {{10, 0}, {0, 10}}, -2, 0, 2, {{8, 0}, {0, 8}}},
        // Mitre at x = 0.83, truncated to 0; the end takes (1.41, -1.41).
        {"diagonal", {{10, 0}, {10, 10}}, 2, 0, -2, {{10, 0}, {11, 11}}},
        {"straight on", {{10, 0}, {10, 0}}, 2, 0, -2, {{10, 0}, {10, 0}}},
        {"single vector", {{10, 0}}, 2, 0, -2, {{10, 0}}},
        // Both vertical: the inner vertex on A's side, the end on the last
        // vector's own side.
        {"vertical double back", {{0, 10}, {0, -10}}, 2, 2, 0, {{0, 10}, {-4, -10}}},
        // Zero last vector: the end vertex follows the vector before it.
        {"zero last", {{10, 0}, {0, 10}, {0, 0}}, 2, 0, -2, {{12, 0}, {0, 12}, {0, 0}}},
        // Zero first vector: (x0, y0) stands in for its offset.
        {"zero first", {{0, 0}, {10, 0}}, 2, 0, -2, {{0, 0}, {10, 0}}},
        // Vertical stand-in after a steep vector: y is taken on the steep
        // offset line at the untruncated x (9.49 -> y -3.16), not at x = 9.
        {"steep, zero last", {{10, 30}, {0, 0}}, 10, 9, -3, {{10, 30}, {0, 0}}},
        // Nearly doubling back, slopes one float step apart: the mitre lies
        // 4.2e9 away, beyond any 32-bit integer, and counts as (0, 0); the
        // end takes B's own offset (-199.008, 19.896).
        {"far mitre", {{1278, 12783}, {-1279, -12793}}, 200, 199, -19, {{1079, 12802}, {-1478, -12774}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t n = load(c.shape);
        ASSERT_EQ(geo_offset_polyline(c.d, n, c.x0, c.y0), 0);
        EXPECT_EQ(vectors(n), c.out);
        EXPECT_EQ(pt_x(0), 0);
        EXPECT_EQ(pt_y(0), 0);
    }
}

TEST_F(GeometryTest, MarkedOffsetMitresOnlyAtMarkedCorners) {
    const Pts shape = {{10, 0}, {0, 10}};
    int16_t n = load(shape);
    ASSERT_EQ(geo_offset_polyline_marked(2, n), 0);
    // Ordinary vertex: the mitre (2, -2) brought back to length 2 -> (1, -1).
    EXPECT_EQ(vectors(n), (Pts{{11, 1}, {1, 11}}));
    for (int k = 0; k < n; k++) {
        EXPECT_EQ(point_backup[k].x, k == 0 ? 0 : shape[k - 1].first);
        EXPECT_EQ(point_backup[k].y, k == 0 ? 0 : shape[k - 1].second);
    }

    n = load(shape);
    corner_marks[1] = 1;
    ASSERT_EQ(geo_offset_polyline_marked(2, n), 0);
    EXPECT_EQ(vectors(n), (Pts{{12, 0}, {0, 12}}));
}

TEST_F(GeometryTest, MarkedOffsetStartsFromFirstNonZeroVector) {
    int16_t n = load({{0, 0}, {10, 0}, {0, 10}});
    corner_marks[2] = 1;
    ASSERT_EQ(geo_offset_polyline_marked(2, n), 0);
    EXPECT_EQ(vectors(n), (Pts{{0, 0}, {12, 0}, {0, 12}}));
}

TEST_F(GeometryTest, AllZeroShapeIsRefusedUntouched) {
    int16_t n = load({{0, 0}, {0, 0}, {0, 0}});
    offset_x = 5;
    offset_y = 6;
    EXPECT_EQ(geo_offset_closing_corner(2, n), ST_BAD_DIRECTION);
    EXPECT_EQ(offset_x, 5);
    EXPECT_EQ(offset_y, 6);
    EXPECT_EQ(geo_offset_polyline(2, n, 1, 1), ST_BAD_DIRECTION);
    EXPECT_EQ(geo_offset_polyline_marked(2, n), ST_BAD_DIRECTION);
    EXPECT_EQ(vectors(n), (Pts{{0, 0}, {0, 0}, {0, 0}}));
    // No vector at all is no direction either.
    EXPECT_EQ(geo_offset_closing_corner(2, 1), ST_BAD_DIRECTION);
    EXPECT_EQ(geo_offset_polyline(2, 0, 0, 0), ST_BAD_DIRECTION);
}

TEST_F(GeometryTest, FirstVectorCheck) {
    load({{0, 0}, {5, 0}});
    EXPECT_EQ(geo_check_first_vector(), ST_BAD_DIRECTION);
    load({{0, 1}});
    EXPECT_EQ(geo_check_first_vector(), 0);
}

TEST_F(GeometryTest, SumsWrapInSixteenBits) {
    int16_t n = load({{30000, -30000}, {10000, -10000}, {1, 2}});
    EXPECT_EQ(geo_points_sum_x(n), (int16_t)(40001 - 65536));
    EXPECT_EQ(geo_points_sum_y(n), (int16_t)(65536 - 39998));
    EXPECT_EQ(geo_points_sum_x(2), 30000);
    uint16_t x = 9, y = 9;
    EXPECT_EQ(geo_points_sum_range(1, 2, &x, &y), 0);
    EXPECT_EQ(x, 40000);
    EXPECT_EQ(y, 65536 - 40000);
    EXPECT_EQ(geo_points_sum_range(3, 3, &x, &y), 0);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(geo_points_sum_range(3, 2, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(GeometryTest, ReversalWalksThePolylineBackwards) {
    int16_t n = load({{1, 0}, {0, 2}, {3, 3}});
    pt_set(0, 7, 8);
    ASSERT_EQ(geo_points_reverse(n), 0);
    EXPECT_EQ(vectors(n), (Pts{{-3, -3}, {0, -2}, {-1, 0}}));
    EXPECT_EQ(pt_x(0), 7);
    EXPECT_EQ(pt_y(0), 8);

    n = load({{1, 0}, {-32768, 5}});
    ASSERT_EQ(geo_points_reverse(n), 0);
    EXPECT_EQ(vectors(n), (Pts{{-32768, -5}, {-1, 0}}));
}

TEST_F(GeometryTest, MarksReverseAndRenumber) {
    const std::vector<uint16_t> before = {0, 1, 2, 0, 0, 0}, after = {0, 0, 0, 1, 2, 0};
    for (size_t k = 0; k < before.size(); k++) corner_marks[k] = before[k];
    corner_marks[6] = 9;  // beyond n: left alone
    ASSERT_EQ(geo_marks_reverse(6), 0);
    for (size_t k = 0; k < after.size(); k++) EXPECT_EQ(corner_marks[k], after[k]) << k;
    EXPECT_EQ(corner_marks[6], 9);

    const uint16_t odd[] = {0, 1, 0, 2, 0};
    for (int k = 0; k < 5; k++) corner_marks[k] = odd[k];
    ASSERT_EQ(geo_marks_reverse(5), 0);
    for (int k = 0; k < 5; k++) EXPECT_EQ(corner_marks[k], odd[k]) << k;
}

TEST_F(GeometryTest, BackupsRoundTripAndStayApart) {
    int16_t n = load({{1, 2}, {3, 4}, {5, 6}});
    ASSERT_EQ(geo_points_save(n), 0);
    load({{-1, -2}, {-3, -4}, {-5, -6}});
    ASSERT_EQ(geo_points_save_alt(n), 0);
    load({{9, 9}, {9, 9}, {9, 9}});
    ASSERT_EQ(geo_points_restore(3), 0);  // entries 0..2 only
    EXPECT_EQ(vectors(n), (Pts{{1, 2}, {3, 4}, {9, 9}}));
    ASSERT_EQ(geo_points_restore_alt(n), 0);
    EXPECT_EQ(vectors(n), (Pts{{-1, -2}, {-3, -4}, {-5, -6}}));
    EXPECT_EQ(geo_points_restore(0), 0);
    EXPECT_EQ(vectors(n), (Pts{{-1, -2}, {-3, -4}, {-5, -6}}));
}

struct TurnCase {
    const char* name;
    Pts shape;
    uint16_t mark;  // corner mark of vertex 1
    int16_t result;
};

TEST_F(GeometryTest, TurnCheck) {
    const TurnCase cases[] = {
        {"quarter turn", {{10, 0}, {0, 10}}, 0, 0},
        {"beyond a quarter", {{10, 0}, {-1, 10}}, 0, ST_CORRUPT},
        {"sharp, ordinary", {{10, 0}, {-10, 1}}, 0, ST_CORRUPT},
        {"sharp, marked", {{10, 0}, {-10, 1}}, 1, 0},
        {"reversal, marked", {{10, 0}, {-10, 0}}, 1, ST_CORRUPT},
        {"zero vector", {{10, 0}, {0, 0}}, 0, ST_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t n = load(c.shape);
        corner_marks[1] = c.mark;
        EXPECT_EQ(geo_check_turns(n), c.result);
    }
}

// The list holds 301 entries: a full list works, one more is refused before
// anything is read or written.
TEST_F(GeometryTest, CountsAtAndBeyondTheListSize) {
    for (int k = 0; k < LIM_POINTS; k++) pt_set(k, (int16_t)k, (int16_t)-k);
    pt_set(0, 0, 0);
    ASSERT_EQ(geo_points_save(LIM_POINTS), 0);
    EXPECT_EQ(point_backup[300].x, 300);
    ASSERT_EQ(geo_points_reverse(LIM_POINTS), 0);
    EXPECT_EQ(pt_x(1), -300);
    EXPECT_EQ(pt_y(1), 300);
    EXPECT_EQ(pt_x(300), -1);
    ASSERT_EQ(geo_points_restore(LIM_POINTS), 0);
    EXPECT_EQ(pt_x(300), 300);
    uint16_t x, y;
    EXPECT_EQ(geo_points_sum_range(0, 300, &x, &y), 0);
    EXPECT_EQ(x, 45150);

    const int16_t over = LIM_POINTS + 1;
    EXPECT_EQ(geo_points_save(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_restore(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_save_alt(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_restore_alt(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_reverse(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_marks_reverse(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_sum_x(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_sum_y(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_sum_range(0, 301, &x, &y), ST_POINTS_FULL);
    EXPECT_EQ(geo_points_sum_range(-1, 3, &x, &y), ST_POINTS_FULL);
    EXPECT_EQ(geo_offset_closing_corner(2, over), ST_POINTS_FULL);
    EXPECT_EQ(geo_offset_polyline(2, over, 0, 0), ST_POINTS_FULL);
    EXPECT_EQ(geo_offset_polyline_marked(2, over), ST_POINTS_FULL);
    EXPECT_EQ(geo_check_turns(over), ST_POINTS_FULL);
    EXPECT_EQ(geo_offset_polyline(2, INT16_MAX, 0, 0), ST_POINTS_FULL);
    EXPECT_EQ(pt_x(300), 300);
    EXPECT_EQ(pt_x(1), 1);
}

TEST_F(GeometryTest, FullListOffsets) {
    // 300 eastward vectors: every vertex moves by (0, -2); the last one ends
    // on the end vertex's offset.
    pt_set(0, 0, 0);
    for (int k = 1; k < LIM_POINTS; k++) pt_set(k, 1, 0);
    ASSERT_EQ(geo_offset_polyline(2, LIM_POINTS, 0, -2), 0);
    for (int k = 1; k < LIM_POINTS; k++) {
        EXPECT_EQ(pt_x(k), 1) << k;
        EXPECT_EQ(pt_y(k), 0) << k;
    }
}

// Polyline stitching: records of slots 1..3 and the end record, linked in
// slot order, with tagging on.
class GeometrySegmentsTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        h.set_elements({point_rec(0xC0 | EK_POLYLINE, EA_MARK_NEXT, 0x20, 5, 10, 0),
                        point_rec(0xC0 | EK_POLYLINE, EA_MARK_NEXT, 0x20, 5, 0, 6),
                        point_rec(0xC0 | EK_POLYLINE, EA_MARK_LAST, 0x20, 5, -3, -4), end_rec()});
        link_slots_in_order(4);
        tagging_flags = TAGGING_ACTIVE;
        tag_set_current(1);
    }
    void TearDown() override { tagging_flags = 0; }
};

TEST_F(GeometrySegmentsTest, EachVectorDividedOnItsOwnAndTaggedByItsRecord) {
    int16_t n = load({{10, 0}, {0, 6}, {-3, -4}});
    ASSERT_EQ(gen_polyline_segments(5, n, 3, 0x20, 1, 1), 7);
    using S = HostBuffers::Stitch;
    EXPECT_EQ(h.stitch(3), (S{0x21, 0, 5, 0}));
    EXPECT_EQ(h.stitch(4), (S{0x21, 0, 5, 0}));
    EXPECT_EQ(h.stitch(5), (S{0x21, 0, 0, 6}));
    EXPECT_EQ(h.stitch(6), (S{0x21, 0, -3, -4}));
    EXPECT_EQ(h.tag(3), 1);
    EXPECT_EQ(h.tag(4), 1);
    EXPECT_EQ(h.tag(5), 2);
    EXPECT_EQ(h.tag(6), 3);
    EXPECT_EQ(tag_current(), 3);  // stepped back onto the last point record
}

TEST_F(GeometrySegmentsTest, WithoutMarkTheTagStays) {
    int16_t n = load({{10, 0}, {0, 6}});
    ASSERT_EQ(gen_polyline_segments(5, n, 0, 0, 1, 0), 3);
    EXPECT_EQ(h.tag(2), 1);
    EXPECT_EQ(tag_current(), 1);
}

TEST_F(GeometrySegmentsTest, ZeroFirstVectorAtTheTableStartIsNoFailure) {
    int16_t n = load({{0, 0}, {10, 0}});
    ASSERT_EQ(gen_polyline_segments(5, n, 0, 0, 1, 1), 2);
    EXPECT_EQ(h.tag(0), 2);  // the stitches belong to the second record
    EXPECT_EQ(tag_current(), 2);
}

TEST_F(GeometrySegmentsTest, ErrorsComeBackAfterEarlierSegments) {
    // 5000 steps of pitch 1 overflow the step table.
    int16_t n = load({{10, 0}, {5000, 0}});
    EXPECT_EQ(gen_polyline_segments(1, n, 0, 0, 1, 1), ST_STEPS_FULL);
    EXPECT_EQ(h.stitch(9).dx, 1);
    // Two steps from the last stitch slot: the second finds the table full.
    n = load({{10, 0}});
    EXPECT_EQ(gen_polyline_segments(5, n, LIM_STITCHES - 1, 0, 1, 0), ST_STITCHES_FULL);
    EXPECT_EQ(h.stitch(LIM_STITCHES - 1).dx, 5);
}

TEST_F(GeometrySegmentsTest, CountsOutsideTheListAreRefused) {
    EXPECT_EQ(gen_polyline_segments(5, LIM_POINTS + 1, 0, 0, 1, 1), ST_POINTS_FULL);
    EXPECT_EQ(gen_polyline_segments(5, 1, 0, 0, 1, 1), ST_CORRUPT);
    EXPECT_EQ(tag_current(), 1);
    EXPECT_EQ(h.stitch(0).code, 0);
}

}  // namespace
