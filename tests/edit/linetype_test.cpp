// The line-type change: the rebuilders on sections of a regenerated
// pattern, then the export.
#include "edit/linetype.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/edit_shared.h"
#include "pattern/link.h"
#include "support/host_buffers.h"
#include "support/rollback.h"
#include "vrn32_g2.h"

namespace {

using Rec = std::vector<uint8_t>;
using Records = std::vector<Rec>;

Rec line(int16_t dx, int16_t dy, uint8_t pitch = 10) { return point_rec(0xC0 | EK_LINE, 0, 0, pitch, dx, dy); }
Rec typed(uint8_t type, int16_t dx, int16_t dy, uint8_t marker, uint8_t pitch = 20) {
    return point_rec((uint8_t)(0xC0 | type), marker, 0, pitch, dx, dy);
}
Rec feed_out(int16_t dx, int16_t dy) { return feed_rec(dx, dy); }

// A pattern laid into slots 1.. and run through the frame's entry, so the
// list is linked in slot order and the stitches and tags are current.
struct Rebuild : ::testing::Test {
    HostBuffers h;
    void enter(const Records& recs) {
        h.set_elements(recs);
        ASSERT_GE(pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                               h.params.data(), 0),
                  0);
        run_cut = 0;
    }
    // The records in list order, the head left out.
    Records list() const {
        Records out;
        for (uint16_t s = link_table[0], steps = 0; s != LINK_END && steps < 6000; s = link_table[s], ++steps)
            out.push_back(h.record(s));
        return out;
    }
    static decoded_element tmpl(uint8_t type, uint16_t pitch = 20) {
        decoded_element t{};
        t.kind = 1;
        t.type = type;
        t.pitch = pitch;
        return t;
    }
};

TEST_F(Rebuild, RegroupsTheMovesOfASection) {
    const Records turn = {line(10, 0), line(10, 0), line(0, 10)};
    const Records fan = {line(10, 0), line(10, 1), line(10, 2), line(10, 3)};
    using Fn = int16_t (*)(uint16_t, uint16_t, const decoded_element*);
    struct Case {
        const char* name;
        Fn rebuild;
        uint8_t type;
        Records section;
        Records expect;
    } cases[] = {
        {"lines", ltype_to_line, EK_LINE, turn, {typed(EK_LINE, 20, 10, 0)}},
        {"feeds", ltype_to_feed, 0, turn, {feed_out(20, 0), feed_out(0, 10)}},
        {"polyline, turn against the first move", ltype_to_polyline, EK_POLYLINE, fan,
         {typed(EK_POLYLINE, 30, 3, 1), typed(EK_POLYLINE, 10, 3, 0)}},
        {"spline keeps every vertex", ltype_to_spline, EK_SPLINE, turn,
         {typed(EK_SPLINE, 10, 0, 1), typed(EK_SPLINE, 10, 0, 1), typed(EK_SPLINE, 0, 10, 0)}},
        {"feeds take part, zero moves go", ltype_to_spline, EK_SPLINE,
         {line(5, 0), feed_rec(0, 0), feed_rec(7, 0), line(0, 0)},
         {typed(EK_SPLINE, 5, 0, 1), typed(EK_SPLINE, 7, 0, 0)}},
        {"a closed run disappears", ltype_to_line, EK_LINE, {line(10, 0), line(0, 10), line(-10, -10)}, {}},
        {"a code ends each element, line", ltype_to_line, EK_LINE, {line(10, 0), func_rec(5), line(10, 0), line(5, 0)},
         {typed(EK_LINE, 10, 0, 0), func_rec(5), typed(EK_LINE, 15, 0, 0)}},
        {"a code ends each element, polyline", ltype_to_polyline, EK_POLYLINE,
         {line(10, 0), line(0, 10), func_rec(5), line(10, 0)},
         {typed(EK_POLYLINE, 10, 0, 1), typed(EK_POLYLINE, 0, 10, 0), func_rec(5), typed(EK_POLYLINE, 10, 0, 0)}},
        {"a code ends each element, spline", ltype_to_spline, EK_SPLINE,
         {line(5, 0), line(5, 0), func_rec(9), line(5, 0)},
         {typed(EK_SPLINE, 5, 0, 1), typed(EK_SPLINE, 5, 0, 0), func_rec(9), typed(EK_SPLINE, 5, 0, 0)}},
    };
    for (const Case& c : cases) {
        Records recs = {feed_rec(30, 20)};
        recs.insert(recs.end(), c.section.begin(), c.section.end());
        recs.push_back(end_rec());
        h = HostBuffers();
        enter(recs);
        const decoded_element t = tmpl(c.type);
        EXPECT_EQ(c.rebuild(2, (uint16_t)(1 + c.section.size()), &t), 0) << c.name;
        Records expect = {feed_rec(30, 20)};
        expect.insert(expect.end(), c.expect.begin(), c.expect.end());
        expect.push_back(end_rec());
        EXPECT_EQ(list(), expect) << c.name;
        EXPECT_EQ(run_cut, 0) << c.name;
    }
}

