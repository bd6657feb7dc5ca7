// The element generators through the frame: patterns of element records
// regenerated on entry and compared with stitches, tags and words worked
// out by hand, and properties (where the needle ends, stitch lengths) for
// every row of the generator table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/edit_shared.h"
#include "frame/frame.h"
#include "generate/generators.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/tags.h"
#include "support/attach.h"
#include "support/host_buffers.h"

namespace {

using Rec = std::vector<uint8_t>;
using Records = std::vector<Rec>;
using S = HostBuffers::Stitch;

// A sewn point record of a kind; zigzag sets the zigzag bit.
Rec point(uint8_t kind, uint8_t attr, int16_t dx, int16_t dy, uint8_t pitch, bool zigzag = false, uint8_t code = 0) {
    return point_rec((uint8_t)(EK_POINT_BIT | EK_SEWN_BIT | kind | (zigzag ? EK_ZIGZAG_BIT : 0)), attr, code, pitch,
                     dx, dy);
}

struct V {
    int16_t x, y;
};

// The records of a multi-point element: marker 1 on all but the last.
Records chain(uint8_t kind, uint8_t attr, const std::vector<V>& vectors, uint8_t pitch, bool zigzag = false,
              uint8_t code = 0) {
    Records out;
    for (size_t i = 0; i < vectors.size(); ++i) {
        const uint8_t marker = i + 1 < vectors.size() ? EA_MARK_NEXT : EA_MARK_LAST;
        out.push_back(point(kind, (uint8_t)(attr | marker), vectors[i].x, vectors[i].y, pitch, zigzag, code));
    }
    return out;
}

Rec params(int16_t distance, uint8_t passes, uint8_t zz_kind = 0, uint8_t zz_width = 0, uint8_t zz_pitch = 0) {
    return {1, FC_PARAMS, (uint8_t)distance, (uint8_t)((uint16_t)distance >> 8), passes, zz_kind, zz_width, zz_pitch};
}
Rec tack(uint8_t fc, uint8_t stroke_code, uint8_t count) { return {1, fc, stroke_code, count, 0, 0, 0, 0}; }
Rec value(uint8_t v) { return {1, FC_VALUE, v, 0, 0, 0, 0, 0}; }

Records operator+(Records a, const Records& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<V> square100 = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}};
const std::vector<V> square20 = {{20, 0}, {0, 20}, {-20, 0}, {0, -20}};
// Start, middle and end (0, 0), (100, 100), (200, 0): centre (100, 0),
// radius 100, clockwise.
const std::vector<V> arc_points_100 = {{100, 100}, {100, -100}};

class Generators : public ::testing::Test {
protected:
    HostBuffers h;
    // The records from slot 1 on, an end record after them, through the
    // frame's entry: its API status.
    int16_t run(Records records) {
        records.push_back(end_rec());
        int slot = 1;
        for (const Rec& r : records) h.set_record(slot++, r);
        return api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
    }
    // The generated records without the end record.
    std::vector<S> body() const {
        std::vector<S> all = h.stitch_table();
        EXPECT_FALSE(all.empty());
        if (!all.empty()) {
            EXPECT_EQ(all.back(), (S{SC_END, 0, 0, 0}));
            all.pop_back();
        }
        return all;
    }
};

V sum_of(const std::vector<S>& stitches) {
    int x = 0, y = 0;
    for (const S& s : stitches) {
        x += s.dx;
        y += s.dy;
    }
    return {(int16_t)x, (int16_t)y};
}

double longest_stitch(const std::vector<S>& stitches) {
    double longest = 0;
    for (const S& s : stitches)
        if ((s.code & SC_CODE_MASK) == SC_STITCH) longest = std::max(longest, std::hypot(s.dx, s.dy));
    return longest;
}

std::vector<S> repeat(S s, int n) { return std::vector<S>(n, s); }
std::vector<S> operator+(std::vector<S> a, const std::vector<S>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- the worked examples ------------------------------------------------------

TEST_F(Generators, LineInPassesOfTheSameDirection) {
    ASSERT_EQ(run({point(EK_LINE, EA_MULTI_SAME, 100, 0, 25), params(10, 3)}), 0);
    const std::vector<S> pass = repeat({1, 0, 25, 0}, 4);
    const std::vector<S> feed = {{SC_SEAM_END, 0, 0, 0}, {SC_FEED_END, 0, -100, -10}};
    EXPECT_EQ(body(), pass + feed + pass + feed + pass);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 17);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);
    std::vector<uint16_t> tags(16, 0);
    tags.push_back(1);  // the end record names the line's slot
    EXPECT_EQ(h.tag_table(), tags);
}

