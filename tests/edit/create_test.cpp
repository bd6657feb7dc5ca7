// Element creation through its exports: a run of free stitches and lines
// becomes a line, a zigzag line, an arc, a spline, a polyline or feeds.  The
// new records are compared byte for byte with the ones worked out by hand,
// the stitches with those the records regenerate to (lines by hand), the
// values with the running sum before the edit; every failure must leave what
// a query leaves.  Also the two point checks without the frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "edit/edit_call.h"
#include "support/pattern_gen.h"
#include "support/rollback.h"

namespace {

using Stitch = HostBuffers::Stitch;
using Stitches = std::vector<Stitch>;

// Stitches: 0 feed (code 27); 1..4 the line, 1 carrying 5; 5 a free stitch
// with speed bits 0x20 carrying -2; 6, 7 free stitches; 8..11 the second
// line, 8 carrying -9; 12 code 5; 13 the end.  Stitches 1..7 move (60, 0).
const Records run_pattern = {feed_rec(30, -20),  sewn_line(40, 0), star(5),          free_stitch(7, 7, 0x20),
                             star(-2),           free_stitch(-4, 9), free_stitch(17, -16), sewn_line(0, 40),
                             star(-9),           func_rec(5),        end_rec()};
// What stands after the run 1..7 in run_pattern, the value paid.
Records after_run(int8_t paid_value) { return {sewn_line(0, 40), star(paid_value), func_rec(5), end_rec()}; }

Records join(Records a, const Records& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Create : public ::testing::Test, protected EditCall {
protected:
    void points(std::initializer_list<std::pair<int16_t, int16_t>> entries) {
        int i = 1;
        for (auto [x, y] : entries) {
            h.points[4 * i] = (uint8_t)x, h.points[4 * i + 1] = (uint8_t)((uint16_t)x >> 8);
            h.points[4 * i + 2] = (uint8_t)y, h.points[4 * i + 3] = (uint8_t)((uint16_t)y >> 8);
            ++i;
        }
    }
    bool points_reset() const {
        for (uint8_t b : h.points)
            if (b != 0) return false;
        return h.word(PW_POINT_COUNT) == 1;
    }
};

// ---- the new records ----------------------------------------------------------------

TEST_F(Create, LineOverFreeStitchesAndALinePaysTheValuesForward) {
    load(run_pattern);
    points({{3, 4}});
    ASSERT_EQ(call(pbmblmp_p, {{14, 1}, {15, 8}, {7, 20}}), 0);
    // Values 5 and -2 of the run go into the -9 after it.
    EXPECT_EQ(records(), join({feed_rec(30, -20), point_rec(0xC8, 0, 0, 20, 60, 0)}, after_run(-6)));
    const Stitches want = {{0x1B, 0, 30, -20}, {1, 0, 20, 0}, {1, 0, 20, 0},   {1, 0, 20, 0}, {1, 0xFA, 0, 10},
                           {1, 0, 0, 10},      {1, 0, 0, 10}, {1, 0, 0, 10},   {5, 0, 0, 0},  {0x1F, 0, 0, 0}};
    EXPECT_EQ(stitches(), want);
    EXPECT_EQ(h.word(PW_CURSOR), 1);
    EXPECT_TRUE(points_reset());
}

TEST_F(Create, LineTakesTheSpeedBitsOfItsFirstStitch) {
    load(run_pattern);
    ASSERT_EQ(call(pbmblmp_p, {{14, 5}, {15, 8}, {7, 10}}), 0);
    EXPECT_EQ(records(), join({feed_rec(30, -20), sewn_line(40, 0), star(5), point_rec(0xC8, 0, 0x20, 10, 20, 0)},
                              after_run(-11)));
    EXPECT_EQ(h.stitch(5), (Stitch{0x21, 0, 10, 0}));
    EXPECT_EQ(h.stitch(6), (Stitch{0x21, 0, 10, 0}));
}

TEST_F(Create, WithoutAFurtherValueRecordTheCreationStands) {
    load({sewn_line(40, 0), star(5), free_stitch(10, 0), end_rec()});
    ASSERT_EQ(call(pbmblmp_p, {{14, 0}, {15, 5}, {7, 25}}), 0);
    EXPECT_EQ(records(), (Records{point_rec(0xC8, 0, 0, 25, 50, 0), end_rec()}));
}

TEST_F(Create, ZigzagLineCarriesItsParameterRecordAndKeepsThePointList) {
    load(run_pattern);
    points({{3, 4}});
    ASSERT_EQ(call(pbmblmzig, {{14, 1}, {15, 8}, {7, 20}, {12, 6}, {13, 0x0101}}), 0);
    const Records want = join({feed_rec(30, -20), point_rec(0xCA, 0, 0, 20, 60, 0), {1, 0x20, 0, 0, 0, 1, 6, 20}},
                              after_run(-6));
    EXPECT_EQ(records(), want);
    EXPECT_EQ(stitches(), regenerated(want));
    EXPECT_EQ(h.word(PW_POINT_COUNT), 0);  // as it came
    EXPECT_EQ(h.points[4], 3);
}

TEST_F(Create, ArcThroughEntryOne) {
    load(run_pattern);
    points({{30, 30}});
    ASSERT_EQ(call(pbmblmarc, {{14, 1}, {15, 8}, {7, 10}, {5, 7}}), 0);
    const Records want =
        join({feed_rec(30, -20), point_rec(0xD0, 1, 0, 10, 30, 30), point_rec(0xD0, 0, 0, 10, 30, -30)}, after_run(-6));
    EXPECT_EQ(records(), want);
    EXPECT_EQ(stitches(), regenerated(want));
    EXPECT_TRUE(points_reset());
}

TEST_F(Create, SplineAndPolylineFromTheVectors) {
    const std::pair<EditExport, uint8_t> kinds[] = {{pbmblmspl, 0xD4}, {pbmblmbat, 0xD8}};
    for (auto [fn, shape] : kinds) {
        load(run_pattern);
        points({{20, 10}, {20, -10}});
        ASSERT_EQ(call(fn, {{14, 1}, {15, 8}, {7, 10}, {5, 2}}), 0);
        const Records want = join({feed_rec(30, -20), point_rec(shape, 1, 0, 10, 20, 10),
                                   point_rec(shape, 1, 0, 10, 20, -10), point_rec(shape, 0, 0, 10, 20, 0)},
                                  after_run(-6));
        EXPECT_EQ(records(), want) << (int)shape;
        EXPECT_EQ(stitches(), regenerated(want)) << (int)shape;
        EXPECT_TRUE(points_reset());
    }
}

// Word 5 is a signed count: after the increment, 1 or less means no vectors
// (and none is looked at).
TEST_F(Create, PolylineWithoutVectorsIsOneRecordOfTheWholeMove) {
    for (uint16_t count : {0, 0xFFF0}) {
        load(run_pattern);
        ASSERT_EQ(call(pbmblmbat, {{14, 1}, {15, 8}, {7, 10}, {5, count}}), 0) << count;
        EXPECT_EQ(records(), join({feed_rec(30, -20), point_rec(0xD8, 0, 0, 10, 60, 0)}, after_run(-6))) << count;
    }
}

// The run ends where it ended, so the closing of a closed pattern stays as
// it was, with either setting of word 2.
TEST_F(Create, InAClosedPatternTheClosingStays) {
    for (uint16_t word2 : {0, 1}) {
        load({free_stitch(10, 0), free_stitch(20, 0), sewn_line(20, 0), func_rec(2), feed_rec(-50, 0), end_rec()},
             word2);
        ASSERT_EQ(call(pbmblmp_p, {{14, 0}, {15, 2}, {7, 15}}), 0);
        EXPECT_EQ(records(), (Records{point_rec(0xC8, 0, 0, 15, 30, 0), sewn_line(20, 0), func_rec(2), feed_rec(-50, 0),
                                      end_rec()}))
            << word2;
    }
}

// ---- runs inside curves -----------------------------------------------------------------

// Stitches: 0..9 the polyline's first side, 10..19 its second, 20..24 its
// third, 25..28 the line, 29 the end.
const Records polyline_then_line = {point_rec(0xD8, 1, 0, 10, 100, 0), point_rec(0xD8, 1, 0, 10, 0, 100),
                                    point_rec(0xD8, 0, 0, 10, -50, 0), sewn_line(0, 40), end_rec()};

TEST_F(Create, RunFromInsideAPolylineIntoALine) {
    load(polyline_then_line);
    ASSERT_EQ(call(pbmblmp_p, {{14, 5}, {15, 27}, {7, 20}}), 0);
    EXPECT_EQ(records(), (Records{point_rec(0xD8, 0, 0, 10, 50, 0), point_rec(0xC8, 0, 0, 20, 0, 120),
                                  sewn_line(0, 20), end_rec()}));
    Stitches want(5, Stitch{1, 0, 10, 0});
    want.insert(want.end(), 6, Stitch{1, 0, 0, 20});
    want.insert(want.end(), 2, Stitch{1, 0, 0, 10});
    want.push_back({0x1F, 0, 0, 0});
    EXPECT_EQ(stitches(), want);
}

// An arc cut inside: its two arcs still meet the run's ends, and the rest of
// the pattern ends where it ended.
TEST_F(Create, RunFromInsideAnArc) {
    const Records arc = {point_rec(0xD0, 1, 0, 10, 50, 50), point_rec(0xD0, 0, 0, 10, 50, -100), sewn_line(30, 0),
                         end_rec()};
    load(arc);
    const Stitches old = regenerated(arc);
    ASSERT_EQ(call(pbmblmp_p, {{14, 4}, {15, 10}, {7, 20}}), 0);
    const Records got = records();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[2], point_rec(0xC8, 0, 0, 20, 54, 16));  // old stitches 4..9: (71, 49) - (17, 33)
    uint16_t ends[2][2] = {};
    for (int which = 0; which < 2; ++which) {
        const Stitches& t = which == 0 ? old : stitches();
        int x = 0, y = 0;
        for (const Stitch& st : t) x += st.dx, y += st.dy;
        ends[which][0] = (uint16_t)x, ends[which][1] = (uint16_t)y;
    }
    EXPECT_EQ(ends[0][0], ends[1][0]);
    EXPECT_EQ(ends[0][1], ends[1][1]);
}

// ---- feeds and the seam end ----------------------------------------------------------

TEST_F(Create, FeedsAfterAFeedNeedNoSeamEnd) {
    load(run_pattern);
    points({{0, 50}});
    ASSERT_EQ(call(pbmblmfed, {{14, 1}, {15, 8}, {5, 1}}), 0);
    EXPECT_EQ(records(), join({feed_rec(30, -20), feed_rec(0, 50), feed_rec(60, -50)}, after_run(-6)));
    EXPECT_TRUE(points_reset());
}

TEST_F(Create, FeedsAfterSewingBeginWithASeamEnd) {
    load(run_pattern);
    ASSERT_EQ(call(pbmblmfed, {{14, 5}, {15, 8}, {5, 0}}), 0);
    EXPECT_EQ(records(), join({feed_rec(30, -20), sewn_line(40, 0), star(5), func_rec(2), feed_rec(20, 0)},
                              after_run(-11)));
}

TEST_F(Create, FeedsAfterACode20NeedNoSeamEnd) {
    load({sewn_line(40, 0), func_rec(20), free_stitch(7, 7), free_stitch(-4, 9), sewn_line(0, 40), end_rec()});
    ASSERT_EQ(call(pbmblmfed, {{14, 5}, {15, 7}, {5, 0}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(40, 0), func_rec(20), feed_rec(3, 16), sewn_line(0, 40), end_rec()}));
}

// The run of a feed may hold codes, and it may reach the data's end.
TEST_F(Create, FeedOverCodesToTheDataEnd) {
    load(run_pattern);
    ASSERT_EQ(call(pbmblmfed, {{14, 8}, {15, 14}, {5, 0}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, -20), sewn_line(40, 0), star(5), free_stitch(7, 7, 0x20), star(-2),
                                  free_stitch(-4, 9), free_stitch(17, -16), func_rec(2), feed_rec(0, 40), end_rec()}));
}

