// The section operations through their exports: one stitch in, a run out,
// a section reversed and a section replaced, on small patterns of lines,
// feeds and codes whose records and stitches are worked out by hand; every
// failing call must leave what a query leaves.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "edit/edit_call.h"
#include "support/rollback.h"

namespace {

using Stitch = HostBuffers::Stitch;

// A one-stitch line of pitch 200: what pgx_1stadd makes for word 38 = 1 and
// what pgx_direcchng makes of each sewing stitch.
std::vector<uint8_t> single(int16_t dx, int16_t dy, uint8_t flags = 0) { return point_rec(0xC8, 0, flags, 200, dx, dy); }
std::vector<uint8_t> seam_end() { return func_rec(SC_SEAM_END); }

// The needle position after every needle drop, in order.
std::vector<std::pair<int, int>> needle_points(const std::vector<Stitch>& table) {
    std::vector<std::pair<int, int>> out;
    int x = 0, y = 0;
    for (const Stitch& s : table) {
        const int c = s.code & SC_CODE_MASK;
        if (c != SC_STITCH && c != SC_FEED && c != SC_FEED_END) continue;
        x += s.dx, y += s.dy;
        out.push_back({x, y});
    }
    return out;
}

class SectionOps : public ::testing::Test, protected EditCall {
protected:
    std::vector<Stitch> stitches_before() const {
        HostBuffers q = input;
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        return q.stitch_table();
    }
    // A pattern whose records fill every slot but `free` of the table: code
    // records first, then the given records.
    void load_filled(const Records& tail, int free) {
        Records pattern((size_t)(LIM_ELEMENTS - 1 - free - (int)tail.size()), func_rec(5));
        pattern.insert(pattern.end(), tail.begin(), tail.end());
        load(pattern);
    }
};

// Stitches: 0..4 line (10, 0) each; 5 feed (30, 0), code 27; 6..9 line
// (0, 10) each; 10 the end.
const Records line_feed_line = {sewn_line(50, 0), feed_rec(30, 0), sewn_line(0, 40), end_rec()};

// ---- pgx_1stadd ------------------------------------------------------------------------

struct InsertCase {
    const char* name;
    Records in;
    std::vector<std::pair<int, uint16_t>> words;  // 14, 35, 36, 38
    Records out;
};

const InsertCase insert_cases[] = {
    {"at the cursor, the next feed takes the move",
     line_feed_line,
     {{14, 2}, {35, 0}, {36, 1}, {38, 1}, {37, 0x20}},
     {sewn_line(20, 0), single(3, 4, 0x20), sewn_line(30, 0), feed_rec(27, -4), sewn_line(0, 40), end_rec()}},
    {"at the cursor without compensation",
     line_feed_line,
     {{14, 2}, {35, 0}, {36, 0}, {38, 1}},
     {sewn_line(20, 0), single(3, 4), sewn_line(30, 0), feed_rec(30, 0), sewn_line(0, 40), end_rec()}},
    {"a code cursor moves to the next needle drop",
     {sewn_line(20, 0), func_rec(5), sewn_line(30, 0), end_rec()},
     {{14, 2}, {35, 0}, {36, 0}, {38, 1}},
     {sewn_line(20, 0), func_rec(5), single(3, 4), sewn_line(30, 0), end_rec()}},
    {"on a feed cursor a seam end parts the new stitch from the feed",
     line_feed_line,
     {{14, 5}, {35, 0}, {36, 1}, {38, 1}},
     {sewn_line(50, 0), single(3, 4), seam_end(), feed_rec(27, -4), sewn_line(0, 40), end_rec()}},
    {"a new feed after sewing gets no seam end",
     line_feed_line,
     {{14, 2}, {35, 0}, {36, 0}, {38, 3}},
     {sewn_line(20, 0), feed_rec(3, 4), sewn_line(30, 0), feed_rec(30, 0), sewn_line(0, 40), end_rec()}},
    // A closed pattern stays closed: by the absorbing feed, or else by a
    // second return feed.
    {"closed, the return feed absorbs the move",
     {sewn_line(50, 0), seam_end(), feed_rec(-50, 0), end_rec()},
     {{14, 2}, {35, 0}, {36, 1}, {38, 1}},
     {sewn_line(20, 0), single(3, 4), sewn_line(30, 0), seam_end(), feed_rec(-53, -4), end_rec()}},
    {"closed, without compensation",
     {sewn_line(50, 0), seam_end(), feed_rec(-50, 0), end_rec()},
     {{14, 2}, {35, 0}, {36, 0}, {38, 1}},
     {sewn_line(20, 0), single(3, 4), sewn_line(30, 0), seam_end(), feed_rec(-50, 0), feed_rec(-3, -4), end_rec()}},
    // Mode 1: the vector negated in front of the cursor; the list's start
    // takes the host's vector, so the part after the new stitch stays.
    {"in front, the list start takes the move",
     line_feed_line,
     {{14, 2}, {35, 1}, {36, 0}, {38, 1}},
     {feed_rec(3, 4), sewn_line(20, 0), single(-3, -4), sewn_line(30, 0), feed_rec(30, 0), sewn_line(0, 40),
      end_rec()}},
    {"in front, the feed before takes the move",
     {feed_rec(30, -20), sewn_line(50, 0), end_rec()},
     {{14, 3}, {35, 1}, {36, 1}, {38, 1}},
     {feed_rec(33, -16), sewn_line(20, 0), single(-3, -4), sewn_line(30, 0), end_rec()}},
    // No needle drop after the cursor: the vector is negated all the same.
    {"in front, no needle drop after the cursor",
     {sewn_line(20, 0), func_rec(5), end_rec()},
     {{14, 2}, {35, 1}, {36, 0}, {38, 1}},
     {feed_rec(3, 4), sewn_line(20, 0), single(-3, -4), func_rec(5), end_rec()}},
    {"in front of a code, after the needle drop before it",
     {sewn_line(20, 0), func_rec(5), sewn_line(30, 0), end_rec()},
     {{14, 2}, {35, 1}, {36, 0}, {38, 1}},
     {feed_rec(3, 4), sewn_line(20, 0), single(-3, -4), func_rec(5), sewn_line(30, 0), end_rec()}},
};

TEST_F(SectionOps, InsertKeepingTheRest) {
    for (const InsertCase& c : insert_cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers();
        load(c.in);
        entry1(3, 4);
        for (const auto& [w, v] : c.words) h.set_word(w, v);
        input = h;
        EXPECT_EQ(run(pgx_1stadd), 0);
        EXPECT_EQ(records(), c.out);
    }
}

// With compensation by the next feed, needle points from the feed on keep
// their place and those between the new stitch and the feed move by v.
TEST_F(SectionOps, InsertCompensatedKeepsPointsBehindTheFeed) {
    load(line_feed_line);
    entry1(3, 4);
    EXPECT_EQ(call(pgx_1stadd, {{14, 2}, {35, 0}, {36, 1}, {38, 1}}), 0);
    const auto was = needle_points(stitches_before()), is = needle_points(stitches());
    ASSERT_EQ(is.size(), was.size() + 1);
    for (size_t i = 0; i < was.size(); ++i) {
        const size_t at = i < 2 ? i : i + 1;
        const int shift = i >= 2 && i < 5 ? 1 : 0;
        EXPECT_EQ(is[at], std::make_pair(was[i].first + 3 * shift, was[i].second + 4 * shift)) << i;
    }
}

TEST_F(SectionOps, InsertInFrontNegatesEntry1ForTheHost) {
    load(line_feed_line);
    entry1(3, 4);
    EXPECT_EQ(call(pgx_1stadd, {{14, 2}, {35, 1}, {36, 0}, {38, 1}}), 0);
    EXPECT_EQ(h.points[4] | h.points[5] << 8, 0xFFFD);
    EXPECT_EQ(h.points[6] | h.points[7] << 8, 0xFFFC);
}

// Mode 1 without a needle drop at or before the cursor: nothing inserted,
// word 14 := 0, entry 1 as the host gave it.
TEST_F(SectionOps, InsertInFrontWithoutANeedleDropDoesNothing) {
    const Records codes_first = {func_rec(5), sewn_line(30, 0), end_rec()};
    load(codes_first);
    entry1(3, 4);
    EXPECT_EQ(call(pgx_1stadd, {{14, 0}, {35, 1}, {38, 1}}), 0);
    EXPECT_EQ(records(), codes_first);
    EXPECT_EQ(h.word(PW_RANGE_START), 0);
    EXPECT_EQ(h.points[4], 3);
}

TEST_F(SectionOps, InsertChecks) {
    const struct {
        std::vector<std::pair<int, uint16_t>> words;
        int16_t vx;
        int16_t want;
    } checks[] = {
        {{{14, 11}, {38, 1}}, 3, API_CURSOR_RANGE},
        {{{14, 0x8000}, {38, 1}}, 3, API_CURSOR_RANGE},
        {{{14, 2}, {38, 0}}, 3, API_BELOW_RANGE},
        {{{14, 2}, {38, 0xFFFF}}, 3, API_BELOW_RANGE},
        {{{14, 2}, {38, 2}}, 3, API_ABOVE_RANGE},
        {{{14, 2}, {38, 1}}, 201, API_TOO_LONG},
        {{{14, 2}, {38, 3}}, 201, API_TOO_LONG},
    };
    for (const auto& c : checks) {
        h = HostBuffers();
        load(line_feed_line);
        entry1(c.vx, 0);
        for (const auto& [w, v] : c.words) h.set_word(w, v);
        input = h;
        EXPECT_EQ(run(pgx_1stadd), c.want) << c.words[0].second << " " << c.words[1].second;
        EXPECT_TRUE(rolled_back(input, h));
    }
}

// Two free slots: the cut takes both, the new element finds none.
TEST_F(SectionOps, InsertWithoutASlotRollsBack) {
    load_filled(line_feed_line, 2);
    entry1(3, 4);
    const uint16_t cursor = (uint16_t)(LIM_ELEMENTS - 1 - 2 - 4 + 2);
    EXPECT_EQ(call(pgx_1stadd, {{14, cursor}, {35, 0}, {36, 1}, {38, 1}}), API_ELEMENTS_FULL);
    EXPECT_TRUE(rolled_back(input, h));
}

// ---- pgx_stdel ---------------------------------------------------------------------------

// Stitches: 0..4 line A; 5..7 line B (0, 10) each; 8 feed (20, 20); 9..12
// line (0, 10) each; 13 the end.
const Records two_lines_feed = {sewn_line(50, 0), sewn_line(0, 30), feed_rec(20, 20), sewn_line(0, 40), end_rec()};

struct DeleteCase {
    const char* name;
    Records in;
    std::vector<std::pair<int, uint16_t>> words;  // 14, 6, 36
    Records out;
};

const DeleteCase delete_cases[] = {
    {"the next feed absorbs the move",
     two_lines_feed,
     {{14, 5}, {6, 3}, {36, 1}},
     {sewn_line(50, 0), seam_end(), feed_rec(20, 50), sewn_line(0, 40), end_rec()}},
    {"without absorption",
     two_lines_feed,
     {{14, 5}, {6, 3}, {36, 0}},
     {sewn_line(50, 0), seam_end(), feed_rec(20, 20), sewn_line(0, 40), end_rec()}},
    {"inside a line",
     two_lines_feed,
     {{14, 2}, {6, 2}, {36, 1}},
     {sewn_line(20, 0), sewn_line(10, 0), sewn_line(0, 30), feed_rec(40, 20), sewn_line(0, 40), end_rec()}},
    {"the end stitch: nothing between its cuts, nothing deleted",
     two_lines_feed,
     {{14, 13}, {6, 1}, {36, 1}},
     two_lines_feed},
    // A code 2 already ends the seam: no second one.
    {"a seam end already there",
     {sewn_line(50, 0), sewn_line(0, 30), seam_end(), feed_rec(20, 20), sewn_line(0, 40), end_rec()},
     {{14, 5}, {6, 3}, {36, 0}},
     {sewn_line(50, 0), seam_end(), feed_rec(20, 20), sewn_line(0, 40), end_rec()}},
    // The absorbing feed goes at (0, 0); the seam end still parts A from the
    // feed after it.
    {"the absorbing feed deleted",
     {sewn_line(50, 0), sewn_line(0, 30), feed_rec(0, -30), feed_rec(20, 20), sewn_line(0, 40), end_rec()},
     {{14, 5}, {6, 3}, {36, 1}},
     {sewn_line(50, 0), seam_end(), feed_rec(20, 20), sewn_line(0, 40), end_rec()}},
    {"values paid into the next value record",
     {sewn_line(50, 0), star(5), sewn_line(0, 30), star(7), feed_rec(20, 20), sewn_line(0, 40), star(-2), end_rec()},
     {{14, 5}, {6, 3}, {36, 0}},
     {sewn_line(50, 0), star(5), seam_end(), feed_rec(20, 20), sewn_line(0, 40), star(5), end_rec()}},
    // The record before the run is a code 2 after a code 20, which the finish
    // takes out: the values still reach the next value record.
    {"values paid from behind a seam end the finish drops",
     {sewn_line(30, 0), func_rec(20), seam_end(), sewn_line(0, 30), star(5), feed_rec(20, 20), sewn_line(0, 40),
      star(-2), end_rec()},
     {{14, 5}, {6, 3}, {36, 0}},
     {sewn_line(30, 0), func_rec(20), feed_rec(20, 20), sewn_line(0, 40), star(3), end_rec()}},
    // Closed before, the run reaching the data end: no return is re-made.
    {"up to the end of a closed pattern",
     {sewn_line(50, 0), seam_end(), feed_rec(-50, 0), end_rec()},
     {{14, 4}, {6, 4}, {36, 0}},
     {sewn_line(40, 0), end_rec()}},
};

TEST_F(SectionOps, DeleteKeepingTheRest) {
    for (const DeleteCase& c : delete_cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers();
        load(c.in);
        for (const auto& [w, v] : c.words) h.set_word(w, v);
        h.set_word(PW_ADD_MODE, 1);
        input = h;
        EXPECT_EQ(run(pgx_stdel), 0);
        EXPECT_EQ(records(), c.out);
        EXPECT_EQ(h.word(PW_ADD_MODE), 0);
    }
}

TEST_F(SectionOps, DeleteAbsorbedKeepsPointsBehindTheFeed) {
    load(two_lines_feed);
    EXPECT_EQ(call(pgx_stdel, {{14, 5}, {6, 3}, {36, 1}}), 0);
    const auto was = needle_points(stitches_before()), is = needle_points(stitches());
    ASSERT_EQ(is.size() + 3, was.size());
    for (size_t i = 5; i < is.size(); ++i) EXPECT_EQ(is[i], was[i + 3]) << i;
}

TEST_F(SectionOps, DeleteFailures) {
    const struct {
        Records in;
        std::vector<std::pair<int, uint16_t>> words;
        int16_t want;
    } failures[] = {
        {two_lines_feed, {{14, 14}, {6, 1}}, API_CURSOR_RANGE},
        {two_lines_feed, {{14, 5}, {6, 10}}, API_ABOVE_RANGE},
        {two_lines_feed, {{14, 5}, {6, 0}}, API_BELOW_RANGE},
        {{sewn_line(50, 0), star(5), sewn_line(0, 30), star(7), feed_rec(20, 20), sewn_line(0, 40), star(120),
          end_rec()},
         {{14, 5}, {6, 3}},
         API_VALUE_RANGE},
    };
    for (const auto& f : failures) {
        h = HostBuffers();
        load(f.in);
        EXPECT_EQ(call(pgx_stdel, {f.words[0], f.words[1], {36, 1}}), f.want);
        EXPECT_TRUE(rolled_back(input, h));
    }
}

// A full table: the deletion and the feed's rewrite in its slot are done when
// the seam end finds no slot; 56, and the feed is as it was.
TEST_F(SectionOps, DeleteWhoseSeamEndFindsNoSlotRollsBack) {
    load_filled(two_lines_feed, 0);
    const uint16_t first_b = (uint16_t)(LIM_ELEMENTS - 1 - 5 + 5);
    EXPECT_EQ(call(pgx_stdel, {{14, first_b}, {6, 3}, {36, 1}}), API_ELEMENTS_FULL);
    EXPECT_TRUE(rolled_back(input, h));
}

// ---- pgx_direcchng -------------------------------------------------------------------------

// The lead-in feed replaces the feed before the section and takes the needle
// to the section's old end; each stitch comes back as a line of pitch 200;
// the lead-out feed goes to where the pattern went on.
TEST_F(SectionOps, DirectionChangeOfALineAfterAFeed) {
    load({feed_rec(20, 0), sewn_line(30, 0), end_rec()});
    EXPECT_EQ(call(pgx_direcchng, {{14, 1}, {15, 5}}), 0);
    EXPECT_EQ(records(), (Records{feed_rec(50, 0), single(-10, 0), single(-10, 0), single(-10, 0), seam_end(),
                                  feed_rec(30, 0), end_rec()}));
    EXPECT_EQ(h.word(PW_RANGE_END), 4);
}

// Feeds in the section stay feeds (one per feed run), a seam end comes
// wherever sewing (or a dropped code 7) passes into a feed run -- in front
// of a code 20 written just before --, code 7 goes, other codes are kept.
TEST_F(SectionOps, DirectionChangeOfFeedsAndCodes) {
    load({sewn_line(20, 0), func_rec(5), feed_rec(0, 30), func_rec(20), sewn_line(0, 20, 20), seam_end(),
          feed_rec(10, 0), func_rec(7), sewn_line(10, 0), end_rec()});
    // Stitches: 0, 1 line; 2 code 5; 3 feed; 4 code 20; 5 stitch; 6 code 2;
    // 7 feed; 8 code 7; 9 stitch; 10 the end.
    ASSERT_EQ(call(pgx_direcchng, {{14, 2}, {15, 11}}), 0);
    EXPECT_EQ(records(),
              (Records{sewn_line(20, 0), seam_end(), feed_rec(20, 50), single(-10, 0), seam_end(), feed_rec(-10, 0),
                       single(0, -20), seam_end(), func_rec(20), feed_rec(0, -30), func_rec(5), feed_rec(20, 50),
                       end_rec()}));
    const auto was = needle_points(stitches_before()), is = needle_points(stitches());
    EXPECT_EQ(is.back(), was.back());
}

TEST_F(SectionOps, DirectionChangeChecks) {
    const struct {
        uint16_t first, past;
        int16_t want;
    } checks[] = {{5, 5, API_RANGE_ORDER}, {5, 3, API_RANGE_ORDER}, {14, 15, API_CURSOR_RANGE},
                  {5, 15, API_CURSOR_RANGE}, {0xFFFF, 3, API_CURSOR_RANGE}};
    for (const auto& c : checks) {
        h = HostBuffers();
        load(two_lines_feed);
        EXPECT_EQ(call(pgx_direcchng, {{14, c.first}, {15, c.past}}), c.want) << c.first << " " << c.past;
        EXPECT_TRUE(rolled_back(input, h));
    }
}

// The section's value record goes with it and its value is paid on: the
// running sum from the next valued stitch on is unchanged.
TEST_F(SectionOps, DirectionChangePaysTheSectionsValues) {
    const Records valued = {sewn_line(30, 0), sewn_line(40, 0), star(6), feed_rec(0, 20), sewn_line(0, 30), star(-2),
                            end_rec()};
    load(valued);
    EXPECT_EQ(call(pgx_direcchng, {{14, 3}, {15, 7}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), seam_end(), feed_rec(40, 0), single(-10, 0), single(-10, 0),
                                  single(-10, 0), single(-10, 0), seam_end(), feed_rec(40, 20), sewn_line(0, 30),
                                  star(4), end_rec()}));
    Records over = valued;
    over[5] = star(121);
    h = HostBuffers();
    load(over);
    EXPECT_EQ(call(pgx_direcchng, {{14, 3}, {15, 7}}), API_VALUE_RANGE);
    EXPECT_TRUE(rolled_back(input, h));
}

