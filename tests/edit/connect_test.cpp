// The connections through their exports: a move put in at an element
// boundary as a record of its own or merged into the neighbour, against
// records worked out by hand; the stitches from the boundary on move by v,
// and every failing call leaves what a query leaves.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "edit/edit_call.h"
#include "support/rollback.h"

namespace {

using Stitch = HostBuffers::Stitch;
using Words = std::vector<std::pair<int, uint16_t>>;

std::vector<uint8_t> line_with(uint8_t flags, uint8_t pitch, int16_t dx, int16_t dy) {
    return point_rec(0xC8, 0, flags, pitch, dx, dy);
}
std::vector<uint8_t> seam_end() { return func_rec(SC_SEAM_END); }
std::vector<uint8_t> tack_end(uint8_t stroke, uint8_t count) { return {1, FC_TACK_END, stroke, count, 0, 0, 0, 0}; }
std::vector<uint8_t> tack_start(uint8_t stroke, uint8_t count) { return {1, FC_TACK_START, stroke, count, 0, 0, 0, 0}; }

const Records circle = {point_rec(0xCC, 1, 0, 15, 50, 50), point_rec(0xCC, 0, 0, 15, 50, -50)};
const Records arc = {point_rec(0xD0, 1, 0, 10, 50, 50), point_rec(0xD0, 0, 0, 10, 50, -50)};
const Records polyline = {point_rec(0xD8, 1, 0, 10, 50, 0), point_rec(0xD8, 0, 0, 10, 0, 50)};

Records cat(std::initializer_list<Records> parts) {
    Records out;
    for (const Records& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Stitches: 0..2 line A (flags 0x40); 3..5 line B; 6 the end.
const std::vector<uint8_t> line_a = line_with(0x40, 10, 30, 0), line_b = line_with(0, 10, 0, 30);
const Records two_lines = {line_a, line_b, end_rec()};

class Connection : public ::testing::Test, protected EditCall {
protected:
    // The first stitch of the element at slot, in the pattern as loaded.
    uint16_t first_stitch(uint16_t slot) {
        HostBuffers q = h;
        uint16_t first = 0, last = 0;
        pgx_gno2stno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), slot,
                     &first, &last);
        return first;
    }
    int16_t connect(EditExport fn, const Records& in, Words words, int16_t dx, int16_t dy) {
        h = HostBuffers();
        load(in);
        entry1(dx, dy);
        for (const auto& [w, v] : words) h.set_word(w, v);
        input = h;
        return run(fn);
    }
    std::vector<Stitch> stitches_before() const {
        HostBuffers q = input;
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        return q.stitch_table();
    }
};

// The absolute needle positions, as a list of (x, y).
std::vector<std::pair<int, int>> positions(const std::vector<Stitch>& table) {
    std::vector<std::pair<int, int>> out;
    int x = 0, y = 0;
    for (const Stitch& s : table) {
        x += s.dx, y += s.dy;
        out.push_back({x, y});
    }
    return out;
}

struct ConnectCase {
    const char* name;
    EditExport fn;
    Records in;
    Words words;
    int16_t dx, dy;
    Records out;
};

const ConnectCase cases[] = {
    // ---- pgx_maetunagi, at the end of the element before stitch 14 ----
    {"previous, word 9 = 1: a new sewing record, words 7 and 8", pgx_maetunagi, two_lines,
     {{14, 3}, {9, 1}, {7, 12}, {8, 0x25}}, 5, 5, {line_a, line_with(0x20, 12, 5, 5), line_b, end_rec()}},
    {"previous, word 9 = 1, word 10 = 2: pitch 200", pgx_maetunagi, two_lines,
     {{14, 3}, {9, 1}, {10, 2}, {7, 12}}, 5, 5, {line_a, line_with(0, 200, 5, 5), line_b, end_rec()}},
    {"previous, word 9 = 2: a new feed without seam end", pgx_maetunagi, two_lines,
     {{14, 3}, {9, 2}}, 5, 5, {line_a, feed_rec(5, 5), line_b, end_rec()}},
    {"previous, word 10 = 0: the neighbour's flags and pitch", pgx_maetunagi, two_lines,
     {{14, 3}, {7, 12}}, 5, 5, {line_a, line_with(0x40, 10, 5, 5), line_b, end_rec()}},
    {"previous, word 10 = 0 after a free stitch: word 7's pitch", pgx_maetunagi,
     {free_stitch(10, 0, 0x20), line_b, end_rec()}, {{14, 1}, {7, 12}}, 5, 5,
     {free_stitch(10, 0, 0x20), line_with(0x20, 12, 5, 5), line_b, end_rec()}},
    {"previous, word 10 = 1: merged into the line", pgx_maetunagi, two_lines,
     {{14, 3}, {10, 1}}, 5, 5, {line_with(0x40, 10, 35, 5), line_b, end_rec()}},
    {"previous, word 10 = 2: merged, pitch 200", pgx_maetunagi, two_lines,
     {{14, 3}, {10, 2}}, 5, 5, {line_with(0x40, 200, 35, 5), line_b, end_rec()}},
    {"previous, a feed grows", pgx_maetunagi, {feed_rec(20, 0), line_b, end_rec()},
     {{14, 1}, {10, 1}}, 5, 5, {feed_rec(25, 5), line_b, end_rec()}},
    {"previous, a feed cancelled", pgx_maetunagi, {feed_rec(20, 0), line_b, end_rec()},
     {{14, 1}}, -20, 0, {line_b, end_rec()}},
    {"previous, a feed merged with word 10 = 2: no pitch, no length limit", pgx_maetunagi,
     {feed_rec(20, 0), line_b, end_rec()}, {{14, 1}, {10, 2}}, 280, 0, {feed_rec(300, 0), line_b, end_rec()}},
    {"previous, a polyline's last point takes the move", pgx_maetunagi, cat({polyline, {line_b, end_rec()}}),
     {{14, 0xFFFF}, {10, 1}}, 5, 5, {polyline[0], point_rec(0xD8, 0, 0, 10, 5, 55), line_b, end_rec()}},
    {"previous, a merge to (0, 0) takes only a polyline's last point", pgx_maetunagi, cat({polyline, {line_b, end_rec()}}),
     {{14, 0xFFFF}, {10, 1}}, 0, -50, {point_rec(0xD8, 0, 0, 10, 50, 0), line_b, end_rec()}},
    {"previous, never into a circle", pgx_maetunagi, cat({circle, {line_b, end_rec()}}),
     {{14, 0xFFFF}, {10, 1}}, 5, 5, cat({circle, {line_with(0, 15, 5, 5), line_b, end_rec()}})},
    {"previous, never an arc to (0, 0)", pgx_maetunagi, cat({arc, {line_b, end_rec()}}),
     {{14, 0xFFFF}, {10, 1}}, -50, 50, cat({arc, {line_with(0, 10, -50, 50), line_b, end_rec()}})},
    {"previous, no point record before: a feed at the list start", pgx_maetunagi, {func_rec(5), line_b, end_rec()},
     {{14, 1}, {10, 1}}, 5, 5, {feed_rec(5, 5), func_rec(5), line_b, end_rec()}},
    {"previous, after a code 6 as a feed", pgx_maetunagi, {line_a, func_rec(SC_RETURN_MARK), line_b, end_rec()},
     {{14, 3}, {10, 1}}, 5, 5, {line_a, func_rec(SC_RETURN_MARK), feed_rec(5, 5), line_b, end_rec()}},
    {"previous, word 9 = 1 at the data end", pgx_maetunagi, two_lines,
     {{14, 7}, {9, 1}, {7, 12}}, 5, 5, {line_a, line_b, line_with(0, 12, 5, 5), end_rec()}},
    {"previous, word 9 = 2 at the data end", pgx_maetunagi, two_lines,
     {{14, 7}, {9, 2}}, 5, 5, {line_a, line_b, feed_rec(5, 5), end_rec()}},
    {"previous, a value deleted with its group is paid on", pgx_maetunagi,
     {line_a, star(4), line_b, star(-3), end_rec()}, {{14, 3}, {10, 1}}, -30, 0, {line_b, star(1), end_rec()}},

    // ---- pgx_usrtunagi, at the start of the element at stitch 15 ----
    {"user, word 9 = 1: a new sewing record, words 7 and 8", pgx_usrtunagi, two_lines,
     {{15, 3}, {9, 1}, {7, 12}, {8, 0x45}}, 5, 5, {line_a, line_with(0x40, 12, 5, 5), line_b, end_rec()}},
    {"user, word 9 = 2: a new feed", pgx_usrtunagi, two_lines,
     {{15, 3}, {9, 2}}, 5, 5, {line_a, feed_rec(5, 5), line_b, end_rec()}},
    {"user, word 10 = 1: merged into the line", pgx_usrtunagi, two_lines,
     {{15, 3}, {10, 1}}, 5, 5, {line_a, line_with(0, 10, 5, 35), end_rec()}},
    {"user, word 10 = 0: the neighbour's flags and pitch", pgx_usrtunagi, two_lines,
     {{15, 3}}, 5, 5, {line_a, line_with(0, 10, 5, 5), line_b, end_rec()}},
    {"user, a feed grows", pgx_usrtunagi, {line_a, feed_rec(20, 0), line_b, end_rec()},
     {{15, 3}, {10, 1}}, 5, 5, {line_a, feed_rec(25, 5), line_b, end_rec()}},
    {"user, a polyline loses its first point", pgx_usrtunagi, cat({{line_a}, polyline, {end_rec()}}),
     {{15, 3}, {10, 1}}, -50, 0, {line_a, polyline[1], end_rec()}},
    {"user, an arc's first point takes the move", pgx_usrtunagi, cat({{line_a}, arc, {end_rec()}}),
     {{15, 3}, {10, 1}}, 5, 5, {line_a, point_rec(0xD0, 1, 0, 10, 55, 55), arc[1], end_rec()}},
    {"user, never an arc to (0, 0)", pgx_usrtunagi, cat({{line_a}, arc, {end_rec()}}),
     {{15, 3}, {10, 1}}, -50, -50, cat({{line_a, line_with(0, 10, -50, -50)}, arc, {end_rec()}})},
    {"user, never into a circle", pgx_usrtunagi, cat({{line_a}, circle, {end_rec()}}),
     {{15, 3}, {10, 2}}, 5, 5, cat({{line_a, line_with(0, 15, 5, 5)}, circle, {end_rec()}})},
    {"user, a value deleted with its group is paid on", pgx_usrtunagi,
     {line_a, line_b, star(4), sewn_line(10, 0), star(-3), end_rec()}, {{15, 3}, {10, 1}}, 0, -30,
     {line_a, sewn_line(10, 0), star(1), end_rec()}},
    {"user, word 9 = 1 at the data end", pgx_usrtunagi, two_lines,
     {{15, 7}, {9, 1}, {7, 12}}, 5, 5, {line_a, line_b, line_with(0, 12, 5, 5), end_rec()}},
    {"user, word 9 = 2 at the data end", pgx_usrtunagi, two_lines,
     {{15, 7}, {9, 2}}, 5, 5, {line_a, line_b, feed_rec(5, 5), end_rec()}},
    {"user, word 9 = 0 at the data end after sewing: nothing", pgx_usrtunagi, two_lines,
     {{15, 7}}, 5, 5, two_lines},
    {"user, word 9 = 0 at the data end after a feed: a feed", pgx_usrtunagi, {line_a, feed_rec(10, 0), end_rec()},
     {{15, 5}}, 5, 5, {line_a, feed_rec(10, 0), feed_rec(5, 5), end_rec()}},
    // The second part of a cut tacked line goes; the first keeps its '$'.
    {"user, the deleted group's own start", pgx_usrtunagi, {tack_start(4, 3), sewn_line(100, 0), end_rec()},
     {{15, 12}, {10, 1}}, -40, 0, {tack_start(4, 3), sewn_line(60, 0), end_rec()}},
};

TEST_F(Connection, Cases) {
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Words words = c.words;
        h = HostBuffers();
        load(c.in);
        // 0xFFFF: the first stitch of the record after the neighbour.
        for (auto& [w, v] : words)
            if (v == 0xFFFF) v = first_stitch(3);
        EXPECT_EQ(connect(c.fn, c.in, words, c.dx, c.dy), 0);
        EXPECT_EQ(records(), c.in == c.out ? c.in : c.out);
    }
}