// ---- failures ------------------------------------------------------------------------

TEST_F(Create, LineWhoseRunReturnsToItsStartIs51) {
    load({free_stitch(10, 0), free_stitch(-10, 0), sewn_line(30, 0), end_rec()});
    EXPECT_EQ(call(pbmblmp_p, {{14, 0}, {15, 2}, {7, 10}}), 51);
    EXPECT_TRUE(rolled_back(input, h));
    EXPECT_EQ(call(pbmblmzig, {{14, 0}, {15, 2}, {7, 10}, {12, 4}}), 51);
    EXPECT_TRUE(rolled_back(input, h));
}

TEST_F(Create, ArcsTheRebuildRefusesRollBack) {
    struct Case {
        int16_t x, y;
        uint16_t pitch;
    } cases[] = {{30, 0, 10},    // collinear with the run's end
                 {30, 30, 100}}; // a circle of radius 30 below the pitch
    for (const Case& c : cases) {
        load(run_pattern);
        points({{c.x, c.y}});
        EXPECT_EQ(call(pbmblmarc, {{14, 1}, {15, 8}, {7, c.pitch}}), 76) << c.x;
        EXPECT_TRUE(rolled_back(input, h)) << c.x;
    }
}

TEST_F(Create, PayBackOutOfRangeIs98) {
    Records pattern = run_pattern;
    pattern[8] = star(125);  // 125 + 3 > 126
    load(pattern);
    EXPECT_EQ(call(pbmblmp_p, {{14, 1}, {15, 8}, {7, 20}}), 98);
    EXPECT_TRUE(rolled_back(input, h));
}