TEST_F(Generators, LineBackAndForth) {
    ASSERT_EQ(run({point(EK_LINE, EA_MULTI_BACK, 100, 0, 25), params(10, 2)}), 0);
    EXPECT_EQ(body(), (repeat({1, 0, 25, 0}, 4) + std::vector<S>{{SC_SEAM_END, 0, 0, 0}, {SC_FEED_END, 0, 0, -10}} +
                          repeat({1, 0, -25, 0}, 4)));
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 11);

    // Sewn link: the move is one sewing stitch with the element's code.
    ASSERT_EQ(run({point(EK_LINE, EA_SEWN_LINK | EA_MULTI_BACK, 100, 0, 25, false, 0x20), params(10, 2)}), 0);
    EXPECT_EQ(body(), (repeat({0x21, 0, 25, 0}, 4) + std::vector<S>{{0x21, 0, 0, -10}} + repeat({0x21, 0, -25, 0}, 4)));
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 10);
}

TEST_F(Generators, OpenPolylineInPasses) {
    const std::vector<S> pass1 = {{1, 0, 50, 0}, {1, 0, 50, 0}, {1, 0, 0, 50}, {1, 0, 0, 50}};
    // Same direction: back from the end to the shifted start.
    ASSERT_EQ(run(chain(EK_POLYLINE, EA_MULTI_SAME, {{100, 0}, {0, 100}}, 50) + Records{params(10, 2)}), 0);
    EXPECT_EQ(body(), (pass1 +
                          std::vector<S>{{SC_SEAM_END, 0, 0, 0}, {SC_FEED, 0, -50, -55}, {SC_FEED_END, 0, -50, -55}} +
                          std::vector<S>{{1, 0, 55, 0}, {1, 0, 55, 0}, {1, 0, 0, 55}, {1, 0, 0, 55}}));
    // The first pass is tagged point by point; the move and the later pass
    // carry the tag the first pass left.
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    // So every stitch belongs to the polyline, and its second record owns
    // everything after the first segment.
    for (uint16_t s = 0; s < 11; ++s)
        EXPECT_EQ(pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), s),
                  1);
    uint16_t first = 0, last = 0;
    ASSERT_EQ(pgx_gno2stno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 2,
                           &first, &last),
              0);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 10);

    // Back and forth: across to the shifted end, then back along it.
    ASSERT_EQ(run(chain(EK_POLYLINE, EA_MULTI_BACK, {{100, 0}, {0, 100}}, 50) + Records{params(10, 2)}), 0);
    EXPECT_EQ(body(), (pass1 + std::vector<S>{{SC_SEAM_END, 0, 0, 0}, {SC_FEED_END, 0, 10, 0}} +
                          std::vector<S>{{1, 0, 0, -55}, {1, 0, 0, -55}, {1, 0, -55, 0}, {1, 0, -55, 0}}));
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
}

TEST_F(Generators, OneSidedZigzagChangesSidesBackAndForth) {
    // The backward pass of a line is the forward one written backwards; a
    // polyline's is zigzagged anew along the reversed list with the width
    // negated.  Both keep their side points below the line.
    const std::vector<S> forward = {{1, 0, 5, -10}, {1, 0, 5, 10}, {1, 0, 5, -10}, {1, 0, 5, 10}};
    const std::vector<S> backward = {{1, 0, -5, -10}, {1, 0, -5, 10}, {1, 0, -5, -10}, {1, 0, -5, 10}};
    ASSERT_EQ(run({point(EK_LINE, EA_MULTI_BACK, 20, 0, 10, true), params(0, 2, 0, 10, 10)}), 0);
    EXPECT_EQ(body(), forward + backward);
    ASSERT_EQ(run({point(EK_POLYLINE, EA_MULTI_BACK, 20, 0, 10, true), params(0, 2, 0, 10, 10)}), 0);
    EXPECT_EQ(body(), forward + backward);
}

std::vector<S> negated(std::vector<S> v) {
    for (S& s : v) s = {s.code, s.value, (int16_t)-s.dx, (int16_t)-s.dy};
    return v;
}
std::vector<S> mirrored(std::vector<S> v) {
    for (S& s : v) s.dy = (int16_t)-s.dy;
    return v;
}
std::vector<S> reversed(std::vector<S> v) { return std::vector<S>(v.rbegin(), v.rend()); }

