// Section attributes and tacks through the exports: offsets, multiple
// stitching, zigzag and tacks set, changed, removed and read back on small
// patterns worked out by hand, the check tables, and the rollback of every
// failing change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "edit/attr.h"
#include "frame/le.h"
#include "support/attach.h"
#include "support/edit_view.h"
#include "support/host_buffers.h"
#include "support/rollback.h"

namespace {

using Stitch = HostBuffers::Stitch;

std::vector<uint8_t> line_rec(int16_t dx, int16_t dy, uint8_t attr = 0, uint8_t shape = 0xC8) {
    return point_rec(shape, attr, 0, 10, dx, dy);
}
std::vector<uint8_t> params_rec(int16_t distance, uint8_t count, uint8_t kind = 0, uint8_t width = 0,
                                uint8_t pitch = 0) {
    return {1, 0x20, (uint8_t)distance, (uint8_t)((uint16_t)distance >> 8), count, kind, width, pitch};
}
std::vector<uint8_t> tack_rec(uint8_t code, uint8_t stroke, uint8_t count) { return {1, code, stroke, count, 0, 0, 0, 0}; }
std::vector<uint8_t> value_rec(uint8_t v) { return {1, 0x2A, v, 0, 0, 0, 0, 0}; }

HostBuffers with(const Records& records, std::initializer_list<std::pair<int, uint16_t>> words = {}) {
    HostBuffers h;
    h.set_elements(records);
    for (auto [w, v] : words) h.set_word(w, v);
    return h;
}

// ---- offset and multiple stitching by ' ' record -------------------------------

const Records offset_then_feed = {line_rec(100, 0, 0x18), params_rec(10, 0), feed_rec(0, 50), line_rec(50, 0),
                                  end_rec()};

TEST(Offset, FeedAbsorbsTheShiftOfTheEnd) {
    HostBuffers h = with(offset_then_feed, {{PW_ATTR_ELEMENT, 2}, {PW_DISTANCE, 20}, {PW_SIDE, 1}});
    HostBuffers before = with(offset_then_feed);
    call_export(pdh_zgichi, before);  // any query: the stitches before the change
    ASSERT_EQ(call_export(pdhoffset, h), 0);
    // The pass moved from y = -10 to y = -20, so the feed grows by 10.
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0, 0x18), params_rec(20, 0), feed_rec(0, 60), line_rec(50, 0),
                                      end_rec()}));
    const auto was = needle_positions(before), now = needle_positions(h);
    ASSERT_EQ(was.size(), now.size());
    EXPECT_TRUE(std::equal(was.end() - 5, was.end(), now.end() - 5));  // the last line stays
    EXPECT_TRUE(regenerates_alike(h));
}

TEST(Offset, WithoutFeedTheRestMoves) {
    const Records in = {line_rec(100, 0, 0x18), params_rec(10, 0), line_rec(50, 0), end_rec()};
    HostBuffers h = with(in, {{PW_ATTR_ELEMENT, 2}, {PW_DISTANCE, 0}, {PW_SIDE, 2}});
    ASSERT_EQ(call_export(pdhoffset, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0, 0x18), params_rec(0, 0), line_rec(50, 0), end_rec()}));
    attach(h);
    uint16_t distance = 7, side = 0;
    ASSERT_EQ(attr_distance_get(2, &distance, &side), 0);
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(side, 2);  // a distance of 0 reads as side 2
    EXPECT_EQ(needle_positions(h).back(), (std::pair<int, int>{150, 0}));
}

TEST(Multi, CountDistanceKindAndSewnLink) {
    HostBuffers h = with({line_rec(100, 0, 0x08), params_rec(10, 2), end_rec()},
                         {{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 16}, {PW_TACK_MODE_END, 0x80}, {PW_MULTI_COUNT, 3},
                          {PW_DISTANCE, 15}, {PW_SIDE, 2}});
    ASSERT_EQ(call_export(pdh_tajyu, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0, 0x90), params_rec(-15, 3), end_rec()}));
    EXPECT_TRUE(regenerates_alike(h));
}