// The finish drops a code 2 that follows a code 20, here the record the
// new line follows; the values still reach the value record after it.
TEST_F(Create, AfterACode20AndASeamEndThePayBackStillFindsItsRecord) {
    load({sewn_line(40, 0), func_rec(20), func_rec(2), free_stitch(7, 7), star(4), free_stitch(-4, 9),
          sewn_line(0, 40), star(3), end_rec()});
    ASSERT_EQ(call(pbmblmp_p, {{14, 6}, {15, 8}, {7, 10}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(40, 0), func_rec(20), point_rec(0xC8, 0, 0, 10, 3, 16),
                                  sewn_line(0, 40), star(7), end_rec()}));
}

// One slot is free: the line takes it, and the value record's copy finds none.
TEST_F(Create, PayBackWithoutASlotIs98) {
    Records pattern(4992, func_rec(5));
    for (const auto& r : {sewn_line(40, 0), star(5), free_stitch(10, 0), sewn_line(0, 40), star(7), end_rec()})
        pattern.push_back(r);
    load(pattern);
    EXPECT_EQ(call(pbmblmp_p, {{14, 4992}, {15, 4997}, {7, 10}}), 98);
    EXPECT_TRUE(rolled_back(input, h));
}

// 300 vectors pass the checks; a curve of 301 records is more than the
// rebuild takes, 301 feeds are not.
TEST_F(Create, ThreeHundredVectors) {
    for (EditExport fn : {pbmblmspl, pbmblmbat, pbmblmfed}) {
        load(run_pattern);
        for (int i = 1; i <= 300; ++i) h.points[4 * i] = 1;
        const int16_t status = call(fn, {{14, 1}, {15, 8}, {7, 10}, {5, 300}});
        if (fn == pbmblmfed) {
            ASSERT_EQ(status, 0);
            const Records got = records();
            ASSERT_EQ(got.size(), 1 + 301 + 4u);
            for (int i = 1; i <= 300; ++i) EXPECT_EQ(got[i], feed_rec(1, 0));
            EXPECT_EQ(got[301], feed_rec(-240, 0));
        } else {
            EXPECT_EQ(status, 108);
            EXPECT_TRUE(rolled_back(input, h));
            EXPECT_EQ(h.word(PW_POINT_COUNT), 301);
        }
    }
}