TEST_F(Generators, ZigzagKindsAcrossPasses) {
    // A move (20, 0) in two passes back and forth, distance 0.  Kinds 1 and
    // 3 are kinds 0 and 2 with the width negated; the line's second pass is
    // its first written backwards; a polyline's is zigzagged anew along
    // (-20, 0), with the width negated between the passes for the
    // one-sided kinds only.
    std::vector<S> first_pass[4];
    for (uint8_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(run({point(EK_LINE, EA_MULTI_BACK, 20, 0, 10, true), params(0, 2, kind, 10, 10)}), 0);
        const std::vector<S> line = body();
        ASSERT_EQ(line.size() % 2, 0u);
        const std::vector<S> f(line.begin(), line.begin() + line.size() / 2);
        first_pass[kind] = f;
        EXPECT_EQ(std::vector<S>(line.begin() + f.size(), line.end()), reversed(negated(f)));

        ASSERT_EQ(run({point(EK_POLYLINE, EA_MULTI_BACK, 20, 0, 10, true), params(0, 2, kind, 10, 10)}), 0);
        const bool one_sided = kind < 2;
        EXPECT_EQ(body(), f + negated(one_sided ? mirrored(f) : f));
    }
    EXPECT_EQ(first_pass[0], (std::vector<S>{{1, 0, 5, -10}, {1, 0, 5, 10}, {1, 0, 5, -10}, {1, 0, 5, 10}}));
    EXPECT_EQ(first_pass[1], mirrored(first_pass[0]));
    EXPECT_EQ(first_pass[3], mirrored(first_pass[2]));
    EXPECT_NE(first_pass[2], first_pass[0]);
}

TEST_F(Generators, FreeStitchesAndFeeds) {
    ASSERT_EQ(run({point(EK_FREE_STITCH, 0, 120, 160, 0), feed_rec(300, 0), feed_rec(0, 0)}), 0);
    EXPECT_EQ(body(), (std::vector<S>{{1, 0, 120, 160}, {3, 0, 100, 0}, {3, 0, 100, 0}, {27, 0, 100, 0}}));
    EXPECT_EQ(run({point(EK_FREE_STITCH, 0, 121, 160, 0)}), 59);
}

TEST_F(Generators, NothingToSew) {
    // A zero line, and any pass loop whose pass count is 0, write nothing
    // and succeed.
    const Records cases[] = {
        {point(EK_LINE, 0, 0, 0, 10), tack(FC_TACK_END, 2, 3)},
        {point(EK_LINE, EA_MULTI_SAME, 50, 0, 10), params(10, 0)},
        chain(EK_POLYLINE, EA_MULTI_BACK, {{50, 0}, {0, 50}}, 10) + Records{params(10, 0)},
        chain(EK_ARC, EA_MULTI_SAME, arc_points_100, 10) + Records{params(10, 0)},
    };
    for (const Records& c : cases) {
        ASSERT_EQ(run(c), 0);
        EXPECT_EQ(h.stitch_table(), (std::vector<S>{{SC_END, 0, 0, 0}}));
    }
}

TEST_F(Generators, CircleWithAnOddEndTackReturnsToItsStart) {
    // Distance 0: the second pass is the same circle; the connecting move
    // only takes back the end tack's shift.
    ASSERT_EQ(run(chain(EK_CIRCLE, EA_MULTI_SAME, arc_points_100, 10) +
                  Records{params(0, 2), tack(FC_TACK_END, 2, 3)}),
              0);
    const std::vector<S> all = body();
    ASSERT_EQ(all.size(), 134u);
    const std::vector<S> circle(all.begin(), all.begin() + 63);
    EXPECT_EQ(sum_of(circle).x, 0);
    EXPECT_EQ(sum_of(circle).y, 0);
    for (int k = 0; k < 3; ++k) {
        const S& sewn = all[62 - k];
        EXPECT_EQ(all[63 + k], (S{sewn.code, 0, (int16_t)-sewn.dx, (int16_t)-sewn.dy}));
        EXPECT_EQ(h.tag(63 + k), TAG_END_TACK);
    }
    const V shift = sum_of(std::vector<S>(all.begin() + 63, all.begin() + 66));
    EXPECT_EQ(all[66], (S{SC_SEAM_END, 0, 0, 0}));
    EXPECT_EQ(all[67], (S{SC_FEED_END, 0, (int16_t)-shift.x, (int16_t)-shift.y}));
    EXPECT_EQ(std::vector<S>(all.begin() + 68, all.begin() + 134), std::vector<S>(all.begin(), all.begin() + 66));
}

