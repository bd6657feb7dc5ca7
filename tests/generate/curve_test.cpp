// Steps along curves: the polyline cut by circles with its tags, the circle
// against a segment, the even-pitch search and pass, the stepping round a
// circle, and both zigzags of a step table with the re-alignment of their
// tags over hand-built element lists.
#include "generate/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "generate/geo_base.h"
#include "generate/pitch.h"
#include "pattern/link.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

struct Step {
    int16_t dx, dy;
    bool operator==(const Step&) const = default;
};
using Steps = std::vector<Step>;
using Tags = std::vector<uint16_t>;

void PrintTo(const Step& s, std::ostream* os) { *os << "(" << s.dx << ", " << s.dy << ")"; }

// Record heads for hand-built lists.
const uint8_t LINE = 0xC8;          // sewn line
const uint8_t ARC = 0xD0;           // sewn arc
const uint8_t EVEN_ZIGZAG = 0xDE;   // sewn even-pitch polyline with zigzag
std::vector<uint8_t> param_rec(uint8_t code, uint8_t b2 = 0, uint8_t b3 = 0) { return {1, code, b2, b3}; }

struct Curve : ::testing::Test {
    HostBuffers h;
    void SetUp() override {
        attach(h);
        tagging_flags = TAGGING_ACTIVE;
        tag_set_current(0);
        link_clear();
        link_table_put(0, LINK_END);
    }
    void TearDown() override { tagging_flags = 0; }

    // Point-list vectors 1..; word 5 := their count + 1.
    void points(const Steps& v) {
        pt_set(0, 0, 0);
        for (size_t k = 0; k < v.size(); ++k) pt_set((int)k + 1, v[k].dx, v[k].dy);
        h.set_word(PW_POINT_COUNT, (uint16_t)(v.size() + 1));
    }
    // Records from slot 1 on, linked in slot order.
    void records(const std::vector<std::vector<uint8_t>>& recs) {
        int slot = 1;
        for (const auto& r : recs) h.set_record(slot++, r);
        link_clear();
        for (int s = 0; s < (int)recs.size(); ++s) link_table_put(s, (uint16_t)(s + 1));
        link_table_put(recs.size(), LINK_END);
    }
    void steps(const Steps& v) {
        for (size_t i = 0; i < v.size(); ++i) step_table[i] = {v[i].dx, v[i].dy};
    }
    Steps table(int n) const {
        Steps out;
        for (int i = 0; i < n; ++i) out.push_back({step_table[i].dx, step_table[i].dy});
        return out;
    }
    void tags_at(int first, const Tags& v) {
        for (size_t i = 0; i < v.size(); ++i) tag_put((int16_t)(first + i), v[i]);
    }
    Tags tags(int first, int n) const {
        Tags out;
        for (int i = first; i < first + n; ++i) out.push_back(h.tag(i));
        return out;
    }
    Steps stitches(int first, int n) const {
        Steps out;
        for (int i = first; i < first + n; ++i) out.push_back({h.stitch(i).dx, h.stitch(i).dy});
        return out;
    }
};

// The lists the re-alignment runs on: the polyline is slots 4.. and the
// record before its group is slot 1, with records between that a plain
// count of link steps would take for vertices.
void after_line_with_params(Curve& t, int chain) {
    std::vector<std::vector<uint8_t>> recs = {point_rec(LINE, 0, 0, 10, 5, 0), param_rec(0x20),
                                              param_rec(0x24, 2, 3)};
    for (int k = 0; k < chain; ++k) recs.push_back(point_rec(EVEN_ZIGZAG, k + 1 < chain ? 1 : 0, 0, 10, 0, 0));
    recs.push_back(end_rec());
    t.records(recs);
}
void after_arc(Curve& t, int chain) {
    std::vector<std::vector<uint8_t>> recs = {point_rec(ARC, 1, 0, 10, 5, 5), point_rec(ARC, 0, 0, 10, 5, -5),
                                              param_rec(0x25, 2, 3)};
    for (int k = 0; k < chain; ++k) recs.push_back(point_rec(EVEN_ZIGZAG, k + 1 < chain ? 1 : 0, 0, 10, 0, 0));
    recs.push_back(end_rec());
    t.records(recs);
}