// Everything from the boundary on moves by v; with a new record, everything
// before it stays.
TEST_F(Connection, StitchesFromTheBoundaryMoveByV) {
    const struct {
        const char* name;
        EditExport fn;
        Records in;
        Words words;
        bool before_kept;
        int boundary;  // the first stitch that moves; -1: the first of slot 3
    } shifted[] = {
        {"new record", pgx_maetunagi, two_lines, {{14, 3}, {9, 1}, {7, 10}}, true, 3},
        {"merged", pgx_maetunagi, two_lines, {{14, 3}, {10, 1}}, false, 3},
        {"after a circle", pgx_maetunagi, cat({circle, {line_b, end_rec()}}), {{14, 0xFFFF}, {10, 1}}, true, -1},
        {"user merged: from its end on", pgx_usrtunagi, two_lines, {{15, 3}, {10, 1}}, false, 5},
    };
    for (const auto& s : shifted) {
        SCOPED_TRACE(s.name);
        h = HostBuffers();
        load(s.in);
        const uint16_t boundary = s.boundary < 0 ? first_stitch(3) : (uint16_t)s.boundary;
        Words words = s.words;
        for (auto& [w, v] : words)
            if (v == 0xFFFF) v = boundary;
        ASSERT_EQ(connect(s.fn, s.in, words, 5, 5), 0);
        const auto was = positions(stitches_before()), is = positions(stitches());
        const size_t added = is.size() - was.size();
        if (s.before_kept) {
            for (size_t i = 0; i < boundary; ++i) EXPECT_EQ(is[i], was[i]) << i;
        }
        for (size_t i = boundary; i < was.size(); ++i)
            EXPECT_EQ(is[i + added], std::make_pair(was[i].first + 5, was[i].second + 5)) << i;
    }
}