TEST_F(Generators, ValueWaitsForTheStartTack) {
    // Two strokes of two stitches: F B, then the line; the tack's first
    // stitch takes the value.
    ASSERT_EQ(run({tack(FC_TACK_START, 4, 2), point(EK_LINE, 0, 30, 0, 10), value(7)}), 0);
    EXPECT_EQ(body(), (std::vector<S>{{1, 7, 10, 0},
                                      {1, 0, 10, 0},
                                      {1, 0, -10, 0},
                                      {1, 0, -10, 0},
                                      {1, 0, 10, 0},
                                      {1, 0, 10, 0},
                                      {1, 0, 10, 0}}));
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{TAG_START_TACK, TAG_START_TACK, TAG_START_TACK, TAG_START_TACK, 0,
                                                    0, 0, 2}));

    // An offset without start strokes: the first stitch after the approach
    // feed takes it, never the feed.
    ASSERT_EQ(run({point(EK_LINE, EA_OFFSET, 30, 0, 10), params(10, 0), value(5)}), 0);
    EXPECT_EQ(body(), (std::vector<S>{{27, 0, 0, -10}, {1, 5, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}}));

    // With start strokes the offset's tack takes it, after the feed.
    ASSERT_EQ(run({tack(FC_TACK_START, 4, 2), point(EK_LINE, EA_OFFSET, 30, 0, 10), params(10, 0), value(5)}), 0);
    EXPECT_EQ(body(), (std::vector<S>{{27, 0, 0, -10},
                                      {1, 5, 10, 0},
                                      {1, 0, 10, 0},
                                      {1, 0, -10, 0},
                                      {1, 0, -10, 0},
                                      {1, 0, 10, 0},
                                      {1, 0, 10, 0},
                                      {1, 0, 10, 0}}));

    // Two passes, one stroke of one stitch each: the first pass's tack takes
    // the value.  The second tack's feed (10, 0) joins the connecting feed
    // (-30, -10), which it replaces.
    ASSERT_EQ(run({tack(FC_TACK_START, 2, 1), point(EK_LINE, EA_MULTI_SAME, 30, 0, 10), params(10, 2), value(7)}), 0);
    const std::vector<S> line = repeat({1, 0, 10, 0}, 3);
    EXPECT_EQ(body(), (std::vector<S>{{27, 0, 10, 0}, {1, 7, -10, 0}} + line +
                       std::vector<S>{{SC_SEAM_END, 0, 0, 0}, {27, 0, -20, -10}, {1, 0, -10, 0}} + line));
}

TEST_F(Generators, OffsetAfterAFeedJoinsItsRun) {
    ASSERT_EQ(run({feed_rec(50, 0), point(EK_LINE, EA_OFFSET, 30, 0, 10), params(10, 0)}), 0);
    EXPECT_EQ(body(), (std::vector<S>{{27, 0, 50, -10}, {1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}}));
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 1, 1, 1, 2}));
}

TEST_F(Generators, CodeBytes) {
    // The step writers add 1 to byte 2, the arc writers set bit 0.
    ASSERT_EQ(run(Records{point(EK_LINE, 0, 20, 0, 10, false, 0x21)} + chain(EK_ARC, 0, arc_points_100, 10, true, 0x21) +
                  Records{params(0, 0, 0, 4, 10)}),
              0);
    const std::vector<S> all = body();
    ASSERT_GT(all.size(), 3u);
    EXPECT_EQ(all[0].code, 0x22);
    EXPECT_EQ(all[1].code, 0x22);
    for (size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i].code, 0x21) << i;
}

TEST_F(Generators, ZigzagLineWithoutParameters) {
    // No ' ' record: the zigzag pitch is word 7 as the host left it (0xFFFF)
    // and the kind word 13 (alternating), with width 0.
    h.set_word(PW_PITCH, 0xFFFF);
    h.set_word(PW_ZIGZAG_KIND, 2);
    h.set_record(1, {0xCA, 0x00, 0x00, 0x0A, 0x64, 0x00, 0x00, 0x00});
    h.set_record(2, end_rec());
    ASSERT_EQ(api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{1, 0, 25, 0}, {1, 0, 50, 0}, {1, 0, 25, 0}, {SC_END, 0, 0, 0}}));
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 4);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 3);
}

// ---- every row of the table ---------------------------------------------------------

