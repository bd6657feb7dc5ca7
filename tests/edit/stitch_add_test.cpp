// pdm1stadd through the export: the checks, the cut of the cursor stitch's
// element, the closing of a closed pattern, and the failures, each compared
// byte for byte with records and stitches worked out by hand, and every
// failure checked against what a query leaves.
#include <gtest/gtest.h>

#include <vector>

#include "edit_fixture.h"
#include "support/host_buffers.h"
#include "support/rollback.h"

namespace {

std::vector<uint8_t> tack_end_rec(uint8_t stroke, uint8_t count) { return {1, 0x25, stroke, count, 0, 0, 0, 0}; }

using Stitch = HostBuffers::Stitch;

class StitchAdd : public ::testing::Test {
protected:
    HostBuffers h;

    void pattern(const Records& records, uint16_t cursor, int16_t dx, int16_t dy) {
        h.set_elements(records);
        h.set_word(PW_RANGE_START, cursor);
        h.set_word(PW_POINT_COUNT, 2);
        set_entry(1, dx, dy);
    }
    void set_entry(int i, int16_t dx, int16_t dy) {
        h.points[4 * i] = (uint8_t)dx;
        h.points[4 * i + 1] = (uint8_t)((uint16_t)dx >> 8);
        h.points[4 * i + 2] = (uint8_t)dy;
        h.points[4 * i + 3] = (uint8_t)((uint16_t)dy >> 8);
    }
    int16_t add() { return pdm1stadd(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()); }
    // The stitches the query gives before the edit.
    std::vector<Stitch> stitches_before() {
        HostBuffers q = h;
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        return q.stitch_table();
    }
    Records records() const {
        Records out;
        for (int s = 1; s < h.word(PW_ELEMENT_COUNT); ++s) out.push_back(h.record(s));
        return out;
    }
};

// The new stitch stands in front of the cursor stitch: needle points before
// it stay, later ones move by its vector.
std::vector<Stitch> inserted(std::vector<Stitch> table, int at, Stitch s) {
    table.insert(table.begin() + at, s);
    return table;
}

struct AddCase {
    const char* name;
    Records in;
    uint16_t cursor;
    Records out;
};

// Records worked out by hand; the new stitch is (0, 7) each time.
const AddCase add_cases[] = {
    {"line cut before its fourth stitch",
     {line_rec(100), end_rec()},
     3,
     {line_rec(30), free_rec(0, 7), line_rec(70), end_rec()}},
    {"first stitch of an element: nothing is cut",
     {feed_rec(30, 0), line_rec(50), end_rec()},
     1,
     {feed_rec(30, 0), free_rec(0, 7), line_rec(50), end_rec()}},
    {"zigzag, first stitch of a pair: two zigzag lines, each with its ' ', the '*' after the first",
     {zz_line_rec(60), zigzag_params(0), value_rec(5), end_rec()},
     2,
     {zz_line_rec(10), zigzag_params(0), value_rec(5), free_rec(0, 7), zz_line_rec(50), zigzag_params(0), end_rec()}},
    {"zigzag, second stitch of a pair: the pair becomes two free stitches keeping the pitch",
     {zz_line_rec(60), zigzag_params(0), value_rec(5), end_rec()},
     3,
     {zz_line_rec(10), zigzag_params(0), value_rec(5), free_rec(5, -4, 10), free_rec(0, 7), free_rec(5, 4, 10), zz_line_rec(40),
      zigzag_params(0), end_rec()}},
    {"zigzag, second stitch of the first pair: the value record goes between the two free stitches",
     {zz_line_rec(60), zigzag_params(0), value_rec(5), end_rec()},
     1,
     {free_rec(5, -4, 10), value_rec(5), free_rec(0, 7), free_rec(5, 4, 10), zz_line_rec(50), zigzag_params(0),
      end_rec()}},
    {"zigzag kind 2: the whole element becomes free stitches",
     {zz_line_rec(40), zigzag_params(2), end_rec()},
     3,
     {free_rec(2, -2), free_rec(5, 4), free_rec(5, -4), free_rec(0, 7), free_rec(5, 4), free_rec(5, -4), free_rec(5, 4),
      free_rec(5, -4), free_rec(5, 4), free_rec(3, -2), end_rec()}},
    {"zigzag kind 3: the whole element becomes free stitches",
     {zz_line_rec(20), zigzag_params(3), end_rec()},
     1,
     {free_rec(2, 2), free_rec(0, 7), free_rec(5, -4), free_rec(5, 4), free_rec(5, -4), free_rec(3, 2), end_rec()}},
    {"inside an even start tack: the tack becomes free stitches, its '$' goes",
     {tack_start_rec(4, 2), line_rec(50), end_rec()},
     1,
     {free_rec(10, 0), free_rec(0, 7), free_rec(10, 0), free_rec(-10, 0), free_rec(-10, 0), line_rec(50), end_rec()}},
    {"odd start tack after a feed: the feed takes the tack's shift back",
     {feed_rec(30, 0), tack_start_rec(2, 3), line_rec(50), end_rec()},
     2,
     {feed_rec(60, 0), free_rec(-10, 0), free_rec(0, 7), free_rec(-10, 0), free_rec(-10, 0), line_rec(50), end_rec()}},
    {"odd start tack after sewing: a code 2 and a feed carry the shift, the tack follows them",
     {line_rec(20), tack_start_rec(2, 3), line_rec(50), end_rec()},
     5,
     {line_rec(20), func_rec(2), feed_rec(30, 0), free_rec(-10, 0), free_rec(0, 7), free_rec(-10, 0), free_rec(-10, 0),
      line_rec(50), end_rec()}},
    {"start tack too long for the cut line: exploded, the value stays on the first stitch",
     {tack_start_rec(4, 3), line_rec(50), value_rec(5), end_rec()},
     7,
     {free_rec(10, 0), value_rec(5), free_rec(10, 0), free_rec(10, 0), free_rec(-10, 0), free_rec(-10, 0), free_rec(-10, 0),
      line_rec(10), free_rec(0, 7), line_rec(40), end_rec()}},
    {"inside an end tack: the '%' goes, the tack becomes free stitches",
     {line_rec(30), tack_end_rec(4, 2), feed_rec(20, 0), end_rec()},
     5,
     {line_rec(30), free_rec(-10, 0), free_rec(-10, 0), free_rec(0, 7), free_rec(10, 0), free_rec(10, 0), feed_rec(20, 0),
      end_rec()}},
    {"inside an odd end tack after a '*': the free stitches follow the '*'",
     {line_rec(30), tack_end_rec(2, 3), value_rec(5), feed_rec(20, 0), end_rec()},
     4,
     {line_rec(30), value_rec(5), free_rec(-10, 0), free_rec(0, 7), free_rec(-10, 0), free_rec(-10, 0),
      feed_rec(20, 0), end_rec()}},
    {"last zigzag pair of a line with an end tack: the tack no longer fits and becomes free stitches",
     {zz_line_rec(40), zigzag_params(0), tack_end_rec(4, 2), end_rec()},
     7,
     {zz_line_rec(30), zigzag_params(0), free_rec(5, -4, 10), free_rec(0, 7), free_rec(5, 4, 10), free_rec(-5, -4),
      free_rec(-5, 4), free_rec(5, -4), free_rec(5, 4), end_rec()}},
    {"feed stitches of a start tack keep their moves as feed records",
     {tack_start_rec(4, 2), line_rec(50, 0x1A), end_rec()},
     1,
     {feed_rec(10, 0), feed_rec(0, 7), feed_rec(10, 0), feed_rec(-10, 0), feed_rec(-10, 0), line_rec(50, 0x1A),
      end_rec()}},
};

TEST_F(StitchAdd, CutsTheCursorElementAndInsertsInFront) {
    for (const AddCase& c : add_cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers{};
        pattern(c.in, c.cursor, 0, 7);
        const auto before = stitches_before();
        const uint8_t model = before[c.cursor].code & 0x1F;
        const Stitch added{(uint8_t)(model == 1 ? 1 : model), 0, 0, 7};
        ASSERT_EQ(add(), 0);
        EXPECT_EQ(records(), c.out);
        EXPECT_EQ(h.stitch_table(), inserted(before, c.cursor, added));
    }
}

TEST_F(StitchAdd, ValueStaysOnItsStitch) {
    pattern({tack_start_rec(4, 3), line_rec(50), value_rec(5), end_rec()}, 7, 0, 7);
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(h.stitch(0).value, 5);
    int copies = 0;
    for (const auto& r : records()) copies += r == value_rec(5);
    EXPECT_EQ(copies, 1);
}

// ---- checks --------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    Records in;
    uint16_t cursor;
    int16_t dx, dy;
    int16_t result;
};

