// Arcs and circles: the three-point set-up, the chords at the pitch, the
// zigzag along them, the radial shift of the points, the tack services and
// the conversion of doubles to integers.
#include "generate/arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "frame/host.h"
#include "generate/fconv.h"
#include "generate/pitch.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

using Stitch = HostBuffers::Stitch;

struct Pos {
    int x, y;
};

class ArcTest : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override {
        attach(h);
        tagging_flags = 0;
        pending_value = 0;
        value_latched = 0;
        check_flags = CHECK_AREA_OFF;
        arc_keep_centre = 0;
        arc_centre_x = arc_centre_y = arc_radius = 0;
        arc_turn = 0;
        std::memset(arc_points, 0, sizeof arc_points);
    }
    // Entries 0..2 of the point list: the start and the two vectors.
    void points(int x0, int y0, int v1x, int v1y, int v2x, int v2y) {
        pt_set(0, (int16_t)x0, (int16_t)y0);
        pt_set(1, (int16_t)v1x, (int16_t)v1y);
        pt_set(2, (int16_t)v2x, (int16_t)v2y);
    }
    std::vector<Stitch> records(int from, int n) const {
        std::vector<Stitch> out;
        for (int i = from; i < from + n; ++i) out.push_back(h.stitch(i));
        return out;
    }
    // Needle positions after each record from `from` on, starting at (x0, y0).
    std::vector<Pos> positions(int from, int n, int x0 = 0, int y0 = 0) const {
        std::vector<Pos> out;
        int x = x0, y = y0;
        for (int i = from; i < from + n; ++i) {
            x += h.stitch(i).dx;
            y += h.stitch(i).dy;
            out.push_back({x, y});
        }
        return out;
    }
    static double dist(Pos p, double cx, double cy) { return std::hypot(p.x - cx, p.y - cy); }
};

// ---------------------------------------------------------------------------
// Set-up

struct SetupCase {
    int x0, y0, x1, y1, x2, y2;
    double pitch;
    int16_t status;
    double cx, cy, r;
    int64_t turn;
};

TEST_F(ArcTest, SetupFindsCentreRadiusAndTurn) {
    const SetupCase cases[] = {
        {0, 0, 100, 100, 200, 0, 10, 0, 100, 0, 100, -20000},  // clockwise
        {0, 0, 100, -100, 200, 0, 10, 0, 100, 0, 100, 20000},  // counter-clockwise
        {10, 20, 55, 35, 35, -5, 1, 0, 35, 20, 25, -1500},     // centre off the start
        {0, 0, 5, 5, 10, 0, 5, 0, 5, 0, 5, -50},               // radius equal to the pitch
        {0, 0, 10, 10, 20, 20, 1, ST_ARC_POINTS, 0, 0, 0, 0},  // collinear
        {0, 0, 0, 0, 10, 0, 1, ST_ARC_POINTS, 0, 0, 0, 0},     // two points coincide
        {0, 0, 5, 5, 10, 0, 5.5, ST_ARC_POINTS, 0, 0, 0, 0},   // radius below the pitch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " pitch " << c.pitch);
        arc_turn = 7;
        ASSERT_EQ(arc_setup(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.pitch), c.status);
        if (c.status != 0) {
            EXPECT_EQ(arc_turn, 7);  // a refused set-up keeps the turn
            continue;
        }
        EXPECT_NEAR(arc_centre_x, c.cx, 1e-9);
        EXPECT_NEAR(arc_centre_y, c.cy, 1e-9);
        EXPECT_NEAR(arc_radius, c.r, 1e-4);
        EXPECT_EQ(arc_turn, c.turn);
    }
}

// A later pass keeps the first centre and turn; the radius becomes the
// distance to the middle point, while the radius test stays on the points'
// own circle.
TEST_F(ArcTest, KeptCentreKeepsCentreAndTurn) {
    ASSERT_EQ(arc_setup(0, 0, 100, 100, 200, 0, 10), 0);
    arc_keep_centre = 1;
    ASSERT_EQ(arc_setup(20, 0, 100, 80, 180, 0, 10), 0);
    EXPECT_EQ(arc_centre_x, 100);
    EXPECT_EQ(arc_centre_y, 0);
    EXPECT_NEAR(arc_radius, 80, 1e-9);
    EXPECT_EQ(arc_turn, -20000);
    EXPECT_EQ(arc_setup(0, 0, 3, 3, 6, 0, 10), ST_ARC_POINTS);  // own radius 3
}