// ---- seeded patterns -------------------------------------------------------------------

// Every element kind in every mode, with tacks, zigzag, values and codes:
// a creation either leaves records that regenerate to the stitches it
// returned, or changes nothing.  (The data's end is not compared: a cut arc
// is stitched afresh, and an end tack after it follows its last chord.)
TEST(CreateProperty, RecordsThatRegenerateToTheResultOrNothingChanged) {
    const EditExport creations[] = {pbmblmp_p, pbmblmzig, pbmblmarc, pbmblmspl, pbmblmbat, pbmblmfed};
    int made = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        pattern_gen::Recipe recipe;
        const pattern_gen::Pattern p = pattern_gen::seeded_pattern(seed, &recipe);
        const Stitches old = regenerated(p.records);
        if (old.size() < 3) continue;
        pattern_gen::Rng rng{seed + 1};
        for (EditExport fn : creations) {
            const int first = rng.in(0, (int)old.size() - 2);
            const int past = rng.in(first + 1, (int)old.size());
            const int16_t vx = (int16_t)rng.in(-30, 30), vy = (int16_t)rng.in(-30, 30);
            EditCall c;
            c.load(p.records);
            c.entry1(vx, vy);
            const int16_t status = c.call(fn, {{14, (uint16_t)first}, {15, (uint16_t)past}, {7, 12}, {12, 6}, {5, 1}});
            if (status != 0) {
                EXPECT_TRUE(rolled_back(c.input, c.h)) << "seed " << seed << " status " << status;
                continue;
            }
            EXPECT_EQ(regenerated(c.records()), c.stitches()) << "seed " << seed;
            ++made;
        }
    }
    EXPECT_GT(made, 100);
}