const CheckCase check_cases[] = {
    {"cursor on the end stitch", {line_rec(30), end_rec()}, 3, 0, 7, API_NOT_NEEDLE_DROP},
    {"cursor beyond the data", {line_rec(30), end_rec()}, 4, 0, 7, API_CURSOR_RANGE},
    {"cursor 0xFFFF", {line_rec(30), end_rec()}, 0xFFFF, 0, 7, API_CURSOR_RANGE},
    {"cursor on a machine code", {func_rec(5), line_rec(30), end_rec()}, 0, 0, 7, API_NOT_NEEDLE_DROP},
    {"no move", {line_rec(30), end_rec()}, 1, 0, 0, API_NO_MOVE},
    {"sewing stitch of length 200", {line_rec(30), end_rec()}, 1, 200, 0, 0},
    {"sewing stitch of length 201", {line_rec(30), end_rec()}, 1, 201, 0, API_TOO_LONG},
    {"feed of length 200", {feed_rec(30, 0), line_rec(30), end_rec()}, 0, 0, 200, 0},
    {"feed of length 201", {feed_rec(30, 0), line_rec(30), end_rec()}, 0, 0, -201, API_TOO_LONG},
};

TEST_F(StitchAdd, ChecksComeFirstAndChangeNoRecord) {
    for (const CheckCase& c : check_cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers{};
        pattern(c.in, c.cursor, c.dx, c.dy);
        const auto elements_in = h.elements;
        EXPECT_EQ(add(), c.result);
        if (c.result != 0) EXPECT_EQ(h.elements, elements_in);
    }
}