// Two lines with stitches of their own between the record before the group
// (slot 1) and the chain (slots 4..): walking back from the chain meets
// them before the run's first element.
void after_two_lines(Curve& t, int chain) {
    std::vector<std::vector<uint8_t>> recs = {point_rec(LINE, 0, 0, 10, 5, 0), point_rec(LINE, 0, 0, 10, 6, 0),
                                              point_rec(LINE, 0, 0, 10, 7, 0)};
    for (int k = 0; k < chain; ++k) recs.push_back(point_rec(EVEN_ZIGZAG, k + 1 < chain ? 1 : 0, 0, 10, 0, 0));
    recs.push_back(end_rec());
    t.records(recs);
}

// ---------------------------------------------------------------------------
// Division of a polyline

using CurveDivide = Curve;

TEST_F(CurveDivide, HandWorkedPolylines) {
    struct Case {
        Steps vectors;
        double pitch;
        Steps expect;
        double length;
    } cases[] = {
        {{{30, 0}}, 10, {{10, 0}, {10, 0}, {10, 0}}, 30},                     // exact: no remainder
        {{{35, 0}}, 10, {{10, 0}, {10, 0}, {10, 0}, {5, 0}}, 35},             // 5 is not below 5
        {{{34, 0}}, 10, {{10, 0}, {10, 0}, {14, 0}}, 34},                     // 4 merged into the last
        {{{7, 0}, {0, 7}}, 5, {{5, 0}, {2, 4}, {0, 3}}, 5 + std::sqrt(20.0) + 3},  // found rounded, kept truncated
        {{{10, 0}, {0, 0}, {10, 0}}, 10, {{10, 0}, {10, 0}}, 20},             // a zero segment gives nothing
        {{{0, 0}, {0, 0}}, 10, {}, 0},                                         // nothing at all
        {{{-30, 0}}, 10, {{-10, 0}, {-10, 0}, {-10, 0}}, 30},
    };
    for (const Case& c : cases) {
        points(c.vectors);
        uint16_t at = 0;
        double length = -1;
        int16_t count = -1;
        ASSERT_EQ(step_divide_polyline(c.pitch, (int16_t)(c.vectors.size() + 1), 0, 0, &at, &length, &count), 0);
        EXPECT_EQ(table(count), c.expect) << c.vectors.size() << " vectors, first dx " << c.vectors[0].dx;
        EXPECT_NEAR(length, c.length, 1e-6);
        EXPECT_EQ(at, 0);  // nothing stamped
    }
}

TEST_F(CurveDivide, ChordsEqualThePitchAndStepsSumToTheEnd) {
    const Steps vectors = {{23, 7}, {-5, 31}, {40, -12}, {3, 3}, {-18, -25}, {0, 60}};
    points(vectors);
    int sx = 0, sy = 0;
    for (const Step& v : vectors) sx += v.dx, sy += v.dy;
    for (double pitch : {3.0, 7.5, 10.0, 12.3, 25.0}) {
        uint16_t at = 0;
        double length;
        int16_t count;
        ASSERT_EQ(step_divide_polyline(pitch, 7, 0, 0, &at, &length, &count), 0);
        ASSERT_GT(count, 1);
        int x = 0, y = 0;
        for (int i = 0; i < count; ++i) {
            x += step_table[i].dx, y += step_table[i].dy;
            double len = geo_hypot(step_table[i].dx, step_table[i].dy);
            if (i + 1 < count) EXPECT_NEAR(len, pitch, 1.5) << "pitch " << pitch << " step " << i;
            else EXPECT_LE(len, 1.5 * pitch + 1.5) << "pitch " << pitch;
        }
        EXPECT_EQ(x, sx);
        EXPECT_EQ(y, sy);
    }
}