// A point move before (which keeps value records in the ranges it deletes)
// changes nothing: the section's value records go and are paid on.
// The lead-in follows a code 2 after a code 20, which the finish takes out:
// the section's value still reaches the next value record.
TEST_F(SectionOps, DirectionChangePaysFromBehindADroppedSeamEnd) {
    load({sewn_line(30, 0), func_rec(20), seam_end(), sewn_line(40, 0), star(6), feed_rec(0, 20), sewn_line(0, 30),
          star(-2), end_rec()});
    EXPECT_EQ(call(pgx_direcchng, {{14, 5}, {15, 9}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), func_rec(20), feed_rec(40, 0), single(-10, 0), single(-10, 0),
                                  single(-10, 0), single(-10, 0), seam_end(), feed_rec(40, 20), sewn_line(0, 30),
                                  star(4), end_rec()}));
}

TEST_F(SectionOps, SectionValuesGoWhateverTheLastEditKept) {
    const Records valued = {sewn_line(30, 0), sewn_line(40, 0), star(6), feed_rec(0, 20), sewn_line(0, 30), star(-2),
                            end_rec()};
    const Records moved = {free_stitch(10, 0), func_rec(5), star(3), free_stitch(10, 0), end_rec()};
    EditCall before;
    before.load(moved);
    before.entry1(0, 5);
    ASSERT_EQ(before.run(pdm1stmov, {{14, 2}}), 0);
    ASSERT_EQ(before.records(), (Records{free_stitch(10, 5), star(3), free_stitch(10, 0), end_rec()}));
    load(valued);
    EXPECT_EQ(call(pgx_direcchng, {{14, 3}, {15, 7}}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), seam_end(), feed_rec(40, 0), single(-10, 0), single(-10, 0),
                                  single(-10, 0), single(-10, 0), seam_end(), feed_rec(40, 20), sewn_line(0, 30),
                                  star(4), end_rec()}));
}