// The backward walk over the element's points stops at the final point of
// the element before, which may carry the same attribute.
TEST(Multi, StaysInItsElement) {
    HostBuffers h = with({line_rec(50, 0, 0x08), line_rec(50, 0, 0x08), params_rec(10, 2), end_rec()},
                         {{PW_ATTR_ELEMENT, 3}, {PW_OP_KIND, 16}, {PW_MULTI_COUNT, 2}, {PW_DISTANCE, 10}});
    ASSERT_EQ(call_export(pdh_tajyu, h), 0);
    EXPECT_EQ(h.record(1), line_rec(50, 0, 0x08));
    EXPECT_EQ(h.record(2), line_rec(50, 0, 0x10));
}

struct Check {
    const char* name;
    Export fn;
    Records in;
    std::vector<std::pair<int, uint16_t>> words;
    int16_t expected;
};

class Checks : public ::testing::TestWithParam<Check> {};

// Every refusal comes before anything changes.
TEST_P(Checks, RefusedWithNothingChanged) {
    const Check& c = GetParam();
    HostBuffers h = with(c.in);
    for (auto [w, v] : c.words) h.set_word(w, v);
    const HostBuffers before = h;
    EXPECT_EQ(call_export(c.fn, h), c.expected);
    const int n = before.word(PW_ELEMENT_COUNT) > 0 ? before.word(PW_ELEMENT_COUNT) : (int)c.in.size() + 1;
    EXPECT_TRUE(std::equal(before.elements.begin(), before.elements.begin() + 8 * (n + 1), h.elements.begin()));
}

const Records multi_line = {line_rec(100, 0, 0x08), params_rec(10, 2), end_rec()};
const Records plain_lines = {line_rec(60, 0), feed_rec(0, 30), line_rec(40, 0), end_rec()};
const Records free_stitches = {point_rec(0xC4, 0, 0, 0, 10, 0), point_rec(0xC4, 0, 0, 0, 10, 0), end_rec()};
using W = std::vector<std::pair<int, uint16_t>>;