// ---------------------------------------------------------------------------
// Plain arcs and circles

TEST_F(ArcTest, SemicircleStitchedClockwiseByHand) {
    // Centre (100, 0), radius 100, pitch 10: theta = acos(0.995), q = 31.4, so
    // 32 chords of pi/32 each.
    ASSERT_EQ(arc_stitch_direct(4, 0x20, 0, 0, 100, 100, 200, 0, 10), 32);
    const auto recs = records(4, 32);
    EXPECT_EQ(recs[0], (Stitch{0x21, 0, 0, 9}));
    EXPECT_EQ(recs[1], (Stitch{0x21, 0, 1, 10}));
    EXPECT_EQ(recs[2], (Stitch{0x21, 0, 3, 10}));
    EXPECT_EQ(recs[30], (Stitch{0x21, 0, 1, -10}));
    EXPECT_EQ(recs[31], (Stitch{0x21, 0, 1, -9}));  // the rest to (200, 0)
    EXPECT_EQ(h.stitch(3), (Stitch{0, 0, 0, 0}));
    EXPECT_EQ(h.stitch(36), (Stitch{0, 0, 0, 0}));
    // The code byte is code_flags | 1, whatever bit 0 of code_flags holds.
    ASSERT_EQ(arc_stitch_direct(0, 0x21, 0, 0, 100, 100, 200, 0, 10), 32);
    EXPECT_EQ(h.stitch(0), (Stitch{0x21, 0, 0, 9}));
    ASSERT_EQ(arc_stitch_zigzag(0, 0x41, 0, 0, 100, 100, 200, 0, 0, 10, 6), 64);
    EXPECT_EQ(h.stitch(63).code, 0x41);
}

struct PlainCase {
    int x0, y0, x1, y1, x2, y2;
    bool circle;
    double pitch;
    int n;
    double cx, cy, r;
};

// Moves sum exactly to the element's end, each needle position lies on the
// circle, and no chord is longer than the pitch allows after truncation.
TEST_F(ArcTest, ArcsAndCirclesEndExactlyWithinThePitch) {
    const PlainCase cases[] = {
        {0, 0, 100, 100, 200, 0, false, 10, 32, 100, 0, 100},
        {0, 0, 100, -100, 200, 0, false, 10, 32, 100, 0, 100},  // counter-clockwise
        {0, 0, 100, 100, 200, 0, true, 10, 63, 100, 0, 100},    // 2 pi / theta = 62.8
        {0, 0, 100, -100, 200, 0, true, 10, 63, 100, 0, 100},
        // three quarters round: start (0, -50), centre (0, 0)
        {0, -50, 50, 0, -50, 0, false, 7, 34, 0, 0, 50},
        {-300, 17, -290, 40, -260, 17, false, 3, 0, 0, 0, 0},  // away from the origin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << (c.circle ? " circle" : " arc"));
        std::memset(h.stitches.data(), 0, h.stitches.size());
        const int16_t n = c.circle ? arc_circle_stitch_direct(0, 0, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.pitch)
                                   : arc_stitch_direct(0, 0, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.pitch);
        ASSERT_GT(n, 0);
        if (c.n) {
            EXPECT_EQ(n, c.n);
        }
        const auto pos = positions(0, n, c.x0, c.y0);
        EXPECT_EQ(pos.back().x, c.circle ? c.x0 : c.x2);
        EXPECT_EQ(pos.back().y, c.circle ? c.y0 : c.y2);
        if (c.n) {
            EXPECT_NEAR(arc_centre_x, c.cx, 1e-9);
            EXPECT_NEAR(arc_centre_y, c.cy, 1e-9);
        }
        for (int i = 0; i < n; ++i) {
            const Stitch s = h.stitch(i);
            EXPECT_EQ(s.code, 1);
            EXPECT_LE(std::hypot(s.dx, s.dy), c.pitch + 1.5) << "record " << i;
            EXPECT_NEAR(dist(pos[i], arc_centre_x, arc_centre_y), arc_radius, 1.5) << "record " << i;
        }
        EXPECT_EQ(h.stitch(n), (Stitch{0, 0, 0, 0}));
    }
}