TEST_F(SectionOps, DirectionChangeWithoutASlotRollsBack) {
    load_filled({feed_rec(20, 0), sewn_line(30, 0), end_rec()}, 2);
    const uint16_t first = (uint16_t)(LIM_ELEMENTS - 1 - 2 - 3 + 1);
    EXPECT_EQ(call(pgx_direcchng, {{14, first}, {15, (uint16_t)(first + 3)}}), API_ELEMENTS_FULL);
    EXPECT_TRUE(rolled_back(input, h));
}

// ---- pgx_kukan_mod --------------------------------------------------------------------------

class SectionReplace : public SectionOps {
protected:
    Records host;  // record 0 unused
    int16_t replace(uint16_t first, uint16_t past, const Records& records, bool with_pointer = true, int count = -1) {
        host = {func_rec(0)};
        host.insert(host.end(), records.begin(), records.end());
        std::vector<uint8_t> bytes;
        for (const auto& r : host) bytes.insert(bytes.end(), r.begin(), r.end());
        h.set_word(PW_RANGE_START, first);
        h.set_word(PW_RANGE_END, past);
        h.set_word(PW_POINT_COUNT, (uint16_t)(count < 0 ? (int)host.size() : count));
        input = h;
        return pgx_kukan_mod(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                             with_pointer ? bytes.data() : nullptr);
    }
};