INSTANTIATE_TEST_SUITE_P(
    Table, Checks,
    ::testing::Values(
        Check{"OffsetDistanceNegative", pdhoffset, multi_line, W{{PW_ATTR_ELEMENT, 2}, {PW_DISTANCE, 0xFFFF}}, 53},
        Check{"OffsetDistanceAbove", pdhoffset, multi_line, W{{PW_ATTR_ELEMENT, 2}, {PW_DISTANCE, 201}}, 52},
        // Word 17 must name a ' ' record: here the point record.
        Check{"OffsetWord17PointRecord", pdhoffset, multi_line, W{{PW_ATTR_ELEMENT, 1}, {PW_DISTANCE, 20}}, 51},
        Check{"OffsetWord17BeyondList", pdhoffset, multi_line, W{{PW_ATTR_ELEMENT, 3}, {PW_DISTANCE, 20}}, 51},
        Check{"MultiCountBelow", pdh_tajyu, multi_line, W{{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 1}},
              53},
        Check{"MultiCountAbove", pdh_tajyu, multi_line,
              W{{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 10}}, 52},
        Check{"MultiDistanceFirst", pdh_tajyu, multi_line,
              W{{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 10}, {PW_DISTANCE, 300}}, 52},
        // Only the two multiple-stitching kinds.
        Check{"MultiKindBelow", pdh_tajyu, multi_line, W{{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 7}, {PW_MULTI_COUNT, 2}},
              53},
        Check{"MultiKindBetween", pdh_tajyu, multi_line,
              W{{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 9}, {PW_MULTI_COUNT, 2}}, 52},
        Check{"MultiKindOffset", pdh_tajyu, multi_line,
              W{{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 24}, {PW_MULTI_COUNT, 2}}, 52},
        Check{"MultiWord17PointRecord", pdh_tajyu, multi_line,
              W{{PW_ATTR_ELEMENT, 1}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 2}}, 51},
        Check{"SwitchCursorBeyond", pdh_tjyarns, plain_lines, W{{PW_CURSOR, 12}, {PW_OP_KIND, 8}}, 127},
        Check{"SwitchCursorOnFeed", pdh_tjyarns, plain_lines, W{{PW_CURSOR, 6}, {PW_OP_KIND, 8}}, 124},
        Check{"SwitchFreeStitch", pdh_tjyarns, free_stitches, W{{PW_CURSOR, 0}, {PW_OP_KIND, 8}}, 144},
        Check{"SwitchCountBelow", pdh_tjyarns, plain_lines,
              W{{PW_CURSOR, 1}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 1}, {PW_DISTANCE, 10}}, 53},
        Check{"ZigzagWidthBelow", pdhzigzag, plain_lines,
              W{{PW_CURSOR, 1}, {PW_OP_KIND, 2}, {PW_ZIGZAG_WIDTH, 1}, {PW_PITCH, 10}}, 53},
        Check{"ZigzagPitchBelow", pdhzigzag, plain_lines,
              W{{PW_CURSOR, 1}, {PW_OP_KIND, 2}, {PW_ZIGZAG_WIDTH, 191}, {PW_PITCH, 1}}, 53},
        Check{"ZigzagWidthAbove", pdhzigzag, plain_lines,
              W{{PW_CURSOR, 1}, {PW_OP_KIND, 2}, {PW_ZIGZAG_WIDTH, 191}, {PW_PITCH, 10}}, 52},
        Check{"ZigzagPitchAbove", pdhzigzag, plain_lines,
              W{{PW_CURSOR, 1}, {PW_OP_KIND, 2}, {PW_ZIGZAG_WIDTH, 10}, {PW_PITCH, 101}}, 52},
        Check{"ZigzagFreeStitch", pdhzigzag, free_stitches, W{{PW_CURSOR, 1}, {PW_OP_KIND, 0}}, 144},
        Check{"TackCursorBeyond", pdhtomeni, plain_lines, W{{PW_CURSOR, 12}, {PW_OP_KIND, 2}}, 127},
        Check{"TackCursorOnFeed", pdhtomeni, plain_lines, W{{PW_CURSOR, 6}, {PW_OP_KIND, 2}}, 124},
        Check{"TackStartCountAbove", pdhtomeni, plain_lines, W{{PW_CURSOR, 1}, {PW_OP_KIND, 2}, {PW_TACK_COUNT_START, 100}},
              52},
        Check{"TackEndCountBelow", pdhtomeni, plain_lines,
              W{{PW_CURSOR, 1}, {PW_OP_KIND, 2}, {PW_TACK_COUNT_START, 100}, {PW_TACK_COUNT_END, 0xFFFF}}, 53},
        Check{"TackOverlapAbove", pdhtomeni, plain_lines,
              W{{PW_CURSOR, 1}, {PW_OP_KIND, 3}, {PW_TACK_COUNT_OVERLAP, 100}}, 52},
        Check{"TackFreeStitchStart", pdhtomeni, free_stitches, W{{PW_CURSOR, 0}, {PW_OP_KIND, 2}}, 145}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- attribute switch ----------------------------------------------------------

TEST(Switch, AddUpdateRemove) {
    // Added to a plain line: a new ' ' record with distance and count.
    HostBuffers h = with({line_rec(100, 0), end_rec()},
                         {{PW_CURSOR, 2}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 3}, {PW_DISTANCE, 12}, {PW_SIDE, 1}});
    ASSERT_EQ(call_export(pdh_tjyarns, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0, 0x08), params_rec(12, 3), end_rec()}));
    EXPECT_TRUE(regenerates_alike(h));
    // Changed to an offset: the pass count byte stays as it was.
    h.set_word(PW_OP_KIND, 24);
    h.set_word(PW_DISTANCE, 20);
    ASSERT_EQ(call_export(pdh_tjyarns, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0, 0x18), params_rec(20, 3), end_rec()}));
    // Removed from an element without zigzag: the ' ' record goes.
    h.set_word(PW_OP_KIND, 0);
    ASSERT_EQ(call_export(pdh_tjyarns, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0), end_rec()}));
}

TEST(Switch, RemoveKeepsTheZigzagBytes) {
    HostBuffers h = with({line_rec(100, 0, 0x88, 0xCA), params_rec(10, 2, 0, 4, 5), end_rec()},
                         {{PW_CURSOR, 2}, {PW_OP_KIND, 0}});
    ASSERT_EQ(call_export(pdh_tjyarns, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0, 0, 0xCA), params_rec(0, 0, 0, 4, 5), end_rec()}));
}

