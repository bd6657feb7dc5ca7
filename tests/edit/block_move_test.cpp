// Block moves through their exports: the records on both sides of the block
// worked out by hand, the needle points of the block v further and those
// after it in place; the seeded property over blocks and vectors; every
// failure against what a query leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "edit/block_move.h"
#include "edit/edit_call.h"
#include "edit_fixture.h"
#include "frame/host.h"
#include "support/pattern_gen.h"
#include "support/rollback.h"

namespace {

using Stitch = HostBuffers::Stitch;
using Stitches = std::vector<Stitch>;
using Point = std::pair<int, int>;

bool is_drop(const Stitch& s) {
    const int c = s.code & SC_CODE_MASK;
    return c == SC_STITCH || c == SC_FEED || c == SC_FEED_END;
}

// The needle positions of the needle drops from..to - 1 of a table.
std::vector<Point> drops(const Stitches& t, size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<Point> out;
    int x = 0, y = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!is_drop(t[i])) continue;
        x += t[i].dx, y += t[i].dy;
        if (i >= from && i < to) out.push_back({x, y});
    }
    return out;
}

std::vector<uint8_t> line(int16_t dx, int16_t dy) { return sewn_line(dx, dy); }

// Stitches: 0..3 (10, 0) each, 4..6 the block (10, 0) each, 7..10 (0, 10)
// each, 11 the end.
const Records three_lines = {line(40, 0), line(30, 0), line(0, 40), end_rec()};

class BlockMove : public ::testing::Test, protected EditCall {
protected:
    Stitches before;
    int16_t move(EditExport fn, uint16_t first, uint16_t past, int16_t vx, int16_t vy, uint16_t pitch = 10) {
        entry1(vx, vy);
        const int16_t status = call(fn, {{14, first}, {15, past}, {7, pitch}});
        before = regenerated(records_of(input));
        return status;
    }
    static Records records_of(const HostBuffers& b) {
        EditCall c;
        c.h = b;
        Records out;
        for (int s = 1; s <= LIM_ELEMENTS; ++s) {
            out.push_back(b.record(s));
            if (out.back()[0] == 1 && out.back()[1] == SC_END) break;
        }
        return out;
    }
    // Needle drops first..past - 1 of the input lie v further now, found
    // from index at of the new table.
    void expect_moved(size_t at, size_t first, size_t past, Point v) {
        std::vector<Point> want = drops(before, first, past);
        for (Point& p : want) p.first += v.first, p.second += v.second;
        EXPECT_EQ(drops(stitches(), at, at + (past - first)), want);
    }
    // The needle drops from old index rest on keep their place, found from
    // index new_rest of the new table; and the data ends where it ended.
    void expect_rest_kept(size_t rest, size_t new_rest) {
        EXPECT_EQ(drops(stitches(), new_rest), drops(before, rest));
        EXPECT_EQ(drops(stitches()).back(), drops(before).back());
    }
};

// ---- between lines ----------------------------------------------------------------

TEST_F(BlockMove, InsertPutsAMoveRecordOnEachSide) {
    load(three_lines);
    ASSERT_EQ(move(pbmblikot, 4, 7, 0, 10), 0);
    EXPECT_EQ(records(), (Records{line(40, 0), line(0, 10), line(30, 0), line(0, -10), line(0, 40), end_rec()}));
    const Stitches want = {{1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 0, 10},
                           {1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 0, -10}, {1, 0, 0, 10},
                           {1, 0, 0, 10}, {1, 0, 0, 10}, {1, 0, 0, 10}, {0x1F, 0, 0, 0}};
    EXPECT_EQ(stitches(), want);
    EXPECT_EQ(h.word(PW_CURSOR), 3);  // the stitch before the block
    EXPECT_EQ(h.word(PW_POINT_COUNT), 1);
    EXPECT_EQ(h.points[6], 0);
}