TEST_F(ArcTest, StepsMatchTheRecords) {
    points(0, 0, 100, 100, 100, -100);
    ASSERT_EQ(arc_stitch_from_points(0, 10, 0), 32);
    EXPECT_EQ(std::vector<int16_t>(arc_points, arc_points + 6), (std::vector<int16_t>{0, 0, 100, 100, 200, 0}));
    ASSERT_EQ(arc_steps_from_points(10), 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(step_table[i].dx, h.stitch(i).dx) << i;
        EXPECT_EQ(step_table[i].dy, h.stitch(i).dy) << i;
    }
    ASSERT_EQ(arc_circle_stitch_from_points(0, 10, 100), 63);
    ASSERT_EQ(arc_circle_steps_from_points(10), 63);
    for (int i = 0; i < 63; ++i) EXPECT_EQ(step_table[i].dx, h.stitch(100 + i).dx) << i;
}

TEST_F(ArcTest, TooManyPitchesRefusedBeforeWriting) {
    // Circle of radius 100 at pitch 0.15: q = 4188.
    EXPECT_EQ(arc_circle_stitch_direct(0, 0, 0, 0, 100, 100, 200, 0, 0.15), ST_STEPS_FULL);
    EXPECT_EQ(arc_circle_stitch_zigzag(0, 0, 0, 0, 100, 100, 200, 0, 2, 0.15, 4), ST_STEPS_FULL);
    EXPECT_EQ(h.stitch(0), (Stitch{0, 0, 0, 0}));
    double angle;
    uint16_t n;
    // Under 4096 pitches it goes.
    ASSERT_EQ(arc_circle_step_count(100, 0.16, &angle, &n), 0);
    EXPECT_EQ(n, 3927);  // q = 3926.99
}

// ---------------------------------------------------------------------------
// Zigzag

struct OffsetCase {
    int16_t w, mode;
    double mx, my;  // midpoint, centre at (0, 0)
    int16_t chx, chy;
    int16_t ax, ay, bx, by;
};

// The zigzag point is the chord's midpoint moved by W toward the centre;
// level with the centre or straight above it the chord turned a quarter turn
// clockwise gives the side.
TEST_F(ArcTest, ChordZigzagPointByHand) {
    const OffsetCase cases[] = {
        // u = (30, 40): the point moves by -10 * (0.6, 0.8) from (4, -3)
        {10, 0, 30, 40, 8, -6, -2, -11, 10, 5},
        {10, 1, 30, 40, 8, -6, 10, 5, -2, -11},  // mode 1 negates: away from it
        {-10, 0, 30, 40, 8, -6, 10, 5, -2, -11},
        {5, 0, -30, -40, 8, -6, 7, 1, 1, -7},
        // ux = 0 at the top: clockwise chord, moved toward the centre
        {10, 0, 0, 50, 10, 0, 5, -10, 5, 10},
        // ux = 0 at the top of a counter-clockwise arc: the other side
        {10, 0, 0, 50, -10, 0, -5, 10, -5, -10},
        // uy = 0 on the right of a counter-clockwise arc: away from the centre
        {10, 0, 50, 0, 0, 10, 10, 5, -10, 5},
        {10, 0, 50, 0, 0, -10, -10, -5, 10, -5},  // clockwise there: toward it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "w " << c.w << " mode " << c.mode << " m " << c.mx << "," << c.my
                                          << " ch " << c.chx << "," << c.chy);
        double ox, oy;
        ASSERT_EQ(arc_zigzag_side_offset(c.w, c.mode, 0, 0, c.mx, c.my, c.chx, c.chy, &ox, &oy), 0);
        int16_t ax, ay, bx, by;
        ASSERT_EQ(arc_zigzag_chord_split(c.chx, c.chy, ox, oy, &ax, &ay, &bx, &by), 0);
        EXPECT_EQ((std::vector<int>{ax, ay, bx, by}), (std::vector<int>{c.ax, c.ay, c.bx, c.by}));
    }
    double ox, oy;
    EXPECT_EQ(arc_zigzag_side_offset(10, 0, 0, 0, 30, 40, 0, 0, &ox, &oy), ST_ZIGZAG_CHORD);
}

struct ZigzagCase {
    bool ccw, circle;
    int16_t kind, width;
    int count;
    double inner;  // distance of the zigzag point of chord 1 from the centre
};