TEST(Switch, OffsetNeverTakesTheSewnLink) {
    HostBuffers h = with({line_rec(100, 0), end_rec()}, {{PW_CURSOR, 2},
                                                          {PW_OP_KIND, 24},
                                                          {PW_TACK_MODE_END, 0x80},
                                                          {PW_MULTI_COUNT, 2},
                                                          {PW_DISTANCE, 10}});
    ASSERT_EQ(call_export(pdh_tjyarns, h), 0);
    EXPECT_EQ(h.record(1)[1], 0x18);
    EXPECT_EQ(h.record(2), params_rec(10, 0));  // a new offset record keeps count 0
}

// Word 30 is also the end-tack stroke code: what the tack query leaves there
// must not reach the markers of a polyline.
TEST(Switch, StrokeCodeInWord30KeepsTheMarkers) {
    const Records polyline = {point_rec(0xD8, 1, 0, 10, 50, 0), point_rec(0xD8, 1, 0, 10, 0, 50),
                              point_rec(0xD8, 0, 0, 10, -30, 0), end_rec()};
    HostBuffers h = with(polyline, {{PW_CURSOR, 2}});
    ASSERT_EQ(call_export(pdh_tmichi, h), 0);
    ASSERT_EQ(h.word(PW_TACK_MODE_END), 2);
    h.set_word(PW_OP_KIND, 8);
    h.set_word(PW_MULTI_COUNT, 2);
    h.set_word(PW_DISTANCE, 10);
    ASSERT_EQ(call_export(pdh_tjyarns, h), 0);
    EXPECT_EQ(h.record(1)[1], 0x09);
    EXPECT_EQ(h.record(2)[1], 0x09);
    EXPECT_EQ(h.record(3)[1], 0x08);
    EXPECT_TRUE(regenerates_alike(h));
}

// A core that rewrites the ' ' record refuses an element without one.
TEST(Switch, NoParamsRecordWhereOneIsRewritten) {
    const Records in = {line_rec(100, 0, 0x08), feed_rec(0, 40), line_rec(20, 0), end_rec()};
    HostBuffers h = with(in, {{PW_CURSOR, 2}, {PW_OP_KIND, 16}, {PW_MULTI_COUNT, 2}, {PW_DISTANCE, 10}});
    const HostBuffers before = h;
    EXPECT_EQ(call_export(pdh_tjyarns, h), API_FAILED);
    EXPECT_TRUE(rolled_back(before, h));
}

// A change that needs a fresh slot on a full element table fails with 56
// and leaves the pattern as it came in.
TEST(FullTable, EveryChangeRollsBack) {
    Records in = {line_rec(100, 0, 0x08), params_rec(10, 2), line_rec(30, 0)};
    while (in.size() < LIM_ELEMENTS - 2) in.push_back(line_rec(1, 0));
    in.push_back(end_rec());
    const struct {
        Export fn;
        std::vector<std::pair<int, uint16_t>> words;
    } calls[] = {
        {pdhoffset, {{PW_ATTR_ELEMENT, 2}, {PW_DISTANCE, 20}}},
        {pdh_tajyu, {{PW_ATTR_ELEMENT, 2}, {PW_OP_KIND, 16}, {PW_MULTI_COUNT, 3}, {PW_DISTANCE, 20}}},
        // Stitch 23 is the plain line's: it needs a new ' ' record.
        {pdh_tjyarns, {{PW_CURSOR, 23}, {PW_OP_KIND, 8}, {PW_MULTI_COUNT, 2}, {PW_DISTANCE, 10}}},
        {pdhzigzag, {{PW_CURSOR, 23}, {PW_OP_KIND, 2}, {PW_ZIGZAG_WIDTH, 6}, {PW_PITCH, 4}}},
        {pdhtomeni, {{PW_CURSOR, 12}, {PW_OP_KIND, 2}, {PW_TACK_COUNT_START, 3}, {PW_TACK_MODE_START, 2}}},
    };
    for (const auto& c : calls) {
        HostBuffers h = with(in);
        for (auto [w, v] : c.words) h.set_word(w, v);
        const HostBuffers before = h;
        EXPECT_EQ(call_export(c.fn, h), API_ELEMENTS_FULL);
        EXPECT_TRUE(rolled_back(before, h));
    }
}