// ---- the checks ------------------------------------------------------------------------

struct Refusal {
    const char* what;
    EditExport call;
    std::vector<std::pair<int, uint16_t>> words;
    bool zero_entry;   // entry 1 = (0, 0), else entries 1..300 = (1, 1)
    int16_t status;
    uint16_t word5;  // word 5 after the refusal
};

// Words 14, 15, 7 = 1, 8, 10 unless a row says otherwise; word 5 = 0.
const Refusal refusals[] = {
    {"p_p pitch 0", pbmblmp_p, {{7, 0}, {14, 0}}, false, 58, 0},
    {"p_p pitch above", pbmblmp_p, {{7, 201}}, false, 59, 0},
    {"p_p first on a feed", pbmblmp_p, {{14, 0}}, false, 124, 0},
    {"p_p first beyond the data", pbmblmp_p, {{14, 14}, {15, 15}}, false, 124, 0},
    {"p_p first far beyond", pbmblmp_p, {{14, 0x8000}, {15, 0x8001}}, false, 124, 0},
    {"p_p empty run", pbmblmp_p, {{15, 1}}, false, 122, 0},
    {"p_p last on a code", pbmblmp_p, {{15, 13}}, false, 124, 0},
    {"p_p to the data end", pbmblmp_p, {{15, 14}}, false, 124, 0},
    {"p_p beyond the data", pbmblmp_p, {{15, 15}}, false, 124, 0},
    {"zig below comes first", pbmblmzig, {{12, 191}, {7, 1}}, false, 53, 0},
    {"zig width 1", pbmblmzig, {{12, 1}}, false, 53, 0},
    {"zig width 190, pitch 101", pbmblmzig, {{12, 190}, {7, 101}}, false, 52, 0},
    {"zig width 191", pbmblmzig, {{12, 191}}, false, 52, 0},
    {"zig stitches after the ranges", pbmblmzig, {{12, 4}, {14, 0}}, false, 124, 0},
    {"zig empty run", pbmblmzig, {{12, 4}, {15, 1}}, false, 122, 0},
    {"arc pitch before the stitches", pbmblmarc, {{7, 0}, {14, 0}}, false, 58, 0},
    {"arc last on a code", pbmblmarc, {{15, 13}}, false, 124, 0},
    {"arc without a middle point", pbmblmarc, {{5, 9}}, true, 123, 1},
    {"spl 301 vectors", pbmblmspl, {{5, 301}}, false, 108, 302},
    {"spl count before the pitch", pbmblmspl, {{5, 301}, {7, 0}}, false, 108, 302},
    {"spl pitch 0", pbmblmspl, {{5, 2}, {7, 0}}, false, 58, 3},
    {"spl first on a feed", pbmblmspl, {{5, 2}, {14, 0}}, false, 124, 3},
    {"spl zero vector", pbmblmspl, {{5, 2}}, true, 123, 3},
    {"bat 301 vectors", pbmblmbat, {{5, 301}}, false, 108, 302},
    {"bat zero vector", pbmblmbat, {{5, 1}}, true, 123, 2},
    {"fed 301 vectors", pbmblmfed, {{5, 301}}, false, 108, 302},
    {"fed first beyond the data", pbmblmfed, {{14, 14}, {15, 15}}, false, 127, 1},
    {"fed empty run", pbmblmfed, {{14, 3}, {15, 3}}, false, 122, 1},
    {"fed beyond the data", pbmblmfed, {{15, 15}}, false, 127, 1},
    {"fed zero vector", pbmblmfed, {{5, 1}}, true, 123, 2},
};

TEST(CreateChecks, EachRefusalGivesItsCodeAndChangesNoRecord) {
    for (const Refusal& r : refusals) {
        EditCall c;
        c.load(run_pattern);
        for (int i = 1; i < LIM_POINTS; ++i) c.h.points[4 * i] = c.h.points[4 * i + 2] = r.zero_entry ? 0 : 1;
        c.h.set_word(14, 1);
        c.h.set_word(15, 8);
        c.h.set_word(7, 10);
        for (const auto& [w, v] : r.words) c.h.set_word(w, v);
        const int16_t status = c.call(r.call, {});
        EXPECT_EQ(status, r.status) << r.what;
        EXPECT_EQ(c.h.elements, c.input.elements) << r.what;
        EXPECT_EQ(c.h.points, c.input.points) << r.what;
        // The count comes before word 4 := word 14.
        EXPECT_EQ(c.h.word(PW_CURSOR), r.status == 108 ? c.input.word(PW_CURSOR) : c.h.word(PW_RANGE_START)) << r.what;
        EXPECT_EQ(c.h.word(PW_POINT_COUNT), r.word5) << r.what;
        for (int w : {7, 12, 13, 14, 15}) EXPECT_EQ(c.h.word(w), c.input.word(w)) << r.what << " word " << w;
    }
}