TEST_F(Generators, EveryRowOfTheTable) {
    struct Case {
        const char* name;
        Records records;
        V end;           // where the needle stops
        double longest;  // bound on a sewing stitch
    };
    const auto closed = [](uint8_t kind, uint8_t attr, uint8_t passes, bool zigzag = false) {
        return chain(kind, attr, square100, 25, zigzag) +
               Records{attr ? params(10, passes, 2, 6, 10) : params(0, 0, 2, 6, 10)};
    };
    const auto arc = [](uint8_t kind, uint8_t attr, uint8_t passes, bool zigzag = false) {
        return chain(kind, attr, arc_points_100, 10, zigzag) +
               Records{attr ? params(10, passes, 0, 6, 10) : params(0, 0, 0, 6, 10)};
    };
    const auto line = [](uint8_t attr, uint8_t passes) {
        return Records{point(EK_LINE, attr, 100, 0, 25), params(10, passes)};
    };
    const V square_shift = {-10, -10};  // the closing corner of the square offset outward by 10
    const Case cases[] = {
        {"feed", {feed_rec(300, 0)}, {300, 0}, 0},
        {"free stitch", {point(EK_FREE_STITCH, 0, 120, 160, 0)}, {120, 160}, 200},
        {"line", line(0, 0), {100, 0}, 25},
        {"polyline", closed(EK_POLYLINE, 0, 0), {0, 0}, 25},
        {"even polyline", closed(EK_POLYLINE_EVEN, 0, 0), {0, 0}, 38},
        {"circle", arc(EK_CIRCLE, 0, 0), {0, 0}, 11},
        {"arc", arc(EK_ARC, 0, 0), {200, 0}, 11},
        {"spline", closed(EK_SPLINE, 0, 0), {0, 0}, 38},
        {"line s", line(EA_MULTI_BACK, 2), {0, -10}, 25},
        {"polyline s", closed(EK_POLYLINE, EA_MULTI_BACK, 2), square_shift, 25},
        {"even polyline s", closed(EK_POLYLINE_EVEN, EA_MULTI_BACK, 2), square_shift, 38},
        {"circle s", arc(EK_CIRCLE, EA_MULTI_BACK, 2), {10, 0}, 11},
        {"arc s", arc(EK_ARC, EA_MULTI_BACK, 2), {10, 0}, 11},
        {"spline s", closed(EK_SPLINE, EA_MULTI_BACK, 2), square_shift, 38},
        {"line t", line(EA_MULTI_SAME, 2), {100, -10}, 25},
        {"polyline t", closed(EK_POLYLINE, EA_MULTI_SAME, 2), square_shift, 25},
        {"even polyline t", closed(EK_POLYLINE_EVEN, EA_MULTI_SAME, 2), square_shift, 38},
        {"circle t", arc(EK_CIRCLE, EA_MULTI_SAME, 2), {10, 0}, 11},
        {"arc t", arc(EK_ARC, EA_MULTI_SAME, 2), {190, 0}, 11},
        {"spline t", closed(EK_SPLINE, EA_MULTI_SAME, 2), square_shift, 38},
        {"line u", line(EA_OFFSET, 0), {100, -10}, 25},
        {"polyline u", closed(EK_POLYLINE, EA_OFFSET, 0), square_shift, 25},
        {"even polyline u", closed(EK_POLYLINE_EVEN, EA_OFFSET, 0), square_shift, 38},
        {"circle u", arc(EK_CIRCLE, EA_OFFSET, 0), {10, 0}, 11},
        {"arc u", arc(EK_ARC, EA_OFFSET, 0), {190, 0}, 11},
        {"spline u", closed(EK_SPLINE, EA_OFFSET, 0), square_shift, 38},
        // With zigzag: the reversed arc and circle zigzags, and the
        // zigzag inside the curve divisions.
        {"zigzag arc s", arc(EK_ARC, EA_MULTI_BACK, 3, true), {180, 0}, 30},
        {"zigzag circle s", arc(EK_CIRCLE, EA_MULTI_BACK, 2, true), {10, 0}, 30},
        {"zigzag polyline s", closed(EK_POLYLINE, EA_MULTI_BACK, 2, true), square_shift, 30},
        {"zigzag even polyline t", closed(EK_POLYLINE_EVEN, EA_MULTI_SAME, 2, true), square_shift, 30},
        {"zigzag spline u", closed(EK_SPLINE, EA_OFFSET, 0, true), square_shift, 30},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.records), 0) << c.name;
        const std::vector<S> all = body();
        const V end = sum_of(all);
        EXPECT_EQ(end.x, c.end.x) << c.name;
        EXPECT_EQ(end.y, c.end.y) << c.name;
        EXPECT_LE(longest_stitch(all), c.longest) << c.name;
        EXPECT_EQ(h.word(PW_STITCH_COUNT), all.size() + 1) << c.name;
    }
}

// ---- tacks, counts and refusals ---------------------------------------------------