TEST_F(Connection, CodeSixRuleLeavesWord9At3AndWord14AsGiven) {
    EXPECT_EQ(connect(pgx_maetunagi, {line_a, func_rec(SC_RETURN_MARK), line_b, end_rec()}, {{14, 3}, {10, 1}}, 5, 5), 0);
    EXPECT_EQ(h.word(PW_CODE), 3);
    EXPECT_EQ(h.word(PW_RANGE_START), 3);
    EXPECT_EQ(h.word(PW_CURSOR), 3);
}

TEST_F(Connection, ZeroVectorChangesNothing) {
    for (EditExport fn : {pgx_maetunagi, pgx_usrtunagi}) {
        EXPECT_EQ(connect(fn, two_lines, {{14, 3}, {15, 3}, {9, 1}}, 0, 0), 0);
        EXPECT_EQ(records(), two_lines);
        EXPECT_TRUE(rolled_back(input, h));
    }
}

// An end tack or overlap keeps the merge out: a new sewing record follows
// the whole group.
TEST_F(Connection, EndTackTakesANewRecord) {
    const Records tacked = {line_a, tack_end(2, 3), line_b, end_rec()};
    h = HostBuffers();
    load(tacked);
    const uint16_t b = first_stitch(3);
    EXPECT_EQ(connect(pgx_maetunagi, tacked, {{14, b}, {10, 1}}, 5, 5), 0);
    EXPECT_EQ(records(), (Records{line_a, tack_end(2, 3), line_with(0x40, 10, 5, 5), line_b, end_rec()}));
}