// With both flags the stitches of each segment carry the record of the
// point that starts it, and the current tag ends on the last segment's
// record, whether or not a remainder is left.
TEST_F(CurveDivide, StampedTagsFollowTheSegments) {
    struct Case {
        Steps vectors;
        Tags expect;
    } cases[] = {
        {{{20, 0}, {0, 20}}, {1, 1, 2, 2}},     // exact division
        {{{20, 0}, {0, 25}}, {1, 1, 2, 2, 2}},  // remainder of its own
        {{{20, 0}, {0, 23}}, {1, 1, 2, 2}},     // remainder merged
    };
    for (const Case& c : cases) {
        records({point_rec(LINE, 0, 0, 10, 5, 0), point_rec(0xDC, 1, 0, 10, 0, 0), point_rec(0xDC, 0, 0, 10, 0, 0),
                 end_rec()});
        points(c.vectors);
        tag_set_current(1);
        uint16_t at = 7;
        double length;
        int16_t count;
        ASSERT_EQ(step_divide_polyline(10, 3, 1, 1, &at, &length, &count), 0);
        EXPECT_EQ(count, (int16_t)c.expect.size());
        EXPECT_EQ(at, 7 + c.expect.size());
        EXPECT_EQ(tags(7, count), c.expect);
        EXPECT_EQ(tag_current(), 2);
    }
}

// The exact division once left the current tag on the record after the
// polyline, so the next element was tagged one element too far.
TEST_F(CurveDivide, ExactDivisionStepsTheTagBack) {
    records({point_rec(LINE, 0, 0, 10, 5, 0), point_rec(0xDC, 0, 0, 10, 0, 0), point_rec(LINE, 0, 0, 10, 5, 0),
             end_rec()});
    points({{30, 0}});
    tag_set_current(1);
    uint16_t at = 0;
    double length;
    int16_t count;
    ASSERT_EQ(step_divide_polyline(10, 2, 1, 1, &at, &length, &count), 0);
    EXPECT_EQ(tags(0, 3), (Tags{1, 1, 1}));
    EXPECT_EQ(tag_current(), 1);
}

TEST_F(CurveDivide, StepTableCapacity) {
    points({{4095, 0}, {2, 0}});
    uint16_t at = 0;
    double length;
    int16_t count;
    EXPECT_EQ(step_divide_polyline(1, 3, 0, 0, &at, &length, &count), ST_STEPS_FULL);
    EXPECT_EQ(count, 4096);
    points({{4096, 0}});  // 4096 points, none left over
    EXPECT_EQ(step_divide_polyline(1, 2, 0, 0, &at, &length, &count), 0);
    EXPECT_EQ(count, 4096);
}

// ---------------------------------------------------------------------------
// Circle against a segment

using CurveCircle = Curve;