TEST_F(Generators, OverlapResewsTheShapeNotTheStartTack) {
    // One stroke of two: a feed over s1 s2, back over them, the square, and
    // the overlap copies the square's first two stitches.
    ASSERT_EQ(run(Records{tack(FC_TACK_START, 2, 2)} + chain(EK_POLYLINE, 0, square20, 10) +
                  Records{tack(FC_OVERLAP, 2, 2)}),
              0);
    const std::vector<S> square = {{1, 0, 10, 0}, {1, 0, 10, 0},  {1, 0, 0, 10},  {1, 0, 0, 10},
                                   {1, 0, -10, 0}, {1, 0, -10, 0}, {1, 0, 0, -10}, {1, 0, 0, -10}};
    EXPECT_EQ(body(), (std::vector<S>{{27, 0, 20, 0}, {1, 0, -10, 0}, {1, 0, -10, 0}} + square +
                          std::vector<S>{{1, 0, 10, 0}, {1, 0, 10, 0}}));
    EXPECT_EQ(h.tag(11) & TAG_END_TACK, TAG_END_TACK);
    EXPECT_EQ(h.tag(12) & TAG_END_TACK, TAG_END_TACK);
}

TEST_F(Generators, OffsetOverlapResewsTheShape) {
    // The same on an offset square, whose tacks are inserted directly.
    ASSERT_EQ(run(Records{tack(FC_TACK_START, 2, 2)} + chain(EK_POLYLINE, EA_OFFSET, square20, 10) +
                  Records{params(0, 0), tack(FC_OVERLAP, 2, 2)}),
              0);
    const std::vector<S> all = body();
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all[0], (S{27, 0, 20, 0}));
    EXPECT_EQ(all[11], (S{1, 0, 10, 0}));
    EXPECT_EQ(all[12], (S{1, 0, 10, 0}));
}

TEST_F(Generators, NegativeCountsMakeNoTack) {
    // A count byte of 0x80 or more is negative: no tack, no overlap, and the
    // value is not held back for a tack that never comes.
    const std::vector<S> line = {{1, 7, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}};
    ASSERT_EQ(run({tack(FC_TACK_START, 2, 0x90), point(EK_LINE, 0, 30, 0, 10), value(7), tack(FC_TACK_END, 2, 0xFF)}),
              0);
    EXPECT_EQ(body(), line);
    ASSERT_EQ(run({tack(FC_TACK_START, 2, 0x90), point(EK_LINE, EA_OFFSET, 30, 0, 10), params(10, 0), value(7)}), 0);
    EXPECT_EQ(body(), (std::vector<S>{{27, 0, 0, -10}} + line));
    // An open polyline with such an overlap is not refused; a closed one
    // gets no copies.
    ASSERT_EQ(run(chain(EK_POLYLINE, 0, {{10, 0}, {0, 10}}, 10) + Records{tack(FC_OVERLAP, 2, 0xC8)}), 0);
    EXPECT_EQ(body().size(), 2u);
    ASSERT_EQ(run(chain(EK_POLYLINE, EA_OFFSET, square20, 10) + Records{params(0, 0), tack(FC_OVERLAP, 2, 0x80)}),
              0);
    EXPECT_EQ(body().size(), 8u);
}

TEST_F(Generators, ZeroFirstVectorHasNoOffset) {
    // The line before leaves an offset point behind; an open shape starting
    // with a zero vector must not take it.
    const Records line_before = {point(EK_LINE, EA_MULTI_SAME, 100, 0, 50), params(10, 2)};
    for (uint8_t kind : {EK_POLYLINE, EK_POLYLINE_EVEN, EK_SPLINE}) {
        EXPECT_EQ(run(line_before + chain(kind, EA_MULTI_SAME, {{0, 0}, {50, 0}}, 10) + Records{params(10, 2)}), 70)
            << int(kind);
        EXPECT_EQ(run(line_before + chain(kind, EA_OFFSET, {{0, 0}, {50, 0}}, 10) + Records{params(10, 0)}), 70)
            << int(kind);
    }
    // Its single pass has no offset to take and is sewn.
    ASSERT_EQ(run(chain(EK_POLYLINE, 0, {{0, 0}, {50, 0}}, 25)), 0);
    EXPECT_EQ(body(), (std::vector<S>{{1, 0, 25, 0}, {1, 0, 25, 0}}));
}

TEST_F(Generators, PassThatWritesNothingAtStitchZeroIsNoSuccess) {
    // The first pass of an all-zero shape ends at index 0, a valid position:
    // the generator goes on to its second pass, which has no direction.
    EXPECT_EQ(run(chain(EK_POLYLINE, EA_MULTI_SAME, {{0, 0}, {0, 0}}, 10) + Records{params(10, 2)}), 70);
    EXPECT_EQ(run(chain(EK_POLYLINE_EVEN, EA_MULTI_BACK, {{0, 0}, {0, 0}}, 10) + Records{params(10, 2)}), 70);
}