TEST_F(Rebuild, CutsRunsAtThreeHundredRecords) {
    for (int n : {300, 650}) {
        Records recs(n, line(3, 1));
        recs.push_back(end_rec());
        h = HostBuffers();
        enter(recs);
        const decoded_element t = tmpl(EK_SPLINE);
        ASSERT_EQ(ltype_to_spline(1, (uint16_t)n, &t), 0);
        const Records out = list();
        ASSERT_EQ(out.size(), (size_t)n + 1);
        for (int k = 0; k < n; ++k) {
            const bool ends = (k + 1) % 300 == 0 || k == n - 1;
            ASSERT_EQ(out[k], typed(EK_SPLINE, 3, 1, ends ? 0 : 1)) << n << " record " << k;
        }
        EXPECT_EQ(run_cut, n > 300 ? 1 : 0) << n;
    }
}

TEST_F(Rebuild, EvenPolylineTakesTheStitchesOfArcs) {
    const Rec arc_first = point_rec(0xC0 | EK_ARC, 1, 0, 10, 14, 14);
    const Rec arc_second = point_rec(0xC0 | EK_ARC, 0, 0, 10, 14, -14);
    enter({feed_rec(30, 20), line(20, 0), arc_first, arc_second, line(20, 0), end_rec()});
    Records expect = {feed_rec(30, 20), typed(EK_POLYLINE_EVEN, 20, 0, 1)};
    for (int i = 0; i < h.word(PW_STITCH_COUNT); ++i)
        if (pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                         (uint16_t)i) == 3)
            expect.push_back(typed(EK_POLYLINE_EVEN, h.stitch(i).dx, h.stitch(i).dy, 1));
    ASSERT_GT(expect.size(), 3u);
    expect.push_back(typed(EK_POLYLINE_EVEN, 20, 0, 0));
    expect.push_back(end_rec());
    const decoded_element t = tmpl(EK_POLYLINE_EVEN);
    EXPECT_EQ(ltype_to_even_polyline(2, 5, &t), 0);
    EXPECT_EQ(list(), expect);

    // An arc that ends the section: its last stitch ends the polyline.
    h = HostBuffers();
    enter({line(20, 0), arc_first, arc_second, end_rec()});
    EXPECT_EQ(ltype_to_even_polyline(1, 3, &t), 0);
    const Records out = list();
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 2][1] & EA_MARK_MASK, 0);
    EXPECT_EQ(out[out.size() - 3][1] & EA_MARK_MASK, 1);
}

// ---- the export -------------------------------------------------------------------

// Where the stitches end: the sum of every needle drop's move.
std::pair<int, int> stitches_end(const HostBuffers& h) {
    int x = 0, y = 0;
    for (const auto& st : h.stitch_table()) {
        const int c = st.code & SC_CODE_MASK;
        if (c == SC_STITCH || c == SC_FEED || c == SC_FEED_END) {
            x += st.dx;
            y += st.dy;
        }
    }
    return {x, y};
}

struct LineType : ::testing::Test {
    HostBuffers h;
    void load(const Records& recs, uint16_t from, uint16_t to, uint16_t target, uint16_t pitch = 20) {
        h = HostBuffers();
        h.set_elements(recs);
        h.set_word(PW_RANGE_START, from);
        h.set_word(PW_RANGE_END, to);
        h.set_word(PW_NEW_KIND, target);
        h.set_word(PW_PITCH, pitch);
    }
    int16_t change() {
        return pgx_linetypechng(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                h.params.data());
    }
    Records records() const {
        Records out;
        for (int s = 1; s < h.word(PW_ELEMENT_COUNT); ++s) out.push_back(h.record(s));
        return out;
    }
    std::pair<int, int> end_position() const { return stitches_end(h); }
};

// Stitches: 0 the feed, 1..10 the first line, 11..15 the second, 16 the
// feed, 17..19 the third line, 20 the end code.
const Records lines_and_feeds = {feed_rec(30, 20), line(100, 0), line(0, 50), feed_rec(50, 0), line(60, 0, 20),
                                 end_rec()};