TEST_F(BlockMove, MergeChangesTheLinesOnEachSide) {
    load(three_lines);
    ASSERT_EQ(move(pbmblimov, 4, 7, 0, 10), 0);
    const Records want = {line(40, 10), line(30, 0), line(0, 30), end_rec()};
    EXPECT_EQ(records(), want);
    EXPECT_EQ(stitches(), regenerated(want));
    expect_moved(4, 4, 7, {0, 10});
    expect_rest_kept(11, 10);
    EXPECT_EQ(h.word(PW_CURSOR), 0);  // the first stitch of the line before the block
}

// The merge carries word 7 into the changed records; the rest of each
// record (speed bits) stays.
TEST_F(BlockMove, MergeSetsThePitchAndKeepsTheSpeedBits) {
    load({point_rec(0xC8, 0, 0x40, 20, 40, 0), line(30, 0), point_rec(0xC8, 0, 0x20, 5, 0, 40), end_rec()});
    ASSERT_EQ(move(pbmblimov, 2, 5, 0, 10, 8), 0);
    EXPECT_EQ(records(), (Records{point_rec(0xC8, 0, 0x40, 8, 40, 10), line(30, 0), point_rec(0xC8, 0, 0x20, 8, 0, 30),
                                  end_rec()}));
}

// Before the block the merge looks past the parameter records: a zigzag
// line takes +v, an element with multiple stitching does not (a record of
// +v goes after its parameters).
TEST_F(BlockMove, MergeLooksPastTheParameterRecords) {
    const std::vector<uint8_t> zigzag = {1, FC_PARAMS, 0, 0, 0, 0, 4, 10};
    load({point_rec(0xCA, 0, 0, 10, 40, 0), zigzag, line(30, 0), line(0, 40), end_rec()});
    ASSERT_EQ(move(pbmblimov, 8, 11, 0, 10), 0);
    EXPECT_EQ(records(), (Records{point_rec(0xCA, 0, 0, 10, 40, 10), zigzag, line(30, 0), line(0, 30), end_rec()}));
    expect_moved(8, 8, 11, {0, 10});

    const std::vector<uint8_t> passes = {1, FC_PARAMS, 5, 0, 2, 0, 0, 0};
    load({point_rec(0xC8, EA_MULTI_SAME, 0, 10, 40, 0), passes, line(30, 0), line(0, 40), end_rec()});
    ASSERT_EQ(move(pbmblimov, 10, 13, 0, 10), 0);
    EXPECT_EQ(records(), (Records{point_rec(0xC8, EA_MULTI_SAME, 0, 10, 40, 0), passes, line(0, 10), line(30, 0),
                                  line(0, 30), end_rec()}));
    expect_moved(11, 10, 13, {0, 10});
}

TEST_F(BlockMove, MergeDeletesALineWhoseMoveBecomesZero) {
    load({line(40, 0), line(0, 20), line(30, 0), line(0, 40), line(10, 0), end_rec()});
    ASSERT_EQ(move(pbmblimov, 6, 9, 0, -20), 0);
    EXPECT_EQ(records(), (Records{line(40, 0), line(30, 0), line(0, 60), line(10, 0), end_rec()}));
    expect_moved(4, 6, 9, {0, -20});
    expect_rest_kept(13, 13);
    EXPECT_EQ(h.word(PW_CURSOR), 4);
}

// ---- at the start and at the end of the data ---------------------------------------

// No needle drop before the block: a feed of v goes first.  The cursor is
// the block's first stitch, not the slot of the element before it.
TEST_F(BlockMove, AtTheDataStartAFeedOfVGoesFirst) {
    load(three_lines);
    ASSERT_EQ(move(pbmblimov, 0, 4, 5, 5), 0);
    EXPECT_EQ(records(), (Records{feed_rec(5, 5), line(40, 0), line(25, -5), line(0, 40), end_rec()}));
    EXPECT_EQ(h.word(PW_CURSOR), 0);
    expect_moved(1, 0, 4, {5, 5});
    expect_rest_kept(7, 8);

    load(three_lines);
    ASSERT_EQ(move(pbmblikot, 0, 4, 5, 5), 0);
    EXPECT_EQ(records(), (Records{feed_rec(5, 5), line(40, 0), line(-5, -5), line(30, 0), line(0, 40), end_rec()}));
    EXPECT_EQ(h.word(PW_CURSOR), 0);
    expect_moved(1, 0, 4, {5, 5});
    expect_rest_kept(4, 6);
}