TEST_F(Generators, ArcShiftedThroughItsCentreIsRefused) {
    // Radius 100; a shift of 150 toward the centre turns the arc inside out.
    for (uint8_t kind : {EK_ARC, EK_CIRCLE}) {
        EXPECT_EQ(run(chain(kind, EA_MULTI_SAME, arc_points_100, 10) + Records{params(150, 2)}), 90) << int(kind);
        EXPECT_EQ(run(chain(kind, EA_OFFSET, arc_points_100, 10) + Records{params(150, 0)}), 90) << int(kind);
        EXPECT_EQ(run(chain(kind, EA_OFFSET, arc_points_100, 10) + Records{params(-150, 0)}), 0) << int(kind);
    }
}

TEST_F(Generators, OverlapNeedsAClosedShape) {
    const Records open_tail = {tack(FC_OVERLAP, 2, 2)};
    for (uint8_t kind : {EK_POLYLINE, EK_POLYLINE_EVEN, EK_SPLINE}) {
        EXPECT_EQ(run(chain(kind, 0, {{50, 0}, {0, 50}}, 10) + open_tail), 77) << int(kind);
        EXPECT_EQ(run(chain(kind, EA_MULTI_SAME, {{50, 0}, {0, 50}}, 10) + Records{params(10, 2)} + open_tail), 77)
            << int(kind);
        EXPECT_EQ(run(chain(kind, EA_OFFSET, {{50, 0}, {0, 50}}, 10) + Records{params(10, 0)} + open_tail), 77)
            << int(kind);
    }
    // A closed one gets its overlap on every pass: one stroke of two copies
    // leaves the needle (20, 0) past the start, which the move takes back.
    ASSERT_EQ(run(chain(EK_POLYLINE, EA_MULTI_SAME, square20, 10) + Records{params(10, 2)} + open_tail), 0);
    const std::vector<S> copies = repeat({1, 0, 10, 0}, 2);
    EXPECT_EQ(body(), (repeat({1, 0, 10, 0}, 2) + repeat({1, 0, 0, 10}, 2) + repeat({1, 0, -10, 0}, 2) +
                       repeat({1, 0, 0, -10}, 2) + copies + std::vector<S>{{SC_SEAM_END, 0, 0, 0}, {27, 0, -30, -10}} +
                       repeat({1, 0, 10, 0}, 4) + repeat({1, 0, 0, 10}, 4) + repeat({1, 0, -10, 0}, 4) +
                       repeat({1, 0, 0, -10}, 4) + copies));
    for (int i : {8, 9}) EXPECT_EQ(h.tag(i), 3 | TAG_END_TACK) << i;
    for (int i : {28, 29}) EXPECT_EQ(h.tag(i), 3 | TAG_END_TACK) << i;
}

TEST_F(Generators, OverlapOfAShapeWithoutStitchesWritesNothing) {
    // The shape writes no record; there is nothing to sew again, so no
    // record beyond the written ones may turn into a copy.
    ASSERT_EQ(run(chain(EK_POLYLINE, 0, {{0, 0}, {0, 0}}, 10) + Records{tack(FC_OVERLAP, 2, 3)}), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{SC_END, 0, 0, 0}}));
}

TEST_F(Generators, OverlapCopiesTakeNoValueLeftBehind) {
    // Feeds of 250 in three records; one stroke of one stitch: its feed
    // (260, 0) replaces all three, so the section moves down and leaves the
    // staged tack stitch, which took the value 9, behind its end.  The third
    // overlap copy lands there and must not carry the value again.
    ASSERT_EQ(run(Records{feed_rec(250, 0), tack(FC_TACK_START, 2, 1)} + chain(EK_POLYLINE, 0, square20, 10) +
                  Records{tack(FC_OVERLAP, 2, 3), value(9)}),
              0);
    const std::vector<S> square = {{1, 0, 10, 0}, {1, 0, 10, 0},  {1, 0, 0, 10},  {1, 0, 0, 10},
                                   {1, 0, -10, 0}, {1, 0, -10, 0}, {1, 0, 0, -10}, {1, 0, 0, -10}};
    EXPECT_EQ(body(), (std::vector<S>{{3, 0, 86, 0}, {3, 0, 87, 0}, {27, 0, 87, 0}, {1, 9, -10, 0}} + square +
                       std::vector<S>{{1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 0, 10}}));
    const uint16_t copy = 5 | TAG_END_TACK;
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 0, 0, 1 | TAG_START_TACK, 1, 1, 3, 3, 4, 4, 5, 5, copy, copy,
                                                    copy, 6}));
}

