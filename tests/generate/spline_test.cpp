// Spline stitching: the curve of a section, the point search, the walk with
// its tail rules, and the driver over sections with tags, zigzag and the
// trial run.  Straight cases are worked out by hand; curved ones are checked
// by the properties every section must keep.
#include "generate/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "generate/geometry.h"
#include "generate/pitch.h"
#include "pattern/link.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

using Pts = std::vector<std::pair<int, int>>;
using Stitch = HostBuffers::Stitch;

const uint16_t BEFORE = 1;  // the record before the spline's group
const float NaN = std::numeric_limits<float>::quiet_NaN();

class SplineTest : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override {
        attach(h);
        for (auto& m : corner_marks) m = 0;
        pending_value = 0;
        value_latched = 0;
        tagging_flags = TAGGING_ACTIVE;
        std::memset(step_table, 0, sizeof step_table);
    }
    void TearDown() override { tagging_flags = 0; }

    // Entry 0 is (0, 0), the vectors follow, word 5 = n.  Each vector also
    // gets a spline record: slot 1 is the record before the group, slots
    // 2..n the points, then the end record, all linked in slot order.
    int16_t load(const Pts& v, const std::vector<int>& corners = {}) {
        pt_set(0, 0, 0);
        const int n = (int)v.size() + 1;
        h.set_record(BEFORE, point_rec(0x80 | EK_LINE, 0, 0x20, 10, 0, 0));
        for (int k = 1; k < n; k++) {
            pt_set(k, (int16_t)v[k - 1].first, (int16_t)v[k - 1].second);
            const uint8_t marker = k == n - 1 ? EA_MARK_LAST : EA_MARK_NEXT;
            h.set_record(k + 1, point_rec(0xC0 | EK_SPLINE, marker, 0x20, 10, pt_x(k), pt_y(k)));
        }
        h.set_record(n + 1, end_rec());
        link_clear();
        for (int s = 0; s <= n; s++) link_table_put(s, (uint16_t)(s + 1));
        link_table_put(n + 1, LINK_END);
        for (size_t c = 0; c < corners.size(); c++) corner_marks[corners[c]] = (uint16_t)(c + 1);
        h.set_word(PW_POINT_COUNT, (uint16_t)n);
        tag_set_current(BEFORE);
        return (int16_t)n;
    }
    Pts steps(int count) const {
        Pts out;
        for (int i = 0; i < count; i++) out.push_back({step_table[i].dx, step_table[i].dy});
        return out;
    }
    std::vector<uint16_t> tags(int from, int to) const {
        std::vector<uint16_t> out;
        for (int i = from; i < to; i++) out.push_back(h.tag(i));
        return out;
    }
    // A hand-made segment j in place of the computed one.
    static void segment(int j, float span, spline_xy a, spline_xy b, spline_xy c, spline_xy d) {
        spline_spans[j] = span;
        spline_coef_store((int16_t)j, a, b, c, d);
    }
};

spline_xy point_at(int j, float t) {
    const spline_coefs& s = spline_coef_arrays;
    return {((s.a[j].x * t + s.b[j].x) * t + s.c[j].x) * t + s.d[j].x,
            ((s.a[j].y * t + s.b[j].y) * t + s.c[j].y) * t + s.d[j].y};
}

spline_xy slope_at(int j, float t) {
    const spline_coefs& s = spline_coef_arrays;
    return {(3 * s.a[j].x * t + 2 * s.b[j].x) * t + s.c[j].x, (3 * s.a[j].y * t + 2 * s.b[j].y) * t + s.c[j].y};
}

// ---------------------------------------------------------------------------
// The curve