// A block that ends with the data's last needle drop: no -v record, the data
// end moves by v.
TEST_F(BlockMove, AtTheDataEndTheEndMovesByV) {
    load(three_lines);
    ASSERT_EQ(move(pbmblimov, 4, 11, 0, 10), 0);
    EXPECT_EQ(records(), (Records{line(40, 10), line(30, 0), line(0, 40), end_rec()}));
    load(three_lines);
    ASSERT_EQ(move(pbmblikot, 4, 11, 0, 10), 0);
    EXPECT_EQ(records(), (Records{line(40, 0), line(0, 10), line(30, 0), line(0, 40), end_rec()}));
    expect_moved(5, 4, 11, {0, 10});
    EXPECT_EQ(drops(stitches()).back(), (Point{70, 50}));
}

// ---- seam ends after the block -------------------------------------------------------

// Stitches: 0..3 line, 4..6 the block, 7 seam end, 8 code 25, 9 the feed,
// 10, 11 line, 12 the end.
const Records seam_after = {line(40, 0), line(30, 0), func_rec(2), func_rec(25, 3, 7), feed_rec(0, 50), line(20, 0),
                            end_rec()};

// The move out of the block is the feed after the trim; the code-25 record
// between keeps its parameters.
TEST_F(BlockMove, MergeAfterASeamEndShortensTheFeedPastTheCodes) {
    load(seam_after);
    ASSERT_EQ(move(pbmblimov, 4, 7, 0, 10), 0);
    EXPECT_EQ(records(), (Records{line(40, 10), line(30, 0), func_rec(2), func_rec(25, 3, 7), feed_rec(0, 40),
                                  line(20, 0), end_rec()}));
    expect_moved(4, 4, 7, {0, 10});
    expect_rest_kept(10, 10);
}

TEST_F(BlockMove, InsertAfterASeamEndPutsMinusVBehindIt) {
    load(seam_after);
    ASSERT_EQ(move(pbmblikot, 4, 7, 0, 10), 0);
    EXPECT_EQ(records(), (Records{line(40, 0), line(0, 10), line(30, 0), func_rec(2), feed_rec(0, -10),
                                  func_rec(25, 3, 7), feed_rec(0, 50), line(20, 0), end_rec()}));
    expect_moved(5, 4, 7, {0, 10});
    expect_rest_kept(9, 11);
}

// A seam end followed by a record that is no point record: the -v goes in
// front of it, after the codes.
TEST_F(BlockMove, MergeAfterASeamEndBeforeATackInsertsMinusV) {
    load({line(40, 0), line(30, 0), func_rec(2), func_rec(5), {1, FC_TACK_START, 2, 3, 0, 0, 0, 0}, line(0, 40),
          end_rec()});
    ASSERT_EQ(move(pbmblimov, 4, 7, 0, 10), 0);
    const Records got = records();
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got[2], func_rec(2));
    EXPECT_EQ(got[3], func_rec(5));
    EXPECT_EQ(got[4], feed_rec(0, -10));  // the tack's first needle drop is a feed
}

// The block begins with the feed after a trim: the +v is fed, whatever the
// last stitch before the trim was.
TEST_F(BlockMove, AfterATrimBothFeedTheMoveIntoTheBlock) {
    const Records trim = {line(40, 0), func_rec(2), feed_rec(0, 50), line(40, 0), end_rec()};
    load(trim);
    ASSERT_EQ(move(pbmblimov, 5, 8, 3, 4), 0);
    EXPECT_EQ(records(), (Records{line(40, 0), func_rec(2), feed_rec(3, 4), feed_rec(0, 50), line(20, 0),
                                  line(17, -4), end_rec()}));
    EXPECT_EQ(drops(stitches(), 0, 4), drops(before, 0, 4));
    load(trim);
    ASSERT_EQ(move(pbmblikot, 5, 8, 3, 4), 0);
    EXPECT_EQ(records(), (Records{line(40, 0), func_rec(2), feed_rec(3, 4), feed_rec(0, 50), line(20, 0),
                                  line(-3, -4), line(20, 0), end_rec()}));
    EXPECT_EQ(drops(stitches(), 0, 4), drops(before, 0, 4));
}