TEST_F(CurveCircle, CrossingPoints) {
    struct Case {
        double r;
        geo_point c, p0, p1;
        int16_t first;
        int16_t result;
        geo_point out;
    } cases[] = {
        {5, {0, 0}, {0, 0}, {7, 0}, 0, 0, {5, 0}},     // the farther crossing; the nearer is outside
        {5, {5, 0}, {0, 0}, {7, 0}, 1, -1, {}},        // from the centre on: 2 units are left
        {5, {5, 0}, {7, 0}, {7, 7}, 0, 0, {7, 4}},     // y = 4.58 passes rounded to 5, kept as 4
        {5, {0, 0}, {-10, 5}, {10, 5}, 0, 0, {0, 5}},  // tangent: the touching point
        {5, {0, 0}, {-10, 6}, {10, 6}, 0, -1, {}},     // the circle misses the line
        {5, {0, 0}, {3, 3}, {3, 3}, 0, -1, {}},        // a segment of zero length
        {5, {0, 0}, {-10, 0}, {10, 0}, 0, 0, {-5, 0}}, // both inside: the nearer is taken
        {5, {0, 0}, {10, -10}, {-10, 10}, 0, 0, {3, -3}},  // (3.54, -3.54): truncated toward zero
        // Products beyond 32 bits: N = 7.2e9.
        {10, {-30000, -30000}, {-30000, -30000}, {30000, 30000}, 1, 0, {-29992, -29992}},
        {10, {30000, -30000}, {-30000, 30000}, {30000, -30000}, 0, 0, {29992, -29992}},
    };
    for (const Case& c : cases) {
        geo_point out = {111, 111};
        int16_t r = geo_circle_segment_point(c.r, c.c, c.p0, c.p1, c.first, &out);
        ASSERT_EQ(r, c.result) << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << "," << c.p1.y;
        if (r == 0) {
            EXPECT_EQ(out.x, c.out.x) << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << "," << c.p1.y;
            EXPECT_EQ(out.y, c.out.y) << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << "," << c.p1.y;
        } else {
            EXPECT_EQ(out.x, 111);
        }
    }
}

// ---------------------------------------------------------------------------
// Even pitch

using CurveFit = Curve;

TEST_F(CurveFit, EvenPitchFromTheStitchedLength) {
    struct Case {
        Steps vectors;
        int16_t pitch;
        int16_t max_length;
        double expect;
    } cases[] = {
        {{{30, 0}}, 10, 200, 10.0},   // already even
        {{{34, 0}}, 10, 200, 8.5},    // 34 / 4; last stitch 10 within 1.5
        {{{600, 0}}, 150, 100, 100},  // 150 and 120 are above the maximum: 6 of 100
    };
    for (const Case& c : cases) {
        points(c.vectors);
        max_stitch_length = c.max_length;
        double p = c.pitch;
        ASSERT_EQ(step_fit_pitch(c.pitch, 2, 0, &p, 1.5, 2.0, 1000), 0);
        EXPECT_DOUBLE_EQ(p, c.expect);
    }
}

TEST_F(CurveFit, FailuresAndTheTolerance) {
    points({{75, 0}});
    double p = 10;
    EXPECT_EQ(step_fit_pitch(10, 2, 0, &p, 1.5, 2.0, 1000), ST_PITCH_FIT);
    EXPECT_EQ(p, 10);  // untouched on failure
    // The start value 75 / 8 leaves a last stitch of 12: within 3.0.
    EXPECT_EQ(step_fit_pitch(10, 2, 0, &p, 3.0, 2.0, 1000), 0);
    EXPECT_DOUBLE_EQ(p, 9.375);
    p = 10;
    EXPECT_EQ(step_fit_pitch(10, 2, 0, &p, -1.0, 2.0, 1000), ST_PITCH_FIT);  // the walk ends at the range
    EXPECT_EQ(step_fit_pitch(10, 2, 0, &p, 1.5, 2.0, 1), ST_PITCH_FIT);     // tries used up
}

// A polyline of zero vectors divides into no step at all: the search keeps
// the nominal pitch instead of reading the entry before the table.
TEST_F(CurveFit, NothingToDivideKeepsTheNominalPitch) {
    points({{0, 0}, {0, 0}});
    step_table[0] = {77, 77};
    double p = 12.5;
    EXPECT_EQ(step_fit_pitch(10, 3, 0, &p, 1.5, 2.0, 1000), 0);
    EXPECT_EQ(p, 10);
}

using CurveEvenPass = Curve;