// Semicircle or circle of radius 100 about (100, 0) at pitch 10: 32 (63)
// chords of 0.098 (0.0997) rad; a chord's midpoint lies 99.88 from the
// centre.  One-sided: 2n records, every first one on the zigzag point, every
// second on the circle.  Alternating: half chords, 2n + 1 records, the points
// swapping sides, the last on the end.
TEST_F(ArcTest, ZigzagSidesAndCounts) {
    const ZigzagCase cases[] = {
        {false, false, 0, 6, 64, 99.88 - 6},  {true, false, 0, 6, 64, 99.88 - 6},
        {false, false, 1, 6, 64, 99.88 + 6},  {true, false, 1, 6, 64, 99.88 + 6},
        {false, true, 0, 6, 126, 99.88 - 6},  {true, true, 1, 6, 126, 99.88 + 6},
        {false, false, 2, 6, 65, 99.97 - 3},  {true, false, 2, 6, 65, 99.97 - 3},
        {false, false, 3, 6, 65, 99.97 + 3},  {true, false, 3, 7, 65, 99.97 + 3},  // 7 / 2 = 3
        {false, true, 2, 6, 127, 99.97 - 3},  {true, true, 3, 6, 127, 99.97 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.ccw ? "ccw" : "cw") << (c.circle ? " circle" : " arc") << " kind "
                                          << c.kind << " width " << c.width);
        std::memset(h.stitches.data(), 0, h.stitches.size());
        const int y1 = c.ccw ? -100 : 100;
        const int16_t r = c.circle ? arc_circle_stitch_zigzag(2, 0x40, 0, 0, 100, (int16_t)y1, 200, 0, c.kind, 10,
                                                              c.width)
                                   : arc_stitch_zigzag(2, 0x40, 0, 0, 100, (int16_t)y1, 200, 0, c.kind, 10, c.width);
        ASSERT_EQ(r, c.count);
        const auto pos = positions(2, r);
        EXPECT_EQ(pos.back().x, c.circle ? 0 : 200);
        EXPECT_EQ(pos.back().y, 0);
        const double outer = 2 * 99.9 - c.inner;  // the other side, alternating
        for (int i = 0; i < r; ++i) {
            EXPECT_EQ(h.stitch(2 + i).code, 0x41);
            const double d = dist(pos[i], 100, 0);
            if (c.kind < 2) {
                EXPECT_NEAR(d, i % 2 == 0 ? c.inner : 100, 2.5) << "record " << i;
            } else if (i < r - 1) {
                EXPECT_NEAR(d, i % 2 == 0 ? c.inner : outer, 2.5) << "record " << i;
            }
        }
        EXPECT_EQ(h.stitch(2 + r), (Stitch{0, 0, 0, 0}));
    }
}

TEST_F(ArcTest, ZigzagFrontEndsAndZeroChord) {
    points(0, 0, 100, 100, 100, -100);
    ASSERT_EQ(arc_zigzag_from_points(0, 2, 10, 0, 6), 65);
    ASSERT_EQ(arc_circle_zigzag_from_points(0, 0, 10, 100, 6), 126);
    EXPECT_EQ(positions(100, 126).back().x, 0);
    // Radius 2 at pitch 0.5: chords of 0.48 truncate to nothing.
    EXPECT_EQ(arc_stitch_zigzag(0, 0, 0, 0, 2, 2, 4, 0, 0, 0.5, 1), ST_ZIGZAG_CHORD);
}

// ---------------------------------------------------------------------------
// Radial shift

struct ShiftCase {
    int v1x, v1y, v2x, v2y;  // entries 1 and 2 from the origin
    int16_t d;
    int16_t status;
    std::vector<int> entries;  // entries 0..2 afterwards
};