TEST_F(Generators, OffsetArcIsSewnUnlessShiftedThroughItsCentre) {
    // (0, 0), (1, 30), (150, 0): centre (75, 12.52), radius 76.04,
    // clockwise, so 38 moves it inward.  The shifted start (37, 6) and
    // middle (37, 22) share their x, which a later pass refuses; the
    // offset, which checks only the radius, sews it.
    const Records arc = chain(EK_ARC, EA_OFFSET, {{1, 30}, {149, -30}}, 10);
    ASSERT_EQ(run(arc + Records{params(38, 0)}), 0);
    const std::vector<S> all = body();
    ASSERT_GT(all.size(), 2u);
    EXPECT_EQ(all[0], (S{27, 0, 37, 6}));
    const V end = sum_of(all);
    EXPECT_EQ(end.x, 113);
    EXPECT_EQ(end.y, 6);
    EXPECT_LE(longest_stitch(all), 10.5);
    EXPECT_EQ(run(chain(EK_ARC, EA_MULTI_SAME, {{1, 30}, {149, -30}}, 10) + Records{params(38, 2)}), 90);
    EXPECT_EQ(run(arc + Records{params(77, 0)}), 90);
    EXPECT_EQ(run(arc + Records{params(-77, 0)}), 0);
}

// A failed end tack behind an overlap is reported.  Without an end record
// nothing after the element needs room.
TEST(GeneratorsUnit, FailedEndTackAfterOverlapIsReported) {
    HostBuffers h;
    attach(h);
    edit_active = 0;
    const Records records = chain(EK_POLYLINE, 0, square20, 10) + Records{tack(FC_OVERLAP, 4, 2)};
    link_clear();
    for (size_t s = 1; s <= records.size(); ++s) {
        h.set_record((int)s, records[s - 1]);
        link_set_next((int16_t)(s - 1), (int16_t)s);
    }
    link_set_next((int16_t)records.size(), -1);
    elem_tail_set((int16_t)records.size());
    // The square, two copies and one stroke back: 12 records.
    stitch_capacity = 12;
    EXPECT_EQ(gen_rebuild_stitches(), 0);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 12);
    stitch_capacity = 11;
    EXPECT_EQ(gen_rebuild_stitches(), ST_STITCHES_FULL);
    stitch_capacity = LIM_STITCHES;
}

// A closed shape whose vectors miss the start by less than the closure
// tolerance (the frame closes such chains in the records; a generator can
// still be handed one): the first pass is sewn as it stands, and the move
// to the next pass starts at the first pass's start, not where it ended.
TEST(GeneratorsUnit, FirstMoveDoesNotMakeUpTheClosingGap) {
    HostBuffers h;
    attach(h);
    const V vectors[] = {{0, 0}, {100, 0}, {0, 100}, {-100, 0}, {0, -97}};
    for (int k = 0; k < 5; ++k) pt_set(k, vectors[k].x, vectors[k].y);
    gen_args a{};
    a.flags = GF_MULTI_SAME;
    a.pitch = 50;
    a.distance = 10;
    a.passes = 2;
    a.n = 5;
    ASSERT_EQ(gen_polyline(a), 0);
    ASSERT_EQ(h.word(PW_STITCH_COUNT), 22);
    std::vector<S> got;
    for (int i = 0; i < 22; ++i) got.push_back(h.stitch(i));
    EXPECT_EQ(got, (repeat({1, 0, 50, 0}, 2) + repeat({1, 0, 0, 50}, 2) + repeat({1, 0, -50, 0}, 2) +
                    std::vector<S>{{1, 0, 0, -48}, {1, 0, 0, -49}, {SC_SEAM_END, 0, 0, 0}, {27, 0, -10, -10}} +
                    repeat({1, 0, 40, 0}, 3) + repeat({1, 0, 0, 40}, 3) + repeat({1, 0, -40, 0}, 3) +
                    repeat({1, 0, 0, -40}, 3)));
}

// A point count beyond the list is refused before anything is read.
TEST(GeneratorsUnit, PointCountBeyondTheList) {
    HostBuffers h;
    attach(h);
    gen_args a{};
    a.pitch = 10;
    a.n = LIM_POINTS + 1;
    for (gen_handler g : {gen_polyline, gen_polyline_even, gen_spline, gen_polyline_offset, gen_polyline_even_offset,
                          gen_spline_offset})
        EXPECT_EQ(g(a), ST_POINTS_FULL);
    EXPECT_EQ(gen_polyline_zigzag_pass(LIM_POINTS + 1, 0, 0, 1, 0, 4, 10), ST_POINTS_FULL);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 0);
}

}  // namespace