// With the other setting present the element's ' ' record is shared: it
// takes the new fields and no record is added or removed.
TEST(Switch, SharedParamsRecord) {
    HostBuffers h = with({line_rec(100, 0, 0, 0xCA), params_rec(0, 0, 1, 6, 4), end_rec()},
                         {{PW_CURSOR, 2}, {PW_OP_KIND, 16}, {PW_MULTI_COUNT, 2}, {PW_DISTANCE, 8}});
    ASSERT_EQ(call_export(pdh_tjyarns, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(100, 0, 0x10, 0xCA), params_rec(8, 2, 1, 6, 4), end_rec()}));

    HostBuffers z = with({line_rec(100, 0, 0x08), params_rec(10, 2), end_rec()},
                         {{PW_CURSOR, 2}, {PW_OP_KIND, 2}, {PW_ZIGZAG_KIND, 3}, {PW_ZIGZAG_WIDTH, 6}, {PW_PITCH, 4}});
    ASSERT_EQ(call_export(pdhzigzag, z), 0);
    EXPECT_EQ(records_of(z), (Records{line_rec(100, 0, 0x08, 0xCA), params_rec(10, 2, 3, 6, 4), end_rec()}));
    z.set_word(PW_CURSOR, 2);
    z.set_word(PW_OP_KIND, 0);
    ASSERT_EQ(call_export(pdhzigzag, z), 0);
    EXPECT_EQ(records_of(z), (Records{line_rec(100, 0, 0x08), params_rec(10, 2), end_rec()}));
    EXPECT_TRUE(regenerates_alike(z));
}

// ---- zigzag -----------------------------------------------------------------------

TEST(Zigzag, OnAndOffAgain) {
    const Records in = {line_rec(60, 0), feed_rec(0, 30), line_rec(40, 0), end_rec()};
    HostBuffers h = with(in, {{PW_CURSOR, 1}, {PW_OP_KIND, 2}, {PW_ZIGZAG_KIND, 1}, {PW_ZIGZAG_WIDTH, 8}, {PW_PITCH, 5}});
    HostBuffers before = with(in);
    call_export(pdh_tmichi, before);
    ASSERT_EQ(call_export(pdhzigzag, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(60, 0, 0, 0xCA), params_rec(0, 0, 1, 8, 5), feed_rec(0, 30),
                                      line_rec(40, 0), end_rec()}));
    // The feed after the element keeps the rest in place.
    EXPECT_EQ(needle_positions(h).back(), needle_positions(before).back());
    EXPECT_TRUE(regenerates_alike(h));

    h.set_word(PW_CURSOR, 1);
    ASSERT_EQ(call_export(pdh_zgichi, h), 0);
    EXPECT_EQ(h.word(PW_OP_KIND), 2);
    EXPECT_EQ(h.word(PW_ZIGZAG_KIND), 1);
    EXPECT_EQ(h.word(PW_ZIGZAG_WIDTH), 8);
    EXPECT_EQ(h.word(PW_PITCH), 5);

    h.set_word(PW_CURSOR, 1);
    h.set_word(PW_OP_KIND, 0);
    ASSERT_EQ(call_export(pdhzigzag, h), 0);
    EXPECT_EQ(records_of(h), in);
}

TEST(Zigzag, QueryWithoutZigzag) {
    HostBuffers h = with({line_rec(60, 0), feed_rec(0, 30), line_rec(40, 0), end_rec()}, {{PW_CURSOR, 7}});
    ASSERT_EQ(call_export(pdh_zgichi, h), 0);
    EXPECT_EQ(h.word(PW_OP_KIND), 0);
    EXPECT_EQ(h.word(PW_ZIGZAG_KIND), 0);
    EXPECT_EQ(h.word(PW_ZIGZAG_WIDTH), 10);
    EXPECT_EQ(h.word(PW_PITCH), 30);
    EXPECT_EQ(h.word(PW_RANGE_START), 7);
    EXPECT_EQ(h.word(PW_RANGE_END), 10);
    h.set_word(PW_CURSOR, 6);  // the feed
    EXPECT_EQ(call_export(pdh_zgichi, h), API_NOT_STITCH);
}