TEST_F(Connection, FailuresRollBack) {
    Records valued = {line_a, star(4), line_b, star(124), end_rec()};
    const struct {
        const char* name;
        EditExport fn;
        Records in;
        Words words;
        int16_t dx, dy;
        int16_t want;
    } failures[] = {
        {"previous beyond the data", pgx_maetunagi, two_lines, {{14, 8}}, 5, 5, API_CURSOR_RANGE},
        {"user beyond the data", pgx_usrtunagi, two_lines, {{15, 8}}, 5, 5, API_CURSOR_RANGE},
        {"merged too long", pgx_maetunagi, two_lines, {{14, 3}, {10, 2}}, 171, 0, API_TOO_LONG},
        {"user merged too long", pgx_usrtunagi, two_lines, {{15, 3}, {10, 2}}, 0, 171, API_TOO_LONG},
        {"pitch 200 in a polyline of pitch 10", pgx_maetunagi, cat({polyline, {line_b, end_rec()}}),
         {{14, 10}, {10, 2}}, 5, 5, API_CONT_MISMATCH},
        {"paid value beyond 126", pgx_maetunagi, valued, {{14, 3}, {10, 1}}, -30, 0, API_VALUE_RANGE},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(connect(f.fn, f.in, f.words, f.dx, f.dy), f.want);
        EXPECT_TRUE(rolled_back(input, h));
    }
}

// Two free slots: the cut at the boundary takes both, the new record none.
TEST_F(Connection, FullTableRollsBack) {
    Records pattern((size_t)(LIM_ELEMENTS - 1 - 2 - 2), func_rec(5));
    pattern.push_back(sewn_line(50, 0));
    pattern.push_back(end_rec());
    const uint16_t inside = (uint16_t)(pattern.size() - 2 + 2);
    for (EditExport fn : {pgx_maetunagi, pgx_usrtunagi}) {
        EXPECT_EQ(connect(fn, pattern, {{14, inside}, {15, inside}, {9, 1}}, 5, 5), API_ELEMENTS_FULL);
        EXPECT_TRUE(rolled_back(input, h));
    }
}

}  // namespace