TEST_F(CurveEvenPass, WritesTheDivisionAtTheFittedPitch) {
    struct Case {
        Steps vectors;
        Steps expect;
    } cases[] = {
        {{{34, 0}}, {{8, 0}, {8, 0}, {8, 0}, {10, 0}}},                            // 8.5 fitted
        {{{75, 0}}, {{9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {12, 0}}},  // second search
        {{{85, 0}}, {{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {5, 0}}},  // none
    };
    for (const Case& c : cases) {
        records({point_rec(LINE, 0, 0, 10, 5, 0), point_rec(0xDC, 0, 0, 10, 0, 0), end_rec()});
        points(c.vectors);
        tag_set_current(1);
        const int n = (int)c.expect.size();
        ASSERT_EQ(gen_polyline_even_pass(0, 0x20, 10, 2, 3, 0, 0, 1), 3 + n);
        EXPECT_EQ(stitches(3, n), c.expect);
        for (int i = 3; i < 3 + n; ++i) EXPECT_EQ(h.stitch(i).code, 0x21);
        EXPECT_EQ(tags(3, n), Tags(n, 1));
        EXPECT_EQ(tagging_flags, TAGGING_ACTIVE);  // stamping no longer suspended
    }
}

TEST_F(CurveEvenPass, ZigzagAndTagsAcrossSegments) {
    records({point_rec(LINE, 0, 0, 10, 5, 0), point_rec(0xDE, 1, 0, 10, 0, 0), point_rec(0xDE, 0, 0, 10, 0, 0),
             end_rec()});
    points({{20, 0}, {0, 20}});
    tag_set_current(1);
    ASSERT_EQ(gen_polyline_even_pass(GF_ZIGZAG, 0, 10, 3, 0, 4, 0, 1), 8);
    EXPECT_EQ(stitches(0, 8),
              (Steps{{5, -4}, {5, 4}, {5, -4}, {5, 4}, {4, 5}, {-4, 5}, {4, 5}, {-4, 5}}));
    // The first sub-step of the first step on the second segment starts on
    // its vertex, so it already carries the segment's record.
    EXPECT_EQ(tags(0, 8), (Tags{1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(tag_current(), 2);
}

// ---------------------------------------------------------------------------
// Stepping round a circle

using CurveRotate = Curve;

TEST_F(CurveRotate, StepsEndOnTheEndPoint) {
    const double eighth = 3.14159265358979323846 / 8;
    struct Case {
        bool positive;
        int16_t n, x0, y0, x1, y1;
        Steps expect;
    } cases[] = {
        {true, 4, 100, 0, 0, 100, {{-8, 38}, {-22, 32}, {-32, 22}, {-38, 8}}},
        {false, 4, 100, 0, 0, -100, {{-8, -38}, {-22, -32}, {-32, -22}, {-38, -8}}},
        {true, 2, -100, 0, 0, -100, {{8, -38}, {92, -62}}},  // (-92.4, -38.3): truncated toward zero
        {true, 1, 10, 20, 13, 24, {{3, 4}}},                  // only the closing step
    };
    for (const Case& c : cases) {
        int16_t r = c.positive ? arc_steps_rotate_pos(c.n, 0, 0, eighth, c.x0, c.y0, c.x1, c.y1)
                               : arc_steps_rotate_neg(c.n, 0, 0, eighth, c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(r, c.n);
        EXPECT_EQ(table(c.n), c.expect);
    }
}

// A centre no integer coordinate can reach fails the arc instead of wrapping.
TEST_F(CurveRotate, PointsBeyondAnyIntegerFail) {
    const double far = 1e12, nan = std::nan("");
    EXPECT_EQ(arc_steps_rotate_pos(4, far, 0, 0.5, 0, 0, 10, 0), ST_FLOAT_RANGE);
    EXPECT_EQ(arc_steps_rotate_neg(4, 0, nan, 0.5, 0, 0, 10, 0), ST_FLOAT_RANGE);
}

TEST_F(CurveRotate, CapacityAndCentre) {
    step_table[0] = {7, 7};
    EXPECT_EQ(arc_steps_rotate_pos(4096, 0, 0, 0.001, 1, 0, 1, 0), ST_STEPS_FULL);
    EXPECT_EQ(arc_steps_rotate_neg(4096, 0, 0, 0.001, 1, 0, 1, 0), ST_STEPS_FULL);
    EXPECT_EQ(table(1), (Steps{{7, 7}}));
    // A circle of radius 100 about (50, 50) in 63 steps, back to its start.
    const double angle = 2 * 3.14159265358979323846 / 63;
    ASSERT_EQ(arc_steps_rotate_pos(63, 50, 50, angle, 150, 50, 150, 50), 63);
    int x = 0, y = 0;
    for (int i = 0; i < 63; ++i) {
        x += step_table[i].dx, y += step_table[i].dy;
        EXPECT_NEAR(geo_hypot(step_table[i].dx, step_table[i].dy), 9.97, 1.5) << i;
    }
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// ---------------------------------------------------------------------------
// Zigzag of a step table, two sub-steps per step

using CurveZigzag = Curve;

TEST_F(CurveZigzag, SideStepsOfEachStep) {
    steps({{10, 0}, {3, 4}, {0, 0}, {-10, 0}});
    tags_at(0, {1, 1, 1, 1});
    int16_t count = 4;
    ASSERT_EQ(step_zigzag_all(0, 1, 4, &count, 1), 0);
    EXPECT_EQ(count, 8);
    // (3, 4) by 4: k = 0.8, a = (trunc(1.5 + 3.2), trunc(2 - 2.4)); a zero
    // step has no direction and stays two zero sub-steps.
    EXPECT_EQ(table(8), (Steps{{5, -4}, {5, 4}, {4, 0}, {-1, 4}, {0, 0}, {0, 0}, {-5, 4}, {-5, -4}}));
    EXPECT_EQ(tags(0, 8), Tags(8, 1));
}

TEST_F(CurveZigzag, Limits) {
    steps({{10, 0}, {10, 0}});
    int16_t count = 2048;
    EXPECT_EQ(step_zigzag_all(0, 1, 4, &count, 1), ST_CURVE_STEPS);
    EXPECT_EQ(table(2), (Steps{{10, 0}, {10, 0}}));  // unchanged
    count = 2;
    EXPECT_EQ(step_zigzag_all(19996, 1, 4, &count, 1), ST_STITCHES_FULL);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table(4), (Steps{{5, -4}, {5, 4}, {5, -4}, {5, 4}}));  // expanded
    count = 0;
    EXPECT_EQ(step_zigzag_all(0, 1, 4, &count, 1), 0);
    EXPECT_EQ(count, 0);
}

// Polyline vertices (8, 10), (19, 18), (34, 31), (36, 34), slots 4..7; the
// steps carry the record whose segment they end on.  A first sub-step
// keeps its element only when the segment's vertex comes before its side
// point.  The records before the chain must not count as vertices.
TEST_F(CurveZigzag, RealignsFirstSubSteps) {
    for (auto layout : {after_line_with_params, after_arc}) {
        layout(*this, 4);
        points({{8, 10}, {11, 8}, {15, 13}, {2, 3}});
        steps({{6, 8}, {8, 6}, {8, 6}, {8, 6}, {6, 8}});
        tags_at(0, {0, 0, 0});
        tags_at(3, {1, 4, 5, 5, 6});
        int16_t count = 5;
        ASSERT_EQ(step_zigzag_all(3, 1, 4, &count, 1), 0);
        EXPECT_EQ(count, 10);
        EXPECT_EQ(table(10), (Steps{{6, 1}, {0, 7}, {6, 0}, {2, 6}, {6, 0}, {2, 6}, {6, 0}, {2, 6}, {6, 1}, {0, 7}}));
        //                   step 1: (8, 10) lies before the side point; steps 2 and 4:
        //                   the vertex lies beyond it, the sub-step goes to the record before.
        EXPECT_EQ(tags(3, 10), (Tags{1, 1, 4, 4, 4, 5, 5, 5, 5, 6}));
        EXPECT_EQ(tags(0, 3), (Tags{0, 0, 0}));
    }
}

// One step passes two vertices: the search walks back vertex by vertex.
TEST_F(CurveZigzag, StepOverTwoVertices) {
    struct Case {
        Steps vectors;
        Tags expect;
    } cases[] = {
        {{{7, 9}, {5, 3}, {8, 10}}, {1, 1, 4, 5, 5, 5}},   // the first vertex is before the side point
        {{{11, 12}, {1, 1}, {8, 9}}, {1, 1, 1, 5, 5, 5}},  // both beyond it: back to the first tag
    };
    for (const Case& c : cases) {
        after_line_with_params(*this, 3);
        points(c.vectors);
        steps({{6, 8}, {8, 6}, {6, 8}});
        tags_at(3, {1, 5, 5});
        int16_t count = 3;
        ASSERT_EQ(step_zigzag_all(3, 1, 4, &count, 1), 0);
        EXPECT_EQ(tags(3, 6), c.expect);
    }
}

// Below the first vertex the run's start stands in and the walk goes on
// back over the elements, here past both lines to the run's first element.
// Stopping at the first element walked back over gave slot 2.
TEST_F(CurveZigzag, WalkBackBelowTheFirstVertex) {
    after_two_lines(*this, 2);
    points({{17, 0}, {3, 0}});  // vertex (17, 0) lies beyond the side point (15, 0)
    steps({{10, 0}, {10, 0}});
    tags_at(3, {1, 4});
    int16_t count = 2;
    ASSERT_EQ(step_zigzag_all(3, 1, 4, &count, 1), 0);
    EXPECT_EQ(tags(3, 4), (Tags{1, 1, 1, 4}));
}

// A vertex counter the point list cannot hold, or a chain that breaks, is
// refused before the list is read.
TEST_F(CurveZigzag, UntrustedVertexCounter) {
    after_line_with_params(*this, 4);
    points({{8, 10}, {11, 8}, {15, 13}, {2, 3}});
    h.set_word(PW_POINT_COUNT, 3);  // slot 6 would be vertex 3
    steps({{6, 8}, {8, 6}, {8, 6}, {8, 6}, {6, 8}});
    tags_at(3, {1, 4, 5, 5, 6});
    int16_t count = 5;
    EXPECT_EQ(step_zigzag_all(3, 1, 4, &count, 1), ST_FAIL);
    EXPECT_EQ(count, 5);

    points({{8, 10}, {11, 8}, {15, 13}, {2, 3}});
    link_table_put(5, LINK_FREE);  // 4 -> 5 -> (free)
    steps({{6, 8}, {8, 6}, {8, 6}, {8, 6}, {6, 8}});
    tags_at(3, {1, 4, 5, 5, 6});
    EXPECT_EQ(step_zigzag_all(3, 1, 4, &count, 1), ST_FAIL);
}

// ---------------------------------------------------------------------------
// Zigzag of a step table, four sub-steps per step

using CurveZigzagDouble = Curve;

TEST_F(CurveZigzagDouble, SidePointsAlternate) {
    steps({{20, 0}, {20, 0}});
    tags_at(0, {1, 1});
    int16_t count = 2;
    ASSERT_EQ(step_zigzag_all_double(0, 1, 10, &count, 1), 0);
    EXPECT_EQ(count, 5);
    // Points (5, -5), (15, 5), (25, -5), (35, 5), (40, 0).
    EXPECT_EQ(table(5), (Steps{{5, -5}, {10, 10}, {10, -10}, {10, 10}, {5, -5}}));
    EXPECT_EQ(tags(0, 5), Tags(5, 1));

    // A zero step keeps zero sub-steps; (1, 0) has a zero-free first half.
    steps({{0, 0}, {1, 0}});
    count = 2;
    ASSERT_EQ(step_zigzag_all_double(0, 1, 10, &count, 1), 0);
    EXPECT_EQ(table(5), (Steps{{0, 0}, {0, 0}, {0, -5}, {0, 10}, {1, -5}}));
}

TEST_F(CurveZigzagDouble, Limits) {
    steps({{20, 0}});
    int16_t count = 1024;
    EXPECT_EQ(step_zigzag_all_double(0, 1, 10, &count, 1), ST_CURVE_STEPS);
    EXPECT_EQ(table(1), (Steps{{20, 0}}));
    count = 1;
    EXPECT_EQ(step_zigzag_all_double(19997, 1, 10, &count, 1), ST_STITCHES_FULL);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(table(4), (Steps{{5, -5}, {5, 5}, {5, 5}, {5, -5}}));
    count = 0;
    EXPECT_EQ(step_zigzag_all_double(0, 1, 10, &count, 1), 0);
    EXPECT_EQ(count, 0);
}

// Steps of (10, 0) from the run's start, width 4: the parts of a step are
// [0, 2), [2, 5), [5, 7), [7, 10) along x.  A vertex inside a part ends the
// previous element's sub-steps there.
TEST_F(CurveZigzagDouble, RealignsByParts) {
    for (auto layout : {after_line_with_params, after_arc}) {
        layout(*this, 3);
        points({{13, 0}, {12, 0}, {5, 0}});  // vertices at x = 13 and 25
        steps({{10, 0}, {10, 0}, {10, 0}});
        tags_at(2, {0});
        tags_at(3, {1, 4, 5});
        int16_t count = 3;
        ASSERT_EQ(step_zigzag_all_double(3, 1, 4, &count, 1), 0);
        ASSERT_EQ(count, 7);
        EXPECT_EQ(table(7), (Steps{{2, -2}, {5, 4}, {5, -4}, {5, 4}, {5, -4}, {5, 4}, {3, -2}}));
        // Sub-steps 1 1 1 1 | 1 4 4 4 | 4 4 5 5, paired: the stitch into a
        // side point takes the tag of the sub-step that leaves the curve.
        EXPECT_EQ(std::vector<uint16_t>(zigzag_tag_scratch, zigzag_tag_scratch + 12),
                  (Tags{1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 5, 5}));
        EXPECT_EQ(tags(3, 7), (Tags{1, 1, 1, 4, 4, 5, 5}));
    }
}

// Step 1 runs back from (10, 0) to (-10, 0), its parts split at x = 5, 0
// and -5.  The vertex (30, 0) lies in none; the run's start (0, 0) lies in
// the part of sub-step 2 on every later round, which walks the element back
// 4 -> 3 -> 2 -> 1 until it reaches the run's first element.  Keeping the
// element after one round at the start gave 3 3 3 3.
TEST_F(CurveZigzagDouble, RunStartDecidesOnLaterRounds) {
    after_two_lines(*this, 2);
    points({{30, 0}, {-40, 0}});
    steps({{10, 0}, {-20, 0}});
    tags_at(2, {0});
    tags_at(3, {1, 4});
    int16_t count = 2;
    ASSERT_EQ(step_zigzag_all_double(3, 1, 4, &count, 1), 0);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(table(5), (Steps{{2, -2}, {5, 4}, {-2, 0}, {-10, -4}, {-5, 2}}));
    EXPECT_EQ(std::vector<uint16_t>(zigzag_tag_scratch, zigzag_tag_scratch + 8), (Tags{1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(tags(3, 5), (Tags{1, 1, 1, 2, 2}));
}

// No part of the step holds a vertex, down to the run's start: the sub-steps
// keep the step's element and the zigzag ends.
TEST_F(CurveZigzagDouble, NoDecidingPartFinishes) {
    after_line_with_params(*this, 3);
    points({{3, 5}, {22, 0}, {-5, -5}});  // vertices (3, 5), (25, 5), end (20, 0)
    steps({{10, 0}, {10, 0}});
    tags_at(2, {0});
    tags_at(3, {1, 5});
    int16_t count = 2;
    ASSERT_EQ(step_zigzag_all_double(3, 1, 4, &count, 1), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(tags(3, 5), (Tags{1, 1, 5, 5, 5}));
}

}  // namespace