TEST_F(LineType, EachTargetOnLinesAndFeeds) {
    const Rec head = feed_rec(30, 20), tail_feed = feed_rec(50, 0), third = line(60, 0, 20);
    struct Case {
        const char* name;
        uint16_t from, to, target;
        Records expect;
    } cases[] = {
        {"lines", 4, 12, EK_LINE,
         {head, line(30, 0), typed(EK_LINE, 70, 20, 0), line(0, 30), tail_feed, third, end_rec()}},
        {"feeds", 4, 12, 0,
         {head, line(30, 0), feed_rec(70, 0), feed_rec(0, 20), line(0, 30), tail_feed, third, end_rec()}},
        {"spline", 4, 12, EK_SPLINE,
         {head, line(30, 0), typed(EK_SPLINE, 70, 0, 1), typed(EK_SPLINE, 0, 20, 0), line(0, 30), tail_feed, third,
          end_rec()}},
        {"polyline", 4, 12, EK_POLYLINE,
         {head, line(30, 0), typed(EK_POLYLINE, 70, 0, 1), typed(EK_POLYLINE, 0, 20, 0), line(0, 30), tail_feed,
          third, end_rec()}},
        // The even-pitch target cuts before stitch word 15, not after it.
        {"even polyline", 4, 12, EK_POLYLINE_EVEN,
         {head, line(30, 0), typed(EK_POLYLINE_EVEN, 70, 0, 1), typed(EK_POLYLINE_EVEN, 0, 10, 0), line(0, 40),
          tail_feed, third, end_rec()}},
        {"another type only cuts", 4, 12, 12,
         {head, line(30, 0), line(70, 0), line(0, 20), line(0, 30), tail_feed, third, end_rec()}},
        {"a feed inside becomes part of the line", 14, 18, EK_LINE,
         {head, line(100, 0), line(0, 30), typed(EK_LINE, 90, 20, 0), line(20, 0, 20), end_rec()}},
        {"a feed inside, as feeds", 14, 18, 0,
         {head, line(100, 0), line(0, 30), feed_rec(0, 20), feed_rec(90, 0), line(20, 0, 20), end_rec()}},
        // An empty section (target 28, word 15 = word 14): only the cut.
        {"empty section", 4, 4, EK_POLYLINE_EVEN,
         {head, line(30, 0), line(70, 0), line(0, 50), tail_feed, third, end_rec()}},
    };
    for (const Case& c : cases) {
        load(lines_and_feeds, c.from, c.to, c.target);
        EXPECT_EQ(change(), 0) << c.name;
        EXPECT_EQ(records(), c.expect) << c.name;
        EXPECT_EQ(end_position(), std::make_pair(30 + 100 + 50 + 60, 20 + 50)) << c.name;
        EXPECT_EQ(h.word(PW_RANGE_START), c.from) << c.name;
        EXPECT_EQ(h.word(PW_PITCH), 20) << c.name;
    }
}

// A feed, a polyline of three records and an end record: the polyline's
// stitches are 1 .. word 0 - 2.
TEST_F(LineType, EachTargetOnAPolyline) {
    const Rec head = feed_rec(30, 20);
    const Records recs = {head, typed(EK_POLYLINE, 40, 0, 1, 10), typed(EK_POLYLINE, 40, 30, 1, 10),
                          typed(EK_POLYLINE, 0, 40, 0, 10), end_rec()};
    struct Case {
        uint16_t target;
        Records expect;
    } cases[] = {
        {EK_LINE, {head, typed(EK_LINE, 80, 70, 0), end_rec()}},
        {0, {head, feed_rec(40, 0), feed_rec(40, 30), feed_rec(0, 40), end_rec()}},
        {EK_SPLINE, {head, typed(EK_SPLINE, 40, 0, 1), typed(EK_SPLINE, 40, 30, 1), typed(EK_SPLINE, 0, 40, 0), end_rec()}},
        {EK_POLYLINE,
         {head, typed(EK_POLYLINE, 40, 0, 1), typed(EK_POLYLINE, 40, 30, 1), typed(EK_POLYLINE, 0, 40, 0), end_rec()}},
    };
    for (const Case& c : cases) {
        load(recs, 0, 0, c.target);
        HostBuffers q = h;
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        h.set_word(PW_RANGE_START, 1);
        h.set_word(PW_RANGE_END, (uint16_t)(q.word(PW_STITCH_COUNT) - 2));
        EXPECT_EQ(change(), 0) << c.target;
        EXPECT_EQ(records(), c.expect) << c.target;
    }
}