// Stitches: 0..2 line A; 3..6 line B (10, 0) each; 7 feed; 8..10 line C; 11 end.
const Records replaced_pattern = {sewn_line(30, 0), sewn_line(40, 0), star(6), feed_rec(0, 20), sewn_line(0, 30),
                                  star(-2), end_rec()};

// Moves summing to the section's: the rest is already in place; the seam end
// parts the new sewing from the feed.  B's value is paid on.
TEST_F(SectionReplace, SameSumKeepsTheRest) {
    load(replaced_pattern);
    EXPECT_EQ(replace(3, 7, {free_stitch(15, 5), free_stitch(25, -5)}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), free_stitch(15, 5), free_stitch(25, -5), seam_end(),
                                  feed_rec(0, 20), sewn_line(0, 30), star(4), end_rec()}));
}

// Another sum: a feed of the difference after the new records.
TEST_F(SectionReplace, OtherSumAddsAFeed) {
    load(replaced_pattern);
    EXPECT_EQ(replace(3, 7, {free_stitch(15, 5), free_stitch(15, 5)}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), free_stitch(15, 5), free_stitch(15, 5), seam_end(),
                                  feed_rec(10, -10), feed_rec(0, 20), sewn_line(0, 30), star(4), end_rec()}));
    const auto was = needle_points(stitches_before()), is = needle_points(stitches());
    EXPECT_EQ(is.back(), was.back());
}