// The end of a longer element keeps its zero move: deleting it would end
// the first polyline on a marker-1 record, running it into the block.
TEST_F(BlockMove, MergeKeepsTheZeroEndOfAPolyline) {
    const std::vector<uint8_t> first = point_rec(0xD8, 1, 0, 10, 30, 0);
    load({first, point_rec(0xD8, 0, 0, 10, 0, 30), first, point_rec(0xD8, 0, 0, 10, 0, 30), line(20, 0), end_rec()});
    ASSERT_EQ(move(pbmblimov, 6, 12, 0, -30), 0);
    EXPECT_EQ(records(), (Records{first, point_rec(0xD8, 0, 0, 10, 0, 0), first, point_rec(0xD8, 0, 0, 10, 0, 30),
                                  line(20, 30), end_rec()}));
    expect_moved(3, 6, 12, {0, -30});
    expect_rest_kept(14, 13);
}

// ---- blocks inside curves ----------------------------------------------------------

// Stitches: 0..9 the polyline's first side, 10..19 its second, 20..24 its
// third, 25..28 the line.  The block 5..14 begins in the first side and
// ends in the second.
const Records polyline_then_line = {point_rec(0xD8, 1, 0, 10, 100, 0), point_rec(0xD8, 1, 0, 10, 0, 100),
                                    point_rec(0xD8, 0, 0, 10, -50, 0), line(0, 40), end_rec()};

TEST_F(BlockMove, InsideAPolyline) {
    load(polyline_then_line);
    ASSERT_EQ(move(pbmblimov, 5, 15, 0, 10), 0);
    EXPECT_EQ(records(), (Records{point_rec(0xD8, 0, 0, 10, 50, 10), point_rec(0xD8, 1, 0, 10, 50, 0),
                                  point_rec(0xD8, 0, 0, 10, 0, 50), point_rec(0xD8, 1, 0, 10, 0, 40),
                                  point_rec(0xD8, 0, 0, 10, -50, 0), line(0, 40), end_rec()}));
    expect_moved(5, 5, 15, {0, 10});
    expect_rest_kept(19, 18);

    load(polyline_then_line);
    ASSERT_EQ(move(pbmblikot, 5, 15, 0, 10), 0);
    EXPECT_EQ(records(), (Records{point_rec(0xD8, 0, 0, 10, 50, 0), line(0, 10), point_rec(0xD8, 1, 0, 10, 50, 0),
                                  point_rec(0xD8, 0, 0, 10, 0, 50), line(0, -10), point_rec(0xD8, 1, 0, 10, 0, 50),
                                  point_rec(0xD8, 0, 0, 10, -50, 0), line(0, 40), end_rec()}));
    expect_moved(6, 5, 15, {0, 10});
    expect_rest_kept(15, 17);
}

// ---- failures ------------------------------------------------------------------------

TEST_F(BlockMove, FailuresRollBack) {
    struct Case {
        const char* what;
        Records pattern;
        EditExport fn;
        uint16_t first, past;
        int16_t vx, vy;
        int16_t status;
    } cases[] = {
        {"merged free stitch too long", {free_stitch(100, 0), line(30, 0), free_stitch(0, 150), end_rec()}, pbmblimov,
         1, 4, 150, 0, 59},
        {"merged continuation of another pitch",
         {point_rec(0xD8, 1, 0, 12, 30, 0), point_rec(0xD8, 0, 0, 12, 0, 30), line(30, 0), end_rec()}, pbmblimov, 6, 9,
         0, 5, 89},
    };
    for (const Case& c : cases) {
        load(c.pattern);
        EXPECT_EQ(move(c.fn, c.first, c.past, c.vx, c.vy), c.status) << c.what;
        EXPECT_TRUE(rolled_back(input, h)) << c.what;
    }
}