TEST_F(SplineTest, SafeDivisionTable) {
    EXPECT_EQ(spline_safe_div(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(spline_safe_div(0.0f, 5.0f), 0.0f);
    EXPECT_EQ(spline_safe_div(-3.0f, 0.0f), 1.0f);
    EXPECT_EQ(spline_safe_div(3.0f, 4.0f), 0.75f);
}

TEST_F(SplineTest, OneSegmentIsTheStraightChord) {
    load({{3, 4}});
    ASSERT_EQ(spline_leg_lengths(1, 1), 0);
    ASSERT_EQ(spline_coefficients(1, 1, 1), 0);
    EXPECT_EQ(spline_spans[1], 5.0f);
    const spline_coefs& s = spline_coef_arrays;
    EXPECT_EQ(s.a[1].x, 0.0f);
    EXPECT_EQ(s.b[1].y, 0.0f);
    EXPECT_EQ(s.d[1].x, 0.0f);
    EXPECT_EQ(s.c[1].x, 0.6f);
    EXPECT_EQ(s.c[1].y, 0.8f);
}

TEST_F(SplineTest, CollinearRunHasInteriorTangentsOfOnePointTwo) {
    load({{10, 0}, {20, 0}, {30, 0}});
    spline_leg_lengths(1, 3);
    spline_coefficients(1, 3, 0);
    EXPECT_EQ(spline_tangents[2].x, 1.2f);
    EXPECT_EQ(spline_tangents[3].x, 1.2f);
    EXPECT_EQ(spline_tangents[3].y, 0.0f);
    // Natural ends: start tangent (3u - T2) / 2, the chord rule: u itself.
    EXPECT_FLOAT_EQ(spline_coef_arrays.c[1].x, 0.9f);
    spline_coefficients(1, 3, 1);
    EXPECT_EQ(spline_coef_arrays.c[1].x, 1.0f);
    EXPECT_EQ(spline_tangents[4].x, 1.0f);
}

// Every segment runs from its start to the next one's with a continuous
// tangent; natural ends have no curvature, the chord rule starts and ends
// along the first and last vectors.
TEST_F(SplineTest, SegmentsJoinSmoothlyWithTheirEndConditions) {
    const Pts shapes[] = {
        {{100, 0}, {0, 100}},
        {{60, 10}, {-20, 70}, {-80, -30}, {30, -50}},
        {{1000, 0}, {3, 2}, {-700, 900}, {0, 1}, {-303, -903}},
    };
    for (const Pts& shape : shapes) {
        for (int16_t end_flag : {0, 1}) {
            const int16_t n = load(shape);
            const int m = n - 1;
            spline_leg_lengths(1, (int16_t)m);
            spline_coefficients(1, (int16_t)m, end_flag);
            const spline_coefs& s = spline_coef_arrays;
            float ex = 0, ey = 0;
            for (int j = 1; j <= m; j++) {
                const spline_xy at_end = point_at(j, spline_spans[j]);
                ex += (float)pt_x(j);
                ey += (float)pt_y(j);
                const double tol = 1e-3 * spline_spans[j] + 1e-3;
                EXPECT_NEAR(at_end.x, ex, tol) << j;
                EXPECT_NEAR(at_end.y, ey, tol) << j;
                if (j < m) {
                    EXPECT_EQ(s.d[j + 1].x, ex);
                    const spline_xy slope = slope_at(j, spline_spans[j]);
                    EXPECT_NEAR(slope.x, s.c[j + 1].x, 1e-4) << j;
                    EXPECT_NEAR(slope.y, s.c[j + 1].y, 1e-4) << j;
                }
            }
            const float s1 = spline_spans[1], sm = spline_spans[m];
            if (end_flag == 1) {
                EXPECT_FLOAT_EQ(s.c[1].x, pt_x(1) / s1);
                const spline_xy last = slope_at(m, sm);
                EXPECT_NEAR(last.x, pt_x(m) / sm, 1e-4);
                EXPECT_NEAR(last.y, pt_y(m) / sm, 1e-4);
            } else {
                EXPECT_EQ(s.b[1].x, 0.0f);  // no curvature at the start
                EXPECT_NEAR(6 * s.a[m].x * sm + 2 * s.b[m].x, 0.0, 1e-6);
                EXPECT_NEAR(6 * s.a[m].y * sm + 2 * s.b[m].y, 0.0, 1e-6);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The point search

TEST_F(SplineTest, SearchFindsTheChordAndRunsOnAcrossSegments) {
    segment(1, 25.0f, {}, {}, {1, 0}, {0, 0});
    segment(2, 25.0f, {}, {}, {0, 1}, {25, 0});
    float t = 0;
    int16_t k = 1;
    ASSERT_EQ(spline_find_param(&t, &k, 0, 0, 10, 3), 0);
    EXPECT_EQ(k, 1);
    EXPECT_NEAR(t, 10.0f, 1e-4);
    // From (20, 0): the point at distance 10 is on segment 2.
    t = 20;
    ASSERT_EQ(spline_find_param(&t, &k, 20, 0, 10, 3), 0);
    EXPECT_EQ(k, 2);
    EXPECT_NEAR(t, std::sqrt(75.0f), 1e-3);
    // Past the last segment: k = limit with the overshoot.
    t = 20;
    k = 2;
    ASSERT_EQ(spline_find_param(&t, &k, 25, 20, 10, 3), 0);
    EXPECT_EQ(k, 3);
    EXPECT_NEAR(t, 5.0f, 1e-4);
}

// A search that meets a value single precision cannot carry, or one that
// can never converge, stops with -46 instead of running on.
TEST_F(SplineTest, SearchOutOfRangeOrStuckGivesFloatRange) {
    struct Case {
        const char* what;
        spline_xy a, b, c, d;
        float x0;
    } cases[] = {
        {"zero derivative", {}, {}, {0, 0}, {}, 0},
        {"NaN coefficient", {}, {}, {NaN, 0}, {}, 0},
        {"NaN curve point", {NaN, 0}, {}, {1, 0}, {}, 0},
        {"huge coefficient", {}, {}, {3e30f, 0}, {}, 0},
        {"NaN previous point", {}, {}, {1, 0}, {}, NaN},
        // The Newton update is below half a unit of the parameter step:
        // parameter and residual 0.25 never change again.
        {"stuck", {0x1p54f, 0}, {-0x1p44f, 0}, {10240, 0}, {0.25f, 0}, 0},
    };
    for (const Case& c : cases) {
        segment(1, 1e30f, c.a, c.b, c.c, c.d);
        float t = 0;
        int16_t k = 1;
        EXPECT_EQ(spline_find_param(&t, &k, c.x0, 0, 10, 2), ST_FLOAT_RANGE) << c.what;
    }
}

// ---------------------------------------------------------------------------
// The walk of one section

TEST_F(SplineTest, StraightSectionsByHand) {
    struct Case {
        Pts vectors;
        float pitch;
        Pts steps;
    } cases[] = {
        {{{100, 0}}, 10, Pts(10, {10, 0})},
        {{{30, 40}}, 10, Pts(5, {6, 8})},
        {{{0, -35}}, 10, {{0, -10}, {0, -10}, {0, -15}}},  // last half pitch merged
        {{{0, -36}}, 10, {{0, -10}, {0, -10}, {0, -10}, {0, -6}}},
        {{{-7, 0}, {-7, 0}}, 3, {{-3, 0}, {-3, 0}, {-3, 0}, {-3, 0}, {-2, 0}}},
    };
    for (const Case& c : cases) {
        const int16_t n = load(c.vectors);
        spline_leg_lengths(1, (int16_t)(n - 1));
        spline_coefficients(1, (int16_t)(n - 1), 0);
        int16_t count = 0;
        uint16_t marker = 0;
        EXPECT_EQ(spline_stitch_section(c.pitch, 0, 1, (int16_t)(n - 1), &count, 0, &marker), 0);
        EXPECT_EQ(steps(count), c.steps);
        EXPECT_EQ(marker, 0xFFFF);
    }
}

// The curve stops short of the section's end, so the tail rules close it.
TEST_F(SplineTest, TailRulesByHand) {
    struct Case {
        int dx, dy;
        float pitch;
        int16_t result;
        Pts steps;
    } cases[] = {
        {5, 0, 10, ST_SHORT_SECTION, {{5, 0}}},  // at most half a pitch: one stitch
        {6, 0, 10, 0, {{6, 0}}},                 // just above: its own stitch
        {15, 0, 10, 0, {{15, 0}}},
        {16, 0, 10, 0, {{8, 0}, {8, 0}}},  // below two pitches: two
        {10, 0, 4, 0, {{3, 0}, {3, 0}, {3, 0}, {1, 0}}},
        {-7, 3, 2, 0, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-3, 3}}},  // truncation toward zero
        {900, 0, 100, 0, Pts(9, {100, 0})},
        {0, 900, 400, 0, Pts(5, {0, 180})},  // 900 / 2 is above 200: n grows to 5
    };
    for (const Case& c : cases) {
        load({{c.dx, c.dy}});
        segment(1, 0.5f, {}, {}, {1, 0}, {});
        int16_t count = 0;
        uint16_t marker;
        EXPECT_EQ(spline_stitch_section(c.pitch, 0, 1, 1, &count, 0, &marker), c.result) << c.dx;
        EXPECT_EQ(steps(count), c.steps) << c.dx;
    }
}

// A merged last stitch beyond the longest stitch is halved; the first half
// takes the element bits of the stitch before it.
TEST_F(SplineTest, LongMergedStitchIsSplitInHalves) {
    load({{211, 1}});
    spline_leg_lengths(1, 1);
    spline_coefficients(1, 1, 0);
    store_u16(&h.tags[2 * 4], 0x8007);  // an end-tack stitch before the section
    tag_set_current(9);
    int16_t count = 0;
    uint16_t marker;
    ASSERT_EQ(spline_stitch_section(150, 5, 1, 1, &count, 0, &marker), 0);
    EXPECT_EQ(steps(count), (Pts{{105, 0}, {106, 1}}));
    EXPECT_EQ(tags(5, 7), (std::vector<uint16_t>{7, 9}));
}

// A search ending exactly at the start of a segment stays on it: here the
// first point is the start of segment 2, not that of segment 3.
TEST_F(SplineTest, PointAtParameterZeroKeepsItsSegment) {
    load({{10, 0}, {10, 0}, {10, 0}});
    // x = 0.375 t^2 + t over 0..4 ends at 10; then straight to 30.
    segment(1, 4.0f, {}, {0.375f, 0}, {1, 0}, {});
    segment(2, 10.0f, {}, {}, {1, 0}, {10, 0});
    segment(3, 10.0f, {}, {}, {1, 0}, {20, 0});
    float t = 0;
    int16_t k = 1;
    ASSERT_EQ(spline_find_param(&t, &k, 0, 0, 10, 4), 0);
    ASSERT_EQ(k, 2);
    ASSERT_EQ(t, 0.0f);

    int16_t count = 0;
    uint16_t marker = 0;
    ASSERT_EQ(spline_stitch_section(10, 0, 1, 3, &count, 0, &marker), 0);
    EXPECT_EQ(steps(count), Pts(3, {10, 0}));
    EXPECT_EQ(marker, 1);
}

TEST_F(SplineTest, SectionLimitsGiveTheirStatus) {
    uint16_t marker;
    int16_t count = 0;
    load({{5000, 0}});
    spline_leg_lengths(1, 1);
    spline_coefficients(1, 1, 0);
    EXPECT_EQ(spline_stitch_section(1, 0, 1, 1, &count, 0, &marker), ST_CURVE_STEPS);
    count = 0;
    EXPECT_EQ(spline_stitch_section(10, LIM_STITCHES - 3, 1, 1, &count, 0, &marker), ST_STITCHES_FULL);
    EXPECT_EQ(count, 3);
}

// ---------------------------------------------------------------------------
// The driver

// The running positions of stitches from..to-1 and where they end.
struct Path {
    int x = 0, y = 0;
    std::vector<std::pair<int, int>> positions;
};

Path walk(const HostBuffers& h, int from, int to) {
    Path r;
    for (int i = from; i < to; i++) {
        r.x += h.stitch(i).dx;
        r.y += h.stitch(i).dy;
        r.positions.push_back({r.x, r.y});
    }
    return r;
}

TEST_F(SplineTest, SectionsSumExactlyAndStayWithinThePitch) {
    struct Case {
        Pts vectors;
        std::vector<int> corners;
        int16_t pitch, closed;
    } cases[] = {
        {{{100, 0}, {0, 100}, {-100, 0}, {0, -100}}, {}, 12, 1},
        {{{100, 0}, {0, 100}, {-100, 0}, {0, -100}}, {}, 12, 0},
        {{{100, 0}, {0, 100}, {-100, 0}, {0, -100}}, {2}, 12, 1},
        {{{37, 5}, {41, -60}, {-3, 77}, {90, 12}, {-15, -15}, {200, 1}}, {1, 4}, 7, 0},
        {{{300, 40}, {-250, 300}, {3, 3}}, {}, 30, 0},
    };
    for (const Case& c : cases) {
        const int16_t n = load(c.vectors, c.corners);
        const int16_t next = spline_stitch_sections(0, 0, c.pitch, n, 2, 0, 0, c.closed, 1);
        ASSERT_GT(next, 2);
        const Path run = walk(h, 2, next);
        int sx = 0, sy = 0;
        for (auto v : c.vectors) sx += v.first, sy += v.second;
        EXPECT_EQ(run.x, sx);
        EXPECT_EQ(run.y, sy);
        // Every section ends exactly on its corner.
        int cx = 0, cy = 0;
        for (int k = 1; k < n; k++) {
            cx += pt_x(k);
            cy += pt_y(k);
            if (corner_marks[k] == 0) continue;
            bool hit = false;
            for (auto p : run.positions) hit = hit || (p.first == cx && p.second == cy);
            EXPECT_TRUE(hit) << "corner " << k;
        }
        for (int i = 2; i < next; i++) {
            const Stitch s = h.stitch(i);
            EXPECT_EQ(s.code, SC_STITCH);
            EXPECT_LE(std::hypot(s.dx, s.dy), 1.5 * c.pitch + 2) << i;
        }
        EXPECT_EQ(tag_current(), n - 1);  // the record before the last point's
    }
}

// Stitches carry the record at whose point their segment starts; the step
// that reaches past a control point takes that point's record.
TEST_F(SplineTest, TagsAdvanceAtTheControlPoints) {
    const int16_t n = load({{30, 0}, {30, 0}, {30, 0}});
    ASSERT_EQ(spline_stitch_sections(0, 0, 10, n, 0, 0, 0, 0, 1), 9);
    EXPECT_EQ(walk(h, 0, 9).positions.back(), (std::pair<int, int>{90, 0}));
    for (int i = 0; i < 9; i++) EXPECT_EQ(h.stitch(i), (Stitch{SC_STITCH, 0, 10, 0}));
    EXPECT_EQ(tags(0, 9), (std::vector<uint16_t>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(tag_current(), 3);
    // Later passes keep one tag throughout.
    tag_set_current(BEFORE);
    ASSERT_EQ(spline_stitch_sections(0, 0, 10, n, 0, 0, 0, 0, 0), 9);
    EXPECT_EQ(tags(0, 9), std::vector<uint16_t>(9, 1));
    EXPECT_EQ(tag_current(), BEFORE);
}

// The corner at (20, 20) ends the first section exactly; the curve of the
// second segment bulges beyond x = 20 and keeps its own record.
TEST_F(SplineTest, CornerStartsTheNextSectionsTag) {
    const int16_t n = load({{20, 0}, {0, 20}, {20, 0}}, {2});
    ASSERT_EQ(spline_stitch_sections(0, 0, 10, n, 0, 0, 0, 0, 1), 6);
    const Path run = walk(h, 0, 6);
    EXPECT_EQ(run.positions[1], (std::pair<int, int>{20, 0}));
    EXPECT_EQ(run.positions[3], (std::pair<int, int>{20, 20}));
    EXPECT_GT(run.positions[2].first, 20);
    EXPECT_EQ(h.stitch(4), (Stitch{SC_STITCH, 0, 10, 0}));  // a section of one vector: the chord
    EXPECT_EQ(h.stitch(5), (Stitch{SC_STITCH, 0, 10, 0}));
    EXPECT_EQ(tags(0, 6), (std::vector<uint16_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(tag_current(), 3);
}

TEST_F(SplineTest, ClosedCurveUsesChordEndsOnlyWithoutCorners) {
    const Pts square = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}};
    int16_t n = load(square);
    ASSERT_GT(spline_stitch_sections(0, 0, 12, n, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(spline_coef_arrays.c[1].x, 1.0f);  // starts along the first vector
    EXPECT_EQ(spline_coef_arrays.c[1].y, 0.0f);
    n = load(square, {2});
    ASSERT_GT(spline_stitch_sections(0, 0, 12, n, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(spline_coef_arrays.b[1].x, 0.0f);  // last section: natural start
    EXPECT_EQ(spline_coef_arrays.b[1].y, 0.0f);
    EXPECT_FLOAT_EQ(spline_coef_arrays.c[1].x, (-3.0f + 0.6f) / 2);  // (3u - T2) / 2
    EXPECT_FLOAT_EQ(spline_coef_arrays.c[1].y, 0.3f);
}

TEST_F(SplineTest, ShortSectionBecomesOneStitch) {
    const int16_t n = load({{3, -2}});
    h.set_word(PW_STITCH_COUNT, 0);
    ASSERT_EQ(spline_stitch_sections(0, 0, 10, n, 4, 0, 0, 0, 1), 5);
    EXPECT_EQ(h.stitch(4), (Stitch{SC_STITCH, 0, 3, -2}));
    EXPECT_EQ(h.tag(4), BEFORE);
}

TEST_F(SplineTest, EvenPitchFromTheTrialRun) {
    int16_t count;
    float length, pitch;
    load({{95, 0}});
    spline_leg_lengths(1, 1);
    spline_coefficients(1, 1, 0);
    ASSERT_EQ(spline_stitch_count(0, 1, 1, 10, 0, &count, &length, 0, &pitch), 0);
    EXPECT_EQ(length, 95.0f);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(pitch, 9.5f);
    load({{25, 0}});
    spline_leg_lengths(1, 1);
    spline_coefficients(1, 1, 0);
    ASSERT_EQ(spline_stitch_count(0, 1, 1, 10, 0, &count, &length, 0, &pitch), 0);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(pitch, 25.0f / 3);
    load({{4, 0}});  // trial -42: the chord, one stitch, the nominal pitch
    spline_leg_lengths(1, 1);
    spline_coefficients(1, 1, 0);
    ASSERT_EQ(spline_stitch_count(0, 1, 1, 10, 0, &count, &length, 0, &pitch), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(length, 4.0f);
    EXPECT_EQ(pitch, 10.0f);
}

// The driver's result is the next write position: a line of 95 at pitch 10
// becomes ten stitches of 9.5, rounded with the carry.
TEST_F(SplineTest, RealRunUsesTheEvenPitchAndClearsTrialTags) {
    const int16_t n = load({{95, 0}});
    for (int i = 0; i < 40; i++) store_u16(&h.tags[2 * i], 0xBEEF);
    ASSERT_EQ(spline_stitch_sections(0, 0, 10, n, 0, 0, 0, 0, 1), 10);
    Pts got;
    for (int i = 0; i < 10; i++) got.push_back({h.stitch(i).dx, h.stitch(i).dy});
    EXPECT_EQ(got, (Pts{{10, 0}, {9, 0}, {10, 0}, {9, 0}, {10, 0}, {9, 0}, {10, 0}, {9, 0}, {10, 0}, {9, 0}}));
    EXPECT_EQ(tags(0, 10), std::vector<uint16_t>(10, BEFORE));
    EXPECT_EQ(h.tag(10), 0);  // tagged past the records by the walks, then cleared
    EXPECT_EQ(h.tag(11), 0xBEEF);
}

TEST_F(SplineTest, ZigzagMultipliesTheStepsAndKeepsTheEnd) {
    const int16_t n = load({{60, 0}, {0, 60}});
    for (int16_t kind : {0, 2}) {
        tag_set_current(BEFORE);
        const int16_t plain = spline_stitch_sections(0, 0, 10, n, 0, 0, 0, 0, 1);
        tag_set_current(BEFORE);
        const int16_t zig = spline_stitch_sections(GF_ZIGZAG, 0, 10, n, 0, 4, kind, 0, 1);
        EXPECT_EQ(zig, kind == 0 ? 2 * plain : 2 * plain + 1);
        const Path run = walk(h, 0, zig);
        EXPECT_EQ(run.x, 60);
        EXPECT_EQ(run.y, 60);
        EXPECT_EQ(pt_x(1), 60);  // the point list comes back unchanged
        EXPECT_EQ(pt_y(2), 60);
    }
}

// 300 vectors, closed and without corners: the chord rule writes the end
// tangent at entry 301, the table's last.
TEST_F(SplineTest, ClosedSplineOfThreeHundredRecordsStaysInBounds) {
    Pts rect;
    for (auto v : Pts{{10, 0}, {0, 10}, {-10, 0}, {0, -10}})
        for (int i = 0; i < 75; i++) rect.push_back(v);
    const int16_t n = load(rect);
    ASSERT_EQ(n, LIM_POINTS);
    const int16_t next = spline_stitch_sections(0, 0, 20, n, 0, 0, 0, 1, 1);
    ASSERT_GT(next, 0);
    EXPECT_EQ(spline_tangents[301].x, 0.0f);
    EXPECT_EQ(spline_tangents[301].y, -1.0f);
    const Path run = walk(h, 0, next);
    EXPECT_EQ(run.x, 0);
    EXPECT_EQ(run.y, 0);
    EXPECT_EQ(tag_current(), 300);
    EXPECT_EQ(spline_stitch_sections(0, 0, 20, LIM_POINTS + 1, 0, 0, 0, 1, 1), ST_POINTS_FULL);
}

TEST_F(SplineTest, ZeroVectorHasNoDirection) {
    const int16_t n = load({{0, 0}});
    EXPECT_EQ(spline_stitch_sections(0, 0, 10, n, 0, 0, 0, 0, 1), ST_FLOAT_RANGE);
}

}  // namespace