// A circle closes on its start and counts as no move: with the other moves
// summing to none, the last new move is corrected; alone, a feed is added.
TEST_F(SectionReplace, CircleAmongTheHostRecords) {
    const Records circle = {point_rec(0xCC, 1, 0, 15, 50, 50), point_rec(0xCC, 0, 0, 15, 50, -50)};
    Records corrected = circle;
    corrected.push_back(sewn_line(-100, 0));
    load(replaced_pattern);
    EXPECT_EQ(replace(3, 7, corrected), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), circle[0], circle[1], sewn_line(40, 0), feed_rec(0, 20),
                                  sewn_line(0, 30), star(4), end_rec()}));
    h = HostBuffers();
    load(replaced_pattern);
    EXPECT_EQ(replace(3, 7, circle), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), circle[0], circle[1], seam_end(), feed_rec(40, 0),
                                  feed_rec(0, 20), sewn_line(0, 30), star(4), end_rec()}));
}

// Up to the data end: the end record goes with the section and the exit
// appends it again.
TEST_F(SectionReplace, UpToTheDataEnd) {
    load(replaced_pattern);
    EXPECT_EQ(replace(8, 12, {sewn_line(0, 30)}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), sewn_line(40, 0), star(6), feed_rec(0, 20), sewn_line(0, 30),
                                  end_rec()}));
}