TEST_F(StitchAdd, FeedCursorGivesAFeedRecord) {
    pattern({feed_rec(30, 0), line_rec(30), end_rec()}, 0, 0, 200);
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(records(), (Records{feed_rec(0, 200), feed_rec(30, 0), line_rec(30), end_rec()}));
}

// ---- closing of a closed pattern ----------------------------------------------------------

TEST_F(StitchAdd, ClosedPatternGetsItsReturnMadeAgain) {
    const struct {
        const char* name;
        uint16_t word2;
        Records in, out;
    } cases[] = {
        {"word 2 = 1: the code 2 stays, one feed with the new return vector",
         1,
         {line_rec(50), func_rec(2), feed_rec(-50, 0), end_rec()},
         {line_rec(20), free_rec(0, 7), line_rec(30), func_rec(2), feed_rec(-50, -7), end_rec()}},
        {"word 2 = 1 without a code 2: the feed goes, a code 2 and a new feed come",
         1,
         {line_rec(50), feed_rec(-50, 0), end_rec()},
         {line_rec(20), free_rec(0, 7), line_rec(30), func_rec(2), feed_rec(-50, -7), end_rec()}},
        {"word 2 = 0: the old feed stays, a second feed carries the rest",
         0,
         {line_rec(50), func_rec(2), feed_rec(-50, 0), end_rec()},
         {line_rec(20), free_rec(0, 7), line_rec(30), func_rec(2), feed_rec(-50, 0), feed_rec(0, -7), end_rec()}},
        {"an open pattern gets no closing", 1, {line_rec(50), end_rec()}, {line_rec(20), free_rec(0, 7), line_rec(30), end_rec()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers{};
        pattern(c.in, 2, 0, 7);
        h.set_word(PW_DROP_END_FEED, c.word2);
        ASSERT_EQ(add(), 0);
        EXPECT_EQ(records(), c.out);
    }
}

TEST_F(StitchAdd, CodeTwoAfterCodeTwentyIsRemoved) {
    pattern({line_rec(50), func_rec(20), func_rec(2), func_rec(2), end_rec()}, 2, 0, 7);
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(records(), (Records{line_rec(20), free_rec(0, 7), line_rec(30), func_rec(20), end_rec()}));
}

TEST_F(StitchAdd, WordsAfterSuccess) {
    pattern({line_rec(50), zz_line_rec(40), zigzag_params(1), end_rec()}, 2, 0, 7);
    for (int w : {7, 12, 13, 15, 18, 19, 26, 27, 28, 29, 30, 31}) h.set_word(w, (uint16_t)(w == 13 ? 2 : 100 + w));
    h.set_word(PW_PITCH, 10);
    set_entry(5, 33, 44);
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(h.word(PW_POINT_COUNT), 1);
    EXPECT_EQ(h.points, std::vector<uint8_t>(POINT_BUFFER_BYTES, 0));
    EXPECT_EQ(h.word(PW_ZIGZAG_KIND), 2);  // the caller's, not the last line's zigzag kind
    EXPECT_EQ(h.word(PW_CURSOR), 2);
    EXPECT_EQ(h.word(PW_RANGE_START), 2);
    EXPECT_EQ(h.word(PW_PITCH), 10);
    for (int w : {12, 15, 18, 19, 26, 27, 28, 29, 30, 31}) EXPECT_EQ(h.word(w), 100 + w) << "word " << w;
    const uint16_t rebuilt[] = {2, 1, 0, 0, 0};
    const int rebuilt_words[] = {PW_OP_KIND, PW_SIDE, PW_ANGLE, PW_CENTRE_X, PW_CENTRE_Y};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(h.word(rebuilt_words[k]), rebuilt[k]);
}

// A zigzag line without a ' ' record of its own sews with the zigzag pitch
// the walk carries from the zigzag element before it.  When the edit turns
// that element into free stitches, the exit's rebuild must start from the
// caller's pitch as the next call's entry will.
// Likewise a zigzag line before any ' ' record sews with the caller's word
// 13, which every rebuild of the exit must start from again.
TEST_F(StitchAdd, SuccessRegeneratesToWhatItReturned) {
    const struct {
        const char* name;
        Records in;
        uint16_t cursor;
    } cases[] = {
        {"pitch carried past an exploded element",
         {zz_line_rec(40), {1, 0x20, 0, 0, 0, 2, 4, 7}, zz_line_rec(60), end_rec()}, 3},
        {"zigzag kind of a later ' ' record",
         {zz_line_rec(40), line_rec(30), zz_line_rec(40), zigzag_params(3), end_rec()}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers{};
        pattern(c.in, c.cursor, 0, 7);
        ASSERT_EQ(add(), 0);
        HostBuffers q = h;
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        EXPECT_EQ(h.stitch_table(), q.stitch_table());
        EXPECT_EQ(h.tag_table(), q.tag_table());
    }
}

// The zigzag arc has no ' ' record: it sews with the pitch the zigzag line
// before it hands on, 7.  Once the edit turns that line into free stitches,
// the arc would take the caller's word 7, which it cannot be sewn with; the
// edit fails and changes nothing, instead of leaving records the next call
// cannot load.
TEST_F(StitchAdd, EditTheNextCallCouldNotLoadFails) {
    const Records in = {zz_line_rec(40), {1, 0x20, 0, 0, 0, 2, 4, 7}, point_rec(0xD2, 1, 0x40, 0x2B, -180, -225),
                        point_rec(0xD2, 0, 0x40, 0x2B, 3, -184), end_rec()};
    for (uint16_t word7 : {0, 18185}) {
        SCOPED_TRACE(word7);
        h = HostBuffers{};
        pattern(in, 3, 0, 7);
        h.set_word(PW_PITCH, word7);
        const HostBuffers input = h;
        EXPECT_NE(add(), 0);
        EXPECT_TRUE(rolled_back(input, h));
    }
}

// ---- failures: the host finds what a query leaves ------------------------------------------

// Lines of 3999 stitches of (1, 0), back and forth, then free stitches.
Records long_pattern(int lines, int free_stitches, const std::vector<uint8_t>& last) {
    Records r;
    for (int k = 0; k < lines; ++k) r.push_back(point_rec(0xC8, 0, 0, 1, k % 2 ? -3999 : 3999, 0));
    for (int k = 0; k < free_stitches; ++k) r.push_back(free_rec(3, 0));
    r.push_back(last);
    if (last != end_rec()) r.push_back(end_rec());
    return r;
}

TEST_F(StitchAdd, FailuresLeaveWhatAQueryLeaves) {
    struct FailCase {
        const char* name;
        Records in;
        uint16_t cursor;
        int16_t dx, dy;
        int16_t result;
    };
    Records full_table = {line_rec(50)};
    while (full_table.size() < LIM_ELEMENTS - 2) full_table.push_back(func_rec(5));
    full_table.push_back(end_rec());
    const FailCase cases[] = {
        {"no free element slot", full_table, 2, 0, 7, API_ELEMENTS_FULL},
        {"stitch table overflows", long_pattern(5, 4, end_rec()), 2, 0, 7, API_STITCHES_FULL},
        {"(200, 1) passes the truncated check, not the encoder", {line_rec(100), end_rec()}, 3, 200, 1, API_TOO_LONG},
        {"no end stitch left room for the end record", long_pattern(5, 2, func_rec(30)), 2, 0, 7,
         API_STITCHES_FULL},
        {"offset with sewn link has no expansion",
         {point_rec(0xC8, 0x98, 0, 10, 30, 0), {1, 0x20, 5, 0, 0, 0, 0, 0}, end_rec()}, 2, 0, 7, API_FAILED},
        {"' ', '*', '%': the group's end is no tack record",
         {zz_line_rec(40), zigzag_params(0), value_rec(5), tack_end_rec(4, 2), end_rec()}, 9, 0, 7, API_FAILED},
        {"'*', '%': the record before the '*' is the line itself",
         {line_rec(40), value_rec(5), tack_end_rec(4, 2), end_rec()}, 5, 0, 7, API_FAILED},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        h = HostBuffers{};
        pattern(c.in, c.cursor, c.dx, c.dy);
        const HostBuffers input = h;
        EXPECT_EQ(add(), c.result);
        EXPECT_TRUE(rolled_back(input, h));
    }
}

}  // namespace