// Cutting into curves: whatever the cut makes of them, the section comes
// out in the target type, the path ends where it ended, and the records
// regenerate to the returned stitches.
TEST_F(LineType, SectionsCutOutOfCurves) {
    const Records polyline = {feed_rec(30, 20), typed(EK_POLYLINE, 40, 0, 1, 10), typed(EK_POLYLINE, 40, 30, 1, 10),
                              typed(EK_POLYLINE, 0, 40, 0, 10), end_rec()};
    const Records arc = {feed_rec(30, 20), point_rec(0xC0 | EK_ARC, 1, 0, 10, 60, 60),
                         point_rec(0xC0 | EK_ARC, 0, 0, 10, 60, -60), line(50, 0), end_rec()};
    const Records circle = {feed_rec(30, 20), point_rec(0xC0 | EK_CIRCLE, 1, 0, 10, -100, 100),
                            point_rec(0xC0 | EK_CIRCLE, 0, 0, 10, -100, -100), line(50, 0), end_rec()};
    struct Case {
        const char* name;
        const Records& recs;
        uint16_t from, to, target;
    } cases[] = {
        {"polyline middle to lines", polyline, 3, 8, EK_LINE},
        {"polyline middle to a spline", polyline, 3, 8, EK_SPLINE},
        {"polyline middle to feeds", polyline, 6, 12, 0},
        {"polyline middle to even pitch", polyline, 3, 8, EK_POLYLINE_EVEN},
        {"arc middle to a polyline", arc, 4, 9, EK_POLYLINE},
        {"arc to lines", arc, 2, 12, EK_LINE},
        {"arc middle to even pitch", arc, 4, 9, EK_POLYLINE_EVEN},
        {"arc and line to even pitch", arc, 1, 20, EK_POLYLINE_EVEN},
        {"circle to even pitch", circle, 1, 40, EK_POLYLINE_EVEN},
        {"circle middle to even pitch", circle, 5, 20, EK_POLYLINE_EVEN},
    };
    for (const Case& c : cases) {
        load(c.recs, c.from, c.to, c.target);
        HostBuffers q = h;
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        const int16_t n = (int16_t)q.word(PW_STITCH_COUNT);
        if (c.to >= n) h.set_word(PW_RANGE_END, (uint16_t)(n - 1));
        ASSERT_EQ(change(), 0) << c.name;
        EXPECT_EQ(end_position(), stitches_end(q)) << c.name;
        HostBuffers again = h;
        pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                     again.params.data(), 0);
        EXPECT_EQ(again.stitch_table(), h.stitch_table()) << c.name;
        bool target_seen = false;
        for (const Rec& r : records())
            if ((r[0] & 0xC0) != 0 && (c.target == 0 ? r[0] == 0x88 : (r[0] & EK_KIND_MASK) == c.target)) target_seen = true;
        EXPECT_TRUE(target_seen) << c.name;
    }
}

// The whole arc to even pitch: its stitches become the polyline's points.
TEST_F(LineType, AnArcBecomesTheSequenceOfItsStitches) {
    const Records arc = {feed_rec(30, 20), point_rec(0xC0 | EK_ARC, 1, 0, 10, 60, 60),
                         point_rec(0xC0 | EK_ARC, 0, 0, 10, 60, -60), line(50, 0), end_rec()};
    load(arc, 1, 0, EK_POLYLINE_EVEN);
    HostBuffers q = h;
    pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
    Records expect = {feed_rec(30, 20)};
    int line_start = 0;
    for (int i = 1; i < q.word(PW_STITCH_COUNT); ++i) {
        if (pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(),
                         (uint16_t)i) != 2) {
            line_start = i;
            break;
        }
        expect.push_back(typed(EK_POLYLINE_EVEN, q.stitch(i).dx, q.stitch(i).dy, 1));
    }
    ASSERT_GT(expect.size(), 3u);
    expect.back()[1] = 0;
    expect.push_back(line(50, 0));
    expect.push_back(end_rec());
    h.set_word(PW_RANGE_END, (uint16_t)line_start);  // the cut before the line's first stitch
    EXPECT_EQ(change(), 0);
    EXPECT_EQ(records(), expect);
}

TEST_F(LineType, DropsParameterRecordsOfPlainElements) {
    // A ' ' record of a line without zigzag or attribute carries nothing.
    const Rec params = {1, 0x20, 0, 0, 0, 3, 4, 10};
    load({feed_rec(30, 20), line(100, 0), params, line(0, 50), end_rec()}, 4, 12, 12);
    EXPECT_EQ(change(), 0);
    EXPECT_EQ(records(), (Records{feed_rec(30, 20), line(30, 0), line(70, 0), line(0, 20), line(0, 30), end_rec()}));
}