// Only records 1 .. word 5 - 1 are read: a '$' alone does not send the look
// for a leading feed to record 2 (the host's array ends before it).  The walk
// judges the records as they stand: it refuses a '$' without its element, and
// a polyline of two pitches.
TEST_F(SectionReplace, ReadsOnlyTheCountedRecords) {
    load(replaced_pattern);
    EXPECT_EQ(replace(3, 7, {{1, FC_TACK_START, 4, 3, 0, 0, 0, 0}}), API_FAILED);
    EXPECT_TRUE(rolled_back(input, h));
    h = HostBuffers();
    load(replaced_pattern);
    EXPECT_EQ(replace(3, 7, {point_rec(0xD8, 1, 0, 10, 20, 0), point_rec(0xD8, 0, 0, 12, 20, 0)}), API_CONT_MISMATCH);
    EXPECT_TRUE(rolled_back(input, h));
}

// A host value record keeps its own value; the section's is paid on.
TEST_F(SectionReplace, HostValueRecordsKeepTheirValue) {
    load(replaced_pattern);
    EXPECT_EQ(replace(3, 7, {sewn_line(40, 0), star(9)}), 0);
    EXPECT_EQ(records(), (Records{sewn_line(30, 0), sewn_line(40, 0), star(9), seam_end(), feed_rec(0, 20),
                                  sewn_line(0, 30), star(4), end_rec()}));
}