// Positive shifts go to the right of the travel: toward the centre on a
// clockwise arc, away from it on a counter-clockwise one.  The checked form
// refuses a shift that reverses the order of the points.
TEST_F(ArcTest, RadialShiftOfThePoints) {
    const ShiftCase cases[] = {
        {100, 100, 100, -100, 20, 0, {20, 0, 80, 80, 80, -80}},
        {100, 100, 100, -100, -20, 0, {-20, 0, 120, 120, 120, -120}},
        {100, -100, 100, 100, 20, 0, {-20, 0, 120, -120, 120, 120}},
        {100, 100, 100, -100, 99, 0, {99, 0, 1, 1, 1, -1}},
        {100, 100, 100, -100, 100, ST_ARC_OFFSET, {0, 0, 100, 100, 100, -100}},  // through the centre
        {100, 100, 100, -100, 150, ST_ARC_OFFSET, {0, 0, 100, 100, 100, -100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "d " << c.d << " v1 " << c.v1x << "," << c.v1y);
        points(0, 0, c.v1x, c.v1y, c.v2x, c.v2y);
        ASSERT_EQ(arc_setup(0, 0, (int16_t)c.v1x, (int16_t)c.v1y, (int16_t)(c.v1x + c.v2x),
                            (int16_t)(c.v1y + c.v2y), 10),
                  0);
        uint16_t x1 = 1, y1 = 1, x3 = 1, y3 = 1;
        ASSERT_EQ(arc_offset_points_checked(c.d, &x1, &y1, &x3, &y3), c.status);
        std::vector<int> got;
        for (int i = 0; i < 3; ++i) got.insert(got.end(), {pt_x(i), pt_y(i)});
        EXPECT_EQ(got, c.entries);
        // The shifted start and end come back either way.
        uint16_t ox, oy;
        ASSERT_EQ(arc_offset_vector(c.d, &ox, &oy), 0);
        EXPECT_EQ((int16_t)x1, (int16_t)ox);
        EXPECT_EQ((int16_t)y1, (int16_t)oy);
        if (c.status == 0) {
            EXPECT_EQ((int16_t)x3, c.entries[0] + c.entries[2] + c.entries[4]);
            EXPECT_EQ((int16_t)y3, c.entries[1] + c.entries[3] + c.entries[5]);
        }
        // The unchecked form shifts whatever the order.
        points(0, 0, c.v1x, c.v1y, c.v2x, c.v2y);
        ASSERT_EQ(arc_offset_points(c.d), 0);
        EXPECT_EQ(pt_x(0), (int16_t)ox);
    }
}

TEST_F(ArcTest, RadialOffsetTruncatesPerAxis) {
    arc_centre_x = 0;
    arc_centre_y = 0;
    arc_radius = 50;
    struct {
        int v1x, v1y, v2x, v2y;
        int16_t ox, oy;
    } cases[] = {
        {10, 0, 0, 10, 4, -5},    // counter-clockwise: 7 * (30, -40) / 50 away
        {10, 0, 0, -10, -4, 5},   // clockwise: toward the centre
    };
    for (const auto& c : cases) {
        points(0, 0, c.v1x, c.v1y, c.v2x, c.v2y);
        uint16_t ox, oy;
        ASSERT_EQ(arc_radial_offset(7, 30, 40, &ox, &oy, 30, -40), 0);
        EXPECT_EQ((int16_t)ox, c.ox);
        EXPECT_EQ((int16_t)oy, c.oy);
    }
}

// ---------------------------------------------------------------------------
// Mended faults

// A kept centre can lie closer to the middle point than half the pitch (or
// on it): no chord of the pitch fits, and the arc is refused like one whose
// radius is below the pitch.  Between half the pitch and the pitch it is
// still stitched.
TEST_F(ArcTest, KeptCentreTooCloseIsRefused) {
    struct {
        int16_t middle_y;
        double cy;
        bool ok;
    } cases[] = {
        {2, 0, false},  // distance 2 below 5
        {2, 2, false},  // distance 0
        {6, 0, true},   // distance 6: theta = acos(-0.39)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "middle y " << c.middle_y << " centre y " << c.cy);
        std::memset(h.stitches.data(), 0, h.stitches.size());
        arc_keep_centre = 1;
        arc_centre_x = 100;
        arc_centre_y = c.cy;
        arc_turn = -1;
        const int16_t arc = arc_stitch_direct(0, 0, 0, 0, 100, c.middle_y, 200, 0, 10);
        const int16_t circle = arc_circle_stitch_direct(0, 0, 0, 0, 100, c.middle_y, 200, 0, 10);
        const int16_t zigzag = arc_stitch_zigzag(0, 0, 0, 0, 100, c.middle_y, 200, 0, 2, 10, 4);
        if (c.ok) {
            EXPECT_GT(arc, 0);
            EXPECT_GT(circle, 0);
            EXPECT_GT(zigzag, 0);
        } else {
            EXPECT_EQ(arc, ST_ARC_POINTS);
            EXPECT_EQ(circle, ST_ARC_POINTS);
            EXPECT_EQ(zigzag, ST_ARC_POINTS);
            EXPECT_EQ(h.stitch(0), (Stitch{0, 0, 0, 0}));
        }
    }
}

// (65535 * 65535) overflows 32 bits and would come out negative: the arc
// would be sewn clockwise, the wrong way round through its middle point.
TEST_F(ArcTest, TurnOfFarPointsIsWide) {
    ASSERT_EQ(arc_setup(-32768, -32768, 32767, -32768, 32767, 32767, 200), 0);
    EXPECT_EQ(arc_turn, 65535LL * 65535LL);
    const int16_t n = arc_stitch_direct(0, 0, -32768, -32768, 32767, -32768, 32767, 32767, 200);
    ASSERT_GT(n, 0);
    EXPECT_GT(h.stitch(0).dx, 0);  // counter-clockwise from the lower left
    EXPECT_LT(h.stitch(0).dy, 0);
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += h.stitch(i).dx;
        sy += h.stitch(i).dy;
        EXPECT_LE(std::hypot(h.stitch(i).dx, h.stitch(i).dy), 201.5) << i;
    }
    EXPECT_EQ(sx, 65535);
    EXPECT_EQ(sy, 65535);
}