TEST(Zigzag, QueryOfZigzagWithoutItsRecord) {
    HostBuffers h = with({line_rec(60, 0, 0, 0xCA), feed_rec(0, 30), end_rec()}, {{PW_CURSOR, 1}});
    EXPECT_EQ(call_export(pdh_zgichi, h), API_FAILED);
}

// ---- tacks ------------------------------------------------------------------------

TEST(Tack, StartTackOnlyWhenItsCountIsSet) {
    HostBuffers h = with({line_rec(60, 0), feed_rec(0, 30), line_rec(40, 0), end_rec()},
                         {{PW_CURSOR, 2}, {PW_OP_KIND, 2}, {PW_TACK_COUNT_START, 5}, {PW_TACK_MODE_START, 2},
                          {PW_TACK_MODE_END, 4}});
    ASSERT_EQ(call_export(pdhtomeni, h), 0);
    EXPECT_EQ(records_of(h).front(), tack_rec(0x24, 2, 5));
    EXPECT_EQ(records_of(h)[1], line_rec(60, 0));
    EXPECT_EQ(records_of(h)[2], feed_rec(0, 30));
    EXPECT_EQ(h.word(PW_TACK_MODE_END), 0);  // no end count: its stroke code is cleared
    EXPECT_TRUE(regenerates_alike(h));
}

// A '*' record stays last in its group: the old '%' before it is replaced.
// One more back stitch ends the element 10 further back, which the feed
// after it makes up, so the rest keeps its place.
TEST(Tack, EndTackReplacedBeforeTheValue) {
    const Records in = {line_rec(60, 0), tack_rec(0x25, 2, 3), value_rec(5), feed_rec(0, 30), line_rec(40, 0),
                        end_rec()};
    HostBuffers h = with(in, {{PW_CURSOR, 2}, {PW_OP_KIND, 2}, {PW_TACK_COUNT_END, 4}, {PW_TACK_MODE_END, 2}});
    ASSERT_EQ(call_export(pdhtomeni, h), 0);
    EXPECT_EQ(records_of(h), (Records{line_rec(60, 0), tack_rec(0x25, 2, 4), value_rec(5), feed_rec(10, 30),
                                      line_rec(40, 0), end_rec()}));
    EXPECT_TRUE(regenerates_alike(h));
}

TEST(Tack, ChangeThenReadBack) {
    HostBuffers h = with({line_rec(60, 0), feed_rec(0, 30), line_rec(40, 0), end_rec()},
                         {{PW_CURSOR, 2}, {PW_OP_KIND, 2}, {PW_TACK_COUNT_START, 3}, {PW_TACK_MODE_START, 4},
                          {PW_TACK_COUNT_END, 2}, {PW_TACK_MODE_END, 2}});
    ASSERT_EQ(call_export(pdhtomeni, h), 0);
    h.set_word(PW_CURSOR, 4);
    ASSERT_EQ(call_export(pdh_tmichi, h), 0);
    const std::vector<uint16_t> words = {h.word(16), h.word(26), h.word(27), h.word(28),
                                         h.word(29), h.word(30), h.word(31)};
    EXPECT_EQ(words, (std::vector<uint16_t>{2, 3, 2, 0, 4, 2, 2}));
}

TEST(Tack, QueryReadsTheEndTackBeforeAValue) {
    HostBuffers h = with({tack_rec(0x24, 4, 2), line_rec(60, 0), tack_rec(0x25, 2, 3), value_rec(5), feed_rec(0, 30),
                          line_rec(40, 0), end_rec()},
                         {{PW_CURSOR, 5}});
    ASSERT_EQ(call_export(pdh_tmichi, h), 0);
    EXPECT_EQ(h.word(PW_OP_KIND), 2);
    EXPECT_EQ(h.word(PW_TACK_MODE_START), 4);
    EXPECT_EQ(h.word(PW_TACK_COUNT_START), 2);
    EXPECT_EQ(h.word(PW_TACK_MODE_END), 2);
    EXPECT_EQ(h.word(PW_TACK_COUNT_END), 3);
}