TEST_F(BlockMove, FullElementTableRollsBack) {
    for (EditExport fn : {pbmblimov, pbmblikot}) {
        Records pattern(4996, func_rec(5));
        for (const auto& r : {line(40, 0), line(30, 0), end_rec()}) pattern.push_back(r);  // every slot used
        load(pattern);
        EXPECT_EQ(move(fn, 4998, 5001, 0, 10), 56);
        EXPECT_TRUE(rolled_back(input, h));
    }
}

// The cursor after a merge is the first stitch of the element before the
// block; when no run of stitches is found for that element it is the
// block's first stitch, never the element's slot.  A tag naming the first
// line on stitch 4 makes the second line its owner, and a tag naming the
// second line on stitch 0 leaves the run lookup nothing before it.
class BlockCursor : public EditFixture {};

TEST_F(BlockCursor, WithoutARunTheCursorIsTheBlocksFirstStitch) {
    enter(three_lines);
    h.set_tag(0, 2);
    h.set_tag(4, 1);
    h.set_word(PW_RANGE_START, 5);
    h.set_word(PW_RANGE_END, 7);
    h.set_word(PW_PITCH, 10);
    pt_set(1, 0, 10);
    block_cursor = 0xFFFF;
    core_block_move_merge();
    EXPECT_EQ(block_cursor, 5);
}

// ---- the checks ------------------------------------------------------------------------

TEST(BlockMoveChecks, EachRefusalGivesItsCodeAndChangesNoRecord) {
    // Stitches: 0..3 line, 4 code 5, 5..7 line, 8 the end.
    const Records pattern = {line(40, 0), func_rec(5), line(30, 0), end_rec()};
    struct Refusal {
        const char* what;
        std::vector<std::pair<int, uint16_t>> words;
        int16_t vx;
        int16_t status;
    } refusals[] = {
        {"first on a code", {{14, 4}}, 5, 125},
        {"first beyond the data", {{14, 9}, {15, 10}}, 5, 125},
        {"first far beyond", {{14, 0x8000}, {15, 0x8001}}, 5, 125},
        {"empty block", {{15, 2}}, 5, 122},
        {"last on a code", {{15, 5}}, 5, 126},
        {"to the data end", {{15, 9}}, 5, 126},
        {"beyond the data", {{15, 12}}, 5, 126},
        {"pitch 0", {{7, 0}}, 5, 58},
        {"pitch above", {{7, 201}}, 5, 59},
        {"no move", {}, 0, 123},
    };
    for (EditExport fn : {pbmblimov, pbmblikot})
        for (const Refusal& r : refusals) {
            EditCall c;
            c.load(pattern);
            c.entry1(r.vx, 0);
            c.h.set_word(14, 2);
            c.h.set_word(15, 6);
            c.h.set_word(7, 10);
            for (const auto& [w, v] : r.words) c.h.set_word(w, v);
            EXPECT_EQ(c.call(fn, {}), r.status) << r.what;
            EXPECT_EQ(c.h.elements, c.input.elements) << r.what;
            EXPECT_EQ(c.h.word(PW_CURSOR), c.h.word(PW_RANGE_START)) << r.what;
        }
}

// ---- the property --------------------------------------------------------------------

// Lines, free stitches, feeds and codes; every record its own element.  The
// lines divide evenly at pitch 10, so each half of a cut line sews the stitches the
// whole line sewed.
Records seeded_pattern(pattern_gen::Rng& rng) {
    static const Point units[] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}, {6, 8}, {-8, 6}, {8, -6}, {-6, -8}};
    Records out;
    const int n = rng.in(3, 9);
    for (int k = 0; k < n; ++k) {
        const int kind = rng.in(0, 9);
        const int dy = rng.in(-40, 40);
        const int dx = rng.in(-40, 40);
        if (kind < 4) {
            const Point u = units[rng.in(0, 7)];
            const int steps = rng.in(1, 6);
            out.push_back(line((int16_t)(u.first * steps), (int16_t)(u.second * steps)));
        } else if (kind < 7) {
            out.push_back(free_stitch((int16_t)dx, (int16_t)dy));
        } else if (kind < 9) {
            out.push_back(feed_rec((int16_t)(dx * 3), (int16_t)(dy * 3)));
        } else {
            out.push_back(func_rec(rng.chance(50) ? 2 : 5));
        }
    }
    out.push_back(end_rec());
    return out;
}