// E1 = (-32768, -32768), E2 = (0, -32768): E1.y + E2.y is -65536, so the turn
// 2^30 (counter-clockwise) survives only in wide arithmetic.
TEST_F(ArcTest, TurnInsideRadialOffsetIsWide) {
    points(0, 0, -32768, -32768, 0, -32768);
    arc_centre_x = 0;
    arc_centre_y = 0;
    arc_radius = 100;
    uint16_t ox, oy;
    ASSERT_EQ(arc_radial_offset(10, 100, 0, &ox, &oy, 100, 0), 0);
    EXPECT_EQ((int16_t)ox, 10);  // away from the centre
    arc_centre_x = 100;
    ASSERT_EQ(arc_offset_vector(10, &ox, &oy), 0);
    EXPECT_EQ((int16_t)ox, -10);
}

TEST_F(ArcTest, ConversionHelper) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        double v;
        int16_t status;
        int32_t wide;
        int16_t narrow;
    } cases[] = {
        {-2.7, 0, -2, -2},
        {2.7, 0, 2, 2},
        {40000.5, 0, 40000, -25536},  // wraps to 16 bits
        {65537.9, 0, 65537, 1},
        {2147483647.9, 0, 2147483647, -1},
        {-2147483648.9, 0, INT32_MIN, 0},
        {2147483648.0, ST_FLOAT_RANGE, 0, 0},
        {-2147483649.0, ST_FLOAT_RANGE, 0, 0},
        {nan, ST_FLOAT_RANGE, 0, 0},
        {inf, ST_FLOAT_RANGE, 0, 0},
        {-inf, ST_FLOAT_RANGE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        int32_t wide = 99;
        int16_t narrow = 99;
        EXPECT_EQ(fconv_trunc32(c.v, &wide), c.status);
        EXPECT_EQ(fconv_trunc16(c.v, &narrow), c.status);
        EXPECT_EQ(wide, c.status ? 99 : c.wide);
        EXPECT_EQ(narrow, c.status ? 99 : c.narrow);
    }
}

// Values without an integer make the arc routines fail with -46 instead of
// writing whatever an undefined conversion gives.
TEST_F(ArcTest, FloatRangeReported) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(arc_write_rotate_pos(0, 3, 0, 1e12, 0, 0.1, 0, 0, 10, 0), ST_FLOAT_RANGE);
    EXPECT_EQ(arc_write_rotate_neg(0, 3, 0, 100, 0, nan, 0, 0, 10, 0), ST_FLOAT_RANGE);
    EXPECT_EQ(arc_zigzag_side_pos(0, 3, 0, 100, 0, nan, 0, 0, 10, 0, 4), ST_FLOAT_RANGE);
    EXPECT_EQ(h.stitch(0), (Stitch{0, 0, 0, 0}));
    int16_t ax, ay, bx, by;
    EXPECT_EQ(arc_zigzag_chord_split(4, 4, nan, 0, &ax, &ay, &bx, &by), ST_FLOAT_RANGE);
    points(0, 0, 10, 0, 0, 10);
    arc_radius = 0;  // no radius: the shift has no value
    uint16_t ox = 5, oy = 5;
    EXPECT_EQ(arc_radial_offset(7, 30, 40, &ox, &oy, 30, 40), ST_FLOAT_RANGE);
    EXPECT_EQ(arc_offset_points(7), ST_FLOAT_RANGE);
    EXPECT_EQ(ox, 5);
    EXPECT_EQ(pt_x(1), 10);  // the point list stays
}