TEST(Tack, QueryWithoutTacks) {
    HostBuffers h = with({line_rec(60, 0), feed_rec(0, 30), line_rec(40, 0), end_rec()}, {{PW_CURSOR, 2}});
    ASSERT_EQ(call_export(pdh_tmichi, h), 0);
    const std::vector<uint16_t> words = {h.word(16), h.word(26), h.word(27), h.word(28),
                                         h.word(29), h.word(30), h.word(31)};
    EXPECT_EQ(words, (std::vector<uint16_t>{1, 0, 0, 0, 2, 2, 2}));
    EXPECT_EQ(h.word(PW_RANGE_START), 0);
    EXPECT_EQ(h.word(PW_RANGE_END), 5);
}

// The overlap shows on a shape that closes on itself (an open one cannot
// carry an overlap record: the regeneration refuses it).
TEST(Tack, OverlapQueryOnClosedAndOpenShapes) {
    const auto square = [](int16_t last_dy) {
        Records r{point_rec(0xD8, 1, 0, 10, 50, 0), point_rec(0xD8, 1, 0, 10, 0, 50),
                  point_rec(0xD8, 1, 0, 10, -50, 0), point_rec(0xD8, 0, 0, 10, 0, last_dy)};
        if (last_dy == -50) r.push_back(tack_rec(0x26, 2, 3));
        r.push_back(end_rec());
        return r;
    };
    HostBuffers closed = with(square(-50), {{PW_CURSOR, 3}});
    ASSERT_EQ(call_export(pdh_tmichi, closed), 0);
    EXPECT_EQ(closed.word(PW_OP_KIND), 3);
    EXPECT_EQ(closed.word(PW_TACK_MODE_OVERLAP), 2);
    EXPECT_EQ(closed.word(PW_TACK_COUNT_OVERLAP), 3);
    HostBuffers open = with(square(-30), {{PW_CURSOR, 3}});
    ASSERT_EQ(call_export(pdh_tmichi, open), 0);
    EXPECT_EQ(open.word(PW_OP_KIND), 1);
    EXPECT_EQ(open.word(PW_TACK_COUNT_OVERLAP), 0);
}

// ---- stepping through attribute elements -------------------------------------------

TEST(Stepping, VisitsElementsWithTheirOwnRecordInOrder) {
    const Records in = {line_rec(30, 0, 0x18), feed_rec(0, 20), line_rec(30, 0, 0, 0xCA), params_rec(0, 0, 0, 4, 3),
                        line_rec(40, 0, 0x18), params_rec(12, 0), line_rec(20, 0, 0x18), params_rec(8, 0),
                        end_rec()};
    HostBuffers h = with(in);
    // The first offset line has no ' ' record of its own: passed over.
    ASSERT_EQ(call_export(pdhoffnogt, h), 0);
    EXPECT_EQ(h.word(PW_ATTR_ELEMENT), 6);
    const uint16_t first = h.word(PW_RANGE_START), last = h.word(PW_RANGE_END);
    EXPECT_LT(first, last);
    ASSERT_EQ(call_export(pdhoffnogt, h), 0);
    EXPECT_EQ(h.word(PW_ATTR_ELEMENT), 8);
    EXPECT_EQ(h.word(PW_RANGE_START), last + 1);
    EXPECT_EQ(call_export(pdhoffnogt, h), API_NO_OFFSET);
    EXPECT_EQ(h.word(PW_ATTR_ELEMENT), 0);
    EXPECT_EQ(call_export(pdhtjynogt, h), API_NO_MULTI);
}

TEST(Stepping, NoneWithoutOwnRecordOrFromOutsideTheSlots) {
    HostBuffers h = with({line_rec(30, 0, 0x18), line_rec(30, 0, 0, 0xCA), params_rec(0, 0, 0, 4, 3), end_rec()});
    EXPECT_EQ(call_export(pdhoffnogt, h), API_NO_OFFSET);
    EXPECT_EQ(h.word(PW_ATTR_ELEMENT), 0);
    HostBuffers far = with({line_rec(30, 0, 0x08), params_rec(10, 2), end_rec()}, {{PW_ATTR_ELEMENT, 6000}});
    EXPECT_EQ(call_export(pdhtjynogt, far), API_NO_MULTI);
    EXPECT_EQ(far.word(PW_ATTR_ELEMENT), 0);
}

}  // namespace