// ---- the point checks without the frame ---------------------------------------------------

struct Closure {
    int16_t n;
    std::vector<std::pair<int16_t, int16_t>> entries;
    int16_t status;
    uint16_t sum_dx, sum_dy;
    std::vector<std::pair<int16_t, int16_t>> after;  // the entries after the call
};

TEST(PointChecks, ClosureOfAPointList) {
    const Closure cases[] = {
        {4, {{0, 0}, {100, 0}, {0, 100}, {-98, -99}}, 0, 2, 1, {{0, 0}, {100, 0}, {0, 100}, {-100, -100}}},
        {4, {{0, 0}, {100, 0}, {0, 100}, {-98, -97}}, -1, 2, 3, {{0, 0}, {100, 0}, {0, 100}, {-98, -97}}},
        {2, {{1, 0}, {0, 0}}, -1, 1, 0, {{1, 0}, {0, 0}}},                       // n - 1 = 1: never closed
        {3, {{50, 50}, {-48, -49}, {0, 0}}, 0, 2, 1, {{50, 50}, {-48, -49}, {-2, -1}}},  // entry 0 counts
        {3, {{-4, 0}, {0, 0}, {4, 0}}, 0, 0, 0, {{-4, 0}, {0, 0}, {4, 0}}},
        {0, {{1, 1}}, -1, 0, 0, {{1, 1}}},
        {-5, {{1, 1}}, -1, 0, 0, {{1, 1}}},
        {302, {{1, 1}}, -1, 0, 0, {{1, 1}}},  // beyond the list: nothing read
    };
    for (const Closure& c : cases) {
        // Exactly the host's 301 entries, so the sanitizer sees any access beyond.
        std::unique_ptr<point_entry[]> list(new point_entry[LIM_POINTS]());
        for (size_t i = 0; i < c.entries.size(); ++i) list[i] = {c.entries[i].first, c.entries[i].second};
        uint16_t sx = 0xAAAA, sy = 0x5555;
        EXPECT_EQ(pdh_ksnchk(c.n, list.get(), &sx, &sy), c.status) << c.n;
        EXPECT_EQ(sx, c.sum_dx) << c.n;
        EXPECT_EQ(sy, c.sum_dy) << c.n;
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(list[i].dx, c.after[i].first) << c.n << " entry " << i;
            EXPECT_EQ(list[i].dy, c.after[i].second) << c.n << " entry " << i;
        }
    }
}

TEST(PointChecks, ClosureOverTheWholeListAndWithoutBuffers) {
    std::unique_ptr<point_entry[]> list(new point_entry[LIM_POINTS]());
    list[0] = {7, 0};
    list[300] = {-5, -1};
    uint16_t sx = 9, sy = 9;
    EXPECT_EQ(pdh_ksnchk(301, list.get(), &sx, &sy), 0);
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sy, 0xFFFF);
    EXPECT_EQ(list[300].dx, -7);
    EXPECT_EQ(list[300].dy, 0);

    sx = sy = 9;
    EXPECT_EQ(pdh_ksnchk(3, nullptr, &sx, &sy), -1);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    sx = 9;
    EXPECT_EQ(pdh_ksnchk(3, list.get(), &sx, nullptr), -1);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(pdh_ksnchk(3, list.get(), nullptr, &sy), -1);
    EXPECT_EQ(list[0].dx, 7);
}

TEST(PointChecks, ArcThroughThreePoints) {
    struct Case {
        int16_t x1, y1, x2, y2, r;
        int16_t status;
    } cases[] = {
        {100, 0, 0, 100, 50, 0},   // radius about 70.7
        {100, 0, 0, 100, 70, 0},
        {100, 0, 0, 100, 71, 76},
        {100, 0, 0, 100, 80, 76},
        {100, 0, 200, 0, 0, 76},  // collinear
        {0, 0, 30, 30, 0, 76},    // two points the same
        {-50, 50, -100, 0, 50, 0},
        {100, 0, 0, 100, -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdarcrck(c.x1, c.y1, c.x2, c.y2, c.r), c.status) << c.x1 << " " << c.y1 << " " << c.r;
}

}  // namespace