// The writers stop at the end of the stitch table; what they wrote stays.
TEST_F(ArcTest, WritersStopAtTheTableEnd) {
    const double angle = std::numbers::pi / 32;
    EXPECT_EQ(arc_write_rotate_neg(LIM_STITCHES - 10, 32, 0, 100, 0, angle, 0, 0, 200, 0), ST_STITCHES_FULL);
    EXPECT_EQ(h.stitch(LIM_STITCHES - 10), (Stitch{1, 0, 0, 9}));
    EXPECT_EQ(h.stitch(LIM_STITCHES - 1).code, 1);
    EXPECT_EQ(arc_zigzag_alt_pos(LIM_STITCHES - 3, 64, 0, 100, 0, angle / 2, 0, 0, 200, 0, 3), ST_STITCHES_FULL);
    EXPECT_EQ(arc_zigzag_side_neg(65535, 4, 0, 100, 0, angle, 0, 0, 200, 0, 3), ST_STITCHES_FULL);
}

// ---------------------------------------------------------------------------
// Tack services and the routines no export reaches

TEST_F(ArcTest, UncheckedWriteAndAreaCheck) {
    check_flags = 0x0005;
    ASSERT_EQ(stitch_write_unchecked(3, 0x21, 5, (uint16_t)-6), 0);
    EXPECT_EQ(h.stitch(3), (Stitch{0x21, 0, 5, -6}));
    EXPECT_EQ(check_flags, 0x0005);
    EXPECT_EQ(stitch_write_unchecked(LIM_STITCHES, 1, 0, 0), ST_STITCHES_FULL);
    EXPECT_EQ(check_flags, 0x0005);

    // Far outside the area: the check is off on every call.
    area_limit_neg_x = area_limit_pos_x = area_limit_neg_y = area_limit_pos_y = 1010;
    stitch_put(0, 1, 30000, 0);
    check_flags = CHECK_AREA_OFF;
    EXPECT_EQ(stitch_check_area(5), 0);
    check_flags = 0;
    EXPECT_EQ(stitch_check_area(5), ST_OUT_OF_AREA);
}

TEST_F(ArcTest, RecordsBetweenTwoPoints) {
    struct {
        int8_t code;
        int16_t x2, y2;
        bool after_stitch;
        int16_t result;
        std::vector<Stitch> recs;
    } cases[] = {
        {0x21, 30, 40, false, 1, {{0x21, 0, 30, 40}}},
        {1, 0, 0, false, 0, {}},                  // the points coincide
        {1, 300, 0, false, ST_TOO_LONG, {}},
        {2, 30, 40, false, 0, {}},
        {9, 30, 40, false, 1, {{9, 0, 30, 40}}},
        {3, 100, 0, false, 1, {{3, 0, 100, 0}}},  // shorter than 200: one feed
        // 450: trunc(2.25 + 0.5) = 2 steps of 225 exceed 200, so 3 of 150
        {3, 450, 0, false, 3, {{3, 0, 150, 0}, {3, 0, 150, 0}, {3, 0, 150, 0}}},
        {27, 450, 1, true, 4, {{2, 0, 0, 0}, {3, 0, 150, 0}, {3, 0, 150, 0}, {3, 0, 150, 1}}},
        {7, 30, 40, true, 0, {}},                 // after sewing: nothing
        {7, 30, 40, false, 1, {{7, 0, 30, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << int(c.code) << " to " << c.x2 << "," << c.y2);
        std::memset(h.stitches.data(), 0, h.stitches.size());
        if (c.after_stitch) stitch_put(0, 1, 5, 5);
        const int16_t at = c.after_stitch ? 1 : 0;
        ASSERT_EQ(gen_from_points(at, at, c.code, 10, 10, (int16_t)(10 + c.x2), (int16_t)(10 + c.y2)), c.result);
        EXPECT_EQ(records(at, (int)c.recs.size() + 1),
                  [&] {
                      auto v = c.recs;
                      v.push_back({0, 0, 0, 0});
                      return v;
                  }());
    }
}

}  // namespace