TEST_F(SectionReplace, FailuresChangeNothing) {
    const struct {
        uint16_t first, past, count;
        bool pointer;
        int16_t want;
    } failures[] = {
        {12, 13, 2, true, API_CURSOR_RANGE}, {3, 13, 2, true, API_CURSOR_RANGE}, {3, 3, 2, true, API_RANGE_ORDER},
        {3, 7, 0, true, API_BELOW_RANGE},    {3, 7, 5001, true, API_ABOVE_RANGE}, {3, 7, 2, false, API_FAILED},
    };
    for (const auto& f : failures) {
        h = HostBuffers();
        load(replaced_pattern);
        const int16_t r = replace(f.first, f.past, {free_stitch(15, 5)}, f.pointer, f.count);
        EXPECT_EQ(r, f.want) << f.first << " " << f.past << " " << f.count;
        EXPECT_TRUE(rolled_back(input, h));
    }
    h = HostBuffers();
    Records over = replaced_pattern;
    over[5] = star(121);
    load(over);
    EXPECT_EQ(replace(3, 7, {free_stitch(15, 5), free_stitch(25, -5)}), API_VALUE_RANGE);
    EXPECT_TRUE(rolled_back(input, h));
}

// More host records than free slots: 56, not a section replaced by the
// records chained so far (their sum short of the section's, the last one
// would take the difference in its own slot).
TEST_F(SectionReplace, MoreRecordsThanSlotsRollsBack) {
    load_filled(replaced_pattern, 3);
    const uint16_t first_b = (uint16_t)(LIM_ELEMENTS - 1 - 3 - 7 + 3);
    EXPECT_EQ(replace(first_b, (uint16_t)(first_b + 4), Records(8, free_stitch(5, 0))), API_ELEMENTS_FULL);
    EXPECT_TRUE(rolled_back(input, h));
}

}  // namespace