TEST(BlockMoveProperty, TheBlockMovesByVAndTheRestStays) {
    int checked = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        pattern_gen::Rng rng{seed};
        const Records pattern = seeded_pattern(rng);
        const Stitches old = regenerated(pattern);
        const int count = (int)old.size();
        if (count < 3) continue;
        const int first = rng.in(0, count - 2);
        const int past = rng.in(first + 1, count - 1);
        const int vy = rng.in(-10, 10);
        const int vx = rng.in(-7, 7);
        int after = past;  // the first needle drop from the block's end on
        while (after < count && !is_drop(old[after])) ++after;
        for (EditExport fn : {pbmblimov, pbmblikot}) {
            EditCall c;
            c.load(pattern);
            c.entry1((int16_t)vx, (int16_t)vy);
            const int16_t status = c.call(fn, {{14, (uint16_t)first}, {15, (uint16_t)past}, {7, 10}});
            if (status != 0) {
                EXPECT_TRUE(rolled_back(c.input, c.h)) << "seed " << seed;
                continue;
            }
            if (after >= count) continue;  // the block ends with the last needle drop
            const Stitches now = c.stitches();
            // Every needle drop of the block lies v further: they form one
            // run in the new table.
            std::vector<Point> want = drops(old, first, past);
            for (Point& p : want) p.first += vx, p.second += vy;
            const std::vector<Point> all = drops(now);
            bool found = want.empty();
            for (size_t at = 0; !found && at + want.size() <= all.size(); ++at)
                found = std::equal(want.begin(), want.end(), all.begin() + at);
            EXPECT_TRUE(found) << "seed " << seed;
            // The needle drops after the record that took -v keep their place:
            // after the stitches of the record of stitch `after` (merge), after
            // `after` itself (insert: its move is untouched).
            HostBuffers q = c.input;
            pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
            size_t rest = (size_t)after + 1;
            if (fn == pbmblimov)
                while (rest < old.size() && q.tag((int)rest) == q.tag(after)) ++rest;
            const std::vector<Point> tail = drops(old, rest);
            ASSERT_LE(tail.size(), all.size());
            EXPECT_TRUE(std::equal(tail.begin(), tail.end(), all.end() - (long)tail.size())) << "seed " << seed;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// Every element kind in every mode: a move either leaves records that
// regenerate to the stitches it returned, or changes nothing.
TEST(BlockMoveProperty, OnEveryKindRecordsThatRegenerateOrNothingChanged) {
    int moved = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        pattern_gen::Recipe recipe;
        const pattern_gen::Pattern p = pattern_gen::seeded_pattern(seed, &recipe);
        const Stitches old = regenerated(p.records);
        if (old.size() < 3) continue;
        pattern_gen::Rng rng{seed + 7};
        for (EditExport fn : {pbmblimov, pbmblikot}) {
            const int first = rng.in(0, (int)old.size() - 2);
            const int past = rng.in(first + 1, (int)old.size() - 1);
            const int16_t vx = (int16_t)rng.in(-20, 20), vy = (int16_t)rng.in(-20, 20);
            EditCall c;
            c.load(p.records);
            c.entry1(vx, vy);
            const int16_t status = c.call(fn, {{14, (uint16_t)first}, {15, (uint16_t)past}, {7, 12}});
            if (status != 0) {
                EXPECT_TRUE(rolled_back(c.input, c.h)) << "seed " << seed << " status " << status;
                continue;
            }
            EXPECT_EQ(regenerated(c.records()), c.stitches()) << "seed " << seed;
            ++moved;
        }
    }
    EXPECT_GT(moved, 50);
}

}  // namespace