TEST_F(LineType, TakesTheSpeedBitsAndPitchOfTheWords) {
    load(lines_and_feeds, 4, 12, EK_LINE, 25);
    h.set_word(PW_CODE_FLAGS, 0x7F);
    EXPECT_EQ(change(), 0);
    EXPECT_EQ(h.record(3), point_rec(0xC0 | EK_LINE, 0, 0x60, 25, 70, 20));
}

TEST_F(LineType, CutsLongRunsAndWarns) {
    for (int n : {300, 650}) {
        Records recs = {feed_rec(30, 20)};
        for (int k = 0; k < n; ++k) recs.push_back(line(10, 0));
        recs.push_back(end_rec());
        load(recs, 1, (uint16_t)n, EK_SPLINE);
        EXPECT_EQ(change(), n > 300 ? ST_POINTS_FULL : 0) << n;
        const Records out = records();
        ASSERT_EQ(out.size(), (size_t)n + 2) << n;
        for (int k = 0; k < n; ++k) {
            const bool ends = (k + 1) % 300 == 0 || k == n - 1;
            ASSERT_EQ(out[1 + k], typed(EK_SPLINE, 10, 0, ends ? 0 : 1)) << n << " record " << k;
        }
    }
}

TEST_F(LineType, RefusesTackedZigzagAndValuedSections) {
    const Rec zigzag_params = {1, 0x20, 0, 0, 0, 0, 4, 10};
    const Rec circle_first = point_rec(0xC0 | EK_CIRCLE, 1, 0, 10, -40, 40);
    const Rec circle_second = point_rec(0xC0 | EK_CIRCLE, 0, 0, 10, -40, -40);
    struct Case {
        const char* name;
        Records recs;
        uint16_t from, to, target;
    } cases[] = {
        // The group of the section's last line is line, '%', '*'.
        {"end tack under a value", {feed_rec(30, 20), line(100, 0), {1, 0x25, 2, 2, 0, 0, 0, 0}, {1, 0x2A, 5, 0, 0, 0, 0, 0},
          end_rec()}, 2, 5, EK_SPLINE},
        {"end tack", {feed_rec(30, 20), line(100, 0), {1, 0x25, 2, 2, 0, 0, 0, 0}, end_rec()}, 2, 5, EK_SPLINE},
        {"start tack", {feed_rec(30, 20), {1, 0x24, 2, 2, 0, 0, 0, 0}, line(100, 0), end_rec()}, 5, 8, EK_LINE},
        {"an end tack between the ends", {feed_rec(30, 20), line(50, 0), {1, 0x25, 2, 2, 0, 0, 0, 0}, line(50, 0),
          end_rec()}, 2, 12, EK_LINE},
        {"a value between the ends", {feed_rec(30, 20), line(50, 0), {1, 0x2A, 5, 0, 0, 0, 0, 0}, line(50, 0),
          end_rec()}, 2, 8, EK_LINE},
        {"zigzag", {feed_rec(30, 20), point_rec(0xCA, 0, 0, 10, 60, 0), zigzag_params, end_rec()}, 2, 4, EK_LINE},
        {"a circle for another target than 28", {feed_rec(30, 20), line(50, 0), circle_first, circle_second, line(50, 0),
          end_rec()}, 2, 30, EK_POLYLINE},
    };
    for (const Case& c : cases) {
        load(c.recs, c.from, c.to, c.target);
        const HostBuffers input = h;
        EXPECT_EQ(change(), API_FAILED) << c.name;
        EXPECT_TRUE(rolled_back(input, h)) << c.name;
    }
}

TEST_F(LineType, ChecksItsWords) {
    // 12 stitches: the feed, ten of the line, the end code.
    const Records recs = {feed_rec(30, 20), line(100, 0), end_rec()};
    struct Case {
        const char* name;
        uint16_t from, to, pitch;
        int16_t expect;
    } cases[] = {
        {"range order", 5, 4, 20, API_RANGE_ORDER},
        {"start beyond the data", 13, 14, 20, API_CURSOR_RANGE},
        {"an end at word 0 steps back to word 0 - 1", 12, 12, 20, API_RANGE_ORDER},
        {"end beyond the data", 3, 13, 20, API_CURSOR_RANGE},
        {"pitch above the stitch length", 2, 5, 201, API_ABOVE_RANGE},
        {"pitch below 1", 2, 5, 0, API_BELOW_RANGE},
        {"negative pitch", 2, 5, 0xFFFF, API_BELOW_RANGE},
    };
    for (const Case& c : cases) {
        load(recs, c.from, c.to, EK_SPLINE, c.pitch);
        const auto elements_in = h.elements;
        EXPECT_EQ(change(), c.expect) << c.name;
        EXPECT_EQ(h.elements, elements_in) << c.name;
    }
}

}  // namespace
